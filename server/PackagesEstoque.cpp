#include "server/PackagesEstoque.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <mutex>
#include <unordered_map>
#include "platform/db/oracle/Decimal.h"
#include "platform/db/oracle/Engine.h"
#include "platform/db/oracle/Functions.h"
#include "platform/db/oracle/OraError.h"
#include "platform/db/oracle/Routines.h"

namespace server {
namespace {

using core::Variant;
using db::oracle::Args;
using db::oracle::Engine;
using db::oracle::Routine;
using db::oracle::RoutineKind;
using db::oracle::Rows;

// The stock package's balances: physical stock and the day's production from its own table,
// reservations of the orders due by the end date, available = stock - reserved - blocked.
constexpr const char* kSaldo = R"(
SELECT P.SEQUENCIAL_PRODUTO, C.CODIGO_EMPRESA,
       NVL(S.PESO_ESTOQUE, 0), NVL(S.QUANTIDADE_ESTOQUE, 0),
       NVL(R.PESO, 0), NVL(R.QUANTIDADE, 0),
       NVL(S.PESO_DIA, 0), NVL(S.QUANTIDADE_DIA, 0),
       NVL(S.PESO_ESTOQUE, 0) - NVL(R.PESO, 0) - NVL(S.PESO_BLOQUEADO, 0),
       NVL(S.QUANTIDADE_ESTOQUE, 0) - NVL(R.QUANTIDADE, 0) - NVL(S.QUANTIDADE_BLOQUEADA, 0),
       NVL(S.QUANTIDADE_BLOQUEADA, 0), NVL(S.PESO_BLOQUEADO, 0),
       NVL(S.PESO_ESTOQUE, 0) - NVL(R.PESO, 0) - NVL(S.PESO_BLOQUEADO, 0) + NVL(S.PESO_DIA, 0),
       NVL(S.QUANTIDADE_ESTOQUE, 0) - NVL(R.QUANTIDADE, 0) - NVL(S.QUANTIDADE_BLOQUEADA, 0) + NVL(S.QUANTIDADE_DIA, 0)
  FROM ORVEK_VEN.PRODUTO P
  JOIN (SELECT S0.CODIGO_EMPRESA, S0.SEQUENCIAL_PRODUTO
          FROM ORVEK_MAT.SALDO_ESTOQUE S0 JOIN ORVEK_VEN.PRODUTO P0 ON P0.SEQUENCIAL_PRODUTO = S0.SEQUENCIAL_PRODUTO
         WHERE P0.CODIGO_MATERIAL = :MATERIAL
        UNION
        SELECT PE.CODIGO_EMPRESA, ER.SEQUENCIAL_PRODUTO_PRINCIPAL
          FROM ORVEK_VEN.PRODUTO P1
          JOIN ORVEK_VEN.ESTOQUE_RESERVADO ER ON ER.SEQUENCIAL_PRODUTO_PRINCIPAL = P1.SEQUENCIAL_PRODUTO
          JOIN ORVEK_VEN.PEDIDO PE ON PE.SEQUENCIAL_PEDIDO = ER.SEQUENCIAL_PEDIDO
         WHERE P1.CODIGO_MATERIAL = :MATERIAL) C
    ON C.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO
  LEFT JOIN ORVEK_MAT.SALDO_ESTOQUE S
    ON S.CODIGO_EMPRESA = C.CODIGO_EMPRESA AND S.SEQUENCIAL_PRODUTO = C.SEQUENCIAL_PRODUTO
  LEFT JOIN (SELECT PE.CODIGO_EMPRESA, ER.SEQUENCIAL_PRODUTO_PRINCIPAL,
                    SUM(ER.QUANTIDADE_RESERVADA_PESO) PESO, SUM(ER.QUANTIDADE_RESERVADA) QUANTIDADE
               FROM ORVEK_VEN.PRODUTO P2
               JOIN ORVEK_VEN.ESTOQUE_RESERVADO ER ON ER.SEQUENCIAL_PRODUTO_PRINCIPAL = P2.SEQUENCIAL_PRODUTO
               JOIN ORVEK_VEN.PEDIDO PE ON PE.SEQUENCIAL_PEDIDO = ER.SEQUENCIAL_PEDIDO
              WHERE P2.CODIGO_MATERIAL = :MATERIAL
                AND PE.SITUACAO NOT IN ('C', 'F', 'R')
                AND TRUNC(NVL(PE.DATA_ENTREGA, PE.DATA_EMISSAO)) <= :FIM
              GROUP BY PE.CODIGO_EMPRESA, ER.SEQUENCIAL_PRODUTO_PRINCIPAL) R
    ON R.CODIGO_EMPRESA = C.CODIGO_EMPRESA AND R.SEQUENCIAL_PRODUTO_PRINCIPAL = C.SEQUENCIAL_PRODUTO
 WHERE P.CODIGO_MATERIAL = :MATERIAL
 ORDER BY P.SEQUENCIAL_PRODUTO, C.CODIGO_EMPRESA)";

// The same balances for every material at once, as three plain reads joined here: a search
// asks for all of its products, and joining 200,000 reservations to their orders in SQL cost
// more than the rest of the search together. Products with their material and stock rows:
constexpr const char* kTodosEstoque = R"(
SELECT P.CODIGO_MATERIAL, P.SEQUENCIAL_PRODUTO, S.CODIGO_EMPRESA,
       S.PESO_ESTOQUE, S.QUANTIDADE_ESTOQUE, S.PESO_DIA, S.QUANTIDADE_DIA, S.QUANTIDADE_BLOQUEADA, S.PESO_BLOQUEADO
  FROM ORVEK_VEN.PRODUTO P
  LEFT JOIN ORVEK_MAT.SALDO_ESTOQUE S ON S.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO
 WHERE P.CODIGO_MATERIAL IS NOT NULL
 ORDER BY P.SEQUENCIAL_PRODUTO)";
// The orders, with whether their reservations count (open and due by the end date):
constexpr const char* kTodosPedidos = R"(
SELECT PE.SEQUENCIAL_PEDIDO, PE.CODIGO_EMPRESA,
       CASE WHEN PE.SITUACAO NOT IN ('C', 'F', 'R') AND TRUNC(NVL(PE.DATA_ENTREGA, PE.DATA_EMISSAO)) <= :FIM THEN 1 ELSE 0 END
  FROM ORVEK_VEN.PEDIDO PE)";
// The reservations:
constexpr const char* kTodasReservas = R"(
SELECT ER.SEQUENCIAL_PEDIDO, ER.SEQUENCIAL_PRODUTO_PRINCIPAL, ER.QUANTIDADE_RESERVADA_PESO, ER.QUANTIDADE_RESERVADA
  FROM ORVEK_VEN.ESTOQUE_RESERVADO ER
 WHERE ER.SEQUENCIAL_PRODUTO_PRINCIPAL IS NOT NULL)";

core::Variant Fim(Engine& e, const Args& a) {
    return a.size() > 2 && !a[2].isNull() ? a[2] : e.value("SELECT TRUNC(SYSDATE) FROM DUAL");
}

Rows saldoDisponivelVendas(Engine& e, const Args& a) {
    db::oracle::Binds b{{"MATERIAL", a[0]}, {"FIM", Fim(e, a)}};
    return e.run(kSaldo, b).rows;
}

using db::oracle::ArithOp;
using db::oracle::NumberValue;

// Steps one of the reads above on the engine's own connection, a row at a time: the rows are
// read where they stand, not copied into a result first.
template <class Linha>
void Le(Engine& e, const char* sql, const db::oracle::Binds& binds, Linha&& linha) {
    sqlite3* h = e.handle();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, e.translate(sql)->sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(h));
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> fecha(st, sqlite3_finalize);
    for (const auto& [nome, valor] : binds)
        if (int i = sqlite3_bind_parameter_index(st, (":" + nome).c_str())) db::oracle::BindValue(st, i, valor);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) linha(st);
    if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(h));
}

bool Nulo(sqlite3_stmt* st, int c) { return sqlite3_column_type(st, c) == SQLITE_NULL; }

// A column's number as the engine keeps it; NULL as 0 (the balances' NVL(x, 0)).
NumberValue Numero(sqlite3_stmt* st, int c) {
    switch (sqlite3_column_type(st, c)) {
    case SQLITE_INTEGER: {
        const std::int64_t i = sqlite3_column_int64(st, c);
        return NumberValue(true, i, static_cast<double>(i));
    }
    case SQLITE_FLOAT: return NumberValue(false, 0, sqlite3_column_double(st, c));
    case SQLITE_BLOB:
        if (auto d = db::oracle::LongNumberOf(sqlite3_column_blob(st, c), sqlite3_column_bytes(st, c))) {
            NumberValue n;
            n.isLong = true;
            n.exact = *d;
            return n;
        }
        [[fallthrough]];
    default: return NumberValue(true, 0, 0);
    }
}

Variant Valor(const NumberValue& n) { return n.isInteger && !n.isLong ? Variant(n.integer) : Variant(n.toDouble()); }

NumberValue Menos(const NumberValue& a, const NumberValue& b) { return db::oracle::Arith(ArithOp::Sub, a, b); }
NumberValue Mais(const NumberValue& a, const NumberValue& b) { return db::oracle::Arith(ArithOp::Add, a, b); }

// Where each key (a sequence or code, as a number) stands in a vector, for the hundreds of
// thousands of reservations a search looks up: whole keys in a narrow range (sequences) by
// their value, others by open addressing in a power-of-two table.
class Indice {
public:
    explicit Indice(const std::vector<double>& chaves) {
        if (!chaves.empty()) {
            auto [menor, maior] = std::minmax_element(chaves.begin(), chaves.end());
            const bool inteiros = std::all_of(chaves.begin(), chaves.end(), [](double d) { return d == std::floor(d); });
            if (inteiros && *maior - *menor < 4.0 * static_cast<double>(chaves.size()) + 16) {
                base_ = *menor;
                direto_.assign(static_cast<std::size_t>(*maior - *menor) + 1, -1);
                for (std::size_t i = 0; i < chaves.size(); ++i) {
                    auto& p = direto_[static_cast<std::size_t>(chaves[i] - base_)];
                    if (p < 0) p = static_cast<std::int64_t>(i);  // the first of equal keys stays
                }
                return;
            }
        }
        std::size_t n = 16;
        while (n < chaves.size() * 2) n *= 2;
        chaves_.assign(n, 0);
        posicoes_.assign(n, -1);
        mascara_ = n - 1;
        for (std::size_t i = 0; i < chaves.size(); ++i) {
            std::size_t k = Espalha(chaves[i]);
            while (posicoes_[k] >= 0 && chaves_[k] != chaves[i]) k = (k + 1) & mascara_;
            if (posicoes_[k] >= 0) continue;
            chaves_[k] = chaves[i];
            posicoes_[k] = static_cast<std::int64_t>(i);
        }
    }
    // The position of `chave`, or -1.
    std::int64_t operator[](double chave) const {
        if (!direto_.empty()) {
            const double d = chave - base_;
            if (!(d >= 0 && d < static_cast<double>(direto_.size())) || d != std::floor(d)) return -1;
            return direto_[static_cast<std::size_t>(d)];
        }
        for (std::size_t k = Espalha(chave);; k = (k + 1) & mascara_) {
            if (posicoes_[k] < 0 || chaves_[k] == chave) return posicoes_[k];
        }
    }

private:
    std::size_t Espalha(double d) const {
        std::uint64_t x = std::bit_cast<std::uint64_t>(d + 0.0);  // -0 as 0
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdULL;
        x ^= x >> 33;
        return static_cast<std::size_t>(x) & mascara_;
    }
    double base_ = 0;
    std::vector<std::int64_t> direto_;
    std::vector<double> chaves_;
    std::vector<std::int64_t> posicoes_;
    std::size_t mascara_ = 0;
};

// One company's balance of a product. A reservation of an order without company stands alone:
// it matches no stock row and no reserved sum, as a NULL key would not.
struct Saldo {
    double chave = 0;
    bool semEmpresa = false;
    Variant empresa;
    bool temEstoque = false;
    // PESO_ESTOQUE, QUANTIDADE_ESTOQUE, PESO_DIA, QUANTIDADE_DIA, QUANTIDADE_BLOQUEADA, PESO_BLOQUEADO
    NumberValue estoque[6];
    db::oracle::DecimalSum peso, quantidade;  // the reservations that count
};

struct Produto {
    double chave = 0;
    Variant material, sequencial;
    std::vector<Saldo> saldos;  // a product is kept by few companies
    Saldo& daEmpresa(double empresa, bool semEmpresa, const Variant& valor) {
        for (auto& s : saldos)
            if (s.semEmpresa == semEmpresa && (semEmpresa || s.chave == empresa)) return s;
        Saldo& s = saldos.emplace_back();
        s.chave = empresa;
        s.semEmpresa = semEmpresa;
        s.empresa = valor;
        return s;
    }
};

std::unordered_map<std::string, Rows> saldoDisponivelVendasTodos(Engine& e, const Args& a) {
    const db::oracle::Binds nenhum;
    const db::oracle::Binds fim{{"FIM", Fim(e, a)}};
    std::vector<Produto> produtos;  // those with a material, in order
    std::vector<double> chavesProdutos;
    Le(e, kTodosEstoque, nenhum, [&](sqlite3_stmt* st) {
        const double chave = sqlite3_column_double(st, 1);
        if (produtos.empty() || produtos.back().chave != chave) {
            Produto& p = produtos.emplace_back();
            p.chave = chave;
            p.material = db::oracle::FromSqlite(sqlite3_column_value(st, 0));
            p.sequencial = db::oracle::FromSqlite(sqlite3_column_value(st, 1));
            chavesProdutos.push_back(chave);
        }
        if (Nulo(st, 2)) return;
        Saldo& s = produtos.back().daEmpresa(sqlite3_column_double(st, 2), false,
                                             db::oracle::FromSqlite(sqlite3_column_value(st, 2)));
        s.temEstoque = true;
        for (int i = 0; i < 6; ++i) s.estoque[i] = Numero(st, 3 + i);
    });
    struct Pedido {
        Variant empresa;
        double chaveEmpresa;
        bool semEmpresa;
        bool conta;
    };
    std::vector<Pedido> pedidos;
    std::vector<double> chavesPedidos;
    Le(e, kTodosPedidos, fim, [&](sqlite3_stmt* st) {
        chavesPedidos.push_back(sqlite3_column_double(st, 0));
        const bool semEmpresa = Nulo(st, 1);
        pedidos.push_back(Pedido{db::oracle::FromSqlite(sqlite3_column_value(st, 1)), semEmpresa ? 0 : sqlite3_column_double(st, 1),
                                 semEmpresa, sqlite3_column_int(st, 2) == 1});
    });
    const Indice produto(chavesProdutos), pedido(chavesPedidos);
    Le(e, kTodasReservas, nenhum, [&](sqlite3_stmt* st) {
        const std::int64_t pe = pedido[sqlite3_column_double(st, 0)];
        if (pe < 0) return;
        const std::int64_t p = produto[sqlite3_column_double(st, 1)];
        if (p < 0) return;
        const Pedido& o = pedidos[static_cast<std::size_t>(pe)];
        Saldo& s = produtos[static_cast<std::size_t>(p)].daEmpresa(o.chaveEmpresa, o.semEmpresa, o.empresa);
        if (!o.conta || o.semEmpresa) return;
        if (!Nulo(st, 2)) s.peso.add(Numero(st, 2));
        if (!Nulo(st, 3)) s.quantidade.add(Numero(st, 3));
    });
    // Per material, by product and company (no company last), as the single material's rows.
    std::vector<Produto*> ordem;
    ordem.reserve(produtos.size());
    for (auto& p : produtos)
        if (!p.saldos.empty()) ordem.push_back(&p);
    std::unordered_map<std::string, Rows> out;
    const NumberValue zero(true, 0, 0);
    for (Produto* p : ordem) {
        std::sort(p->saldos.begin(), p->saldos.end(), [](const Saldo& x, const Saldo& y) {
            if (x.semEmpresa != y.semEmpresa) return y.semEmpresa;
            return x.chave < y.chave;
        });
        Rows& linhas = out[db::oracle::RowsKey(p->material)];
        for (const Saldo& s : p->saldos) {
            auto campo = [&](int i) { return s.temEstoque ? s.estoque[i] : zero; };
            const NumberValue peso = campo(0), quantidade = campo(1), pesoDia = campo(2), quantidadeDia = campo(3),
                              quantidadeBloqueada = campo(4), pesoBloqueado = campo(5);
            const NumberValue pesoReservado = s.peso.count() ? s.peso.total() : zero;
            const NumberValue quantidadeReservada = s.quantidade.count() ? s.quantidade.total() : zero;
            const NumberValue pesoDisponivel = Menos(Menos(peso, pesoReservado), pesoBloqueado);
            const NumberValue quantidadeDisponivel = Menos(Menos(quantidade, quantidadeReservada), quantidadeBloqueada);
            linhas.push_back({p->sequencial, s.empresa, Valor(peso), Valor(quantidade), Valor(pesoReservado),
                              Valor(quantidadeReservada), Valor(pesoDia), Valor(quantidadeDia), Valor(pesoDisponivel),
                              Valor(quantidadeDisponivel), Valor(quantidadeBloqueada), Valor(pesoBloqueado),
                              Valor(Mais(pesoDisponivel, pesoDia)), Valor(Mais(quantidadeDisponivel, quantidadeDia))});
        }
    }
    return out;
}

// The same balances for one company (the first argument; 0 or null: every company). The
// warehouse and the shipping date are taken and not used: the demo keeps one warehouse per
// company and no dated reservations.
Rows saldoDisponivel(Engine& e, const Args& a) {
    Args vendas{a[2], a[3]};
    Rows todas = saldoDisponivelVendas(e, vendas);
    if (a[0].isNull() || a[0].toDouble() == 0) return todas;
    Rows daEmpresa;
    for (auto& linha : todas)
        if (!linha[1].isNull() && linha[1].toDouble() == a[0].toDouble()) daEmpresa.push_back(std::move(linha));
    return daEmpresa;
}

// The average weight of a product's stock in a company, else its net weight.
Variant pesoMedio(Engine& e, Args& a) {
    Variant v = e.value(
        "SELECT CASE WHEN NVL(S.QUANTIDADE_ESTOQUE, 0) > 0 THEN ROUND(S.PESO_ESTOQUE / S.QUANTIDADE_ESTOQUE, 3)"
        " ELSE NVL(P.PESO_LIQUIDO, 0) END"
        " FROM ORVEK_VEN.PRODUTO P LEFT JOIN ORVEK_MAT.SALDO_ESTOQUE S"
        " ON S.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO AND S.CODIGO_EMPRESA = :E"
        " WHERE P.SEQUENCIAL_PRODUTO = :P",
        {{"P", a[0]}, {"E", a.size() > 1 ? a[1] : Variant()}});
    return v.isNull() ? Variant(0.0) : v;
}

// Volumes ('U') or weight ('P') shipped of an order item.
Variant volumeTotalExpedido(Engine& e, Args& a) {
    const bool peso = !a[1].isNull() && a[1].toString() == "P";
    Variant v = e.value(std::string("SELECT NVL(") + (peso ? "QUANTIDADE_PESO" : "QUANTIDADE_EXPEDIDO") +
                            ", 0) FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = :I",
                        {{"I", a[0]}});
    return v.isNull() ? Variant(0.0) : v;
}

// The stock-update job's body: the balances are kept current by the package itself here, so
// the job only records that it ran.
Variant atualizaEstoqueAutomatico(Engine&, Args&) { return {}; }

// Runs one job now, as the job queue would: a broken job or a body the server does not know
// fails with ORA-12011; a job that ran gets LAST_DATE = SYSDATE.
Variant dbmsIjobRun(Engine& e, Args& a) {
    db::oracle::Binds b{{"J", a[0]}};
    db::oracle::Result r = e.run("SELECT WHAT, NVL(BROKEN, 'N') FROM DBA_JOBS WHERE JOB = :J", b);
    if (r.rows.empty()) throw db::oracle::OraError(23421, "job number " + a[0].toString() + " is not a job in the job queue");
    std::string what = r.rows[0][0].isNull() ? std::string() : r.rows[0][0].toString();
    const bool broken = r.rows[0][1].toString() == "Y";
    while (!what.empty() && (what.back() == ';' || what.back() == ' ')) what.pop_back();
    for (char& c : what) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto routine = db::oracle::Routines::Instance().find(what);
    if (broken || !routine || routine->kind != RoutineKind::Procedure) {
        e.run("UPDATE DBA_JOBS SET FAILURES = NVL(FAILURES, 0) + 1 WHERE JOB = :J", b);
        throw db::oracle::OraError(12011, "execution of 1 jobs failed");
    }
    Args none;
    routine->call(e, none);
    e.run("UPDATE DBA_JOBS SET LAST_DATE = SYSDATE, FAILURES = 0 WHERE JOB = :J", b);
    return {};
}

void add(Routine r) { db::oracle::Routines::Instance().add(std::move(r)); }

}  // namespace

void InstallPackagesEstoque() {
    static std::once_flag once;
    std::call_once(once, [] {
        Routine saldo;
        saldo.name = "ORVEK_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_DISPONIVEL_VENDAS";
        saldo.kind = RoutineKind::Pipelined;
        saldo.minArgs = 3;
        saldo.maxArgs = 3;
        saldo.columns = {"SEQUENCIAL_PRODUTO",     "CODIGO_EMPRESA",           "PESO_ESTOQUE",
                         "QUANTIDADE_ESTOQUE",     "PESO_RESERVADO_PRODUTO",   "QUANTIDADE_RESERVADA_PRODUTO",
                         "PESO_DIA",               "QUANTIDADE_DIA",           "PESO_DISPONIVEL",
                         "QUANTIDADE_DISPONIVEL",  "QUANTIDADE_BLOQUEADA",     "PESO_BLOQUEADO",
                         "PESO_DISPONIVEL_PRODUCAO", "QTDE_DISPONIVEL_PRODUCAO"};
        saldo.rows = saldoDisponivelVendas;
        Routine daEmpresa = saldo;
        saldo.rowsByFirst = saldoDisponivelVendasTodos;
        add(std::move(saldo));
        daEmpresa.name = "ORVEK_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_DISPONIVEL";
        daEmpresa.minArgs = 4;
        daEmpresa.maxArgs = 5;
        daEmpresa.rows = saldoDisponivel;
        add(std::move(daEmpresa));

        auto function = [](const char* name, RoutineKind kind, int minArgs, int maxArgs,
                           std::function<Variant(Engine&, Args&)> call) {
            Routine r;
            r.name = name;
            r.kind = kind;
            r.minArgs = minArgs;
            r.maxArgs = maxArgs;
            r.call = std::move(call);
            add(std::move(r));
        };
        function("ORVEK_VEN.PKG_ITEM_PEDIDO.PESO_MEDIO", RoutineKind::Function, 1, 4, pesoMedio);
        function("ORVEK_VEN.PKG_ITEM_PEDIDO.VOLUMETOTALEXPEDIDO", RoutineKind::Function, 2, 2, volumeTotalExpedido);
        function("ORVEK_PCP.PKG_CONTA_CORRENTE_LOTE.ATUALIZA_ESTOQUE_AUTOMATICO", RoutineKind::Procedure, 0, 0,
                 atualizaEstoqueAutomatico);
        function("SYS.DBMS_IJOB.RUN", RoutineKind::Procedure, 1, 2, dbmsIjobRun);
    });
}

}  // namespace server
