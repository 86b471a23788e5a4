// Opening and walking a 100,000-row query through the data-access layer against the same walk
// with raw sqlite3 calls on the same connection. Goal: the layer within 1.3x of raw.
#include <benchmark/benchmark.h>
#include "bench/Goals.h"
#include <sqlite3.h>

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/SqliteDriver.h"

namespace {

const int kRows = bench::Size(100000, 2000);
// Shared by all four benchmarks so that their times can be compared. DriverOnly's loop over four
// columns must follow any change to this list.
constexpr const char* kSelect = "select id, nome, valor, emissao from cliente order by id";

// The static is filled by a lambda that runs once, on the first call. The database is never
// deleted, so it plays no part in destruction order at exit. Queries find it by the name
// Bench_Base, which must be the same string everywhere.
db::Database& base() {
    static db::Database* d = [] {
        auto* d = new db::Database("Bench_Base");
        d->DriverName = "sqlite";
        d->Open();
        d->Execute("create table cliente (id number(10) primary key, nome varchar2(40), valor number(15,2), emissao date)");
        // One transaction around all the inserts spares SQLite a commit per row.
        d->StartTransaction();
        db::Query ins("Bench_Base");
        ins.SQL().add("insert into cliente values (:id, :nome, :valor, :emissao)");
        for (int i = 1; i <= kRows; ++i) {
            ins.ParamByName("id") = i;
            ins.ParamByName("nome") = "Cliente " + std::to_string(i);
            ins.ParamByName("valor") = i * 1.25;
            // Dates repeat every 365 rows; the amounts above grow by 1.25 a row.
            ins.ParamByName("emissao") = core::DateTime(46000.0 + i % 365);
            ins.ExecSQL();
        }
        d->Commit();
        return d;
    }();
    return *d;
}

void LayerWalk(benchmark::State& state) {
    // Called ahead of the loop because the first call creates and fills the table, which must not
    // be timed.
    db::Database& d = base();
    for (auto _ : state) {
        // A new query on every pass puts opening and closing inside the time, as RawWalk does with
        // prepare and finalize.
        db::Query q("Bench_Base");
        q.SQL().add(kSelect);
        q.Open();
        // Fields are looked up by name once per opening; the references then give the values of
        // whichever row the query stands on.
        db::Field& id = q.FieldByName("ID");
        db::Field& nome = q.FieldByName("NOME");
        db::Field& valor = q.FieldByName("VALOR");
        db::Field& emissao = q.FieldByName("EMISSAO");
        std::int64_t ids = 0;
        size_t chars = 0;
        double sum = 0;
        for (q.First(); !q.Eof(); q.Next()) {
            ids += id.AsInteger();
            chars += nome.AsString().size();
            sum += valor.AsFloat() + emissao.AsDateTime().value;
        }
        // Using the totals keeps the compiler from dropping the reads that produced them.
        benchmark::DoNotOptimize(ids + chars + sum);
    }
    (void)d;
    state.SetItemsProcessed(state.iterations() * kRows);
}

void RawWalk(benchmark::State& state) {
    db::Database& d = base();
    // The cast is unchecked and holds only while base() selects the sqlite driver.
    sqlite3* h = static_cast<db::SqliteConnection&>(*d.Handle()).handle();
    for (auto _ : state) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(h, kSelect, -1, &s, nullptr);
        std::int64_t ids = 0;
        size_t chars = 0;
        double sum = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            ids += sqlite3_column_int64(s, 0);
            // Makes a string for each name, to match the one AsString gives in LayerWalk. The
            // column is filled in every row, so the pointer is not null here.
            std::string nome(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)), sqlite3_column_bytes(s, 1));
            chars += nome.size();
            sum += sqlite3_column_double(s, 2) + sqlite3_column_double(s, 3);
        }
        sqlite3_finalize(s);
        benchmark::DoNotOptimize(ids + chars + sum);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Where the layer's time goes: opening alone (the read into memory), and the driver's cells
// without the dataset.
void LayerOpenOnly(benchmark::State& state) {
    base();
    for (auto _ : state) {
        db::Query q("Bench_Base");
        q.SQL().add(kSelect);
        q.Open();
        // Asks only for the row count, so no field is read; the difference from LayerWalk is the
        // cost of moving through the rows and reading fields.
        benchmark::DoNotOptimize(q.RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void DriverOnly(benchmark::State& state) {
    db::Database& d = base();
    for (auto _ : state) {
        db::StatementPtr s = d.Handle()->prepare(kSelect);
        s->execute();
        // One value is reused for every cell, so the loop does not construct a new one each time.
        core::Variant cell;
        while (s->next()) {
            for (int c = 0; c < 4; ++c) {
                s->readColumn(c, cell);
                benchmark::DoNotOptimize(cell);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(RawWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(LayerWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(LayerOpenOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(DriverOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The limit applies to LayerWalk's time divided by RawWalk's. The other two benchmarks have no
    // goal and only help to explain that ratio.
    return bench::RunWithGoals(argc, argv, {{"walking 100,000 rows through the layer at most 1.3x raw sqlite3", "LayerWalk", "RawWalk", "", 1.3}});
}
