// The ODBC driver against a real PostgreSQL server that the tests start themselves, through
// Debian's psqlODBC driver. Statements are ones both PostgreSQL and Oracle accept.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/OdbcDriver.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "support/PgServer.h"

namespace {

using testsupport::PgServer;

class OdbcServer : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new PgServer(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        if (!server_->ok()) GTEST_SKIP() << "no PostgreSQL server could be started here: " << server_->problem();
        admin_ = connect();
        run(*admin_, "drop table if exists odbc_item");
        run(*admin_, "create table odbc_item (id integer primary key, nome varchar(40), valor numeric(15,2), "
                     "emissao timestamp, memo text, logo bytea, taxa double precision)");
    }

    static std::shared_ptr<db::Connection> connect(const PgServer& server = *server_) {
        return db::FindDriver("odbc")->connect({{"ODBC", server.odbcConnectionString()}});
    }
    static std::int64_t run(db::Connection& c, const std::string& sql) {
        auto s = c.prepare(sql);
        s->execute();
        return s->rowsAffected();
    }
    static core::Variant value(db::Connection& c, const std::string& sql) {
        auto s = c.prepare(sql);
        s->execute();
        if (!s->next()) return core::Null;
        return s->column(0);
    }

    static PgServer* server_;
    std::shared_ptr<db::Connection> admin_;
};

PgServer* OdbcServer::server_ = nullptr;

TEST_F(OdbcServer, ValuesOfEveryTypeGoAndComeBackAsTheyWere) {
    const core::DateTime emissao = core::EncodeDateTime(2026, 12, 17, 14, 35, 21);
    const std::string longText(100000, 'x');
    const std::string logo("\x89PNG\0\r\n\x1a\n\xff\x00tail", 14);
    auto ins = admin_->prepare(
        "insert into odbc_item (id, nome, valor, emissao, memo, logo, taxa) values (:id, :nome, :valor, :emissao, :memo, :logo, :taxa)");
    ins->bind("id", 1);
    ins->bind("NOME", std::string("Açougue São João"));
    ins->bind("valor", core::Currency::fromString("1234567890123.45"));
    ins->bind("emissao", emissao);
    ins->bind("memo", longText);
    ins->bindBlob("logo", logo);
    ins->bind("taxa", 0.125);
    ins->execute();
    EXPECT_EQ(ins->rowsAffected(), 1);
    // NULL of every kind, and a boolean and a 64-bit integer into their columns.
    ins->clearBindings();
    ins->bind("id", std::int64_t{2});
    ins->bind("nome", core::Null);
    ins->bind("valor", core::Null);
    ins->bind("emissao", core::Null);
    ins->bind("memo", core::Null);
    ins->bind("logo", core::Null);
    ins->bind("taxa", core::Null);
    ins->execute();

    auto q = admin_->prepare("select id, nome, valor, emissao, memo, logo, taxa from odbc_item order by id");
    q->execute();
    ASSERT_EQ(q->columnCount(), 7);
    EXPECT_EQ(q->columnName(1), "nome");
    EXPECT_EQ(q->columnType(0), db::FieldType::Integer);
    EXPECT_EQ(q->columnType(1), db::FieldType::String);
    EXPECT_EQ(q->columnDeclType(2), "NUMBER(15,2)");
    EXPECT_EQ(q->columnType(2), db::FieldTypeFromDecl("NUMBER(15,2)"));
    EXPECT_EQ(q->columnType(3), db::FieldType::DateTime);
    EXPECT_EQ(q->columnType(4), db::FieldType::Memo);
    EXPECT_EQ(q->columnType(5), db::FieldType::Blob);
    EXPECT_EQ(q->columnType(6), db::FieldType::Float);
    ASSERT_TRUE(q->next());
    EXPECT_EQ(q->column(0), core::Variant(std::int64_t{1}));
    EXPECT_EQ(q->column(1).toString(), "Açougue São João");
    ASSERT_EQ(q->column(2).type(), core::VarType::Currency);
    EXPECT_EQ(q->column(2).toCurrency().raw(), 12345678901234500);
    ASSERT_EQ(q->column(3).type(), core::VarType::Date);
    EXPECT_EQ(q->column(3).toDateTime().value, emissao.value);
    EXPECT_EQ(q->column(4).toString(), longText);
    EXPECT_EQ(q->column(5).toString(), logo);
    EXPECT_EQ(q->column(6).toDouble(), 0.125);
    ASSERT_TRUE(q->next());
    for (int c = 1; c < 7; ++c) EXPECT_TRUE(q->columnIsNull(c)) << c;
    EXPECT_FALSE(q->next());
}

TEST_F(OdbcServer, OneNameUsedTwiceIsOneValue) {
    auto q = admin_->prepare("select cast(:v as integer) + 1 as a, :\"Outro Nome\" as b, cast(:V as integer) * 2 as c");
    EXPECT_EQ(q->paramNames(), (std::vector<std::string>{"V", "OUTRO NOME"}));
    q->bind("v", 20);
    q->bind("outro nome", std::string("x"));
    q->execute();
    ASSERT_TRUE(q->next());
    EXPECT_EQ(q->column(0).toInt64(), 21);
    EXPECT_EQ(q->column(1).toString(), "x");
    EXPECT_EQ(q->column(2).toInt64(), 40);
    EXPECT_THROW(q->bind("nada", 1), core::Exception);
}

TEST_F(OdbcServer, AmountsAreSummedAndComparedExactly) {
    // A thousand ten-cent items: a double would drift off 100.00; the sum must equal the limit.
    admin_->begin();
    auto ins = admin_->prepare("insert into odbc_item (id, valor) values (:id, :valor)");
    for (int i = 1; i <= 1000; ++i) {
        ins->bind("id", i);
        ins->bind("valor", core::Currency::fromString("0.10"));
        ins->execute();
    }
    ins->bind("id", 1001);
    ins->bind("valor", core::Currency::fromString("9999999999999.99"));
    ins->execute();
    admin_->commit();
    auto sum = admin_->prepare("select sum(valor) from odbc_item where id <= 1000 having sum(valor) <= :limite");
    sum->bind("limite", core::Currency::fromString("100.00"));
    sum->execute();
    ASSERT_TRUE(sum->next());
    EXPECT_EQ(sum->column(0), core::Variant(core::Currency::fromString("100.00")));
    sum->bind("limite", core::Currency::fromString("99.99"));
    sum->execute();
    EXPECT_FALSE(sum->next());
    EXPECT_EQ(value(*admin_, "select valor from odbc_item where id = 1001").toCurrency().raw(), 99999999999999900);
}

TEST_F(OdbcServer, DatesKeepTheirTimeOfDayInBindsAndComparisons) {
    auto ins = admin_->prepare("insert into odbc_item (id, emissao) values (:id, :emissao)");
    ins->bind("id", 1);
    ins->bind("emissao", core::EncodeDateTime(2026, 3, 1, 8, 0, 0));
    ins->execute();
    ins->bind("id", 2);
    ins->bind("emissao", core::EncodeDateTime(2026, 3, 1, 23, 59, 59));
    ins->execute();
    auto q = admin_->prepare("select id from odbc_item where emissao > :desde order by id");
    q->bind("desde", core::EncodeDateTime(2026, 3, 1, 12, 0, 0));
    q->execute();
    ASSERT_TRUE(q->next());
    EXPECT_EQ(q->column(0).toInt64(), 2);
    EXPECT_FALSE(q->next());
}

TEST_F(OdbcServer, TransactionsCommitAndRollBackAsTheLayerAsks) {
    auto other = connect();
    admin_->begin();
    EXPECT_TRUE(admin_->inTransaction());
    EXPECT_THROW(admin_->begin(), core::DatabaseError);
    run(*admin_, "insert into odbc_item (id) values (1)");
    EXPECT_EQ(value(*other, "select count(*) from odbc_item").toInt64(), 0);
    admin_->rollback();
    EXPECT_FALSE(admin_->inTransaction());
    EXPECT_EQ(value(*admin_, "select count(*) from odbc_item").toInt64(), 0);
    admin_->begin();
    run(*admin_, "insert into odbc_item (id) values (2)");
    admin_->commit();
    EXPECT_EQ(value(*other, "select count(*) from odbc_item").toInt64(), 1);
    // Outside a transaction each statement commits on its own.
    run(*admin_, "insert into odbc_item (id) values (3)");
    EXPECT_EQ(value(*other, "select count(*) from odbc_item").toInt64(), 2);
}

TEST_F(OdbcServer, ServerErrorsBecomeDatabaseErrorsWithCodeAndTextAndLeaveTheTransactionUsable) {
    run(*admin_, "insert into odbc_item (id) values (1)");
    admin_->begin();
    run(*admin_, "insert into odbc_item (id) values (2)");
    try {
        run(*admin_, "insert into odbc_item (id) values (1)");
        FAIL() << "a duplicate key must fail";
    } catch (const core::DatabaseError& e) {
        EXPECT_NE(e.code(), 0);
        EXPECT_NE(std::string(e.what()).find("duplicate key"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("23505"), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()).find("[unixODBC]"), std::string::npos) << e.what();
    }
    // Only the failed statement is undone, as on Oracle.
    run(*admin_, "insert into odbc_item (id) values (3)");
    admin_->commit();
    EXPECT_EQ(value(*admin_, "select count(*) from odbc_item").toInt64(), 3);
    EXPECT_THROW(run(*admin_, "select nada from tabela_que_nao_existe"), core::DatabaseError);
}

TEST_F(OdbcServer, ARowLockedByOneDeskGivesTheOtherTheLockErrorAtOnce) {
    run(*admin_, "insert into odbc_item (id, valor) values (1, 10)");
    auto other = connect();
    admin_->begin();
    EXPECT_EQ(value(*admin_, "select id from odbc_item where id = 1 for update nowait").toInt64(), 1);
    other->begin();
    try {
        value(*other, "select id from odbc_item where id = 1 for update nowait");
        FAIL() << "the row is locked by the other session";
    } catch (const core::DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("55P03"), std::string::npos) << e.what();
    }
    other->rollback();
    admin_->commit();
    other->begin();
    EXPECT_EQ(value(*other, "select id from odbc_item where id = 1 for update nowait").toInt64(), 1);
    other->rollback();
}

// Runs `sql` on `c` in a thread, calling `interrupt` until it ends; the error it ended with.
std::string interrupted(db::Connection& c, const std::string& sql, const std::function<void()>& interrupt, int& code) {
    std::atomic<bool> done{false};
    std::string message;
    std::thread worker([&] {
        try {
            auto s = c.prepare(sql);
            s->execute();
            while (s->next()) {}
        } catch (const core::DatabaseError& e) {
            message = e.what();
            code = e.code();
        }
        done = true;
    });
    while (!done) {
        if (interrupt) interrupt();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    worker.join();
    return message;
}

TEST_F(OdbcServer, ALongStatementIsCancelledFromAnotherThread) {
    int code = 0;
    std::string message = interrupted(*admin_, "select pg_sleep(60)", [&] { admin_->cancel(); }, code);
    EXPECT_EQ(code, 1013) << message;
    EXPECT_EQ(message.rfind("ORA-01013", 0), 0u) << message;
    // The session goes on.
    EXPECT_EQ(value(*admin_, "select 1 + 1").toInt64(), 2);
}

TEST_F(OdbcServer, AStatementPastTheSessionsTimeLimitFails) {
    auto& odbc = dynamic_cast<db::OdbcConnection&>(*admin_);
    odbc.setTimeLimit(std::chrono::seconds(1));
    int code = 0;
    std::string message = interrupted(*admin_, "select pg_sleep(60)", nullptr, code);
    EXPECT_EQ(code, 2393) << message;
    odbc.setTimeLimit(std::chrono::milliseconds(0));
    EXPECT_EQ(value(*admin_, "select 1 + 1").toInt64(), 2);
}

TEST_F(OdbcServer, QueriesOfTheLayerRunOnTheDriver) {
    run(*admin_, "insert into odbc_item (id, nome, valor) values (7, 'Picanha', 59.90)");
    db::Database base("Odbc_Base");
    base.DriverName = "odbc";
    base.Params.setValue("ODBC", server_->odbcConnectionString());
    base.Open();
    db::Query q("Odbc_Base");
    q.SQL().add("select id, nome, valor from odbc_item where id = :id");
    q.ParamByName("id").SetAsInteger(7);
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("NOME").AsString(), "Picanha");
    EXPECT_EQ(q.FieldByName("valor").AsCurrency(), core::Currency::fromString("59.90"));
    q.Close();
    base.StartTransaction();
    db::Query u("Odbc_Base");
    u.SQL().add("update odbc_item set valor = :valor where id = :id");
    u.ParamByName("valor").SetAsCurrency(core::Currency::fromString("61.15"));
    u.ParamByName("id").SetAsInteger(7);
    u.ExecSQL();
    EXPECT_EQ(u.RowsAffected(), 1);
    base.Commit();
    EXPECT_EQ(value(*admin_, "select valor from odbc_item where id = 7"), core::Variant(core::Currency::fromString("61.15")));
}

TEST_F(OdbcServer, CachedUpdatesOfOneDeskAreAppliedInOneTransactionAndSeenByTheOther) {
    run(*admin_, "insert into odbc_item (id, nome, valor) values (1, 'Alcatra', 39.90)");
    run(*admin_, "insert into odbc_item (id, nome, valor) values (2, 'Fraldinha', 29.90)");
    db::Database desk("Odbc_Desk");
    desk.DriverName = "odbc";
    desk.Params.setValue("ODBC", server_->odbcConnectionString());
    desk.Open();
    db::Query q("Odbc_Desk");
    db::UpdateSql upd;
    q.SQL().add("select id, nome, valor from odbc_item order by id");
    q.CachedUpdates = true;
    q.UpdateObject = &upd;
    upd.ModifySQL.setText("update odbc_item set nome = :nome, valor = :valor where id = :old_id");
    upd.InsertSQL.setText("insert into odbc_item (id, nome, valor) values (:id, :nome, :valor)");
    upd.DeleteSQL.setText("delete from odbc_item where id = :old_id");
    q.Open();
    q.Edit();
    q.FieldByName("valor").SetAsCurrency(core::Currency::fromString("41.35"));
    q.Post();
    q.Append();
    q.FieldByName("id").SetAsInteger(2);  // the key another row holds: the apply fails
    q.FieldByName("nome").SetAsString("Cupim");
    q.Post();
    EXPECT_THROW(desk.ApplyUpdates({&q}), core::DatabaseError);
    EXPECT_TRUE(q.UpdatesPending());
    EXPECT_EQ(value(*admin_, "select valor from odbc_item where id = 1"), core::Variant(core::Currency::fromString("39.90")))
        << "nothing of a failed apply is saved";
    q.Edit();
    q.FieldByName("id").SetAsInteger(3);
    q.Post();
    desk.ApplyUpdates({&q});
    EXPECT_FALSE(q.UpdatesPending());
    EXPECT_EQ(value(*admin_, "select valor from odbc_item where id = 1"), core::Variant(core::Currency::fromString("41.35")));
    EXPECT_EQ(value(*admin_, "select nome from odbc_item where id = 3").toString(), "Cupim");
}

// A desk whose query reads odbc_item through its own connection and writes it back through
// cached updates, as the screens do.
struct Desk {
    explicit Desk(const std::string& name, const std::string& connection) : base(name), q(name) {
        base.DriverName = "odbc";
        base.Params.setValue("ODBC", connection);
        base.Open();
        q.SQL().add("select id, nome, valor from odbc_item order by id");
        q.CachedUpdates = true;
        q.UpdateObject = &upd;
        upd.ModifySQL.setText("update odbc_item set nome = :nome, valor = :valor where id = :old_id");
        q.Open();
    }
    void change(const char* valor) {
        q.First();
        q.Edit();
        q.FieldByName("valor").SetAsCurrency(core::Currency::fromString(valor));
        q.Post();
    }
    db::Database base;
    db::Query q;
    db::UpdateSql upd;
};

TEST_F(OdbcServer, AChangeAnotherDeskCommittedAfterThisOneReadIsRefusedAndNothingIsWritten) {
    run(*admin_, "insert into odbc_item (id, nome, valor) values (1, 'Alcatra', 39.90)");
    Desk a("Odbc_DeskA", server_->odbcConnectionString());
    Desk b("Odbc_DeskB", server_->odbcConnectionString());
    b.change("45.10");
    b.base.ApplyUpdates({&b.q});
    a.change("41.35");
    try {
        a.base.ApplyUpdates({&a.q});
        FAIL() << "desk A read the row before desk B's change";
    } catch (const core::DatabaseError& e) {
        EXPECT_EQ(e.code(), db::kRowChanged) << e.what();
        // No caption for the field: the message names none rather than the column.
        EXPECT_NE(std::string(e.what()).find("foi alterado por outro usuário depois de lido. Nada foi gravado"), std::string::npos)
            << e.what();
        EXPECT_EQ(std::string(e.what()).find("VALOR"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(a.base.InTransaction());
    EXPECT_TRUE(a.q.UpdatesPending()) << "desk A's change stays on its screen";
    EXPECT_EQ(value(*admin_, "select valor from odbc_item where id = 1"), core::Variant(core::Currency::fromString("45.10")))
        << "desk B's change stays, nothing of desk A's is written";
    // Reloaded, desk A sees desk B's value and its own change goes through.
    a.q.CancelUpdates();
    a.q.Close();
    a.q.Open();
    EXPECT_EQ(a.q.FieldByName("valor").AsCurrency(), core::Currency::fromString("45.10"));
    a.change("41.35");
    a.base.ApplyUpdates({&a.q});
    EXPECT_EQ(value(*admin_, "select valor from odbc_item where id = 1"), core::Variant(core::Currency::fromString("41.35")));
}

// OUT and IN OUT parameters of a call through psqlODBC: a function with INOUT and OUT
// parameters called with the ODBC call escape, its values read back into the query's params.
TEST_F(OdbcServer, OutParametersOfACallComeBackIntoTheParams) {
    run(*admin_,
        "create or replace function odbc_calcula(p_valor in numeric, inout p_total numeric, out p_nome varchar, "
        "out p_quando timestamp, out p_nada numeric) as $$ begin "
        "p_total := p_total + p_valor * 3; p_nome := 'Açougue nº ' || p_valor; "
        "p_quando := timestamp '2026-12-17 14:35:21'; p_nada := null; end $$ language plpgsql");
    db::Database base("Odbc_Calls");
    base.DriverName = "odbc";
    base.Params.setValue("ODBC", server_->odbcConnectionString());
    base.Open();
    db::Query call("Odbc_Calls");
    call.SQL().add("{call odbc_calcula(:p_valor, :p_total, :p_nome, :p_quando, :p_nada)}");
    call.ParamByName("p_valor").SetAsCurrency(core::Currency::fromString("33333333333333.3332"));
    db::Param& total = call.ParamByName("p_total");
    total.Direction = db::ParamType::InputOutput;
    total = core::Variant(core::Currency::fromString("0.0003"));
    for (const char* out : {"p_nome", "p_quando", "p_nada"}) {
        call.ParamByName(out).Direction = db::ParamType::Output;
        call.ParamByName(out).Clear();
    }
    call.ParamByName("p_quando").DataType = db::FieldType::DateTime;
    call.ParamByName("p_nada").DataType = db::FieldType::Float;
    call.ExecSQL();
    // 99,999,999,999,999.9999: more digits than a double holds.
    EXPECT_EQ(call.ParamByName("p_total").Value(), core::Variant(core::Currency::fromString("99999999999999.9999")));
    EXPECT_EQ(call.ParamByName("p_nome").AsString(), "Açougue nº 33333333333333.3332");
    ASSERT_EQ(call.ParamByName("p_quando").Value().type(), core::VarType::Date);
    EXPECT_EQ(call.ParamByName("p_quando").AsDateTime().value, core::EncodeDateTime(2026, 12, 17, 14, 35, 21).value);
    EXPECT_TRUE(call.ParamByName("p_nada").Value().isNull());
    EXPECT_EQ(call.ParamByName("p_valor").AsCurrency(), core::Currency::fromString("33333333333333.3332")) << "an input stays";
}

// A procedure with INOUT parameters called with CALL, as a PL/SQL block calls a package's
// procedure: the values it sets come back, NULL included.
TEST_F(OdbcServer, InOutParametersOfAProcedureComeBackIntoTheParams) {
    run(*admin_,
        "create or replace procedure odbc_refatura(p_pedido in numeric, inout p_quantidade numeric, "
        "inout p_peso numeric, inout p_obs varchar) language plpgsql as $$ begin "
        "p_quantidade := p_quantidade + p_pedido * 2; p_peso := 1234.567; p_obs := null; end $$");
    db::Database base("Odbc_Procs");
    base.DriverName = "odbc";
    base.Params.setValue("ODBC", server_->odbcConnectionString());
    base.Open();
    db::Query call("Odbc_Procs");
    call.SQL().add("CALL odbc_refatura(:p_pedido, :p_quantidade, :p_peso, :p_obs)");
    call.ParamByName("p_pedido") = core::Variant(3001.0);
    // A double goes in as the shortest text that reads back as it: 0.1, not 0.1000000000000000055.
    for (const char* saida : {"p_quantidade", "p_peso"}) {
        db::Param& s = call.ParamByName(saida);
        s.Direction = db::ParamType::InputOutput;
        s = core::Variant(0.1);
    }
    db::Param& obs = call.ParamByName("p_obs");
    obs.Direction = db::ParamType::InputOutput;
    obs = core::Variant(std::string("antes"));
    call.ExecSQL();
    EXPECT_EQ(call.ParamByName("p_quantidade").Value(), core::Variant(core::Currency::fromString("6002.1")));
    EXPECT_EQ(call.ParamByName("p_peso").Value(), core::Variant(core::Currency::fromString("1234.567")));
    EXPECT_TRUE(call.ParamByName("p_obs").Value().isNull());
}

TEST_F(OdbcServer, AStatementBorrowedPastItsConnectionIsReleasedSafely) {
    auto c = connect();
    db::StatementPtr s = c->prepare("select id from odbc_item");
    s->execute();
    c.reset();  // the connection goes first; the statement's handle went with it
    s.reset();
    SUCCEED();
}

TEST(OdbcServerStopped, AServerGoneInTheMiddleIsAClearErrorAndNothingIsReportedSaved) {
    PgServer server;
    if (!server.ok()) GTEST_SKIP() << "no PostgreSQL server could be started here: " << server.problem();
    auto c = db::FindDriver("odbc")->connect({{"ODBC", server.odbcConnectionString()}});
    auto run = [&](const std::string& sql) {
        auto s = c->prepare(sql);
        s->execute();
    };
    run("create table parada (id integer)");
    c->begin();
    run("insert into parada values (1)");
    ASSERT_TRUE(server.stop());
    try {
        run("insert into parada values (2)");
        c->commit();
        FAIL() << "nothing can be saved on a stopped server";
    } catch (const core::DatabaseError& e) {
        EXPECT_EQ(e.code(), 3113) << e.what();
        EXPECT_NE(std::string(e.what()).find("perdida"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(c->inTransaction());
    EXPECT_THROW(c->commit(), core::DatabaseError);
    EXPECT_THROW(run("select 1"), core::DatabaseError);
    c->rollback();  // nothing to undo, no failure on the way out
    ASSERT_TRUE(server.start());
    auto again = db::FindDriver("odbc")->connect({{"ODBC", server.odbcConnectionString()}});
    auto count = again->prepare("select count(*) from parada");
    count->execute();
    ASSERT_TRUE(count->next());
    EXPECT_EQ(count->column(0).toInt64(), 0);
}

// A server that stops answering (every process of it stopped): the connect, a statement, a
// commit and a rollback each end within their limits with a clear error, and nothing is
// reported saved.
class OdbcServerFrozen : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server_.ok()) GTEST_SKIP() << "no PostgreSQL server could be started here: " << server_.problem();
        c_ = connect();
        run("create table congelada (id integer, cliente varchar(60))");
    }
    void TearDown() override { server_.thaw(); }

    std::shared_ptr<db::Connection> connect() {
        return db::FindDriver("odbc")->connect({{"ODBC", server_.odbcConnectionString()},
                                                {"LOGIN TIMEOUT", "2"},
                                                {"QUERY TIMEOUT", "1"},
                                                {"COMMIT TIMEOUT", "2"}});
    }
    void run(const std::string& sql) {
        auto s = c_->prepare(sql);
        s->execute();
    }
    std::int64_t savedRows() {
        auto again = connect();
        auto count = again->prepare("select count(*) from congelada");
        count->execute();
        return count->next() ? count->column(0).toInt64() : -1;
    }
    static double SecondsSince(std::chrono::steady_clock::time_point t) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
    }

    PgServer server_;
    std::shared_ptr<db::Connection> c_;
};

TEST_F(OdbcServerFrozen, AStatementEndsPastItsLimitAndNothingIsSaved) {
    c_->begin();
    run("insert into congelada values (1, 'Açougue São Jorge')");
    ASSERT_TRUE(server_.freeze());
    const auto started = std::chrono::steady_clock::now();
    try {
        run("insert into congelada values (2, 'Frigorífico Boa Vista')");
        ADD_FAILURE() << "the statement went through on a frozen server";
    } catch (const core::DatabaseError& e) {
        EXPECT_EQ(e.code(), 3156) << e.what();
        EXPECT_NE(std::string(e.what()).find("não respondeu em 3 s"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("nada foi gravado"), std::string::npos) << e.what();
    }
    EXPECT_LT(SecondsSince(started), 20.0);
    EXPECT_FALSE(c_->inTransaction());
    EXPECT_THROW(c_->commit(), core::DatabaseError) << "a cut connection saves nothing more";
    const auto rolling = std::chrono::steady_clock::now();
    c_->rollback();
    EXPECT_LT(SecondsSince(rolling), 1.0);
    ASSERT_TRUE(server_.thaw());
    EXPECT_EQ(savedRows(), 0);
}

TEST_F(OdbcServerFrozen, ACommitEndsPastItsLimitWithoutSayingSaved) {
    c_->begin();
    run("insert into congelada values (1, 'OC-7782')");
    ASSERT_TRUE(server_.freeze());
    const auto started = std::chrono::steady_clock::now();
    try {
        c_->commit();
        ADD_FAILURE() << "the commit was reported done on a frozen server";
    } catch (const core::DatabaseError& e) {
        EXPECT_EQ(e.code(), 3156) << e.what();
        EXPECT_NE(std::string(e.what()).find("não confirmou o commit em 2 s"), std::string::npos) << e.what();
    }
    EXPECT_LT(SecondsSince(started), 20.0);
    EXPECT_FALSE(c_->inTransaction());
    ASSERT_TRUE(server_.thaw());
    EXPECT_EQ(savedRows() >= 0, true) << "the server takes connections again";
}

TEST_F(OdbcServerFrozen, ARollbackEndsPastItsLimitQuietly) {
    c_->begin();
    run("insert into congelada values (1, 'Cupim bovino')");
    ASSERT_TRUE(server_.freeze());
    const auto started = std::chrono::steady_clock::now();
    EXPECT_NO_THROW(c_->rollback());
    EXPECT_LT(SecondsSince(started), 20.0);
    EXPECT_FALSE(c_->inTransaction());
    ASSERT_TRUE(server_.thaw());
    EXPECT_EQ(savedRows(), 0);
}

TEST_F(OdbcServerFrozen, AConnectEndsPastItsLimit) {
    ASSERT_TRUE(server_.freeze());
    const auto started = std::chrono::steady_clock::now();
    try {
        connect();
        ADD_FAILURE() << "connected to a frozen server";
    } catch (const core::DatabaseError& e) {
        EXPECT_EQ(e.code(), 12170) << e.what();
        EXPECT_NE(std::string(e.what()).find("em 2 s"), std::string::npos) << e.what();
    }
    EXPECT_LT(SecondsSince(started), 20.0);
}

}  // namespace
