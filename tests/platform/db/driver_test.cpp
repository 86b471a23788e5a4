/*
 * Exercises the driver layer from the bottom up: parsing bind names, mapping declared column
 * types, then real connections and statements. Most tests find a driver by name, connect, prepare
 * SQL, bind, execute and step with next() before reading columns; the parsing and type tests need
 * no database. Later tests cover statement lifetime, the driver registry, a derived statement that
 * types its own columns, and binding by place instead of by name.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/core/Exceptions.h"
#include "platform/db/Driver.h"
#include "platform/db/SqlText.h"
#include "platform/db/SqliteDriver.h"

using namespace db;

// The parser returns each name once, in upper case and in order of first appearance, with a copy
// of the text in which binds become ?1, ?2 and so on. A repeated name reuses its number, so ":x or
// :X" needs a single value.
TEST(SqlText, FindsBindsOutsideQuotesAndComments) {
    struct Case { const char* sql; std::vector<std::string> names; const char* numbered; const char* why; };
    const Case cases[] = {
        {"select * from t where a = :a and b = :B", {"A", "B"}, "select * from t where a = ?1 and b = ?2", "two names"},
        {"where a = :x or b = :X", {"X"}, "where a = ?1 or b = ?1", "one name twice is one value"},
        {"begin v ::= :val; end;", {"VAL"}, "begin v := ?1; end;", "doubled colon is a literal colon"},
        {"select ':nao' from dual -- :nem\n where x = :sim", {"SIM"}, "select ':nao' from dual -- :nem\n where x = ?1", "quotes and line comments"},
        {"/* :c */ select \"A:B\" from t", {}, "/* :c */ select \"A:B\" from t", "block comments and quoted names"},
        {"select 'it''s :x' , :y_1$ from t", {"Y_1$"}, "select 'it''s :x' , ?1 from t", "doubled quote inside a literal"},
        {"x := 1", {}, "x := 1", "a lone colon before '=' stays"},
    };
    // Both results are compared because the position of a name in the list must match its number
    // in the text: names[0] is ?1.
    for (const Case& c : cases) {
        ParsedSql p = ParseSqlParams(c.sql);
        EXPECT_EQ(p.names, c.names) << c.why;
        EXPECT_EQ(p.numbered, c.numbered) << c.why;
    }
}

// Scale decides between the numeric types: NUMBER(10) and NUMBER(10,0) hold whole numbers, while
// NUMBER(15,2) and a bare NUMBER may hold fractions and map to Float. An empty declaration, as an
// expression column has, gives Unknown.
TEST(FieldTypeFromDecl, MapsOracleAndSqliteDeclarations) {
    struct Case { const char* decl; FieldType type; };
    const Case cases[] = {
        {"NUMBER(10)", FieldType::Integer}, {"NUMBER(10,0)", FieldType::Integer},
        {"NUMBER(15,2)", FieldType::Float}, {"NUMBER", FieldType::Float},
        {"INTEGER", FieldType::Integer}, {"REAL", FieldType::Float},
        {"VARCHAR2(40)", FieldType::String}, {"CHAR(1)", FieldType::String},
        {"DATE", FieldType::DateTime}, {"TIMESTAMP", FieldType::DateTime},
        {"BLOB", FieldType::Blob}, {"CLOB", FieldType::Memo}, {"", FieldType::Unknown},
    };
    for (const Case& c : cases) EXPECT_EQ(FieldTypeFromDecl(c.decl), c.type) << c.decl;
    // The size is the number in parentheses, with a space allowed before them, and 0 when there is
    // none.
    EXPECT_EQ(FieldSizeFromDecl("VARCHAR2(40)"), 40);
    EXPECT_EQ(FieldSizeFromDecl("CHAR (2)"), 2);
    EXPECT_EQ(FieldSizeFromDecl("TEXT"), 0);
}

// The database can hold business data, so its file and SQLite's two side files must be readable
// and writable by their owner alone, whatever the usual defaults for new files.
TEST(SqliteDriver, ANewDatabaseFileIsTheOwnersOnly) {
    char pasta[] = "/tmp/corvanta-driver-XXXXXX";
    ASSERT_NE(mkdtemp(pasta), nullptr);
    const std::string arquivo = std::string(pasta) + "/novo.db";
    {
        // The inner scope keeps the connection open during the checks, because SQLite normally
        // removes the -wal and -shm files when the last connection closes.
        auto c = FindDriver("sqlite")->connect({{"DATABASE NAME", arquivo}});
        // The cast relies on the "sqlite" driver returning a SqliteConnection. The insert after
        // the switch to WAL makes sure both side files exist.
        static_cast<SqliteConnection&>(*c).executeScript("PRAGMA journal_mode=WAL; CREATE TABLE t (x); INSERT INTO t VALUES (1);");
        for (const char* sufixo : {"", "-wal", "-shm"}) {
            struct stat st {};
            ASSERT_EQ(::stat((arquivo + sufixo).c_str(), &st), 0) << sufixo;
            // The mask drops the file type bits that st_mode also carries, leaving only the
            // permissions.
            EXPECT_EQ(st.st_mode & 0777, 0600u) << "novo.db" << sufixo;
        }
    }
    // The connection has closed by now, so the side files may already be gone; failed removals are
    // ignored, and rmdir needs the directory empty.
    for (const char* sufixo : {"", "-wal", "-shm"}) std::remove((arquivo + sufixo).c_str());
    ::rmdir(pasta);
}

TEST(SqliteDriver, RoundTripsValuesAndDates) {
    // The user name plays no part in opening SQLite, but the connection keeps it and returns it
    // through attribute(), whatever the case of the key.
    auto c = FindDriver("SQLite")->connect({{"DATABASE NAME", ":memory:"}, {"USER NAME", "ana"}});
    EXPECT_EQ(c->attribute("user name").toString(), "ana");
    c->prepare("create table t (id number(10), name varchar2(20), dt date, v number(15,2), b blob)")->execute();
    auto ins = c->prepare("insert into t values (:id, :name, :dt, :v, :b)");
    ins->bind("ID", 1);
    ins->bind("name", "x:y");
    ins->bind("DT", core::EncodeDateTime(2026, 12, 31, 13, 45, 0));
    ins->bind("V", 12.5);
    // The length is given explicitly because the first byte is zero; without it the string would
    // end up empty.
    ins->bindBlob("B", std::string("\0\1\2", 3));
    ins->execute();
    EXPECT_EQ(ins->rowsAffected(), 1);

    // A date is stored as a count of days, so adding 1 moves 31/12/2026 13:45 to the same time on
    // 01/01/2027. The sum has no declared type, so it is compared as a plain number.
    auto q = c->prepare("select id, name, dt, v, b, dt + 1 as amanha from t");
    q->execute();
    ASSERT_TRUE(q->next());
    EXPECT_EQ(q->columnType(0), FieldType::Integer);
    EXPECT_EQ(q->columnType(2), FieldType::DateTime);
    EXPECT_EQ(q->column(0), core::Variant(1));
    EXPECT_EQ(q->column(1).toString(), "x:y");
    EXPECT_EQ(q->column(2).type(), core::VarType::Date);
    EXPECT_EQ(core::FormatDateTime("dd/mm/yyyy hh:nn", q->column(2).toDateTime()), "31/12/2026 13:45");
    EXPECT_EQ(q->column(3).toDouble(), 12.5);
    EXPECT_EQ(q->column(4).toString(), std::string("\0\1\2", 3));
    EXPECT_EQ(q->column(5).toDouble(), core::EncodeDateTime(2027, 1, 1, 13, 45, 0).value);
    EXPECT_FALSE(q->next());
}

TEST(SqliteDriver, ErrorsCarryCodeAndMessage) {
    // Without parameters the connection must get an empty database of its own, since several tests
    // create a table t this way.
    auto c = FindDriver("sqlite")->connect({});
    c->prepare("create table t (id integer primary key)")->execute();
    c->prepare("insert into t values (1)")->execute();
    try {
        c->prepare("insert into t values (1)")->execute();
        FAIL() << "duplicate key accepted";
    } catch (const core::DatabaseError& e) {
        EXPECT_NE(e.code(), 0);
        EXPECT_NE(std::string(e.what()).find("UNIQUE"), std::string::npos) << e.what();
    }
    // SQLite resolves table names while compiling, so the error comes from prepare, before
    // anything is executed.
    EXPECT_THROW(c->prepare("select * from nao_existe"), core::DatabaseError);
    auto s = c->prepare("select :a");
    // Binding a name the statement does not have is an error, so a misspelt bind cannot pass
    // silently as NULL.
    EXPECT_THROW(s->bind("B", 1), core::Exception);
}

TEST(SqliteDriver, TransactionsAndAutoCommit) {
    auto c = FindDriver("sqlite")->connect({});
    c->prepare("create table t (id integer)")->execute();
    EXPECT_FALSE(c->inTransaction());
    c->begin();
    EXPECT_TRUE(c->inTransaction());
    // Transactions do not nest: a second begin throws and leaves the first one open for the
    // rollback below.
    EXPECT_THROW(c->begin(), core::DatabaseError);
    c->prepare("insert into t values (1)")->execute();
    c->rollback();
    c->prepare("insert into t values (2)")->execute();  // commits on its own
    c->rollback();                                      // nothing to undo
    // Count 1 with maximum 2 proves both halves at once: row 1 was rolled back, and row 2 survived
    // the later rollback.
    auto q = c->prepare("select count(*), max(id) from t");
    q->execute();
    ASSERT_TRUE(q->next());
    EXPECT_EQ(q->column(0).toInt(), 1);
    EXPECT_EQ(q->column(1).toInt(), 2);
}

TEST(Connection, ReusesAnIdleStatementOfTheSameText) {
    auto c = FindDriver("sqlite")->connect({});
    Statement* first;
    {
        auto s = c->prepare("select 1");
        first = s.get();
        // Two live statements of the same text must be separate objects, or stepping one would
        // move the other's cursor.
        auto other = c->prepare("select 1");  // the first is busy: a new one
        EXPECT_NE(other.get(), first);
    }
    auto again = c->prepare("select 1");
    EXPECT_TRUE(again.get() != nullptr);
    // This drops the test's own reference to the connection, so the statement has to keep alive
    // whatever it needs to run.
    c.reset();  // a statement may outlive its connection
    again->execute();
    EXPECT_TRUE(again->next());
}

TEST(Registry, DefaultIsSqliteUntilTheEmbeddedEngineRegisters) {
    // The default depends on which drivers are registered in this program, so it is checked only
    // when the embedded engine is absent.
    if (!HasDriver("embedded")) {
        EXPECT_EQ(DefaultDriverName(), "sqlite");
    }
    // An unknown name throws instead of returning null, which is why the other tests use the
    // result of FindDriver without checking it.
    EXPECT_THROW(FindDriver("informix"), core::Exception);
    // The server driver is always there beside the embedded one, matched without regard to case.
    EXPECT_EQ(FindDriver("ODBC")->name(), "odbc");
}

namespace {

// A driver built on the SQLite one that knows an expression column is a date.
class DatedStatement : public SqliteStatement {
public:
    using SqliteStatement::SqliteStatement;
    // An expression has no declared type to map, so the override recognizes the column by its
    // exact name and leaves the others to the base class.
    FieldType columnType(int index) const override {
        return columnName(index) == "HOJE" ? FieldType::DateTime : SqliteStatement::columnType(index);
    }
};

}  // namespace

TEST(SqliteDriver, CellsAreReadAsTheDerivedDriverTypesThem) {
    SqliteConnection c(":memory:");
    // Both columns hold the same number, so any difference in the results can come only from
    // columnType.
    DatedStatement s(c, "select 46022.5 as HOJE, 46022.5 as N", "select 46022.5 as HOJE, 46022.5 as N");
    s.execute();
    ASSERT_TRUE(s.next());
    core::Variant hoje, n;
    // readColumn fills the caller's variant and must consult the overridden columnType: HOJE comes
    // back as a Date, while N stays a Double.
    s.readColumn(0, hoje);
    s.readColumn(1, n);
    EXPECT_EQ(hoje.type(), core::VarType::Date);
    EXPECT_EQ(core::FormatDateTime("dd/mm/yyyy hh:nn", hoje.toDateTime()), "31/12/2025 12:00");
    EXPECT_EQ(n.type(), core::VarType::Double);
}

TEST(SqliteDriver, AStatementTakesNewValuesAfterItRan) {
    auto c = FindDriver("sqlite")->connect({});
    c->prepare("create table t (id integer, b blob)")->execute();
    auto ins = c->prepare("insert into t values (:id, :b)");
    // The second pass binds straight after execute, with no explicit reset or clearing in between.
    for (int id : {1, 2}) {
        ins->bind("ID", id);
        ins->bindBlob("B", "x");
        ins->execute();
    }
    auto q = c->prepare("select id from t where id >= :id order by id");
    q->bind("ID", 1);
    q->execute();
    ASSERT_TRUE(q->next());  // left in the middle of its rows
    // SQLite refuses binds on a statement that is still stepping, so the driver must reset it
    // first. The next execute then starts over with the new value: only id 2 satisfies id >= 2.
    q->bind("ID", 2);
    q->execute();
    ASSERT_TRUE(q->next());
    EXPECT_EQ(q->column(0), core::Variant(2));
    EXPECT_FALSE(q->next());
}

// A caller that found a statement's binds once binds a row's values by their place: the same
// values as by name, on both SQLite drivers; a place the statement lacks is an error.
TEST(Drivers, BindIndexBindsTheBindOfThatPlaceAsItsNameDoes) {
    // Both drivers must number places alike, since calling code does not know which one it is
    // using.
    for (const char* driver : {"sqlite", "embedded"}) {
        SCOPED_TRACE(driver);
        auto c = FindDriver(driver)->connect({{"DATABASE NAME", ":memory:"}});
        c->prepare("create table t (id number(10), nome varchar2(40), valor number(15,2))")->execute();
        auto ins = c->prepare("insert into t (id, nome, valor) values (:id, :nome, :valor)");
        ASSERT_EQ(ins->paramNames(), (std::vector<std::string>{"ID", "NOME", "VALOR"}));
        const struct {
            int id;
            const char* nome;
            double valor;
        } rows[] = {{1, "Açougue São Jorge", 1234.56}, {2, "OC-7782", 0.5}};
        for (const auto& r : rows) {
            // Values are bound from last to first to show that the place decides where each goes,
            // not the order of the calls.
            ins->bindIndex(2, core::Variant(r.valor));
            ins->bindIndex(1, core::Variant(std::string(r.nome)));
            ins->bindIndex(0, core::Variant(r.id));
            ins->execute();
        }
        // Binding by place and by name can be mixed in one statement: ID is place 0 and OUTRO is
        // place 1.
        auto q = c->prepare("select nome, valor from t where id = :id and nome <> :outro");
        q->bindIndex(0, core::Variant(1));
        q->bind("OUTRO", core::Variant(std::string("OC-7782")));
        q->execute();
        ASSERT_TRUE(q->next());
        EXPECT_EQ(q->column(0).toString(), "Açougue São Jorge");
        EXPECT_EQ(q->column(1).toDouble(), 1234.56);
        EXPECT_FALSE(q->next());
        // Places count from 0, so with two binds the last valid one is 1 and place 2 must throw.
        EXPECT_THROW(q->bindIndex(2, core::Variant(1)), core::Exception);
    }
}
