// Local procedures and functions and autonomous transactions next to what Oracle documents.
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
    "CREATE SEQUENCE ORVEK_VEN.SQ_LOG_ERRO START WITH 1",
    "CREATE TABLE ORVEK_VEN.CONTADOR (NOME VARCHAR2(10) PRIMARY KEY, VALOR NUMBER(10))",
    "INSERT INTO ORVEK_VEN.CONTADOR VALUES ('PEDIDO', 0)",
};

// The logging procedure every case declares: the usual home of an autonomous transaction.
const std::string kLog =
    "PROCEDURE GRAVA_LOG(P_TEXTO VARCHAR2) IS PRAGMA AUTONOMOUS_TRANSACTION; BEGIN"
    " INSERT INTO ORVEK_VEN.LOG_ERRO (ID, TEXTO) VALUES (ORVEK_VEN.SQ_LOG_ERRO.NEXTVAL, P_TEXTO); COMMIT; END;";

class Subprograms : public oracletest::CaseTable {
protected:
    void SetUp() override { Open(core::EncodeDateTime(2026, 12, 18, 9, 0, 0), kSchema); }
    // Runs a block and gives back the bind X it set, or its error.
    std::string block(const std::string& sql) {
        db::oracle::Binds b{{"X", core::Variant(core::Null)}};
        std::string r = ask(sql, b);
        if (r.rfind("ORA-", 0) == 0) return r;
        return render(b["X"], false);
    }
    void checkBlocks(const Case* cases, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(block(cases[i].sql), cases[i].expected) << cases[i].why << "\n  " << cases[i].sql;
    }
    template <std::size_t N>
    void checkBlocks(const Case (&cases)[N]) { checkBlocks(cases, N); }
};

TEST_F(Subprograms, LocalProceduresAndFunctions) {
    const Case cases[] = {
        {"DECLARE FUNCTION FAT(N NUMBER) RETURN NUMBER IS BEGIN IF N <= 1 THEN RETURN 1; END IF; RETURN N * FAT(N - 1); END FAT;"
         " BEGIN :X := FAT(10); END;",
         "3628800", "a recursive function"},
        {"DECLARE FUNCTION FIB(N PLS_INTEGER) RETURN PLS_INTEGER IS BEGIN RETURN CASE WHEN N < 2 THEN N ELSE FIB(N - 1) + FIB(N - 2) END; END;"
         " BEGIN :X := FIB(15); END;",
         "610", "a CASE evaluates only the branch it takes"},
        {"DECLARE V_B NUMBER; V_C VARCHAR2(10) := 'oi'; PROCEDURE DOBRA(A IN NUMBER, B OUT NUMBER, C IN OUT VARCHAR2) IS"
         " BEGIN B := A * 2; C := C || '!'; END; BEGIN DOBRA(21, V_B, V_C); :X := V_B || V_C; END;",
         "42oi!", "OUT and IN OUT parameters"},
        {"DECLARE TOTAL NUMBER := 0; PROCEDURE SOMA(V NUMBER) IS BEGIN TOTAL := TOTAL + V; END; BEGIN SOMA(2); SOMA(3); :X := TOTAL; END;",
         "5", "the block's variables are the procedure's too"},
        {"DECLARE FUNCTION PAR(N NUMBER) RETURN BOOLEAN;"
         " FUNCTION IMPAR(N NUMBER) RETURN BOOLEAN IS BEGIN IF N = 0 THEN RETURN FALSE; END IF; RETURN PAR(N - 1); END;"
         " FUNCTION PAR(N NUMBER) RETURN BOOLEAN IS BEGIN IF N = 0 THEN RETURN TRUE; END IF; RETURN IMPAR(N - 1); END;"
         " BEGIN IF PAR(10) THEN :X := 'par'; ELSE :X := 'impar'; END IF; END;",
         "par", "a forward declaration: two functions calling each other"},
        {"DECLARE FUNCTION F(A NUMBER, B NUMBER DEFAULT 10) RETURN NUMBER IS BEGIN RETURN A + B; END; BEGIN :X := F(1) || '/' || F(1, 2); END;",
         "11/3", "a default"},
        {"DECLARE FUNCTION F RETURN NUMBER IS V NUMBER := 7;"
         " FUNCTION G(N NUMBER) RETURN NUMBER IS BEGIN RETURN N + V; END; BEGIN RETURN G(1); END; BEGIN :X := F; END;",
         "8", "a function declared inside a function, called without parentheses"},
        {"DECLARE E_RUIM EXCEPTION; FUNCTION F RETURN NUMBER IS BEGIN RAISE E_RUIM; END;"
         " BEGIN :X := F(); EXCEPTION WHEN E_RUIM THEN :X := 'pegou'; END;",
         "pegou", "a user exception raised in a function called from an expression"},
        {"DECLARE FUNCTION F(N NUMBER) RETURN NUMBER IS BEGIN IF N > 0 THEN RETURN N; END IF; END; BEGIN :X := F(-1); END;",
         "ORA-06503: PL/SQL: Function returned without value", ""},
        {"DECLARE PROCEDURE P IS BEGIN NULL; END; BEGIN :X := P; END;",
         "ORA-06550: PLS-00222: no function with name 'P' exists in this scope", "a procedure is no function"},
        {"DECLARE FUNCTION F RETURN NUMBER IS BEGIN RETURN 1; END; BEGIN F; END;",
         "ORA-06550: PLS-00221: 'F' is not a procedure or is undefined", "nor a function a procedure"},
        {"DECLARE FUNCTION F RETURN NUMBER; BEGIN :X := F; END;",
         "ORA-06550: PLS-00328: A subprogram body must be defined for the forward declaration of F.", ""},
        {"DECLARE PROCEDURE P(A OUT NUMBER) IS BEGIN A := 1; END; BEGIN P(1 + 1); END;",
         "ORA-06550: PLS-00363: expression '1 + 1' cannot be used as an assignment target", ""},
        {"DECLARE FUNCTION F(N NUMBER) RETURN NUMBER IS BEGIN RETURN F(N + 1); END; BEGIN :X := F(1); END;",
         "ORA-00036: maximum number of recursive SQL levels (100) exceeded", "endless recursion stops"},
        {"DECLARE V NUMBER; PROCEDURE P(N NUMBER, R OUT NUMBER) IS BEGIN R := N; RAISE_APPLICATION_ERROR(-20001, 'falhou'); END;"
         " BEGIN V := 5; BEGIN P(9, V); EXCEPTION WHEN OTHERS THEN NULL; END; :X := V; END;",
         "5", "an OUT argument of a failed call keeps its value"},
    };
    checkBlocks(cases);
}

TEST_F(Subprograms, AutonomousCommitsSurviveTheCallersRollback) {
    const std::string rollback = "DECLARE " + kLog + " BEGIN INSERT INTO ORVEK_VEN.CONTA (ID) VALUES (50); GRAVA_LOG('um'); ROLLBACK; :X := 'ok'; END;";
    const std::string failing = "DECLARE " + kLog + " BEGIN INSERT INTO ORVEK_VEN.CONTA (ID) VALUES (51); RAISE_APPLICATION_ERROR(-20002, 'sem saldo');"
                                " EXCEPTION WHEN OTHERS THEN GRAVA_LOG(SQLERRM); RAISE; END;";
    const Case cases[] = {
        {rollback.c_str(), "ok", ""},
        {"SELECT COUNT(*) FROM ORVEK_VEN.CONTA WHERE ID = 50", "0", "the caller's rollback undid its insert"},
        {"SELECT TEXTO FROM ORVEK_VEN.LOG_ERRO WHERE ID = 1", "um", "but not the autonomous commit"},
        {failing.c_str(), "ORA-20002: sem saldo", "logging in a handler, then failing the block"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.CONTA WHERE ID = 51", "0", "the failed block left nothing of its own"},
        {"SELECT TEXTO FROM ORVEK_VEN.LOG_ERRO WHERE ID = 2", "ORA-20002: sem saldo", "the log stays"},
        {"DECLARE PROCEDURE P IS PRAGMA AUTONOMOUS_TRANSACTION; BEGIN INSERT INTO ORVEK_VEN.LOG_ERRO VALUES (90, 'x'); END; BEGIN P; END;",
         "ORA-06519: active autonomous transaction detected and rolled back", "ending with work neither committed nor rolled back"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.LOG_ERRO WHERE ID = 90", "0", "that work was rolled back"},
        {"DECLARE FUNCTION PROXIMO RETURN NUMBER IS PRAGMA AUTONOMOUS_TRANSACTION; V NUMBER; BEGIN"
         " UPDATE ORVEK_VEN.CONTADOR SET VALOR = VALOR + 1 WHERE NOME = 'PEDIDO';"
         " SELECT VALOR INTO V FROM ORVEK_VEN.CONTADOR WHERE NOME = 'PEDIDO'; COMMIT; RETURN V; END;"
         " BEGIN :X := PROXIMO + PROXIMO; ROLLBACK; END;",
         "3", "an autonomous function in an expression"},
        {"SELECT VALOR FROM ORVEK_VEN.CONTADOR", "2", "its commits outlive the rollback"},
        {"DECLARE PRAGMA AUTONOMOUS_TRANSACTION; BEGIN INSERT INTO ORVEK_VEN.LOG_ERRO VALUES (91, 'bloco'); COMMIT; END;", "1 rows",
         "a top-level block may be autonomous"},
    };
    EXPECT_EQ(block(cases[0].sql), cases[0].expected);
    check(cases + 1, 2);
    EXPECT_EQ(ask(cases[3].sql), cases[3].expected);
    check(cases + 4, 2);
    EXPECT_EQ(ask(cases[6].sql), cases[6].expected);
    check(cases + 7, 1);
    EXPECT_EQ(block(cases[8].sql), cases[8].expected);
    check(cases + 9, 2);
}

TEST_F(Subprograms, TheAutonomousCommitIsNotTheCallers) {
    engine_->begin();
    engine_->run("INSERT INTO ORVEK_VEN.CONTA (ID) VALUES (60)");
    EXPECT_EQ(block("DECLARE " + kLog + " BEGIN GRAVA_LOG('dentro'); :X := 'ok'; END;"), "ok");
    EXPECT_EQ(block("DECLARE PROCEDURE DESISTE IS PRAGMA AUTONOMOUS_TRANSACTION; BEGIN"
                    " INSERT INTO ORVEK_VEN.LOG_ERRO VALUES (70, 'desistiu'); ROLLBACK; END; BEGIN DESISTE; :X := 'ok'; END;"),
              "ok");
    EXPECT_EQ(ask("SELECT COUNT(*) FROM ORVEK_VEN.LOG_ERRO WHERE ID = 70"), "0") << "its ROLLBACK undid its own insert";
    EXPECT_EQ(ask("SELECT COUNT(*) FROM ORVEK_VEN.CONTA WHERE ID = 60"), "1") << "and not the caller's";
    engine_->rollback();
    EXPECT_EQ(ask("SELECT COUNT(*) FROM ORVEK_VEN.CONTA WHERE ID = 60"), "0") << "the autonomous COMMIT did not commit the caller's insert";
    EXPECT_EQ(ask("SELECT TEXTO FROM ORVEK_VEN.LOG_ERRO"), "dentro");
    // ROLLBACK TO a savepoint set before the autonomous commit.
    engine_->run("SAVEPOINT A");
    engine_->run("INSERT INTO ORVEK_VEN.CONTA (ID) VALUES (61)");
    EXPECT_EQ(block("DECLARE " + kLog + " BEGIN GRAVA_LOG('depois de A'); :X := 'ok'; END;"), "ok");
    engine_->run("ROLLBACK TO A");
    EXPECT_EQ(ask("SELECT COUNT(*) FROM ORVEK_VEN.CONTA WHERE ID = 61"), "0");
    EXPECT_EQ(ask("SELECT COUNT(*) FROM ORVEK_VEN.LOG_ERRO"), "2");
    engine_->commit();
    EXPECT_EQ(ask("SELECT COUNT(*) FROM ORVEK_VEN.LOG_ERRO"), "2");
}

TEST_F(Subprograms, AnAutonomousTriggerMayCommit) {
    engine_->run("CREATE TRIGGER ORVEK_VEN.TRG_CONTA_LOG AFTER INSERT ON ORVEK_VEN.CONTA FOR EACH ROW DECLARE PRAGMA AUTONOMOUS_TRANSACTION;"
                 " BEGIN INSERT INTO ORVEK_VEN.LOG_ERRO VALUES (ORVEK_VEN.SQ_LOG_ERRO.NEXTVAL, 'conta ' || :NEW.ID); COMMIT; END;");
    engine_->begin();
    EXPECT_EQ(ask("INSERT INTO ORVEK_VEN.CONTA (ID) VALUES (80)"), "1 rows");
    engine_->rollback();
    EXPECT_EQ(ask("SELECT COUNT(*) FROM ORVEK_VEN.CONTA"), "0");
    EXPECT_EQ(ask("SELECT TEXTO FROM ORVEK_VEN.LOG_ERRO"), "conta 80");
}

// The caller holds the write lock when its autonomous transaction writes: one connection does
// both, so nothing waits; another session sees the log once the caller's transaction ends.
TEST(AutonomousTwoSessions, NoWaitForTheCallersLockAndTheLogOutlivesItsRollback) {
    testsupport::TempDir dir("oracle-autonomous");
    const std::string path = dir.file("autonoma.db");
    EmbeddedConnection a(path), b(path);
    for (const char* s : kSchema) a.engine().run(s);
    a.engine().setLockWait(0);
    a.engine().begin();
    a.engine().run("INSERT INTO ORVEK_VEN.CONTA (ID) VALUES (1)");
    a.engine().run("DECLARE " + kLog + " BEGIN GRAVA_LOG('sem esperar'); END;");
    a.engine().rollback();
    EXPECT_EQ(b.engine().value("SELECT TEXTO FROM ORVEK_VEN.LOG_ERRO").toString(), "sem esperar");
    EXPECT_EQ(b.engine().value("SELECT COUNT(*) FROM ORVEK_VEN.CONTA").toString(), "0");
}

}  // namespace
