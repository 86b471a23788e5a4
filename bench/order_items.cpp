// Adding an item to an order that already holds 300 items, in the order editor: from the post
// (the item posting rules, the applied insert, the credit reload) to the item grid showing the
// new totals (the item query reopened with its price lookups), next to the very statements that
// run meanwhile (recorded from the connection, values bound; the recording's own time taken off
// the layer's) replayed on raw sqlite3.
// Goal: the layer at most 1.3x the replay, in each of three rounds; it also says how many
// statements an added item costs. Plain program: build with -DCORVANTA_BENCH=ON and run
// build/bench/order_items [items] [--comandos] (the latter lists the last round's statements).
#include <sqlite3.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/Goals.h"

// Under callgrind each round's two sides are dumped apart ("camada", "bruto"); elsewhere these
// are no-ops.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(x)
#endif

#include "platform/db/Database.h"
#include "platform/db/oracle/EmbeddedDriver.h"
#include "platform/db/oracle/Engine.h"
#include "platform/ui/Application.h"
#include "sales/Vendas.h"
#include "server/Database.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// The statements a connection runs, top level only: a statement started while another is still
// running (the server functions' own reads) belongs to the outer one.
// Writing out a statement with its values is the recorder's work, not the layer's: the time it
// takes (`gasto`) is taken off the layer's.
struct Gravador {
    std::vector<std::string> comandos;
    int profundidade = 0;
    double gasto = 0;
    static int Traco(unsigned tipo, void* ctx, void* p, void*) {
        auto* g = static_cast<Gravador*>(ctx);
        auto* st = static_cast<sqlite3_stmt*>(p);
        if (tipo == SQLITE_TRACE_STMT) {
            if (g->profundidade++ == 0) {
                const auto inicio = Clock::now();
                char* sql = sqlite3_expanded_sql(st);
                if (sql) g->comandos.emplace_back(sql);
                sqlite3_free(sql);
                g->gasto += Ms(inicio, Clock::now());
            }
        } else if (tipo == SQLITE_TRACE_PROFILE) {
            g->profundidade = std::max(0, g->profundidade - 1);
        }
        return 0;
    }
};

// Runs each statement as written, stepping every row and touching every column: `preparo`
// gets the time SQLite took to compile them (the values are part of each text, so nothing is
// reused), the result the time it took to run them.
double Replay(sqlite3* db, const std::vector<std::string>& comandos, double& preparo) {
    std::vector<sqlite3_stmt*> sts;
    auto inicio = Clock::now();
    for (const std::string& sql : comandos) {
        sqlite3_stmt* st = nullptr;
        const int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
        // The engine's own catalog reads (its trigger list) are refused to anyone else on the
        // connection: they are the layer's cost, not a statement to replay.
        if (rc == SQLITE_AUTH) continue;
        if (rc != SQLITE_OK) {
            std::fprintf(stderr, "prepare: %s\n  %s\n", sqlite3_errmsg(db), sql.c_str());
            std::exit(1);
        }
        sts.push_back(st);
    }
    preparo = Ms(inicio, Clock::now());
    CALLGRIND_ZERO_STATS;
    inicio = Clock::now();
    for (sqlite3_stmt* st : sts) {
        const int colunas = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < colunas; ++c) (void)sqlite3_column_value(st, c);
    }
    const double passos = Ms(inicio, Clock::now());
    CALLGRIND_DUMP_STATS_AT("bruto");
    for (sqlite3_stmt* st : sts) sqlite3_finalize(st);
    return passos;
}

}  // namespace

int main(int argc, char** argv) {
    bench::StayOnThisCpu();
    const int itens = argc > 1 && argv[1][0] != '-' ? std::atoi(argv[1]) : bench::Size(300, 20);
    bool listar = false;
    for (int i = 1; i < argc; ++i) listar = listar || std::string(argv[i]) == "--comandos";
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qt(argc, argv);
    ui::Application app("bench");

    auto servidor = server::Database::Create();
    {
        // An order of today (so the list's one-day search finds it) with `itens` items.
        auto c = servidor->connect("ORVEK");
        auto& e = c->engine();
        // The order copies customer 1's, whose per-order limit the demo keeps at 40,000: an
        // order of hundreds of items needs a limit that big orders pass.
        e.run("UPDATE ORVEK_FIN.CLIENTE SET LIMITE_PEDIDO = 100000000 WHERE CODIGO_CLIENTE = 1");
        e.run("INSERT INTO ORVEK_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, DATA_EMISSAO, SEQUENCIAL_CATEGORIA_PEDIDO,"
              " CODIGO_CLIENTE, SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_CONDICAO_PAGAMENTO, CODIGO_REPRESENTANTE, COMISSAO, DATA_CHEGADA,"
              " PEDIDO_CLIENTE, USUARIO_DIGITACAO, ID_ESPECIE_COBRANCA, SITUACAO, SEQUENCIAL_REGIAO_VENDA, DATA_ENTREGA, SITUACAO_SINTEGRA, FECHADO)"
              " SELECT 9499, 9499, CODIGO_EMPRESA, TRUNC(SYSDATE), SEQUENCIAL_CATEGORIA_PEDIDO, CODIGO_CLIENTE, SEQUENCIAL_TABELA_PRECO,"
              " SEQUENCIAL_CONDICAO_PAGAMENTO, CODIGO_REPRESENTANTE, COMISSAO, TRUNC(SYSDATE), PEDIDO_CLIENTE, USUARIO_DIGITACAO,"
              " ID_ESPECIE_COBRANCA, SITUACAO, SEQUENCIAL_REGIAO_VENDA, TRUNC(SYSDATE) + 2, SITUACAO_SINTEGRA, 0"
              " FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 9401");
        c->begin();
        for (int i = 0; i < itens; ++i) {
            db::oracle::Binds b{{"K", core::Variant(9400000 + i)}, {"P", core::Variant(i % 2 ? 9401 : 9402)}, {"Q", core::Variant(1 + i % 7)}};
            e.run("INSERT INTO ORVEK_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE,"
                  " QUANTIDADE_ORIGINAL, VALOR_UNITARIO, TIPO_UNIDADE_MEDIDA, MODO_EMBARQUE, EXPEDIDO)"
                  " VALUES (:K, 9499, :P, :Q, :Q, 33, 'U', 'L', 0)",
                  b);
        }
        c->commit();
    }
    db::Database banco("Data_Base");
    banco.DriverName = "embedded";
    for (const auto& [nome, valor] : servidor->params("ORVEK")) banco.Params.add(nome + "=" + valor);
    banco.Open();
    auto* conexao = static_cast<db::oracle::EmbeddedConnection*>(banco.Handle().get());
    sqlite3* handle = conexao->handle();
    db::oracle::Engine& motor = conexao->engine();

    auto* lista = ui::CreateForm<TF_DigitacaoPedido>(&app);
    F_DigitacaoPedido = lista;
    lista->Show();
    lista->ComboPeriodo->SetItemIndex(0);
    lista->B_Localiza->Click();
    if (!lista->MainTable.Locate("NUMERO_PEDIDO", 9499)) {
        std::fprintf(stderr, "order 9499 not listed\n");
        return 1;
    }
    auto* editor = ui::CreateForm<TF_DigitacaoPedidoDetalhe>(&app, *lista);
    editor->MainTable = &lista->MainTable;
    lista->MainTable.Edit();
    editor->AbreItens();
    db::Query& it = editor->Q_Item_Pedido;
    std::printf("Pedido 9499: %d itens, total %.2f\n", it.RecordCount(), it.FieldByName("VALOR_TOTAL_GERAL_PEDIDO").AsFloat());

    ui::GridColumn* total = editor->cxGridItens->ColumnByFieldName("VALOR_TOTAL");
    std::vector<double> razoes;
    size_t comandos = 0;
    std::vector<std::string> ultimos;
    std::string rodape;
    std::printf("%-8s %9s %12s %14s %16s %8s %14s\n", "rodada", "comandos", "camada (ms)", "sqlite3 (ms)", "+ compilação (ms)", "razão",
                "gravação (ms)");
    // A first round unmeasured: the statements prepared once per session are not an item's cost.
    // A round adds three items, each with its replay right after it, and takes the middle of the
    // three ratios: a CPU slowed for a moment under one side alone says nothing about the layer.
    const int voltas = bench::Smoke() ? 1 : 3;
    for (int rodada = bench::Smoke() ? 1 : 0; rodada <= (bench::Smoke() ? 1 : 3); ++rodada) {
        std::vector<double> camadas, brutos, preparos, gastos, razoesVoltas;
        for (int volta = 0; volta < voltas; ++volta) {
            it.Insert();
            const auto chave = it.FieldByName("SEQUENCIAL_ITEM_PEDIDO").AsInteger();
            it.FieldByName("CODIGO_PRODUTO") = 9401;
            it.FieldByName("QUANTIDADE") = 2;
            it.FieldByName("VALOR_UNITARIO") = 33;
            it.FieldByName("VALOR_TOTAL") = 1320;
            Gravador g;
            sqlite3_trace_v2(handle, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, &Gravador::Traco, &g);
            CALLGRIND_ZERO_STATS;
            auto a = Clock::now();
            it.Post();
            editor->AbreItens();
            rodape = editor->cxGridItens->FooterValue(total);
            const double camadaVolta = Ms(a, Clock::now()) - g.gasto;
            CALLGRIND_DUMP_STATS_AT("camada");
            camadas.push_back(camadaVolta);
            gastos.push_back(g.gasto);
            sqlite3_trace_v2(handle, 0, nullptr, nullptr);
            // The same statements again on raw sqlite3, from the same state: the new item removed.
            db::oracle::Binds b{{"K", core::Variant(chave)}};
            motor.run("DELETE FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = :K", b);
            double preparoVolta = 0;
            const double brutoVolta = Replay(handle, g.comandos, preparoVolta);
            brutos.push_back(brutoVolta);
            preparos.push_back(preparoVolta);
            razoesVoltas.push_back(camadas.back() / brutoVolta);
            comandos = g.comandos.size();
            ultimos = g.comandos;
        }
        if (rodada == 0) continue;
        const double camada = bench::Middle(camadas), bruto = bench::Middle(brutos);
        std::printf("%-8d %9zu %12.1f %14.1f %16.1f %8.2f %14.2f\n", rodada, comandos, camada, bruto, bruto + bench::Middle(preparos),
                    bench::Middle(razoesVoltas), bench::Middle(gastos));
        razoes.push_back(bench::Middle(razoesVoltas));
    }
    std::printf("Um item novo em %d itens custa %zu comandos.\n", itens, comandos);
    if (listar)
        for (const std::string& sql : ultimos) std::printf("  %.160s\n", sql.c_str());
    bench::PrintGoal("adding an item to an order of " + std::to_string(itens) + " items at most 1.3x its statements on raw sqlite3", razoes, 1.3, "x");
    std::printf("Rodapé \"Total\" da grade: %s (%d itens)\n", rodape.c_str(), it.RecordCount());
    editor->Free();
    lista->Free();
    return 0;
}
