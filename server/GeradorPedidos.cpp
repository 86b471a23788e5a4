#include "server/GeradorPedidos.h"

#include <sqlite3.h>

#include <cmath>
#include <iterator>
#include <random>
#include <string>

#include "platform/db/oracle/OraError.h"
#include "platform/db/oracle/Translator.h"

namespace server {
namespace {

// Raw statements on the stored tables: the generator writes a million rows, the translation of
// each single insert would cost more than the insert.
class Insercao {
public:
    Insercao(sqlite3* db, const std::string& sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st_, nullptr) != SQLITE_OK)
            throw db::oracle::OraError(900, std::string("invalid SQL statement (") + sqlite3_errmsg(db) + ")");
    }
    ~Insercao() { sqlite3_finalize(st_); }
    Insercao& i(int n, std::int64_t v) {
        sqlite3_bind_int64(st_, n, v);
        return *this;
    }
    Insercao& d(int n, double v) {
        sqlite3_bind_double(st_, n, v);
        return *this;
    }
    Insercao& t(int n, const char* v) {
        if (v) sqlite3_bind_text(st_, n, v, -1, SQLITE_STATIC);
        else sqlite3_bind_null(st_, n);
        return *this;
    }
    Insercao& nulo(int n) {
        sqlite3_bind_null(st_, n);
        return *this;
    }
    void executa() {
        if (sqlite3_step(st_) != SQLITE_DONE) throw db::oracle::OraError(1, std::string("insert failed: ") + sqlite3_errmsg(db_));
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
    }

private:
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
};

std::string T(const char* schema, const char* tabela) { return db::oracle::StoredName(schema, tabela); }

struct Cliente {
    int codigo, agente, regiao, tabela, tabelaEmpresa2;
};
constexpr Cliente kClientes[] = {{1, 1, 1, 1, 3}, {2, 1, 1, 1, 3}, {3, 2, 2, 2, 3}, {5, 1, 1, 1, 3}};
struct Produto {
    int seq;
    double preco;
};
constexpr Produto kProdutos[] = {{1, 69.9}, {2, 42.5}, {3, 38.9}, {4, 24.75}, {5, 12.3}, {6, 3.2}};

}  // namespace

GeracaoPedidos GeraPedidos(db::oracle::Engine& engine, std::int64_t pedidos, double itensPorPedido, core::DateTime ate,
                           std::uint32_t semente) {
    std::mt19937 rng(semente);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    sqlite3* db = engine.handle();
    Insercao pedido(db, "INSERT INTO " + T("ORVEK_VEN", "PEDIDO") +
                            " (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, DATA_EMISSAO, SEQUENCIAL_CATEGORIA_PEDIDO, CODIGO_CLIENTE,"
                            " SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_CONDICAO_PAGAMENTO, CODIGO_REPRESENTANTE, COMISSAO, DATA_CHEGADA,"
                            " PEDIDO_CLIENTE, USUARIO_DIGITACAO, ID_ESPECIE_COBRANCA, SITUACAO, SEQUENCIAL_REGIAO_VENDA, DATA_ENTREGA,"
                            " SITUACAO_SINTEGRA, FECHADO, DATA_CRIACAO, DATA_FATURAMENTO, MERCADO, TIPO_FRETE, ORDEM_CARREGAMENTO,"
                            " DESCONTO_ESPECIAL, CODIGO_MODALIDADE_FRETE)"
                            " VALUES (?1, ?1, ?2, ?3, 1, ?4, ?5, ?6, ?7, 2.5, ?3, 'S/N', ?8, ?9, ?10, ?11, ?12, 'H', ?13, ?14, ?15,"
                            " 'I', 'C', 0, 0, 0)");
    Insercao item(db, "INSERT INTO " + T("ORVEK_VEN", "ITEM_PEDIDO") +
                          " (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE, QUANTIDADE_ORIGINAL,"
                          " VALOR_UNITARIO, VALOR_UNITARIO_TABELA, VALOR_UNITARIO_MINIMO, TIPO_UNIDADE_MEDIDA, MODO_EMBARQUE, COMISSAO,"
                          " EXPEDIDO, QUANTIDADE_EXPEDIDO, QUANTIDADE_PESO, DESCONTO, ACRESCIMO_FINANCEIRO, PRECO_CUSTO)"
                          " VALUES (?1, ?2, ?3, ?4, ?4, ?5, ?5, ?6, ?7, 'L', 2.5, ?8, ?9, ?10, 0, 0, 0)");
    const double fim = core::DateOf(ate).value;
    GeracaoPedidos g;
    std::int64_t chaveItem = 100000000;
    const std::int64_t itensMax = static_cast<std::int64_t>(itensPorPedido * 2 - 1);
    for (std::int64_t n = 0; n < pedidos; ++n) {
        const std::int64_t chave = 10000000 + n;
        // Issue dates spread over the year before `ate`, fewer on weekends.
        double dia = fim - std::floor(u(rng) * 365);
        const int dow = core::DayOfWeek(core::DateTime(dia));
        if ((dow == 1 || dow == 7) && u(rng) < 0.7) dia -= (dow == 1 ? 2 : 1);
        const int empresa = u(rng) < 0.75 ? 1 : 2;
        const Cliente& c = kClientes[static_cast<std::size_t>(u(rng) * std::size(kClientes))];
        const double s = u(rng);
        const char* situacao = s < 0.55 ? "F" : s < 0.75 ? "A" : s < 0.85 ? "E" : s < 0.95 ? "C" : "R";
        const bool fechado = *situacao != 'A' || u(rng) < 0.8;
        const double criacao = dia + 0.3 + u(rng) * 0.4;
        pedido.i(1, chave).i(2, empresa).d(3, dia).i(4, c.codigo).i(5, empresa == 1 ? c.tabela : c.tabelaEmpresa2)
            .i(6, 1 + static_cast<int>(u(rng) * 3)).i(7, c.agente).t(8, u(rng) < 0.5 ? "VENDAS01" : "ORVEK")
            .i(9, 1 + static_cast<int>(u(rng) * 2)).t(10, situacao).i(11, c.regiao).d(12, dia + 1 + std::floor(u(rng) * 7))
            .i(13, fechado ? 1 : 0).d(14, criacao);
        if (*situacao == 'F') pedido.d(15, dia + 1 + std::floor(u(rng) * 3));
        else pedido.nulo(15);
        pedido.executa();
        ++g.pedidos;
        const std::int64_t itens = 1 + static_cast<std::int64_t>(u(rng) * itensMax);
        for (std::int64_t k = 0; k < itens; ++k) {
            const Produto& p = kProdutos[static_cast<std::size_t>(u(rng) * std::size(kProdutos))];
            const bool peso = u(rng) < 0.3;
            const double quantidade = peso ? std::round(50 + u(rng) * 950) : std::round(1 + u(rng) * 60);
            const bool expedido = *situacao == 'F' || (*situacao == 'A' && u(rng) < 0.3);
            item.i(1, ++chaveItem).i(2, chave).i(3, p.seq).d(4, quantidade).d(5, p.preco).d(6, p.preco * 0.92).t(7, peso ? "P" : "U")
                .i(8, expedido ? 1 : 0);
            if (expedido) item.d(9, quantidade).d(10, peso ? quantidade : quantidade * 20.5);
            else item.nulo(9).nulo(10);
            item.executa();
            ++g.itens;
        }
    }
    return g;
}

}  // namespace server
