// The script runner: what a DBA sees for each kind of statement, errors included.
#include <gtest/gtest.h>
#include <sstream>
#include "platform/core/Clock.h"
#include "server/Database.h"
#include "server/Runner.h"
#include "platform/db/oracle/EmbeddedDriver.h"
#include "platform/db/oracle/Script.h"
#include "support/TempDir.h"

namespace {

TEST(Runner, PrintsRowsCountsAndErrorsAndGoesOn) {
    core::ScopedClock clock(std::make_shared<core::FixedClock>(core::EncodeDateTime(2026, 3, 14, 10, 30, 0)));
    auto database = server::Database::Create();
    auto session = database->connect("VENDAS01");
    const char* script =
        "SELECT CODIGO_EMPRESA, NOME_FANTASIA FROM ORVEK_FIS.EMPRESA ORDER BY 1;\n"
        "UPDATE ORVEK_VEN.PEDIDO SET FECHADO = 1 WHERE SITUACAO = 'A' AND SEQUENCIAL_PEDIDO < 9000;\n"
        "BEGIN\n"
        "  RAISE_APPLICATION_ERROR(-20001, 'Pedido bloqueado; fechado');\n"
        "END;\n"
        "/\n"
        "SELECT USER, SYSDATE FROM DUAL;\n";
    std::ostringstream out;
    EXPECT_EQ(server::RunScript(session->engine(), script, out), 1);
    EXPECT_EQ(out.str(),
              "CODIGO_EMPRESA NOME_FANTASIA\n"
              "-------------- ------------------\n"
              "             1 Corvanta Goiânia\n"
              "             2 Corvanta Rio Verde\n"
              "\n2 rows selected.\n\n"
              "15 rows affected.\n\n"
              "ORA-20001: Pedido bloqueado; fechado\n\n"
              "USER     SYSDATE\n"
              "-------- ----------\n"
              "VENDAS01 14/03/2026\n"
              "\n1 row selected.\n\n");
}

}  // namespace

namespace {

// A stored procedure and function made by a script and called by the next statements; the
// autonomous log outlives the ROLLBACK.
TEST(Runner, StoredRoutinesOfAScript) {
    db::oracle::EmbeddedConnection connection(":memory:");
    const char* script =
        "CREATE TABLE ORVEK_VEN.LOG_X (TEXTO VARCHAR2(40));\n"
        "CREATE OR REPLACE PROCEDURE ORVEK_VEN.LOGA(P_TEXTO IN VARCHAR2) IS\n"
        "  PRAGMA AUTONOMOUS_TRANSACTION;\n"
        "BEGIN\n"
        "  INSERT INTO ORVEK_VEN.LOG_X VALUES (P_TEXTO);\n"
        "  COMMIT;\n"
        "END LOGA;\n"
        "/\n"
        "CREATE OR REPLACE FUNCTION ORVEK_VEN.DOBRO(N NUMBER) RETURN NUMBER IS\n"
        "BEGIN\n"
        "  RETURN N * 2;\n"
        "END;\n"
        "/\n"
        "BEGIN\n"
        "  ORVEK_VEN.LOGA('um');\n"
        "END;\n"
        "/\n"
        "ROLLBACK;\n"
        "SELECT TEXTO, ORVEK_VEN.DOBRO(21) DOBRO FROM ORVEK_VEN.LOG_X;\n";
    std::ostringstream out;
    EXPECT_EQ(server::RunScript(connection.engine(), script, out), 0);
    EXPECT_EQ(out.str(),
              "Statement processed.\n\n"
              "Statement processed.\n\n"
              "Statement processed.\n\n"
              "PL/SQL procedure successfully completed.\n\n"
              "Rollback complete.\n\n"
              "TEXTO DOBRO\n"
              "----- -----\n"
              "um       42\n"
              "\n1 row selected.\n\n");
}

// Ctrl+C: the runner leaves out what follows the cancelled statement.
TEST(Runner, StopsWhenInterrupted) {
    server::DatabaseOptions o;
    o.demoData = false;
    o.userPasswords = {{"ORVEK", "orvek"}};
    auto database = server::Database::Create(o);
    auto session = database->connect("ORVEK");
    std::atomic<bool> stop{true};
    std::ostringstream out;
    EXPECT_EQ(server::RunScript(session->engine(), "SELECT 1 FROM DUAL;\nSELECT 2 FROM DUAL;\n", out, &stop), 0);
    EXPECT_EQ(out.str(), "");
}

// A long script (the server's DDL and demo data grow) splits in one pass: a quadratic split of
// this one would not end within the test's time.
TEST(Runner, LongScriptsSplitInOnePass) {
    std::string script;
    for (int i = 0; i < 200000; ++i) script += "INSERT INTO ORVEK.T (A) VALUES (" + std::to_string(i) + ");\n";
    auto parts = db::oracle::SplitScript(script);
    ASSERT_EQ(parts.size(), 200000u);
    EXPECT_EQ(parts.back().line, 200000);
    EXPECT_EQ(parts.back().text, "INSERT INTO ORVEK.T (A) VALUES (199999)");
}

}  // namespace

namespace {

// A DBA's console: DELETE; ROLLBACK; undoes the delete, ROLLBACK TO a savepoint undoes only what
// followed it, and what is left uncommitted is not seen by another session until COMMIT.
TEST(Runner, TransactionalScriptsCommitOnlyWhenTold) {
    testsupport::TempDir dir("runner-tx");
    server::DatabaseOptions o;
    o.demoData = false;
    o.path = dir.file("tx.db");
    o.userPasswords = {{"ORVEK", "orvek"}};
    auto database = server::Database::Create(o);
    auto session = database->connect("ORVEK");
    auto other = database->connect("ORVEK");
    auto& engine = session->engine();
    engine.run("CREATE TABLE ORVEK.T (A NUMBER(5))");
    engine.run("INSERT INTO ORVEK.T VALUES (1)");
    std::ostringstream out;
    EXPECT_EQ(server::RunScript(engine, "DELETE FROM ORVEK.T;\nROLLBACK;\nSELECT COUNT(*) N FROM ORVEK.T;\n", out, nullptr, true), 0);
    EXPECT_EQ(out.str(), "1 row affected.\n\nRollback complete.\n\nN\n-\n1\n\n1 row selected.\n\n");
    out.str("");
    EXPECT_EQ(server::RunScript(engine,
                                "INSERT INTO ORVEK.T VALUES (2);\nSAVEPOINT S;\nINSERT INTO ORVEK.T VALUES (3);\nROLLBACK TO S;\n"
                                "ROLLBACK TO NENHUM;\n",
                                out, nullptr, true),
              1);
    EXPECT_EQ(out.str(), "1 row affected.\n\nSavepoint created.\n\n1 row affected.\n\nRollback complete.\n\n"
                         "ORA-01086: savepoint 'NENHUM' never established in this session or is invalid\n\n");
    EXPECT_TRUE(engine.inTransaction());
    EXPECT_EQ(other->engine().value("SELECT COUNT(*) FROM ORVEK.T").toInt64(), 1) << "not committed yet";
    out.str("");
    EXPECT_EQ(server::RunScript(engine, "COMMIT;\n", out, nullptr, true), 0);
    EXPECT_EQ(other->engine().value("SELECT SUM(A) FROM ORVEK.T").toInt64(), 3) << "2 committed, 3 rolled back";
    // Without a transaction of its own each statement commits.
    EXPECT_EQ(server::RunScript(engine, "DELETE FROM ORVEK.T WHERE A = 2;\nROLLBACK;\n", out), 0);
    EXPECT_EQ(other->engine().value("SELECT SUM(A) FROM ORVEK.T").toInt64(), 1);
}

}  // namespace
