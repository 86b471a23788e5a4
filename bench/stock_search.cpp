// The stock inquiry's search on a generated database of 5,000 products, 20 warehouses and
// 200,000 order items: opening the product query and the order query of one product through
// the data-access layer, against the same translated statements stepped with raw sqlite3 calls
// on the same connection. Goals: one search (both queries) in at most 0.5 s, and the layer
// within 1.5x of raw. The two sides run interleaved, so neither pays the other's warm-up.
#include <benchmark/benchmark.h>
#include "bench/Goals.h"
#include <sqlite3.h>

#include <cstring>

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/oracle/EmbeddedDriver.h"
#include "server/Database.h"
#include "stock/U_ConsultaEstoqueVendas_SQL.h"

namespace {

// Generates a sales and stock database once, then times the same two searches on it in two ways.
// banco() builds the data on its first call and hands the same instance to both benchmarks.
// LayerSearch opens the statements through db::Query, with LigaConsulta setting the parameters;
// RawSearch takes the engine's translation of them and steps it in Crua on the engine's own
// sqlite3 handle. The two binding routines must give equal values to equal parameters, or the
// sides would no longer do the same work; the row total each reports as a counter shows whether
// they agree.
const int kProdutos = bench::Size(5000, 200);
constexpr int kAlmoxarifados = 20;
const int kItens = bench::Size(200000, 2000);
constexpr int kItensPorPedido = 5;

// Holds the server, one connection to it and the Database that adopts that connection, so the
// layer and the raw calls meet on one sqlite3 handle. The cast in engine() is unchecked: it is
// valid only while connect returns an EmbeddedConnection.
struct Banco {
    std::shared_ptr<server::Database> servidor;
    std::shared_ptr<db::Connection> conexao;
    std::unique_ptr<db::Database> base;
    db::oracle::Engine& engine() { return static_cast<db::oracle::EmbeddedConnection&>(*conexao).engine(); }
};

// The static's initialiser runs once, on the first call, and later calls return the same object.
// It is never deleted, so nothing is torn down at process exit.
Banco& banco() {
    static Banco* b = [] {
        auto* b = new Banco;
        server::DatabaseOptions o;
        o.demoData = false;
        o.userPasswords["ORVEK"] = "bench";
        b->servidor = server::Database::Create(o);
        b->conexao = b->servidor->connect("ORVEK");
        // The same company number as in the rows inserted below.
        b->engine().session().company = 1;
        // LayerSearch creates its queries with this name, so the two must stay equal.
        b->base = std::make_unique<db::Database>("Data_Base");
        b->base->SetHandle(b->conexao);
        db::oracle::Engine& e = b->engine();
        using B = db::oracle::Binds;
        auto n = [](std::int64_t v) { return core::Variant(v); };
        e.run("INSERT INTO ORVEK_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Frigorífico')");
        e.run("INSERT INTO ORVEK.EMPRESAS_PERMITIDAS (USERNAME, CODIGO_EMPRESA) VALUES ('ORVEK', 1)");
        e.run("INSERT INTO ORVEK_FIN.CLIENTE (CODIGO_CLIENTE, ID_ENTIDADE, RAZAO_SOCIAL) VALUES (1, 1, 'Cliente')");
        // One transaction covers the whole generation, so the several hundred thousand inserts
        // don't each pay for a commit of their own.
        b->base->StartTransaction();
        for (int a = 1; a <= kAlmoxarifados; ++a) {
            B v{{"A", n(a)}};
            e.run("INSERT INTO ORVEK_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, CODIGO_EMPRESA, NOME) VALUES (:A, 1, 'Almoxarifado')", v);
            e.run("INSERT INTO ORVEK.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, :A)", v);
        }
        for (int f = 1; f <= 10; ++f) {
            B v{{"F", n(f)}};
            e.run("INSERT INTO ORVEK_MAT.FAMILIA (CODIGO_FAMILIA, NOME) VALUES (:F, 'Família ' || :F)", v);
        }
        for (int l = 1; l <= 40; ++l) {
            B v{{"L", n(l)}};
            e.run("INSERT INTO ORVEK_VEN.LINHA (SEQUENCIAL_LINHA, CODIGO_LINHA, DESCRICAO) VALUES (:L, :L, 'Linha ' || :L)", v);
        }
        for (int p = 1; p <= kProdutos; ++p) {
            B v{{"P", n(p)}, {"F", n(1 + p % 10)}, {"A", n(1 + p % kAlmoxarifados)}, {"L", n(1 + p % 40)}};
            e.run("INSERT INTO ORVEK_MAT.MATERIAL (CODIGO_MATERIAL, DESCRICAO, CODIGO_FAMILIA, TIPO_MATERIAL, SITUACAO, "
                  "CODIGO_ALMOXARIFADO) VALUES (:P, 'Material', :F, 'P', 'D', :A)", v);
            e.run("INSERT INTO ORVEK_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, CODIGO_MATERIAL, DESCRICAO, PRINCIPAL, "
                  "CODIGO_UNIDADE_PESO, PESO_LIQUIDO, SEQUENCIAL_LINHA) VALUES (:P, :P, :P, 'Produto ' || :P, 1, 'KG', 20, :L)", v);
            // The weight follows from the product's net weight of 20: 100 units weigh 2000, just
            // as the 2 units reserved per item below weigh 40.
            e.run("INSERT INTO ORVEK_MAT.SALDO_ESTOQUE (CODIGO_EMPRESA, SEQUENCIAL_PRODUTO, QUANTIDADE_ESTOQUE, PESO_ESTOQUE) "
                  "VALUES (1, :P, 100, 2000)", v);
        }
        for (int i = 1; i <= kItens; ++i) {
            // Integer division groups the items in fives: items 1 to 5 belong to order 1 and item
            // 6 opens order 2, which makes 40,000 orders for 200,000 items.
            const int pedido = (i - 1) / kItensPorPedido + 1;
            // 7919 shares no factor with 5,000 or 200, so the items visit every product equally,
            // 40 times each at full size: item 1 goes to product 2920 and item 2 to 839. The
            // product is computed in int and stays in range up to i = 271,181, so a larger kItens
            // needs a wider type. D puts deliveries 0 to 59 days ahead.
            B v{{"PE", n(pedido)}, {"I", n(i)}, {"P", n(1 + (i * 7919) % kProdutos)}, {"D", n(pedido % 60)}};
            // Only the first item of each five inserts the order, so the order's row is there
            // before the items that refer to it.
            if ((i - 1) % kItensPorPedido == 0)
                e.run("INSERT INTO ORVEK_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, DATA_EMISSAO, CODIGO_CLIENTE, "
                      "SITUACAO, DATA_ENTREGA) VALUES (:PE, :PE, 1, TRUNC(SYSDATE), 1, 'A', TRUNC(SYSDATE) + :D)", v);
            e.run("INSERT INTO ORVEK_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE, "
                  "VALOR_UNITARIO, TIPO_UNIDADE_MEDIDA) VALUES (:I, :PE, :P, 2, 30, 'U')", v);
            e.run("INSERT INTO ORVEK_VEN.ESTOQUE_RESERVADO (SEQUENCIAL_PEDIDO, SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PRODUTO_PRINCIPAL, "
                  "QUANTIDADE_RESERVADA, QUANTIDADE_RESERVADA_PESO) VALUES (:PE, :I, :P, 2, 40)", v);
        }
        b->base->Commit();
        // As in a database in use, the log is written back: the generation in one transaction
        // would otherwise leave every page to be looked up in it, on both sides alike.
        sqlite3_exec(b->engine().handle(), "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        return b;
    }();
    return *b;
}

// Shared by LigaConsulta and Crua, so both sides ask for the same delivery date.
const core::Variant kEntrega = core::Variant(core::DateTime(46373.0 + 30));

// Serves both statements and tells them apart by their parameters: one with
// sequencial_regiao_venda is the product query, otherwise it is the order query of one product.
// The SQL text must therefore be set before this is called.
void LigaConsulta(db::Query& q) {
    q.ParamByName("data_entrega") = kEntrega;
    q.ParamByName("base_estoque_comercial") = std::string("F");
    q.ParamByName("id_campanha_fifo") = core::Variant(std::int64_t{0});
    if (q.Params().FindParam("sequencial_regiao_venda")) {
        q.ParamByName("sequencial_regiao_venda") = core::Variant(std::int64_t{0});
        q.ParamByName("sequencial_setor_venda") = core::Variant(std::int64_t{0});
    } else {
        q.ParamByName("sequencial_pedido") = core::Variant(std::int64_t{0});
        // Product 42 exists at either database size; Crua binds the same number.
        q.ParamByName("codigo_produto") = core::Variant(std::int64_t{42});
        q.ParamByName("id_disponibilidade_produto") = core::Variant(std::int64_t{0});
    }
}

void LayerSearch(benchmark::State& state) {
    // Called before the loop so that generating the data stays out of the measured time.
    banco();
    std::int64_t linhas = 0;
    for (auto _ : state) {
        db::Query consulta("Data_Base");
        consulta.SQL().setText(estoque::Q_Consulta);
        LigaConsulta(consulta);
        consulta.Open();
        db::Query detalhe("Data_Base");
        detalhe.SQL().setText(estoque::Q_ConsultaDetalhe);
        LigaConsulta(detalhe);
        detalhe.Open();
        linhas = consulta.RecordCount() + detalhe.RecordCount();
    }
    state.counters["linhas"] = static_cast<double>(linhas);
}

// The same statements as the engine translates them, stepped on the same connection.
std::int64_t Crua(sqlite3* h, const std::string& sql, bool detalhe) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(h));
    // Binds by name because the position of each parameter is up to the translated text; sqlite3
    // numbers them from 1.
    for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i) {
        const char* n = sqlite3_bind_parameter_name(st, i);
        // sqlite3 returns the name with its leading prefix character, which is skipped here, or
        // null for a nameless parameter.
        std::string nome = n ? n + 1 : "";
        for (char& c : nome) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // These cases mirror LigaConsulta: date, "F" and, for the order query, product 42, with 0
        // for everything else. A parameter given another value there needs its case here too.
        if (nome == "DATA_ENTREGA") sqlite3_bind_double(st, i, kEntrega.toDouble());
        else if (nome == "BASE_ESTOQUE_COMERCIAL") sqlite3_bind_text(st, i, "F", 1, SQLITE_STATIC);
        else if (nome == "CODIGO_PRODUTO" && detalhe) sqlite3_bind_int64(st, i, 42);
        else sqlite3_bind_int64(st, i, 0);
    }
    std::int64_t linhas = 0;
    // Reading every column into a sum makes the raw side fetch the values and not merely step over
    // rows; DoNotOptimize below keeps the compiler from dropping that work.
    double soma = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++linhas;
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            if (sqlite3_column_type(st, c) == SQLITE_TEXT) soma += std::strlen(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
            else soma += sqlite3_column_double(st, c);
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(soma);
    return linhas;
}

void RawSearch(benchmark::State& state) {
    Banco& b = banco();
    // Translated once, ahead of the loop, so the raw time covers preparing, binding and stepping
    // but no translation.
    const std::string consulta = b.engine().translate(estoque::Q_Consulta)->sql;
    const std::string detalhe = b.engine().translate(estoque::Q_ConsultaDetalhe)->sql;
    std::int64_t linhas = 0;
    for (auto _ : state) linhas = Crua(b.engine().handle(), consulta, false) + Crua(b.engine().handle(), detalhe, true);
    state.counters["linhas"] = static_cast<double>(linhas);
}

BENCHMARK(LayerSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(RawSearch)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The goals refer to the benchmarks by their registered names, so renaming either function
    // means changing these strings as well.
    return bench::RunWithGoals(argc, argv,
                               {{"one stock search on 5,000 products at most 0.5 s", "LayerSearch", "", "", 0.5},
                                {"the layer's search at most 1.5x the same statements on raw sqlite3", "LayerSearch", "RawSearch", "", 1.5}});
}
