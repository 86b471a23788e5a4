// ORVEK_VEN.PKG_TABELA_PRECO.PPL_TABELA_PRECO: the prices of one product for an order, as the
// embedded server answers them. The rules are the database's own; this stand-in reads:
//   PRECO_TABELA, PRECO_MINIMO_TABELA, PRECO_MAXIMO, PESO_MINIMO_NEGOCIADO  the table's item
//   PRECO_MINIMO   the item's minimum less the quantity-band discount reached by the planned
//                  quantity (or the weight when none is planned)
//   PRECO_LIBERADO the latest release of the product for the company, client and table (and
//                  agent and condition when the release names them) not expired at the date
//   PRECO_PROMOCAO a promotion of the product in this table or in all the company's tables
//   PRECO_ACORDO   the client's commercial agreement for the product
//   PRECO_FIFO     the price of the product in the item's FIFO campaign
//   the *_BASE columns from the table's base table, when it has one
//   VENDA_LIBERADA the release's (1 when it names none), else the table item's (1 by default)
// A product that is not in the table gives no row; every other column is 0 when it has no value.
#include <vector>

#include "platform/db/oracle/Engine.h"
#include "platform/db/oracle/Routines.h"
#include "server/Packages.h"

namespace server {
namespace {

using core::Variant;
using db::oracle::Args;
using db::oracle::Binds;
using db::oracle::Engine;
using db::oracle::Routine;
using db::oracle::RoutineKind;
using db::oracle::Rows;

constexpr const char* kItem = R"(
SELECT I.PRECO, I.PRECO_MINIMO, I.PRECO_MAXIMO, I.PESO_MINIMO_NEGOCIADO, T.SEQUENCIAL_TABELA_PRECO_BASE,
       V.VENDA_LIBERADA,
       V.FAIXA1, V.DESCONTO_FAIXA, V.FAIXA2, V.DESCONTO_FAIXA2, V.FAIXA3, V.DESCONTO_FAIXA3,
       V.FAIXA4, V.DESCONTO_FAIXA4, V.FAIXA5, V.DESCONTO_FAIXA5, V.FAIXA6, V.DESCONTO_FAIXA6
  FROM ORVEK_VEN.ITEM_PRECO I
  JOIN ORVEK_VEN.TABELA_PRECO T ON T.SEQUENCIAL_TABELA_PRECO = I.SEQUENCIAL_TABELA_PRECO
  LEFT JOIN ORVEK_VEN.ITEM_PRECO_VARIACAO V
    ON V.SEQUENCIAL_TABELA_PRECO = I.SEQUENCIAL_TABELA_PRECO AND V.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
 WHERE I.SEQUENCIAL_TABELA_PRECO = :TABELA AND I.SEQUENCIAL_PRODUTO = :PRODUTO)";

constexpr const char* kLiberacao = R"(
SELECT L.PRECO_LIBERADO, L.VENDA_LIBERADA
  FROM ORVEK_VEN.LIBERACAO_PRECO L
 WHERE L.CODIGO_EMPRESA = :EMPRESA AND L.CODIGO_CLIENTE = :CLIENTE
   AND L.SEQUENCIAL_TABELA_PRECO = :TABELA AND L.SEQUENCIAL_PRODUTO = :PRODUTO
   AND (L.CODIGO_REPRESENTANTE IS NULL OR L.CODIGO_REPRESENTANTE = :REPRESENTANTE)
   AND (L.SEQUENCIAL_CONDICAO_PAGAMENTO IS NULL OR L.SEQUENCIAL_CONDICAO_PAGAMENTO = :CONDICAO)
   AND (L.DATA_VENCIMENTO IS NULL OR L.DATA_VENCIMENTO >= TRUNC(:DATA))
 ORDER BY L.ID_LIBERACAO_PRECO DESC)";

constexpr const char* kPromocao = R"(
SELECT P.PRECO FROM ORVEK_VEN.PROMOCAO_PRECO P
 WHERE P.CODIGO_EMPRESA = :EMPRESA AND P.SEQUENCIAL_PRODUTO = :PRODUTO
   AND (P.SEQUENCIAL_TABELA_PRECO IS NULL OR P.SEQUENCIAL_TABELA_PRECO = :TABELA)
   AND TRUNC(:DATA) BETWEEN P.DATA_INICIO AND NVL(P.DATA_FIM, TRUNC(:DATA))
 ORDER BY P.ID_PROMOCAO_PRECO DESC)";

constexpr const char* kAcordo = R"(
SELECT A.PRECO FROM ORVEK_VEN.ACORDO_COMERCIAL_PRECO A
 WHERE A.CODIGO_EMPRESA = :EMPRESA AND A.CODIGO_CLIENTE = :CLIENTE AND A.SEQUENCIAL_PRODUTO = :PRODUTO
   AND TRUNC(:DATA) BETWEEN A.DATA_INICIO AND NVL(A.DATA_FIM, TRUNC(:DATA))
 ORDER BY A.ID_ACORDO_COMERCIAL_PRECO DESC)";

constexpr const char* kFifo = R"(
SELECT CI.PRECO_FIFO FROM ORVEK_VEN.CAMPANHA_FIFO_ITEM CI
 WHERE CI.ID_CAMPANHA_FIFO = :CAMPANHA AND CI.SEQUENCIAL_PRODUTO = :PRODUTO)";

constexpr const char* kBase = R"(
SELECT T.NUMERO_TABELA, I.SEQUENCIAL_PRODUTO, I.PRECO
  FROM ORVEK_VEN.TABELA_PRECO T
  LEFT JOIN ORVEK_VEN.ITEM_PRECO I ON I.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO AND I.SEQUENCIAL_PRODUTO = :PRODUTO
 WHERE T.SEQUENCIAL_TABELA_PRECO = :BASE)";

double numero(const Variant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

// The first column of the first row, or null.
Variant primeiro(Engine& e, const char* sql, Binds b) {
    auto r = e.run(sql, b).rows;
    return r.empty() ? Variant() : r.front().front();
}

Rows precosTabela(Engine& e, const Args& a) {
    Binds b{{"TABELA", a[0]},  {"PRODUTO", a[1]},       {"EMPRESA", a[2]}, {"CLIENTE", a[3]},
            {"CONDICAO", a[4]}, {"DATA", a[5]},          {"REPRESENTANTE", a[8]}};
    auto item = e.run(kItem, b).rows;
    if (item.empty()) return {};
    const auto& it = item.front();

    // Quantity bands: the discount of the highest band the quantity reaches.
    const double quantidade = numero(a[12]) > 0 ? numero(a[12]) : numero(a[11]);
    double descontoFaixa = 0;
    for (int n = 0; n < 6; ++n) {
        const Variant& limite = it[6 + 2 * n];
        if (!limite.isNull() && quantidade >= limite.toDouble() && quantidade > 0) descontoFaixa = numero(it[7 + 2 * n]);
    }
    const double minimoTabela = numero(it[1]);
    Variant minimo = e.value("SELECT ROUND(:M * (1 - :D / 100), 4) FROM DUAL", {{"M", Variant(minimoTabela)}, {"D", Variant(descontoFaixa)}});

    double liberado = 0;
    Variant vendaLiberada = it[5].isNull() ? Variant(1) : it[5];
    auto lib = e.run(kLiberacao, b).rows;
    if (!lib.empty()) {
        liberado = numero(lib.front()[0]);
        vendaLiberada = lib.front()[1].isNull() ? Variant(1) : lib.front()[1];
    }
    const double promocao = numero(primeiro(e, kPromocao, b));
    const double acordo = numero(primeiro(e, kAcordo, b));
    double fifo = 0;
    if (numero(a[14]) > 0) fifo = numero(primeiro(e, kFifo, {{"CAMPANHA", a[14]}, {"PRODUTO", a[1]}}));

    // The base table's number, product and price (no product when the base table lacks it).
    std::vector<Variant> base{Variant(0), Variant(0), Variant(), Variant(0)};
    if (numero(it[4]) > 0) {
        Binds bb{{"BASE", it[4]}, {"PRODUTO", a[1]}};
        auto linhas = e.run(kBase, bb).rows;
        base = {it[4], linhas.empty() ? Variant(0) : linhas.front()[0], linhas.empty() ? Variant() : linhas.front()[1],
                Variant(linhas.empty() ? 0.0 : numero(linhas.front()[2]))};
    }
    return {{vendaLiberada, Variant(numero(it[0])), minimo, Variant(minimoTabela), it[2], Variant(liberado),
             Variant(acordo), Variant(promocao), Variant(fifo), base[3], base[0], base[1], base[2],
             Variant(numero(it[3]))}};
}

}  // namespace

void InstallPackagesTabelaPreco() {
    Routine r;
    r.name = "ORVEK_VEN.PKG_TABELA_PRECO.PPL_TABELA_PRECO";
    r.kind = RoutineKind::Pipelined;
    r.minArgs = 15;
    r.maxArgs = 15;
    r.columns = {"VENDA_LIBERADA", "PRECO_TABELA",   "PRECO_MINIMO",       "PRECO_MINIMO_TABELA",
                 "PRECO_MAXIMO",   "PRECO_LIBERADO", "PRECO_ACORDO",       "PRECO_PROMOCAO",
                 "PRECO_FIFO",     "PRECO_BASE",     "TABELA_PRECO_BASE",  "NUMERO_TABELA_BASE",
                 "SEQUENCIAL_PRODUTO_BASE", "PESO_MINIMO_NEGOCIADO"};
    r.rows = precosTabela;
    db::oracle::Routines::Instance().add(std::move(r));
}

}  // namespace server
