// Stored procedures and functions next to what Oracle documents: made with CREATE [OR REPLACE],
// called from SQL and from blocks, kept in the file for every session, autonomous ones
// committing on their own.
#include <gtest/gtest.h>

#include "CaseTable.h"
#include "platform/core/Clock.h"
#include "platform/db/oracle/EmbeddedDriver.h"
#include "support/TempDir.h"

using namespace db::oracle;
using oracletest::Case;

namespace {

const char* const kSchema[] = {
    "CREATE TABLE ORVEK_VEN.CONTA (ID NUMBER(10) PRIMARY KEY, VALOR NUMBER(15,2))",
    "CREATE TABLE ORVEK_VEN.LOG_ERRO (ID NUMBER(10) NOT NULL PRIMARY KEY, TEXTO VARCHAR2(200))",
    // A log without a primary key, as logs often are.
    "CREATE TABLE ORVEK_VEN.LOG_SIMPLES (QUANDO DATE, TEXTO VARCHAR2(200))",
    "CREATE SEQUENCE ORVEK_VEN.SQ_LOG_ERRO START WITH 1",
    "INSERT INTO ORVEK_VEN.CONTA VALUES (1, 10.5)",
    "INSERT INTO ORVEK_VEN.CONTA VALUES (2, 20)",
};

const char* const kRoutines[] = {
    "CREATE OR REPLACE PROCEDURE ORVEK_VEN.GRAVA_LOG(P_TEXTO IN VARCHAR2) IS PRAGMA AUTONOMOUS_TRANSACTION;\n"
    "BEGIN\n  INSERT INTO ORVEK_VEN.LOG_ERRO (ID, TEXTO) VALUES (ORVEK_VEN.SQ_LOG_ERRO.NEXTVAL, P_TEXTO);\n  COMMIT;\nEND GRAVA_LOG;",
    "CREATE OR REPLACE PROCEDURE ORVEK_VEN.GRAVA_SIMPLES(P_TEXTO VARCHAR2) AS PRAGMA AUTONOMOUS_TRANSACTION;\n"
    "BEGIN INSERT INTO ORVEK_VEN.LOG_SIMPLES VALUES (SYSDATE, P_TEXTO); COMMIT; END;",
    "CREATE FUNCTION ORVEK_VEN.DOBRO(N NUMBER) RETURN NUMBER IS BEGIN RETURN N * 2; END;",
    "CREATE FUNCTION ORVEK_VEN.FAT(N NUMBER) RETURN NUMBER IS BEGIN IF N <= 1 THEN RETURN 1; END IF; RETURN N * FAT(N - 1); END;",
    "CREATE PROCEDURE ORVEK_VEN.SALDO(P_ID NUMBER, P_VALOR OUT NUMBER, P_TEXTO IN OUT VARCHAR2) IS\n"
    "BEGIN SELECT VALOR INTO P_VALOR FROM ORVEK_VEN.CONTA WHERE ID = P_ID; P_TEXTO := P_TEXTO || '!'; END;",
    "CREATE FUNCTION ORVEK_VEN.ROTULO(P_ID NUMBER, P_PREFIXO VARCHAR2 DEFAULT 'C') RETURN VARCHAR2 IS\n"
    "BEGIN RETURN P_PREFIXO || P_ID || '=' || ORVEK_VEN.DOBRO(P_ID); END;",
    "CREATE PROCEDURE ORVEK_VEN.DEBITA(P_ID NUMBER, P_VALOR NUMBER) IS\n"
    "BEGIN UPDATE ORVEK_VEN.CONTA SET VALOR = VALOR - P_VALOR WHERE ID = P_ID;\n"
    "  IF SQL%ROWCOUNT = 0 THEN RAISE_APPLICATION_ERROR(-20010, 'conta ' || P_ID || ' inexistente'); END IF; END;",
};

class StoredRoutines : public oracletest::CaseTable {
protected:
    void SetUp() override {
        Open(core::EncodeDateTime(2026, 12, 18, 9, 0, 0), kSchema);
        for (const char* r : kRoutines) engine_->run(r);
    }
    std::string block(const std::string& sql) {
        db::oracle::Binds b{{"X", core::Variant(core::Null)}};
        std::string r = ask(sql, b);
        if (r.rfind("ORA-", 0) == 0) return r;
        return render(b["X"], false);
    }
};

TEST_F(StoredRoutines, CalledFromSqlAndFromBlocks) {
    const Case sql[] = {
        {"SELECT ORVEK_VEN.DOBRO(21) FROM DUAL", "42", "a function in a query"},
        {"SELECT ORVEK_VEN.FAT(10) FROM DUAL", "3628800", "recursive"},
        {"SELECT ORVEK_VEN.ROTULO(ID) FROM ORVEK_VEN.CONTA WHERE ID = 2", "C2=4", "a default, and a function calling another"},
        {"SELECT ORVEK_VEN.ROTULO(1, 'X') FROM DUAL", "X1=2", "both arguments"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.CONTA WHERE ORVEK_VEN.DOBRO(VALOR) > 30", "1", "in WHERE"},
        {"SELECT ORVEK_VEN.GRAVA_LOG('x') FROM DUAL", "ORA-03001: unimplemented feature: procedure ORVEK_VEN.GRAVA_LOG called in an expression (statement without program tag)",
         "a procedure is no function"},
        {"SELECT ORVEK_VEN.NADA(1) FROM DUAL", "ORA-00904: \"ORVEK_VEN.NADA\": invalid identifier", "no such routine"},
    };
    check(sql);
    const Case blocks[] = {
        {"BEGIN :X := ORVEK_VEN.DOBRO(4) + 1; END;", "9", "a function in a block's expression"},
        {"DECLARE V NUMBER; T VARCHAR2(20) := 'oi'; BEGIN ORVEK_VEN.SALDO(1, V, T); :X := V || T; END;", "10,5oi!",
         "OUT and IN OUT parameters"},
        {"BEGIN ORVEK_VEN.DEBITA(9, 1); END;", "ORA-20010: conta 9 inexistente", "an error raised inside"},
        {"BEGIN ORVEK_VEN.DEBITA(1, 1); ORVEK_VEN.DEBITA(9, 1); EXCEPTION WHEN OTHERS THEN :X := SQLERRM; END;",
         "ORA-20010: conta 9 inexistente", "a handler of the caller catches it"},
        {"BEGIN ORVEK_VEN.DOBRO(1); END;", "ORA-06550: PLS-00221: 'ORVEK_VEN.DOBRO' is not a procedure or is undefined", ""},
        {"BEGIN ORVEK_VEN.NADA(1); END;", "ORA-06550: line 1, column 7:\nPLS-00201: identifier 'ORVEK_VEN.NADA' must be declared",
         "checked when the block compiles"},
        {"DECLARE V NUMBER; BEGIN ORVEK_VEN.SALDO(1, 2, V); END;",
         "ORA-06550: PLS-00363: expression '2' cannot be used as an assignment target", ""},
    };
    for (const Case& c : blocks) EXPECT_EQ(block(c.sql), c.expected) << c.why << "\n  " << c.sql;
    EXPECT_EQ(ask("SELECT VALOR FROM ORVEK_VEN.CONTA WHERE ID = 1"), "9.5") << "the first DEBITA stayed, the failed one left nothing";
}

TEST_F(StoredRoutines, CreateReplaceAndDrop) {
    const Case cases[] = {
        {"CREATE FUNCTION ORVEK_VEN.DOBRO(N NUMBER) RETURN NUMBER IS BEGIN RETURN N; END;",
         "ORA-00955: name is already used by an existing object", "CREATE without OR REPLACE"},
        {"CREATE OR REPLACE FUNCTION ORVEK_VEN.DOBRO(N NUMBER) RETURN NUMBER IS BEGIN RETURN N * 3; END;", "0 rows", "OR REPLACE"},
        {"SELECT ORVEK_VEN.DOBRO(2) FROM DUAL", "6", "the new body answers"},
        {"CREATE OR REPLACE PROCEDURE ORVEK_VEN.DOBRO IS BEGIN NULL; END;", "ORA-00955: name is already used by an existing object",
         "a function is no procedure"},
        {"CREATE OR REPLACE PROCEDURE ORVEK_VEN.QUEBRADO IS BEGIN INSERT INTO ORVEK_VEN.NAO_EXISTE VALUES (1); END;",
         "ORA-24344: success with compilation error", "kept, but invalid"},
        {"BEGIN ORVEK_VEN.QUEBRADO; END;", "ORA-06550: PLS-00905: object ORVEK_VEN.QUEBRADO is invalid", "calling it fails"},
        {"CREATE TABLE ORVEK_VEN.NAO_EXISTE (ID NUMBER)", "0 rows", ""},
        {"BEGIN ORVEK_VEN.QUEBRADO; END;", "0 rows", "once what it names exists, it compiles at its call"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.NAO_EXISTE", "1", "and runs"},
        {"CREATE OR REPLACE FUNCTION TRIPLO(N NUMBER) RETURN NUMBER IS BEGIN RETURN N * 3; END;", "0 rows", "in the user's own schema"},
        {"SELECT TRIPLO(3) || ' ' || ORVEK.TRIPLO(1) FROM DUAL", "9 3", "called by its bare name or qualified"},
        {"CREATE OR REPLACE FUNCTION UPPER(T VARCHAR2) RETURN VARCHAR2 IS BEGIN RETURN 'meu'; END;", "0 rows", ""},
        {"SELECT UPPER('a') || ORVEK.UPPER('a') FROM DUAL", "Ameu", "a bare name calls the built-in; the qualified one the user's"},
        {"DROP FUNCTION TRIPLO", "0 rows", ""},
        {"SELECT TRIPLO(3) FROM DUAL", "ORA-00904: \"TRIPLO\": invalid identifier", "gone"},
        {"DROP PROCEDURE ORVEK_VEN.DOBRO", "ORA-04043: object ORVEK_VEN.DOBRO does not exist", "DROP names the kind"},
        {"DROP FUNCTION ORVEK_VEN.DOBRO", "0 rows", ""},
        {"SELECT ORVEK_VEN.DOBRO(2) FROM DUAL", "ORA-00904: \"ORVEK_VEN.DOBRO\": invalid identifier", "dropped"},
    };
    for (const Case& c : cases) EXPECT_EQ(ask(c.sql), c.expected) << c.why << "\n  " << c.sql;
}

// The usual home of an autonomous transaction: a logging procedure whose commit outlives the
// caller's rollback, also into a table without a primary key.
TEST_F(StoredRoutines, AutonomousLoggingOutlivesTheCallersRollback) {
    engine_->begin();
    EXPECT_EQ(ask("UPDATE ORVEK_VEN.CONTA SET VALOR = 0"), "2 rows");
    EXPECT_EQ(block("BEGIN ORVEK_VEN.GRAVA_LOG('zerou'); ORVEK_VEN.GRAVA_SIMPLES('zerou'); :X := 'ok'; END;"), "ok");
    engine_->rollback();
    EXPECT_EQ(ask("SELECT SUM(VALOR) FROM ORVEK_VEN.CONTA"), "30.5") << "the caller's update was undone";
    EXPECT_EQ(ask("SELECT TEXTO FROM ORVEK_VEN.LOG_ERRO"), "zerou") << "the autonomous commit stays";
    EXPECT_EQ(ask("SELECT TEXTO FROM ORVEK_VEN.LOG_SIMPLES"), "zerou") << "in a table without a primary key too";
    // A failing block that logs in its handler.
    EXPECT_EQ(ask("BEGIN ORVEK_VEN.DEBITA(1, 1); ORVEK_VEN.DEBITA(9, 1);"
                  " EXCEPTION WHEN OTHERS THEN ORVEK_VEN.GRAVA_SIMPLES(SQLERRM); RAISE; END;"),
              "ORA-20010: conta 9 inexistente");
    EXPECT_EQ(ask("SELECT VALOR FROM ORVEK_VEN.CONTA WHERE ID = 1"), "10.5") << "the failed block left nothing of its own";
    EXPECT_EQ(ask("SELECT COUNT(*) FROM ORVEK_VEN.LOG_SIMPLES WHERE TEXTO LIKE 'ORA-20010%'"), "1");
    // Updates and deletes of rows without a key, put back after ROLLBACK TO a savepoint.
    engine_->begin();
    engine_->run("SAVEPOINT A");
    EXPECT_EQ(block("DECLARE PROCEDURE LIMPA IS PRAGMA AUTONOMOUS_TRANSACTION; BEGIN"
                    " UPDATE ORVEK_VEN.LOG_SIMPLES SET TEXTO = 'revisto' WHERE TEXTO = 'zerou';"
                    " DELETE FROM ORVEK_VEN.LOG_SIMPLES WHERE TEXTO LIKE 'ORA-%'; COMMIT; END; BEGIN LIMPA; :X := 'ok'; END;"),
              "ok");
    engine_->run("ROLLBACK TO A");
    engine_->rollback();
    EXPECT_EQ(ask("SELECT COUNT(*) || ' ' || MAX(TEXTO) FROM ORVEK_VEN.LOG_SIMPLES"), "1 revisto");
}

// Kept in the file: another session calls what one created, and sees it replaced.
TEST(StoredRoutinesInTheFile, SharedAcrossSessions) {
    testsupport::TempDir dir("oracle-stored");
    const std::string path = dir.file("rotinas.db");
    EmbeddedConnection a(path), b(path);
    for (const char* s : kSchema) a.engine().run(s);
    a.engine().run(kRoutines[2]);
    EXPECT_EQ(b.engine().value("SELECT ORVEK_VEN.DOBRO(5) FROM DUAL").toString(), "10");
    a.engine().run("CREATE OR REPLACE FUNCTION ORVEK_VEN.DOBRO(N NUMBER) RETURN NUMBER IS BEGIN RETURN N + N + 1; END;");
    EXPECT_EQ(b.engine().value("SELECT ORVEK_VEN.DOBRO(5) FROM DUAL").toString(), "11");
    a.engine().run(kRoutines[0]);
    a.engine().setLockWait(0);
    a.engine().begin();
    a.engine().run("INSERT INTO ORVEK_VEN.CONTA (ID) VALUES (3)");
    a.engine().run("BEGIN ORVEK_VEN.GRAVA_LOG('de A'); END;");
    a.engine().rollback();
    EXPECT_EQ(b.engine().value("SELECT TEXTO FROM ORVEK_VEN.LOG_ERRO").toString(), "de A");
    EXPECT_EQ(b.engine().value("SELECT COUNT(*) FROM ORVEK_VEN.CONTA WHERE ID = 3").toString(), "0");
}

}  // namespace
