// Two sessions on one database file, as two desks share the company's database: row locks
// taken by SELECT ... FOR UPDATE, the lock wait, sequences that no rollback takes back, and
// temporary tables whose rows are each session's own.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include "platform/core/Exceptions.h"
#include "platform/db/SqliteDriver.h"
#include "platform/db/oracle/EmbeddedDriver.h"
#include "support/TempDir.h"

namespace {

class Sessions : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.file("desks.db");
        {
            db::SqliteConnection keeper(path);
            keeper.executeScript("PRAGMA journal_mode=WAL");
        }
        auto owner = connect();
        for (const char* sql : {"CREATE TABLE ORVEK_VEN.PEDIDO (SEQUENCIAL_PEDIDO NUMBER(10) PRIMARY KEY, SITUACAO VARCHAR2(2))",
                                "INSERT INTO ORVEK_VEN.PEDIDO VALUES (1010, 'AB')", "CREATE SEQUENCE ORVEK_VEN.SQ_PEDIDO START WITH 100"})
            run(*owner, sql);
    }

    std::shared_ptr<db::Connection> connect(const std::string& lockWait = "") {
        db::ParamList p{{"DATABASE NAME", path}};
        if (!lockWait.empty()) p.emplace_back("LOCK WAIT", lockWait);
        return db::FindDriver("embedded")->connect(p);
    }

    static core::Variant run(db::Connection& c, const std::string& sql) {
        db::StatementPtr s = c.prepare(sql);
        s->execute();
        core::Variant first = s->columnCount() > 0 && s->next() ? s->column(0) : core::Variant(core::Null);
        while (s->columnCount() > 0 && s->next()) {
        }
        return first;
    }

    // The error `sql` raises, as "code: text"; empty when it runs.
    static std::string error(db::Connection& c, const std::string& sql) {
        try {
            run(c, sql);
        } catch (const core::DatabaseError& e) {
            return std::to_string(e.code()) + ": " + e.what();
        }
        return "";
    }

    testsupport::TempDir dir{"corvanta-sessions"};
    std::string path;
};

TEST_F(Sessions, ForUpdateLocksUntilCommitAndNowaitRefusesAtOnce) {
    auto a = connect(), b = connect("0.2");
    a->begin();
    EXPECT_EQ(run(*a, "SELECT SITUACAO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 1010 FOR UPDATE").toString(), "AB");
    // The other desk cannot lock it, and says so at once with NOWAIT.
    b->begin();
    std::string nowait = error(*b, "SELECT SITUACAO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 1010 FOR UPDATE NOWAIT");
    EXPECT_NE(nowait.find("ORA-00054"), std::string::npos) << nowait;
    // One write lock per file: the message says another session writes, and which, never a table.
    EXPECT_NE(nowait.find("outra sessão (usuário ORVEK) está gravando no banco de dados"), std::string::npos) << nowait;
    EXPECT_EQ(nowait.find("ORVEK_VEN.PEDIDO"), std::string::npos) << nowait;
    std::string wait = error(*b, "SELECT SITUACAO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 1010 FOR UPDATE WAIT 1");
    EXPECT_NE(wait.find("ORA-30006"), std::string::npos) << wait;
    // A writer waits the session's lock wait, then gives up naming the session that writes.
    std::string writer = error(*b, "UPDATE ORVEK_VEN.PEDIDO SET SITUACAO = 'CA' WHERE SEQUENCIAL_PEDIDO = 1010");
    EXPECT_NE(writer.find("ORA-00054"), std::string::npos) << writer;
    EXPECT_NE(writer.find("outra sessão (usuário ORVEK) está gravando no banco de dados"), std::string::npos) << writer;
    b->rollback();
    // A reader is never blocked.
    auto reader = connect();
    EXPECT_EQ(run(*reader, "SELECT SITUACAO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 1010").toString(), "AB");
    run(*a, "UPDATE ORVEK_VEN.PEDIDO SET SITUACAO = 'FA' WHERE SEQUENCIAL_PEDIDO = 1010");
    a->commit();
    // Released at commit: the other desk now locks it and reads the committed state.
    b->begin();
    EXPECT_EQ(run(*b, "SELECT SITUACAO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 1010 FOR UPDATE NOWAIT").toString(), "FA");
    b->rollback();
}

// The holder wrote the orders; the other desk writes its audit table and waits in vain: the
// error says that the holder's session is writing, not that the audit table is locked.
TEST_F(Sessions, TheLockErrorNamesTheSessionThatWritesNotATable) {
    run(*connect(), "CREATE TABLE ORVEK.AUDIT_S (ID NUMBER(10), TEXTO VARCHAR2(40))");
    auto a = connect(), b = connect("0.2");
    db::oracle::EmbeddedSession(*a)->user = "VENDAS02";
    a->begin();
    run(*a, "UPDATE ORVEK_VEN.PEDIDO SET SITUACAO = 'FA' WHERE SEQUENCIAL_PEDIDO = 1010");
    const std::string erro = error(*b, "INSERT INTO ORVEK.AUDIT_S VALUES (1, 'Açougue São Jorge')");
    EXPECT_NE(erro.find("ORA-00054"), std::string::npos) << erro;
    EXPECT_NE(erro.find("outra sessão (usuário VENDAS02) está gravando no banco de dados; esperou 0,2 s"), std::string::npos) << erro;
    EXPECT_EQ(erro.find("AUDIT_S"), std::string::npos) << erro;
    a->commit();
    // Once the holder committed nobody is named: the next wait is another session's.
    EXPECT_EQ(error(*b, "INSERT INTO ORVEK.AUDIT_S VALUES (2, 'OC-7782')"), "");
}

TEST_F(Sessions, LockIsReleasedByRollback) {
    auto a = connect(), b = connect("0");
    a->begin();
    run(*a, "SELECT SITUACAO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 1010 FOR UPDATE");
    EXPECT_NE(error(*b, "SELECT 1 FROM ORVEK_VEN.PEDIDO FOR UPDATE NOWAIT").find("ORA-00054"), std::string::npos);
    a->rollback();
    EXPECT_EQ(error(*b, "SELECT 1 FROM ORVEK_VEN.PEDIDO FOR UPDATE NOWAIT"), "");
}

TEST_F(Sessions, ReadingTransactionStillWritesAfterAnotherDeskCommitted) {
    auto a = connect(), b = connect();
    a->begin();
    EXPECT_EQ(run(*a, "SELECT SITUACAO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 1010").toString(), "AB");
    run(*b, "UPDATE ORVEK_VEN.PEDIDO SET SITUACAO = 'FA' WHERE SEQUENCIAL_PEDIDO = 1010");
    // As on Oracle, the lock taken now sees the last commit.
    EXPECT_EQ(run(*a, "SELECT SITUACAO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 1010 FOR UPDATE").toString(), "FA");
    a->commit();
}

TEST_F(Sessions, RolledBackNextvalIsNeverHandedOutAgain) {
    auto a = connect(), b = connect();
    a->begin();
    EXPECT_EQ(run(*a, "SELECT ORVEK_VEN.SQ_PEDIDO.NEXTVAL FROM DUAL").toInt64(), 100);
    run(*a, "INSERT INTO ORVEK_VEN.PEDIDO VALUES (100, 'AB')");
    a->rollback();
    EXPECT_EQ(run(*b, "SELECT ORVEK_VEN.SQ_PEDIDO.NEXTVAL FROM DUAL").toInt64(), 101);
    EXPECT_EQ(run(*a, "SELECT ORVEK_VEN.SQ_PEDIDO.NEXTVAL FROM DUAL").toInt64(), 102);
    // A session opened later (after a crash, say) goes on from there too.
    a.reset();
    auto c = connect();
    EXPECT_EQ(run(*c, "SELECT ORVEK_VEN.SQ_PEDIDO.NEXTVAL FROM DUAL").toInt64(), 103);
}

TEST_F(Sessions, NextvalWhileAnotherDeskHoldsTheWriteLock) {
    auto a = connect(), b = connect("0");
    a->begin();
    run(*a, "UPDATE ORVEK_VEN.PEDIDO SET SITUACAO = 'CA' WHERE SEQUENCIAL_PEDIDO = 1010");
    EXPECT_EQ(run(*b, "SELECT ORVEK_VEN.SQ_PEDIDO.NEXTVAL FROM DUAL").toInt64(), 100);
    EXPECT_EQ(run(*a, "SELECT ORVEK_VEN.SQ_PEDIDO.NEXTVAL FROM DUAL").toInt64(), 101);
    a->rollback();
}

struct Limits {
    const char* create;
    const char* values;  // NEXTVALs in order, "E" where ORA-08004 comes
};

class SequenceLimits : public Sessions, public ::testing::WithParamInterface<Limits> {};

TEST_P(SequenceLimits, AreHonoured) {
    auto c = connect();
    run(*c, GetParam().create);
    std::string got;
    for (const char* want = GetParam().values; *want; ++want) {
        if (*want == ' ') continue;
        try {
            got += std::to_string(run(*c, "SELECT ORVEK_VEN.SQ_LIMITE.NEXTVAL FROM DUAL").toInt64()) + " ";
        } catch (const core::DatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find("ORA-08004"), std::string::npos) << e.what();
            got += "E ";
        }
    }
    EXPECT_EQ(got, std::string(GetParam().values) + " ");
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, SequenceLimits,
    ::testing::Values(Limits{"CREATE SEQUENCE ORVEK_VEN.SQ_LIMITE MAXVALUE 3", "1 2 3 E"},
                      Limits{"CREATE SEQUENCE ORVEK_VEN.SQ_LIMITE START WITH 2 MINVALUE 1 MAXVALUE 3 CYCLE", "2 3 1 2"},
                      Limits{"CREATE SEQUENCE ORVEK_VEN.SQ_LIMITE START WITH 3 MAXVALUE 3 NOCYCLE", "3 E"},
                      Limits{"CREATE SEQUENCE ORVEK_VEN.SQ_LIMITE INCREMENT BY -1 START WITH 2 MINVALUE 1 MAXVALUE 2", "2 1 E"},
                      Limits{"CREATE SEQUENCE ORVEK_VEN.SQ_LIMITE INCREMENT BY -2 START WITH 5 MINVALUE 1 MAXVALUE 5 CYCLE", "5 3 1 5"}));

TEST_F(Sessions, GlobalTemporaryTableRowsAreEachSessionsOwn) {
    auto owner = connect();
    run(*owner, "CREATE GLOBAL TEMPORARY TABLE ORVEK.CLAUSULA_IN (CHAVE NUMBER(5) NOT NULL, NUMERO NUMBER)"
                " ON COMMIT PRESERVE ROWS");
    auto a = connect(), b = connect();
    run(*a, "INSERT INTO ORVEK.CLAUSULA_IN (CHAVE, NUMERO) VALUES (2, 1010)");
    run(*b, "INSERT INTO ORVEK.CLAUSULA_IN (CHAVE, NUMERO) VALUES (2, 2020)");
    run(*b, "INSERT INTO ORVEK.CLAUSULA_IN (CHAVE, NUMERO) VALUES (2, 2021)");
    EXPECT_EQ(run(*a, "SELECT COUNT(*) || ':' || MAX(NUMERO) FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 2").toString(), "1:1010");
    EXPECT_EQ(run(*b, "SELECT COUNT(*) || ':' || MIN(NUMERO) FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 2").toString(), "2:2020");
    // One desk clearing its list leaves the other's.
    run(*a, "DELETE FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 2");
    EXPECT_EQ(run(*b, "SELECT COUNT(*) FROM ORVEK.CLAUSULA_IN").toInt64(), 2);
    // Kept across commits; gone with the session.
    b->begin();
    run(*b, "INSERT INTO ORVEK.CLAUSULA_IN (CHAVE, NUMERO) VALUES (3, 1)");
    b->commit();
    EXPECT_EQ(run(*b, "SELECT COUNT(*) FROM ORVEK.CLAUSULA_IN").toInt64(), 3);
    b.reset();
    auto c = connect();
    EXPECT_EQ(run(*c, "SELECT COUNT(*) FROM ORVEK.CLAUSULA_IN").toInt64(), 0);
    // Blocks see the table too.
    EXPECT_EQ(error(*c, "BEGIN INSERT INTO ORVEK.CLAUSULA_IN (CHAVE, NUMERO) VALUES (4, 4); END;"), "");
    EXPECT_EQ(run(*c, "SELECT NUMERO FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 4").toInt64(), 4);
}

TEST_F(Sessions, IndexOfATemporaryTableIsEverySessionsAndHoldsInEachAlone) {
    auto owner = connect();
    run(*owner, "CREATE GLOBAL TEMPORARY TABLE ORVEK.LISTA_UNICA (NUMERO NUMBER) ON COMMIT PRESERVE ROWS");
    run(*owner, "CREATE UNIQUE\nINDEX ORVEK.UK_LISTA_UNICA ON ORVEK.LISTA_UNICA (NUMERO)");  // as a script lays it out
    // A session started after the index has it: a repeated value is refused in that session...
    auto a = connect(), b = connect();
    run(*a, "INSERT INTO ORVEK.LISTA_UNICA VALUES (7)");
    EXPECT_EQ(error(*a, "INSERT INTO ORVEK.LISTA_UNICA VALUES (7)").substr(0, 2), "1:");
    // ...and the other session's rows are not its concern.
    EXPECT_EQ(error(*b, "INSERT INTO ORVEK.LISTA_UNICA VALUES (7)"), "");
    EXPECT_EQ(run(*a, "SELECT COUNT(*) FROM ORVEK.LISTA_UNICA").toInt64(), 1);
    // An index of an ordinary table is not taken for one of a temporary table.
    run(*owner, "CREATE TABLE ORVEK.LISTA_FIXA (NUMERO NUMBER)");
    run(*owner, "CREATE INDEX ORVEK.IX_LISTA_FIXA ON ORVEK.LISTA_FIXA (NUMERO)");
    auto c = connect();
    run(*c, "INSERT INTO ORVEK.LISTA_FIXA VALUES (1)");
    EXPECT_EQ(run(*owner, "SELECT COUNT(*) FROM ORVEK.LISTA_FIXA").toInt64(), 1);
}

TEST_F(Sessions, TemporaryTableOnCommitDeleteRows) {
    auto owner = connect();
    run(*owner, "CREATE GLOBAL TEMPORARY TABLE ORVEK.LISTA_TEMP (NUMERO NUMBER) ON COMMIT DELETE ROWS");
    auto a = connect();
    a->begin();
    run(*a, "INSERT INTO ORVEK.LISTA_TEMP VALUES (1)");
    EXPECT_EQ(run(*a, "SELECT COUNT(*) FROM ORVEK.LISTA_TEMP").toInt64(), 1);
    a->commit();
    EXPECT_EQ(run(*a, "SELECT COUNT(*) FROM ORVEK.LISTA_TEMP").toInt64(), 0);
}

}  // namespace
