// The order list on a generated database of 200,000 orders and about 1,000,000 items: one day,
// one month and one year through the screen's own search (the data-access layer reading every
// row into the list), next to the same translated statement stepped on raw sqlite3 in the same
// run, and the query plan of the statement. Plain program: build with -DCORVANTA_BENCH=ON and
// run build/bench/order_list [orders]. Goals: "Um ano" at 200,000 orders on screen within 2x the
// statement's time on raw sqlite3 and in at most 500 MB; one day at 1,000,000 orders on screen
// in less than 0.2 s; the year held in at most 1 KB per listed order (what the process's
// resident memory grew by from before the first search, the order list and its items on
// screen, over the orders listed; the peak of the search is printed beside it). The screen's search counts the orders first and asks before bringing more
// than its limit (the year does): the count is part of the time on screen, the answer is "Sim".
#include <sqlite3.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <malloc.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "bench/Goals.h"

#include "frame/U_ORVEK.h"
#include "platform/core/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/oracle/Engine.h"
#include "platform/db/oracle/Functions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "sales/Vendas.h"
#include "server/Database.h"
#include "server/GeradorPedidos.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// Prepares, binds and steps the translated statement, touching every column of every row.
double Bruto(db::oracle::Engine& engine, const std::string& oracle, db::Query& q, long& linhas) {
    const auto inicio = Clock::now();
    auto tr = engine.translate(oracle);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(engine.handle(), tr->sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        std::cerr << "prepare: " << sqlite3_errmsg(engine.handle()) << "\n";
        std::exit(1);
    }
    for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i) {
        const std::string nome = sqlite3_bind_parameter_name(st, i) + 1;
        db::oracle::BindValue(st, i, q.ParamByName(nome).BindValue());
    }
    linhas = 0;
    const int colunas = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < colunas; ++c) (void)sqlite3_column_value(st, c);
        ++linhas;
    }
    sqlite3_finalize(st);
    return Ms(inicio, Clock::now());
}

void Plano(db::oracle::Engine& engine, const std::string& oracle) {
    auto tr = engine.translate(oracle);
    sqlite3_stmt* st = nullptr;
    const std::string sql = "EXPLAIN QUERY PLAN " + tr->sql;
    if (sqlite3_prepare_v2(engine.handle(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return;
    std::cout << "Plano da consulta (um dia):\n";
    while (sqlite3_step(st) == SQLITE_ROW) {
        const char* d = reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
        std::cout << "  " << (d ? d : "") << "\n";
    }
    sqlite3_finalize(st);
}

// The process's resident memory now and at its peak since the last ResetPeak, in bytes.
double Resident(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + std::strlen(key)) * 1024;
    return 0;
}
double Rss() { return Resident("VmRSS:"); }
double PeakRss() { return Resident("VmHWM:"); }
// What was freed goes back to the system first, so the next measure starts from what is held.
void ResetPeak() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Nobody answers here: the list's question before bringing more orders than its limit is
// answered "Sim", as a user who wants the year does; any other dialog ends the run loudly.
class Respostas : public ui::DialogService {
public:
    int Message(const ui::MessageRequest& r) override {
        if (r.text.find("Deseja buscar todos os pedidos?") != std::string::npos) return ui::mrYes;
        ui::NobodyToAnswer(r.text);
    }
    int RunModal(ui::Form&) override { ui::NobodyToAnswer("a modal form"); }
    bool ChooseFile(ui::FileRequest& r) override { ui::NobodyToAnswer(r.title); }
    bool ChoosePrinter(std::string&) override { ui::NobodyToAnswer("a printer"); }
    bool Input(ui::InputRequest& r) override { ui::NobodyToAnswer(r.prompt); }
};

}  // namespace

int main(int argc, char** argv) {
    bench::StayOnThisCpu();
    const long pedidos = argc > 1 ? std::atol(argv[1]) : bench::Size(200000, 2000);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qt(argc, argv);
    ui::Application app("bench");
    Respostas respostas;
    ui::ScopedDialogService servico(respostas);
    // 2026-03-18 10:30, a Wednesday: the year of orders ends there.
    core::SetClock(std::make_shared<core::FixedClock>(core::EncodeDateTime(2026, 3, 18, 10, 30, 0)));

    auto t0 = Clock::now();
    auto servidor = server::Database::Create();
    {
        auto conexao = servidor->connect("ORVEK");
        conexao->begin();
        auto g = server::GeraPedidos(conexao->engine(), pedidos, 5, conexao->engine().session().sysdate());
        conexao->commit();
        sqlite3_exec(conexao->engine().handle(), "ANALYZE", nullptr, nullptr, nullptr);
        // A plant's database in use has its log written back and restarted many times a day;
        // the whole generation in one transaction would otherwise leave every page of it to be
        // looked up in a log of hundreds of megabytes, on both sides of the comparison.
        sqlite3_exec(conexao->engine().handle(), "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        std::printf("Banco gerado: %lld pedidos, %lld itens em %.0f ms\n", static_cast<long long>(g.pedidos),
                    static_cast<long long>(g.itens), Ms(t0, Clock::now()));
    }
    db::Database banco("Data_Base");
    banco.DriverName = "embedded";
    for (const auto& [nome, valor] : servidor->params("ORVEK")) banco.Params.add(nome + "=" + valor);
    banco.Open();
    auto conexao = servidor->connect("ORVEK");
    db::oracle::Engine& engine = conexao->engine();

    auto* lista = ui::CreateForm<TF_DigitacaoPedido>(&app);
    F_DigitacaoPedido = lista;
    lista->Show();
    struct Caso {
        const char* nome;
        int periodo;
        const char* de;
        const char* ate;
    };
    const Caso casos[] = {{"um dia", 0, "", ""}, {"um mês", 4, "", ""}, {"um ano", 6, "19/03/2025", "18/03/2026"}};
    bool planoImpresso = false;
    malloc_trim(0);
    const double antes = Rss(), anonAntes = Resident("RssAnon:"), mapaAntes = Resident("RssFile:") + Resident("RssShmem:");
    // Three rounds, each case in turn within a round: the screen's whole search, the list
    // statement alone through the layer, and the same statement on raw sqlite3.
    const int rodadas = bench::Smoke() ? 1 : 3;
    std::vector<double> telaDia, razaoAno, telaAno, porPedido, propriaPorPedido, picoPorPedido;
    std::printf("%-6s %-8s %8s %12s %12s %8s %12s\n", "rodada", "período", "linhas", "camada (ms)", "sqlite3 (ms)", "razão", "tela (ms)");
    for (int rodada = 1; rodada <= rodadas; ++rodada) {
        for (const auto& c : casos) {
            lista->ComboPeriodo->SetItemIndex(c.periodo);
            lista->Data->SetText(c.de);
            lista->DataFinal->SetText(c.ate);
            // The whole search as the user starts it: statement, list and item level.
            if (c.periodo == 6) ResetPeak();
            auto a = Clock::now();
            lista->B_Localiza->Click();
            const double tela = Ms(a, Clock::now());
            if (c.periodo == 6 && lista->MainTable.RecordCount() > 0) {
                const double pedidosListados = lista->MainTable.RecordCount();
                porPedido.push_back((Rss() - antes) / pedidosListados);
                picoPorPedido.push_back((PeakRss() - antes) / pedidosListados);
                propriaPorPedido.push_back((Resident("RssAnon:") - anonAntes) / pedidosListados);
                std::printf("       um ano na tela: %.0f pedidos, %.0f itens; memória %.0f MB (%.0f bytes por pedido; da própria %.0f MB, "
                            "do banco mapeado %.0f MB), pico %.0f MB\n",
                            pedidosListados, static_cast<double>(lista->Q_ItemPedido.RecordCount()), (Rss() - antes) / 1048576,
                            porPedido.back(), (Resident("RssAnon:") - anonAntes) / 1048576,
                            (Resident("RssFile:") + Resident("RssShmem:") - mapaAntes) / 1048576, (PeakRss() - antes) / 1048576);
            }
            const std::string sql = lista->MainTable.SQL().text();
            if (!planoImpresso) {
                Plano(engine, sql);
                planoImpresso = true;
            }
            lista->MainTable.Close();
            lista->MainTable.AfterOpen = nullptr;  // the list statement alone, without the item level
            a = Clock::now();
            lista->MainTable.Open();
            const double camada = Ms(a, Clock::now());
            const long linhas = lista->MainTable.RecordCount();
            long linhasBrutas = 0;
            const double bruto = Bruto(engine, sql, lista->MainTable, linhasBrutas);
            lista->MainTable.AfterOpen = [lista](db::DataSet&) { lista->MainTableAfterOpen(); };
            std::printf("%-6d %-8s %8ld %12.1f %12.1f %8.2f %12.1f%s\n", rodada, c.nome, linhas, camada, bruto, camada / bruto, tela,
                        linhas == linhasBrutas ? "" : "  (contagens diferentes!)");
            if (c.periodo == 0) telaDia.push_back(tela / 1000);
            if (c.periodo == 6) {
                razaoAno.push_back(tela / bruto);
                telaAno.push_back(tela);
            }
        }
    }
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    bench::PrintGoal("one year on screen (" + std::to_string(pedidos) + " orders) at most 2x the statement on raw sqlite3", razaoAno, 2.0, "x");
    bench::PrintGoal("one year on screen held in at most 1 KB per listed order (resident memory grown since before the first search)",
                     porPedido, 1024, " bytes");
    bench::PrintGoal("the year's search at its peak, per listed order", picoPorPedido, 0, " bytes");
    bench::PrintGoal("the year's own memory (the mapped database left out), per listed order", propriaPorPedido, 0, " bytes");
    // The 500 MB is the goal of a plant of 200,000 orders; a bigger run prints its figure only.
    bench::PrintGoal("the whole run's peak memory at most 500 MB (the goal is set at 200,000 orders; this run has " +
                         std::to_string(pedidos) + ")",
                     {uso.ru_maxrss / 1024.0}, pedidos <= 200000 ? 500 : 0, " MB");
    bench::PrintGoal("one day on screen at most 0.2 s (the goal is set at 1,000,000 orders; this run has " + std::to_string(pedidos) + ")",
                     telaDia, 0.2, " s");
    lista->Free();
    return 0;
}
