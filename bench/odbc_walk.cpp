// The ODBC driver against PostgreSQL's own client library (libpq) on the same server: a
// 100,000-row walk (every cell read into the layer's values) and 10,000 single-row inserts in
// one transaction. Goal: the driver within 1.5x of libpq for both. The server is a PostgreSQL
// cluster the program starts in a temporary folder and stops at the end. The driver connects
// without psqlODBC's statement-level rollback: that savepoint around every statement stands in
// for what Oracle does by itself, a cost of the test server that libpq's side does not pay. It
// goes through psqlODBC's ANSI library when installed: the driver talks ANSI ODBC with UTF-8
// text, which that library hands over as the server sent it, where the Unicode one checks each
// text cell's encoding on the way (about 8 % of the walk's instructions).
// Beside them, as a figure, psqlODBC's own walk with nothing of this driver: the statement
// prepared as the driver prepares it, its columns bound once and fetched in blocks of 256
// rows, no cell read into a value. What the driver's walk costs above libpq's is mostly that.
//   odbc_walk [rows] [inserts]      (CI's smoke run: 2000 rows, 200 inserts)
#include <libpq-fe.h>
#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/Goals.h"
#include "platform/core/Exceptions.h"
#include "platform/db/OdbcDriver.h"
#include "support/PgServer.h"

namespace {

constexpr double kGoal = 1.5;

double seconds(const std::function<void()>& work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Three rounds (one in the smoke run); each round's ratio from the two sides run back to back,
// the side that runs first turning every round.
std::vector<double> pairedRatios(const std::function<void()>& odbc, const std::function<void()>& libpq, int rounds) {
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        double a = 0, b = 0;
        if (round % 2 == 0) {
            a = seconds(odbc);
            b = seconds(libpq);
        } else {
            b = seconds(libpq);
            a = seconds(odbc);
        }
        std::printf("  round %d: odbc %.3f s, libpq %.3f s\n", round + 1, a, b);
        ratios.push_back(b > 0 ? a / b : 0);
    }
    return ratios;
}

void check(PGresult* r, PGconn* c) {
    ExecStatusType s = PQresultStatus(r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "libpq: %s\n", PQerrorMessage(c));
        std::exit(1);
    }
}

void exec(PGconn* c, const char* sql) {
    PGresult* r = PQexec(c, sql);
    check(r, c);
    PQclear(r);
}

// psqlODBC on a connection of its own, called directly.
class BareOdbc {
public:
    explicit BareOdbc(const std::string& connectionString) {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
        SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(connectionString.c_str())),
                                            SQL_NTS, nullptr, 0, &length, SQL_DRIVER_NOPROMPT)))
            fail(SQL_HANDLE_DBC, dbc_, "connect");
    }
    ~BareOdbc() {
        SQLDisconnect(dbc_);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
    }

    // The walk of `select` (integer, text, numeric, timestamp): a sum of the ids, to be checked.
    std::int64_t walk(const char* select) {
        constexpr SQLULEN kRows = 256;
        SQLHSTMT st = nullptr;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &st);
        std::unique_ptr<void, void (*)(void*)> owner(st, [](void* h) { SQLFreeHandle(SQL_HANDLE_STMT, h); });
        std::vector<SQLBIGINT> id(kRows);
        // The widths the driver gives varchar(40) and numeric(15,2): four bytes a character and a
        // terminator, rounded up to 8.
        std::vector<char> nome(kRows * 168), valor(kRows * 72);
        std::vector<SQL_TIMESTAMP_STRUCT> emissao(kRows);
        std::vector<SQLLEN> indicators(kRows * 4);
        std::vector<SQLUSMALLINT> status(kRows);
        SQLULEN fetched = 0;
        SQLSetStmtAttr(st, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kRows), 0);
        SQLSetStmtAttr(st, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
        SQLSetStmtAttr(st, SQL_ATTR_ROW_STATUS_PTR, status.data(), 0);
        if (!SQL_SUCCEEDED(SQLPrepare(st, reinterpret_cast<SQLCHAR*>(const_cast<char*>(select)), SQL_NTS)) ||
            !SQL_SUCCEEDED(SQLExecute(st)))
            fail(SQL_HANDLE_STMT, st, "execute");
        SQLBindCol(st, 1, SQL_C_SBIGINT, id.data(), 0, &indicators[0]);
        SQLBindCol(st, 2, SQL_C_CHAR, nome.data(), 168, &indicators[kRows]);
        SQLBindCol(st, 3, SQL_C_CHAR, valor.data(), 72, &indicators[2 * kRows]);
        SQLBindCol(st, 4, SQL_C_TYPE_TIMESTAMP, emissao.data(), 0, &indicators[3 * kRows]);
        std::int64_t sum = 0;
        SQLRETURN rc;
        while (SQL_SUCCEEDED(rc = SQLFetch(st)))
            for (SQLULEN r = 0; r < fetched; ++r) sum += id[r];
        if (rc != SQL_NO_DATA) fail(SQL_HANDLE_STMT, st, "fetch");
        return sum;
    }

private:
    [[noreturn]] static void fail(SQLSMALLINT type, SQLHANDLE handle, const char* what) {
        SQLCHAR state[6] = {}, text[512] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        SQLGetDiagRec(type, handle, 1, state, &native, text, sizeof text, &length);
        std::fprintf(stderr, "psqlODBC %s: %s %s\n", what, state, text);
        std::exit(1);
    }
    SQLHENV env_ = nullptr;
    SQLHDBC dbc_ = nullptr;
};

// A cell as the layer would hold it, from libpq's text.
core::Variant fromText(const char* text, Oid type) {
    switch (type) {
    case 23: return core::Variant(static_cast<std::int64_t>(std::strtoll(text, nullptr, 10)));
    case 1700: return db::OdbcDecimal(text);
    case 1114: {
        int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0;
        std::sscanf(text, "%d-%d-%d %d:%d:%d", &y, &m, &d, &h, &n, &s);
        return core::Variant(core::EncodeDateTime(y, m, d, h, n, s));
    }
    default: return core::Variant(std::string(text));
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : bench::Size(100000, 2000);
    const int inserts = argc > 2 ? std::atoi(argv[2]) : bench::Size(10000, 200);
    testsupport::PgServer server;
    if (!server.ok()) {
        std::printf("odbc_walk: skipped, no PostgreSQL server could be started: %s\n", server.problem().c_str());
        return 0;
    }
    PGconn* pq = PQconnectdb(server.libpqConnectionString().c_str());
    if (PQstatus(pq) != CONNECTION_OK) {
        std::fprintf(stderr, "libpq: %s\n", PQerrorMessage(pq));
        return 1;
    }
    exec(pq, "create table cliente (id integer primary key, nome varchar(40), valor numeric(15,2), emissao timestamp)");
    exec(pq, "create table lancamento (id integer, nome varchar(40), valor numeric(15,2), emissao timestamp)");
    std::string fill = "insert into cliente select i, 'Cliente ' || i, i * 1.25, timestamp '2026-01-01 08:30:00' + (i % 365) * interval '1 day' "
                       "from generate_series(1, " + std::to_string(rows) + ") i";
    exec(pq, fill.c_str());
    exec(pq, "vacuum analyze cliente");

    using OdbcVariant = testsupport::PgServer::OdbcVariant;
    const OdbcVariant variant = testsupport::PgServer::OdbcDriverPath(OdbcVariant::Ansi).empty() ? OdbcVariant::Unicode : OdbcVariant::Ansi;
    std::shared_ptr<db::Connection> odbc;
    try {
        odbc = db::FindDriver("odbc")->connect({{"ODBC", server.odbcConnectionString(false, variant)}});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "odbc: %s\n", e.what());
        return 1;
    }
    const char* select = "select id, nome, valor, emissao from cliente order by id";
    std::int64_t odbcSum = 0, pqSum = 0;

    const int rounds = bench::Smoke() ? 1 : 3;
    auto odbcWalk = [&] {
        auto s = odbc->prepare(select);
        s->execute();
        std::vector<core::Variant> row(static_cast<size_t>(s->columnCount()));
        odbcSum = 0;
        while (s->next()) {
            s->readRow(row.data());
            odbcSum += row[2].toCurrency().raw();
        }
    };
    auto pqWalk = [&] {
        PGresult* r = PQexec(pq, select);
        check(r, pq);
        const int n = PQntuples(r), columns = PQnfields(r);
        std::vector<core::Variant> row(static_cast<size_t>(columns));
        pqSum = 0;
        for (int i = 0; i < n; ++i) {
            for (int c = 0; c < columns; ++c)
                row[c] = PQgetisnull(r, i, c) ? core::Variant(core::Null) : fromText(PQgetvalue(r, i, c), PQftype(r, c));
            pqSum += row[2].toCurrency().raw();
        }
        PQclear(r);
    };
    std::printf("%d-row walk\n", rows);
    const std::vector<double> walk = pairedRatios(odbcWalk, pqWalk, rounds);
    if (odbcSum != pqSum) {
        std::fprintf(stderr, "the walks disagree: %lld against %lld\n", static_cast<long long>(odbcSum), static_cast<long long>(pqSum));
        return 1;
    }
    BareOdbc bare(server.odbcConnectionString(false, variant));
    const std::int64_t ids = static_cast<std::int64_t>(rows) * (rows + 1) / 2;
    std::int64_t bareSum = 0;
    std::printf("%d-row walk through psqlODBC alone (as \"odbc\")\n", rows);
    const std::vector<double> bareWalk = pairedRatios([&] { bareSum = bare.walk(select); }, pqWalk, rounds);
    if (bareSum != ids) {
        std::fprintf(stderr, "psqlODBC alone read ids summing to %lld, not %lld\n", static_cast<long long>(bareSum), static_cast<long long>(ids));
        return 1;
    }

    auto odbcInsert = [&] {
        auto clear = odbc->prepare("delete from lancamento");
        clear->execute();
        odbc->begin();
        auto s = odbc->prepare("insert into lancamento (id, nome, valor, emissao) values (:id, :nome, :valor, :emissao)");
        for (int i = 1; i <= inserts; ++i) {
            s->bind("id", i);
            s->bind("nome", "Lançamento " + std::to_string(i));
            s->bind("valor", core::Currency::fromRaw(i * 12500));
            s->bind("emissao", core::EncodeDateTime(2026, 1, 1 + i % 28, 9, 15, 0));
            s->execute();
        }
        odbc->commit();
    };
    auto pqInsert = [&] {
        exec(pq, "delete from lancamento");
        exec(pq, "begin");
        PGresult* p = PQprepare(pq, "ins", "insert into lancamento (id, nome, valor, emissao) values ($1, $2, $3, $4)", 4, nullptr);
        check(p, pq);
        PQclear(p);
        for (int i = 1; i <= inserts; ++i) {
            std::string id = std::to_string(i), nome = "Lançamento " + id;
            char valor[32];
            std::snprintf(valor, sizeof valor, "%d.%04d", i * 12500 / 10000, i * 12500 % 10000);
            char emissao[32];
            std::snprintf(emissao, sizeof emissao, "2026-01-%02d 09:15:00", 1 + i % 28);
            const char* values[] = {id.c_str(), nome.c_str(), valor, emissao};
            PGresult* r = PQexecPrepared(pq, "ins", 4, values, nullptr, nullptr, 0);
            check(r, pq);
            PQclear(r);
        }
        exec(pq, "commit");
        exec(pq, "deallocate ins");
    };
    std::printf("%d single-row inserts\n", inserts);
    const std::vector<double> insert = pairedRatios(odbcInsert, pqInsert, rounds);

    std::printf("PostgreSQL through psqlODBC (%s) against libpq\n", testsupport::PgServer::OdbcDriverPath(variant).c_str());
    bench::PrintGoal("a " + std::to_string(rows) + "-row walk through the driver at most 1.5x libpq", walk, kGoal, "x");
    bench::PrintGoal("the same walk through psqlODBC alone (prepared, bound once, blocks of 256 rows, no value made) against libpq",
                     bareWalk, 0, "x");
    bench::PrintGoal(std::to_string(inserts) + " single-row inserts through the driver at most 1.5x libpq", insert, kGoal, "x");
    odbc.reset();
    PQfinish(pq);
    return 0;
}
