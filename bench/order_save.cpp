// Saving an order of 300 items whose every item was edited (a price change over the whole
// order): the header's and the items' cached modifies applied in one transaction on the
// embedded engine. The order editor checks the header and every item against what was read (on
// this engine each modify carries the check in its own WHERE); that save against the same save
// with no check at all. Goal: within 1.2x. Also printed, for information: the header checked alone.
// Plain program: build with -DCORVANTA_BENCH=ON and run build/bench/order_save [items].
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/Goals.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/SqliteDriver.h"
#include "platform/db/UpdateSql.h"

namespace {

using Clock = std::chrono::steady_clock;

double Save(db::Database& base, int items, bool checkHeader, bool checkItems, int round) {
    db::Query h(base.DatabaseName);
    db::UpdateSql updHeader;
    updHeader.CheckChanges = checkHeader;
    h.SQL().setText("SELECT SEQUENCIAL_PEDIDO, PEDIDO_CLIENTE, VALOR_TOTAL, OBSERVACAO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 1");
    h.CachedUpdates = true;
    h.UpdateObject = &updHeader;
    updHeader.ModifySQL.setText("UPDATE ORVEK_VEN.PEDIDO SET PEDIDO_CLIENTE = NVL(:PEDIDO_CLIENTE, 'S/N'), VALOR_TOTAL = :VALOR_TOTAL,"
                                " OBSERVACAO = :OBSERVACAO WHERE SEQUENCIAL_PEDIDO = :OLD_SEQUENCIAL_PEDIDO");
    h.Open();
    h.Edit();
    h.FieldByName("OBSERVACAO") = "rodada " + std::to_string(round);
    h.Post();
    db::Query q(base.DatabaseName);
    db::UpdateSql upd;
    upd.CheckChanges = checkItems;
    q.SQL().setText("SELECT SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, CODIGO_PRODUTO, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL,"
                    " OBSERVACAO FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 1 ORDER BY SEQUENCIAL_ITEM_PEDIDO");
    q.CachedUpdates = true;
    q.UpdateObject = &upd;
    upd.ModifySQL.setText(
        "UPDATE ORVEK_VEN.ITEM_PEDIDO SET CODIGO_PRODUTO = :CODIGO_PRODUTO, QUANTIDADE = :QUANTIDADE,"
        " VALOR_UNITARIO = :VALOR_UNITARIO, VALOR_TOTAL = :VALOR_TOTAL, OBSERVACAO = :OBSERVACAO"
        " WHERE SEQUENCIAL_ITEM_PEDIDO = :OLD_SEQUENCIAL_ITEM_PEDIDO");
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        q.Edit();
        q.FieldByName("VALOR_UNITARIO") = core::Variant(10.0 + round % 7);
        q.FieldByName("VALOR_TOTAL") = core::Variant((10.0 + round % 7) * q.FieldByName("QUANTIDADE").AsFloat());
        q.Post();
    }
    auto start = Clock::now();
    base.StartTransaction();
    h.ApplyUpdates();
    q.ApplyUpdates();
    base.Commit();
    h.CommitUpdates();
    q.CommitUpdates();
    (void)items;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    bench::StayOnThisCpu();
    const int items = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    std::string path = (std::filesystem::temp_directory_path() / ("corvanta-order-save-" + std::to_string(::getpid()) + ".db")).string();
    {
        db::SqliteConnection keeper(path);
        keeper.executeScript("PRAGMA journal_mode=WAL");
    }
    // Three rounds (one in the smoke run) of 20 turns of the three sides, the order turning every
    // turn, so no side always runs first (or last) with what the one before left in the caches;
    // each turn gives its ratios from its three saves back to back, and a round shows the middle
    // of its turns' ratios (and of their times), so a moment the CPU ran slower under one side
    // alone says nothing.
    const int rounds = bench::Smoke() ? 1 : 3, turns = bench::Smoke() ? 2 : 20;
    std::vector<double> ratios, headerRatios;
    {
        db::Database base("Bench_Save");
        base.DriverName = "embedded";
        base.Params.add("DATABASE NAME=" + path);
        base.Open();
        base.Execute("CREATE TABLE ORVEK_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO NUMBER(10) PRIMARY KEY, SEQUENCIAL_PEDIDO NUMBER(10),"
                     " CODIGO_PRODUTO NUMBER(10), QUANTIDADE NUMBER(15,3), VALOR_UNITARIO NUMBER(15,4), VALOR_TOTAL NUMBER(15,2),"
                     " OBSERVACAO VARCHAR2(100))");
        base.Execute("CREATE TABLE ORVEK_VEN.PEDIDO (SEQUENCIAL_PEDIDO NUMBER(10) PRIMARY KEY, PEDIDO_CLIENTE VARCHAR2(20),"
                     " VALOR_TOTAL NUMBER(15,2), OBSERVACAO VARCHAR2(100))");
        base.Execute("INSERT INTO ORVEK_VEN.PEDIDO VALUES (1, 'OC-1', 0, NULL)");
        base.StartTransaction();
        for (int i = 1; i <= items; ++i)
            base.Execute("INSERT INTO ORVEK_VEN.ITEM_PEDIDO VALUES (" + std::to_string(i) + ", 1, " + std::to_string(100 + i) + ", " +
                         std::to_string(i % 40 + 1) + ".5, 9, 0, 'item " + std::to_string(i) + "')");
        base.Commit();
        for (int round = 0; round < rounds; ++round) {
            std::vector<double> plain, headerOnly, checked, turnRatios, turnHeaderRatios;
            for (int t = 0; t < turns; ++t) {
                double ms[3] = {};
                for (int turn = 0; turn < 3; ++turn) {
                    const int side = (t + turn) % 3;
                    const int values = (round * turns + t) * 3 + side;
                    ms[side] = Save(base, items, side >= 1, side == 2, values);
                }
                plain.push_back(ms[0]);
                headerOnly.push_back(ms[1]);
                checked.push_back(ms[2]);
                turnRatios.push_back(ms[2] / ms[0]);
                turnHeaderRatios.push_back(ms[1] / ms[0]);
            }
            std::printf("round %d: without the check %.2f ms, header checked alone %.2f ms, header and every item checked %.2f ms\n",
                        round + 1, bench::Middle(plain), bench::Middle(headerOnly), bench::Middle(checked));
            ratios.push_back(bench::Middle(turnRatios));
            headerRatios.push_back(bench::Middle(turnHeaderRatios));
        }
    }
    for (const char* suffix : {"", "-wal", "-shm", "-seq", "-seq-wal", "-seq-shm"}) std::filesystem::remove(path + suffix);
    bench::PrintGoal("saving an order with " + std::to_string(items) + " items edited, header and every item checked, at most 1.2x unchecked",
                     ratios, 1.2, "x");
    bench::PrintGoal("the header checked alone against unchecked", headerRatios, 0, "x");
    return 0;
}
