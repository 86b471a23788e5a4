// The embedded engine's cost over SQLite: re-running a translated 10-line statement against
// the same (translated) text through the plain SQLite driver (goal 1.2x), and walking a
// 100,000-row query through the engine against raw sqlite3 calls (goal 1.5x), the order list's
// search by order number ("Número Pedido >= ...", the typed text bound) through the engine
// against the same query written by hand for SQLite on raw sqlite3 (goal 1.5x: the index must
// serve both), the order list's whole statement as the screen builds it for that search (both
// branches, 17 correlated subqueries per order, the totals over the rows) on the server's
// schema against the same statement written by hand for SQLite (bench/OrderListByHand.h; goal
// 1.5x), and the cost of exact decimals: SUM over 1,000,000 NUMBER(15,2) values against
// SQLite's own REAL sum.
#include <benchmark/benchmark.h>
#include "bench/Goals.h"
#include "bench/OrderListByHand.h"
#include <sqlite3.h>
#include <filesystem>
#include <unistd.h>

#include "platform/db/SqliteDriver.h"
#include "platform/db/oracle/EmbeddedDriver.h"
#include "platform/db/oracle/Functions.h"
#include "sales/list/U_DigitacaoPedido_Sql.h"
#include "server/Database.h"
#include "server/GeradorPedidos.h"

namespace {

const int kRows = bench::Size(100000, 2000);

// Ten lines of the kind the screens run: schema-qualified names, a bind, NVL, DECODE, a join,
// Oracle's NULL ordering and ROWNUM.
constexpr const char* kStatement =
    "SELECT /*PRG# 0263*/ P.SEQUENCIAL_PEDIDO, P.NUMERO_PEDIDO,\n"
    "       NVL(P.VALOR, 0) VALOR, DECODE(P.FECHADO, 1, 'Fechado', 'Aberto') SITUACAO,\n"
    "       C.NOME, C.CIDADE\n"
    "  FROM ORVEK_VEN.PEDIDO P, ORVEK_VEN.CLIENTE C\n"
    " WHERE C.CODIGO = P.CODIGO_CLIENTE\n"
    "   AND P.SEQUENCIAL_PEDIDO BETWEEN :INICIO AND :INICIO + 40\n"
    "   AND P.DATA_EMISSAO >= TO_DATE('01/01/2026', 'DD/MM/YYYY')\n"
    "   /* Clausula WHERE */\n"
    "   AND ROWNUM <= 20\n"
    " ORDER BY P.NUMERO_PEDIDO DESC";

// The engine keeps ORVEK_VEN.PEDIDO in SQLite as ORVEK_VEN__PEDIDO, the name the raw queries use
// on the same file.
constexpr const char* kWalk = "SELECT SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, VALOR, DATA_EMISSAO FROM ORVEK_VEN.PEDIDO";

// One database file with two connections: the engine creates and fills the tables, then a plain
// SQLite connection opens the same file. Both sides of a comparison therefore read identical rows
// and indexes.
struct Fixture {
    std::string path;
    std::shared_ptr<db::oracle::EmbeddedConnection> embedded;
    std::shared_ptr<db::SqliteConnection> plain;
    Fixture() {
        // The process id keeps runs going on at the same time apart. A file left under the same
        // name is removed first, since the CREATE TABLE statements expect an empty database.
        path = (std::filesystem::temp_directory_path() / ("oracle_bench_" + std::to_string(::getpid()) + ".db")).string();
        std::filesystem::remove(path);
        embedded = std::make_shared<db::oracle::EmbeddedConnection>(path);
        auto& e = embedded->engine();
        e.run("CREATE TABLE ORVEK_VEN.CLIENTE (CODIGO NUMBER(10) PRIMARY KEY, NOME VARCHAR2(60), CIDADE VARCHAR2(40))");
        e.run("CREATE TABLE ORVEK_VEN.PEDIDO (SEQUENCIAL_PEDIDO NUMBER(10) PRIMARY KEY, NUMERO_PEDIDO NUMBER(10),"
              " CODIGO_CLIENTE NUMBER(10), VALOR NUMBER(15,2), FECHADO NUMBER(1), DATA_EMISSAO DATE)");
        e.run("CREATE INDEX ORVEK_VEN.IX_PEDIDO_CLIENTE ON ORVEK_VEN.PEDIDO (CODIGO_CLIENTE)");
        // Serves the search by order number on both sides; without it each search would have to
        // scan all the orders.
        e.run("CREATE INDEX ORVEK_VEN.IX_PEDIDO_NUMERO ON ORVEK_VEN.PEDIDO (NUMERO_PEDIDO)");
        // A single transaction for customers and orders avoids a commit per insert.
        embedded->begin();
        for (int c = 1; c <= 100; ++c)
            e.run("INSERT INTO ORVEK_VEN.CLIENTE VALUES (" + std::to_string(c) + ", 'Cliente " + std::to_string(c) + "', 'Goiânia')");
        // S appears twice but is bound once, so SEQUENCIAL_PEDIDO and NUMERO_PEDIDO are equal in
        // every row. kSearchFrom relies on the numbers running from 1 to kRows.
        auto ins = embedded->prepare("INSERT INTO ORVEK_VEN.PEDIDO VALUES (:S, :S, :C, :V, :F, :D)");
        for (int i = 1; i <= kRows; ++i) {
            ins->bind("S", i);
            // Gives codes 1 to 100, all present in CLIENTE, so the joins lose no order: i = 250
            // belongs to customer 51.
            ins->bind("C", 1 + i % 100);
            ins->bind("V", i * 1.25);
            ins->bind("F", i % 2);
            ins->bind("D", core::DateTime(46000.0 + i % 365));
            ins->execute();
        }
        // Releases the statement before the commit, so that it is no longer open when the
        // transaction ends.
        ins.reset();
        embedded->commit();
        plain = std::make_shared<db::SqliteConnection>(path);
        // The same built-ins on the plain connection, so both run the same SQLite text.
        db::oracle::RegisterBuiltins(plain->handle(), &plainSession);
    }
    // RegisterBuiltins receives a pointer to this session, so it has to outlive the plain
    // connection. As the later member it would be destroyed first, which is why the destructor
    // resets plain explicitly.
    db::oracle::Session plainSession;
    ~Fixture() {
        // Both connections are closed before the files go. The suffixes cover the side files
        // SQLite may keep next to the database in WAL or rollback mode.
        embedded.reset();
        plain.reset();
        for (const char* s : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(path + s);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// Runs one statement text on either connection through the common interface, so that the two
// benchmarks differ only in the driver behind it. Preparing is inside the loop and therefore part
// of the time.
void runStatement(db::Connection& c, const std::string& sql, benchmark::State& state) {
    std::int64_t start = 1;
    for (auto _ : state) {
        auto st = c.prepare(sql);
        st->clearBindings();
        st->bind("INICIO", start);
        // Moves the 41-order window on each pass so that the same rows are not read again and
        // again: 1, 98, 195 and so on. After 90017 it wraps to 114. The start never passes 90096,
        // so at 100,000 orders the window stays within the table.
        start = start % 90000 + 97;
        st->execute();
        double sum = 0;
        while (st->next()) sum += st->column(2).toDouble();
        benchmark::DoNotOptimize(sum);
    }
}

void TranslatedStatementEmbedded(benchmark::State& state) { runStatement(*fixture().embedded, kStatement, state); }

void SameStatementSqliteDriver(benchmark::State& state) {
    // The engine translates the text once, before timing starts. The plain driver then runs the
    // finished SQLite text, which leaves the engine's own work as the difference.
    std::string translated = fixture().embedded->engine().translate(kStatement)->sql;
    runStatement(*fixture().plain, translated, state);
}

// The order list's search: its condition as the screen appends it, the typed order number
// bound as text; the last few orders match.
constexpr const char* kSearch =
    "SELECT P.SEQUENCIAL_PEDIDO, P.NUMERO_PEDIDO, NVL(P.VALOR, 0) VALOR, C.NOME\n"
    "  FROM ORVEK_VEN.PEDIDO P, ORVEK_VEN.CLIENTE C\n"
    " WHERE C.CODIGO = P.CODIGO_CLIENTE\n"
    "   AND P.NUMERO_PEDIDO >= :VALOR_PESQUISA\n"
    " ORDER BY P.NUMERO_PEDIDO DESC";
// Has to return the same columns in the same order as kSearch, since both loops read them by
// position. COALESCE replaces NVL, and the bind is by number.
constexpr const char* kSearchByHand =
    "SELECT P.SEQUENCIAL_PEDIDO, P.NUMERO_PEDIDO, COALESCE(P.VALOR, 0) AS VALOR, C.NOME"
    " FROM ORVEK_VEN__PEDIDO P JOIN ORVEK_VEN__CLIENTE C ON C.CODIGO = P.CODIGO_CLIENTE"
    " WHERE P.NUMERO_PEDIDO >= ?1 ORDER BY P.NUMERO_PEDIDO DESC";
// The comparison includes its bound, so six orders match: 99995 to 100000 at full size.
const int kSearchFrom = kRows - 5;

void SearchEmbedded(benchmark::State& state) {
    auto& c = *fixture().embedded;
    const std::string typed = std::to_string(kSearchFrom);
    for (auto _ : state) {
        auto st = c.prepare(kSearch);
        // Text against a numeric column, where the hand-written query binds an integer. The goal
        // can be met only if this form still reaches the index.
        st->bind("VALOR_PESQUISA", core::Variant(typed));
        st->execute();
        double sum = 0;
        while (st->next()) sum += st->column(0).toDouble() + st->column(1).toDouble() + st->column(2).toDouble() + st->column(3).toString().size();
        benchmark::DoNotOptimize(sum);
    }
}

// Prepared once and reset, as the engine keeps its statements: the limit the engine can reach.
void SearchByHandRawSqlite(benchmark::State& state) {
    sqlite3* db = fixture().plain->handle();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kSearchByHand, -1, &st, nullptr);
    for (auto _ : state) {
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so the
        // reset comes first. On the first pass it has no effect.
        sqlite3_reset(st);
        sqlite3_bind_int64(st, 1, kSearchFrom);
        double sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            sum += sqlite3_column_double(st, 0) + sqlite3_column_double(st, 1) + sqlite3_column_double(st, 2) +
                   static_cast<double>(sqlite3_column_bytes(st, 3));
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(st);
}

// The order list on the server's schema: generated orders with their items; the search by
// order number as the screen writes it into both branches of the list's statement, the typed
// text bound; the last few orders match.
const int kListOrders = bench::Size(100000, 2000);
constexpr std::int64_t kFirstOrder = 10000000;  // the generator's first key
// If numbers run without gaps from kFirstOrder, 100,000 orders end at 10099999 and the search
// starts at 10099994, which leaves six.
const std::int64_t kListFrom = kFirstOrder + kListOrders - 6;

// Fills a server database through an engine connection, builds the list's statement with the
// search in it, and opens a second, raw connection for the hand-written version. The order
// matters: rows are committed, statistics gathered and the log emptied before the raw connection
// opens. The server is the first member and so is destroyed last, after the destructor has dealt
// with both connections.
struct ListFixture {
    std::shared_ptr<server::Database> server;
    std::shared_ptr<db::oracle::EmbeddedConnection> embedded;
    sqlite3* raw = nullptr;
    std::string statement;
    core::DateTime today;
    ListFixture() {
        server = server::Database::Create();
        embedded = server->connect("ORVEK");
        auto& e = embedded->engine();
        // The date comes from the engine's session without its time of day, and both versions of
        // the list bind this one value.
        today = core::DateOf(e.session().sysdate());
        embedded->begin();
        server::GeraPedidos(e, kListOrders, 5, e.session().sysdate());
        embedded->commit();
        // Gathers the statistics SQLite's planner uses to choose indexes. It runs after the load
        // because it describes the rows present at that moment.
        sqlite3_exec(e.handle(), "ANALYZE", nullptr, nullptr, nullptr);
        // In WAL mode this copies the log into the database file and cuts the log to zero length,
        // so neither side has to read the generated rows through it.
        sqlite3_exec(e.handle(), "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        statement = digitacao_pedido_sql::MainTable;
        const std::string marker = "/*FILTRO_PEDIDO*/", search = " AND PEDIDO.NUMERO_PEDIDO >= :VALOR_PESQUISA";
        // Replaces every marker, so that each branch of the statement gets the condition. The next
        // search starts at the text just inserted; the loop ends only because that text does not
        // contain the marker.
        for (auto at = statement.find(marker); at != std::string::npos; at = statement.find(marker, at))
            statement.replace(at, marker.size(), search);
        // Read-only, as this connection serves only the hand-written query.
        sqlite3_open_v2(server->name().c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    }
    ~ListFixture() {
        sqlite3_close(raw);
        embedded.reset();
    }
};

ListFixture& listFixture() {
    static ListFixture f;
    return f;
}

// Every column of every row, as the list reads them; the row count.
long ListEmbeddedOnce(db::Connection& c, const ListFixture& f) {
    // Prepared on each call, so the engine's handling of the long statement text is part of the
    // time.
    auto st = c.prepare(f.statement);
    for (const char* p : {"CODIGO_EMPRESA", "SOMENTE_AGUARDANDO_LIBERACAO", "CONSULTA", "REGIAO_VENDA", "CODIGO_EQUIPE_VENDA"})
        st->bind(p, core::Variant(std::string(p) == "CODIGO_EMPRESA" ? 1.0 : 0.0));
    st->bind("DATA", core::Variant(f.today));
    st->bind("DATA_FINAL", core::Variant(f.today));
    st->bind("VALOR_PESQUISA", core::Variant(std::to_string(kListFrom)));
    st->execute();
    // Sized once from the column count and overwritten by readRow for each row.
    std::vector<core::Variant> row(static_cast<std::size_t>(st->columnCount()));
    long rows = 0;
    while (st->next()) {
        st->readRow(row.data());
        ++rows;
    }
    return rows;
}

// Mirrors ListEmbeddedOnce: the same parameter values, then every cell of every row. A value
// changed in one of the two must be changed in the other, or they no longer do the same work.
long ListByHandOnce(sqlite3_stmt* st, const ListFixture& f) {
    sqlite3_reset(st);
    // SQLite wants the name with its leading colon and returns 0 when the statement has no such
    // parameter.
    auto bind = [st](const char* name) { return sqlite3_bind_parameter_index(st, name); };
    sqlite3_bind_int64(st, bind(":CODIGO_EMPRESA"), 1);
    for (const char* p : {":SOMENTE_AGUARDANDO_LIBERACAO", ":CONSULTA", ":REGIAO_VENDA", ":CODIGO_EQUIPE_VENDA"}) sqlite3_bind_int64(st, bind(p), 0);
    sqlite3_bind_double(st, bind(":DATA"), f.today.value);
    sqlite3_bind_double(st, bind(":DATA_FINAL"), f.today.value);
    // The name the engine's connection was opened with; the engine's version does not bind it.
    // SQLITE_STATIC tells SQLite not to copy the text, which is fine for a literal.
    sqlite3_bind_text(st, bind(":USUARIO"), "ORVEK", -1, SQLITE_STATIC);
    sqlite3_bind_int64(st, bind(":VALOR_PESQUISA"), kListFrom);
    const int columns = sqlite3_column_count(st);
    long rows = 0;
    double sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            // Reads each cell in the type it is stored in, so SQLite makes no conversion. Text
            // adds its length in bytes, and NULL adds nothing.
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: sum += static_cast<double>(sqlite3_column_int64(st, c)); break;
            case SQLITE_FLOAT: sum += sqlite3_column_double(st, c); break;
            case SQLITE_NULL: break;
            default: sum += static_cast<double>(sqlite3_column_bytes(st, c)); break;
            }
        }
        ++rows;
    }
    benchmark::DoNotOptimize(sum);
    return rows;
}

// Prepared on the first call and kept for later ones. A failure ends the program with SQLite's
// message, because a null statement would return no rows and look like a very fast list.
sqlite3_stmt* listByHandStatement() {
    static sqlite3_stmt* st = [] {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(listFixture().raw, bench::kOrderListByHand, -1, &s, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "the hand-written list: %s\n", sqlite3_errmsg(listFixture().raw));
            std::exit(1);
        }
        return s;
    }();
    return st;
}

void OrderListEmbedded(benchmark::State& state) {
    auto& f = listFixture();
    long rows = 0;
    for (auto _ : state) rows = ListEmbeddedOnce(*f.embedded, f);
    // The count from the last pass. The hand-written benchmark reports the same counter, so a
    // difference between the two shows that they did not select the same orders.
    state.counters["orders"] = static_cast<double>(rows);
}

// Prepared once and reset, as the engine keeps its statements.
void OrderListByHandRawSqlite(benchmark::State& state) {
    // The fixture and the statement are fetched ahead of the loop, which keeps generating the
    // orders and preparing the text out of the time.
    auto& f = listFixture();
    sqlite3_stmt* st = listByHandStatement();
    long rows = 0;
    for (auto _ : state) rows = ListByHandOnce(st, f);
    state.counters["orders"] = static_cast<double>(rows);
}

void WalkEmbedded(benchmark::State& state) {
    auto& c = *fixture().embedded;
    for (auto _ : state) {
        // Prepared on every pass, as in WalkRawSqlite, so both sides pay for it.
        auto st = c.prepare(kWalk);
        st->execute();
        double sum = 0;
        while (st->next()) sum += st->column(0).toDouble() + st->column(1).toDouble() + st->column(2).toDouble() + st->column(3).toDateTime().value;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void WalkRawSqlite(benchmark::State& state) {
    sqlite3* db = fixture().plain->handle();
    const char* sql = "SELECT SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, VALOR, DATA_EMISSAO FROM ORVEK_VEN__PEDIDO";
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        double sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            sum += sqlite3_column_double(st, 0) + sqlite3_column_double(st, 1) + sqlite3_column_double(st, 2) + sqlite3_column_double(st, 3);
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// 1,000,000 amounts with two decimals, added by the engine's exact SUM and by raw SQLite.
constexpr const char* kValores = "CREATE TABLE IF NOT EXISTS ORVEK_VEN__VALORES (ID INTEGER PRIMARY KEY, VALOR NUMBER(15,2))";
const int kValoresLinhas = bench::Size(1000000, 5000);
const std::string kFillValores =

    "INSERT INTO ORVEK_VEN__VALORES WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < " + std::to_string(kValoresLinhas) + ")"
    " SELECT I, (I % 100000) / 100.0 FROM N";

// Opens a connection of its own on the fixture's file and prepares the amounts once. The fixture
// is called first because its constructor deletes any old file and creates the tables.
sqlite3* rawValores() {
    static sqlite3* db = [] {
        fixture();
        sqlite3* h = nullptr;
        sqlite3_open(fixture().path.c_str(), &h);
        sqlite3_exec(h, kValores, nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, "SELECT COUNT(*) FROM ORVEK_VEN__VALORES", -1, &st, nullptr);
        // Fills the table only when the count was read and is zero, so existing rows are not
        // inserted twice.
        bool empty = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) == 0;
        sqlite3_finalize(st);
        if (empty) sqlite3_exec(h, kFillValores.c_str(), nullptr, nullptr, nullptr);
        return h;
    }();
    return db;
}

void SumExactEmbedded(benchmark::State& state) {
    // Called only for its effect: the table must exist and be filled before the engine queries it,
    // whichever of the two SUM benchmarks runs first.
    rawValores();
    auto& e = fixture().embedded->engine();
    for (auto _ : state) benchmark::DoNotOptimize(e.value("SELECT SUM(VALOR) FROM ORVEK_VEN.VALORES"));
    state.SetItemsProcessed(state.iterations() * kValoresLinhas);
}

void SumRealRawSqlite(benchmark::State& state) {
    sqlite3* db = rawValores();
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        // Prepared on every pass, because the engine's side also hands over its SQL text each
        // time.
        sqlite3_prepare_v2(db, "SELECT SUM(VALOR) FROM ORVEK_VEN__VALORES", -1, &st, nullptr);
        sqlite3_step(st);
        benchmark::DoNotOptimize(sqlite3_column_double(st, 0));
        sqlite3_finalize(st);
    }
    state.SetItemsProcessed(state.iterations() * kValoresLinhas);
}

BENCHMARK(TranslatedStatementEmbedded);
BENCHMARK(SameStatementSqliteDriver);
BENCHMARK(SearchEmbedded)->Unit(benchmark::kMicrosecond);
BENCHMARK(SearchByHandRawSqlite)->Unit(benchmark::kMicrosecond);
BENCHMARK(OrderListEmbedded)->Unit(benchmark::kMicrosecond);
BENCHMARK(OrderListByHandRawSqlite)->Unit(benchmark::kMicrosecond);
BENCHMARK(WalkEmbedded)->Unit(benchmark::kMillisecond);
BENCHMARK(WalkRawSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(SumExactEmbedded)->Unit(benchmark::kMillisecond);
BENCHMARK(SumRealRawSqlite)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Each entry names a benchmark and the one it is measured against, so the names must match the
    // registered functions. The last pair has 0 in place of a limit, as it is there for comparison
    // only.
    return bench::RunWithGoals(
        argc, argv,
        {{"a translated 10-line statement at most 1.2x the same text on the plain SQLite driver", "TranslatedStatementEmbedded",
          "SameStatementSqliteDriver", "", 1.2},
         {"walking 100,000 rows through the engine at most 1.5x raw sqlite3", "WalkEmbedded", "WalkRawSqlite", "", 1.5},
         {"the order list's search by order number through the engine at most 1.5x the query written by hand for SQLite",
          "SearchEmbedded", "SearchByHandRawSqlite", "", 1.5},
         {"the order list's whole statement searched by order number through the engine at most 1.5x the same statement written by hand "
          "for SQLite",
          "OrderListEmbedded", "OrderListByHandRawSqlite", "", 1.5},
         {"the exact decimal SUM over 1,000,000 amounts next to SQLite's REAL sum ", "SumExactEmbedded", "SumRealRawSqlite", "", 0}});
}
