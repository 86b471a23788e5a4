// Triggers next to what Oracle documents: BEFORE and AFTER, row and statement, :NEW and :OLD,
// INSERTING / UPDATING / DELETING, WHEN, UPDATE OF, the errors, and a trigger kept in the file.
#include <gtest/gtest.h>

#include "CaseTable.h"
#include "platform/core/Clock.h"
#include "platform/db/Driver.h"
#include "platform/db/oracle/EmbeddedDriver.h"
#include "support/TempDir.h"

using namespace db::oracle;
using oracletest::Case;

namespace {

const char* const kSchema[] = {
    "CREATE TABLE ORVEK_VEN.RESERVA (ID NUMBER(10) NOT NULL PRIMARY KEY, ITEM NUMBER(10), QTD NUMBER(15,3),"
    " OBS VARCHAR2(40), ALTERADO DATE, SITUACAO VARCHAR2(1) DEFAULT 'A')",
    "CREATE SEQUENCE ORVEK_VEN.SQ_RESERVA START WITH 1",
    "CREATE TABLE ORVEK_VEN.LOG_RESERVA (ID NUMBER(10) NOT NULL PRIMARY KEY, TEXTO VARCHAR2(200))",
    "CREATE SEQUENCE ORVEK_VEN.SQ_LOG START WITH 1",
    "CREATE TRIGGER ORVEK_VEN.TRG_RESERVA_ID BEFORE INSERT ON ORVEK_VEN.RESERVA FOR EACH ROW WHEN (NEW.ID IS NULL)\n"
    "BEGIN\n  :NEW.ID := ORVEK_VEN.SQ_RESERVA.NEXTVAL;\nEND;",
    "CREATE OR REPLACE TRIGGER ORVEK_VEN.TRG_RESERVA_LOG AFTER INSERT OR UPDATE OR DELETE ON ORVEK_VEN.RESERVA FOR EACH ROW\n"
    "DECLARE\n  V VARCHAR2(1);\nBEGIN\n"
    "  IF INSERTING THEN V := 'I'; ELSIF UPDATING THEN V := 'U'; ELSIF DELETING THEN V := 'D'; END IF;\n"
    "  INSERT INTO ORVEK_VEN.LOG_RESERVA (ID, TEXTO) VALUES (ORVEK_VEN.SQ_LOG.NEXTVAL, V || ' ' || NVL(:OLD.ID, :NEW.ID) || ' '"
    " || :OLD.QTD || '>' || :NEW.QTD || ' ' || :NEW.SITUACAO);\nEND;",
    "CREATE TRIGGER ORVEK_VEN.TRG_RESERVA_QTD BEFORE UPDATE OF QTD ON ORVEK_VEN.RESERVA REFERENCING NEW AS N OLD AS O FOR EACH ROW\n"
    "BEGIN\n  IF :N.QTD < 0 THEN RAISE_APPLICATION_ERROR(-20001, 'Quantidade negativa: ' || :N.QTD); END IF;\n"
    "  :N.ALTERADO := SYSDATE;\n  IF UPDATING('OBS') THEN :N.OBS := UPPER(:N.OBS); END IF;\nEND;",
};

class Triggers : public oracletest::CaseTable {
protected:
    void SetUp() override { Open(core::EncodeDateTime(2026, 12, 18, 9, 0, 0), kSchema); }
};

TEST_F(Triggers, RowTriggersSeeAndSetTheRow) {
    const Case cases[] = {
        {"INSERT INTO ORVEK_VEN.RESERVA (ITEM, QTD) VALUES (10, 5)", "1 rows", "the key left to the database"},
        {"SELECT ID, ITEM, QTD, SITUACAO FROM ORVEK_VEN.RESERVA WHERE ITEM = 10", "1|10|5|A",
         "a BEFORE INSERT trigger fills :NEW.ID from the sequence; the column default is in :NEW"},
        {"INSERT INTO ORVEK_VEN.RESERVA (ID, ITEM, QTD) VALUES (100, 11, 2)", "1 rows", ""},
        {"SELECT ID FROM ORVEK_VEN.RESERVA WHERE ITEM = 11", "100", "WHEN (NEW.ID IS NULL) is false: the given key stays"},
        {"INSERT INTO ORVEK_VEN.RESERVA (ITEM, QTD) SELECT ITEM + 10, QTD FROM ORVEK_VEN.RESERVA", "2 rows",
         "INSERT ... SELECT fires per row"},
        {"SELECT COUNT(DISTINCT ID), MIN(ID) FROM ORVEK_VEN.RESERVA WHERE ITEM > 11", "2|2", "each row its own number"},
        {"SELECT TEXTO FROM ORVEK_VEN.LOG_RESERVA WHERE ID = 1", "I 1 >5 A", "AFTER INSERT: :OLD is NULL, INSERTING true"},
        {"UPDATE ORVEK_VEN.RESERVA SET QTD = QTD + 1 WHERE ITEM = 10", "1 rows", ""},
        {"SELECT QTD, ALTERADO FROM ORVEK_VEN.RESERVA WHERE ITEM = 10", "6|2026-12-18 09:00:00", "BEFORE UPDATE OF QTD set ALTERADO"},
        {"SELECT TEXTO FROM ORVEK_VEN.LOG_RESERVA WHERE ID = (SELECT MAX(ID) FROM ORVEK_VEN.LOG_RESERVA)", "U 1 5>6 A",
         ":OLD and :NEW of an update"},
        {"UPDATE ORVEK_VEN.RESERVA SET OBS = 'x' WHERE ITEM = 11", "1 rows", ""},
        {"SELECT NVL(TO_CHAR(ALTERADO), 'nulo'), OBS FROM ORVEK_VEN.RESERVA WHERE ITEM = 11", "nulo|x",
         "UPDATE OF QTD does not fire when QTD is not set"},
        {"UPDATE ORVEK_VEN.RESERVA SET QTD = 3, OBS = 'y' WHERE ITEM = 11", "1 rows", ""},
        {"SELECT OBS FROM ORVEK_VEN.RESERVA WHERE ITEM = 11", "Y", "UPDATING('OBS') is true when the statement sets OBS"},
        {"UPDATE ORVEK_VEN.RESERVA SET QTD = -1", "ORA-20001: Quantidade negativa: -1", "the trigger's error fails the statement"},
        {"SELECT SUM(QTD) FROM ORVEK_VEN.RESERVA", "16", "nothing of the failed statement stays (6 + 3 + 5 + 2)"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.LOG_RESERVA", "7", "nor the AFTER trigger's rows of the rows before the failure"},
        {"DELETE FROM ORVEK_VEN.RESERVA WHERE ITEM = 10", "1 rows", ""},
        {"SELECT TEXTO FROM ORVEK_VEN.LOG_RESERVA WHERE ID = (SELECT MAX(ID) FROM ORVEK_VEN.LOG_RESERVA)", "D 1 6> ",
         "DELETING, :NEW is NULL"},
        {"DELETE ORVEK_VEN.RESERVA R WHERE R.ITEM = 99", "0 rows", "no row, no row trigger"},
    };
    check(cases);
}

// A row trigger that reads or writes its own table while the statement changes it: the table
// is mutating (ORA-04091), but for a single-row INSERT ... VALUES, in a statement trigger, and
// in an autonomous transaction.
TEST_F(Triggers, ARowTriggerMayNotSeeItsMutatingTable) {
    engine_->run("CREATE TRIGGER ORVEK_VEN.TRG_RESERVA_CONTA AFTER INSERT OR UPDATE ON ORVEK_VEN.RESERVA FOR EACH ROW DECLARE N NUMBER;"
                 " BEGIN SELECT COUNT(*) INTO N FROM ORVEK_VEN.RESERVA; END;");
    const Case cases[] = {
        {"INSERT INTO ORVEK_VEN.RESERVA (ITEM, QTD) VALUES (1, 1)", "1 rows", "a single-row INSERT ... VALUES"},
        {"INSERT INTO ORVEK_VEN.RESERVA (ITEM, QTD) SELECT 2, 2 FROM DUAL",
         "ORA-04091: table ORVEK_VEN.RESERVA is mutating, trigger/function may not see it", "INSERT ... SELECT"},
        {"UPDATE ORVEK_VEN.RESERVA SET QTD = 3", "ORA-04091: table ORVEK_VEN.RESERVA is mutating, trigger/function may not see it", "UPDATE"},
        {"SELECT COUNT(*) || ' ' || SUM(QTD) FROM ORVEK_VEN.RESERVA", "1 1", "the failed statements left nothing"},
        {"DROP TRIGGER ORVEK_VEN.TRG_RESERVA_CONTA", "0 rows", ""},
        {"CREATE TRIGGER ORVEK_VEN.TRG_RESERVA_APAGA BEFORE DELETE ON ORVEK_VEN.RESERVA FOR EACH ROW"
         " BEGIN DELETE FROM ORVEK_VEN.RESERVA WHERE ITEM = :OLD.ITEM + 1; END;", "0 rows", ""},
        {"DELETE FROM ORVEK_VEN.RESERVA WHERE ITEM = 1", "ORA-04091: table ORVEK_VEN.RESERVA is mutating, trigger/function may not see it",
         "writing it too"},
        {"DROP TRIGGER ORVEK_VEN.TRG_RESERVA_APAGA", "0 rows", ""},
        {"CREATE TRIGGER ORVEK_VEN.TRG_RESERVA_TOTAL AFTER UPDATE ON ORVEK_VEN.RESERVA DECLARE N NUMBER;"
         " BEGIN SELECT SUM(QTD) INTO N FROM ORVEK_VEN.RESERVA; INSERT INTO ORVEK_VEN.LOG_RESERVA VALUES (900, 'total ' || N); END;",
         "0 rows", ""},
        {"CREATE TRIGGER ORVEK_VEN.TRG_RESERVA_AUTO AFTER UPDATE ON ORVEK_VEN.RESERVA FOR EACH ROW"
         " DECLARE PRAGMA AUTONOMOUS_TRANSACTION; N NUMBER; BEGIN SELECT COUNT(*) INTO N FROM ORVEK_VEN.RESERVA; COMMIT; END;",
         "0 rows", ""},
        {"UPDATE ORVEK_VEN.RESERVA SET QTD = 4", "1 rows", "a statement trigger and an autonomous row trigger may read it"},
        {"SELECT TEXTO FROM ORVEK_VEN.LOG_RESERVA WHERE ID = 900", "total 4", ""},
    };
    check(cases);
}

TEST_F(Triggers, ErrorsAsOracleWordsThem) {
    const Case cases[] = {
        {"CREATE TRIGGER ORVEK_VEN.TRG_RESERVA_ID BEFORE INSERT ON ORVEK_VEN.RESERVA FOR EACH ROW BEGIN NULL; END;",
         "ORA-04081: trigger 'ORVEK_VEN.TRG_RESERVA_ID' already exists", "CREATE without OR REPLACE"},
        {"CREATE TRIGGER ORVEK_VEN.T1 BEFORE INSERT ON ORVEK_VEN.NENHUMA FOR EACH ROW BEGIN NULL; END;",
         "ORA-00942: table or view does not exist", ""},
        {"CREATE TRIGGER ORVEK_VEN.T1 DURING INSERT ON ORVEK_VEN.RESERVA FOR EACH ROW BEGIN NULL; END;",
         "ORA-04071: missing BEFORE, AFTER or INSTEAD OF keyword", ""},
        {"CREATE TRIGGER ORVEK_VEN.T1 BEFORE MERGE ON ORVEK_VEN.RESERVA FOR EACH ROW BEGIN NULL; END;", "ORA-04072: invalid trigger type", ""},
        {"CREATE TRIGGER ORVEK_VEN.T1 BEFORE INSERT ON ORVEK_VEN.RESERVA WHEN (NEW.ID > 0) BEGIN NULL; END;",
         "ORA-04077: WHEN clause cannot be used with table level triggers", ""},
        {"DROP TRIGGER ORVEK_VEN.NENHUM", "ORA-04080: trigger 'ORVEK_VEN.NENHUM' does not exist", ""},
        {"CREATE TRIGGER ORVEK_VEN.T_AFTER AFTER INSERT ON ORVEK_VEN.LOG_RESERVA FOR EACH ROW BEGIN :NEW.TEXTO := 'x'; END;", "0 rows", ""},
        {"INSERT INTO ORVEK_VEN.LOG_RESERVA VALUES (50, 'a')", "ORA-04084: cannot change NEW values for this trigger type", ""},
        {"CREATE OR REPLACE TRIGGER ORVEK_VEN.T_AFTER AFTER INSERT ON ORVEK_VEN.LOG_RESERVA FOR EACH ROW BEGIN :OLD.TEXTO := 'x'; END;", "0 rows", ""},
        {"INSERT INTO ORVEK_VEN.LOG_RESERVA VALUES (50, 'a')", "ORA-04085: cannot change the value of an OLD reference variable", ""},
        {"CREATE OR REPLACE TRIGGER ORVEK_VEN.T_AFTER AFTER INSERT ON ORVEK_VEN.LOG_RESERVA FOR EACH ROW BEGIN COMMIT; END;", "0 rows", ""},
        {"INSERT INTO ORVEK_VEN.LOG_RESERVA VALUES (50, 'a')", "ORA-04092: cannot COMMIT in a trigger", ""},
        {"CREATE OR REPLACE TRIGGER ORVEK_VEN.T_AFTER AFTER INSERT ON ORVEK_VEN.LOG_RESERVA BEGIN IF :NEW.ID > 0 THEN NULL; END IF; END;", "0 rows", ""},
        {"INSERT INTO ORVEK_VEN.LOG_RESERVA VALUES (50, 'a')", "ORA-04082: NEW or OLD references not allowed in table level triggers", ""},
        {"CREATE OR REPLACE TRIGGER ORVEK_VEN.T_AFTER AFTER INSERT ON ORVEK_VEN.LOG_RESERVA FOR EACH ROW BEGIN IF THEN END;",
         "ORA-24344: success with compilation error", "kept, invalid"},
        {"INSERT INTO ORVEK_VEN.LOG_RESERVA VALUES (50, 'a')", "ORA-04098: trigger 'ORVEK_VEN.T_AFTER' is invalid and failed re-validation", ""},
        {"DROP TRIGGER ORVEK_VEN.T_AFTER", "0 rows", ""},
        {"INSERT INTO ORVEK_VEN.LOG_RESERVA VALUES (50, 'a')", "1 rows", "dropped: no longer fires"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.LOG_RESERVA", "1", "every failed insert was undone"},
    };
    check(cases);
}

TEST_F(Triggers, StatementTriggersFireOnceAndAfterRowTriggersSeeTheWrittenRow) {
    engine_->run("CREATE TABLE ORVEK_VEN.CONTAGEM (N NUMBER(5))");
    engine_->run("INSERT INTO ORVEK_VEN.CONTAGEM VALUES (0)");
    engine_->run("CREATE TRIGGER ORVEK_VEN.TRG_STMT AFTER UPDATE ON ORVEK_VEN.RESERVA BEGIN UPDATE ORVEK_VEN.CONTAGEM SET N = N + 1; END;");
    engine_->run("INSERT INTO ORVEK_VEN.RESERVA (ITEM, QTD) SELECT LEVEL_, 1 FROM (SELECT 1 LEVEL_ FROM DUAL UNION ALL SELECT 2 FROM DUAL UNION ALL SELECT 3 FROM DUAL)");
    const Case cases[] = {
        {"UPDATE ORVEK_VEN.RESERVA SET OBS = 'z'", "3 rows", ""},
        {"SELECT N FROM ORVEK_VEN.CONTAGEM", "1", "a statement trigger fires once for three rows"},
        {"UPDATE ORVEK_VEN.RESERVA SET OBS = 'z' WHERE 1 = 0", "0 rows", ""},
        {"SELECT N FROM ORVEK_VEN.CONTAGEM", "2", "and once for none"},
    };
    check(cases);
}

TEST_F(Triggers, ABlockSeesTheTriggersWork) {
    Binds b{{"X", core::Variant(core::Null)}};
    EXPECT_EQ(ask("DECLARE N NUMBER; BEGIN INSERT INTO ORVEK_VEN.RESERVA (ITEM, QTD) VALUES (7, 1);"
                  " SELECT ID INTO N FROM ORVEK_VEN.RESERVA WHERE ITEM = 7; :X := N || '/' || SQL%ROWCOUNT; END;",
                  b),
              "1 rows");
    EXPECT_EQ(b["X"].toString(), "1/1");
}

// A trigger is the file's: another session sees it, and so does the file reopened.
TEST(TriggersInTheFile, KeptAcrossSessionsAndReopening) {
    testsupport::TempDir dir("oracle-trigger");
    const std::string path = dir.file("gatilho.db");
    {
        EmbeddedConnection a(path), b(path);
        for (const char* s : kSchema) a.engine().run(s);
        b.engine().run("INSERT INTO ORVEK_VEN.RESERVA (ITEM, QTD) VALUES (1, 1)");
        EXPECT_EQ(b.engine().value("SELECT ID FROM ORVEK_VEN.RESERVA WHERE ITEM = 1").toString(), "1") << "a session opened before it was made";
        a.engine().run("DROP TRIGGER ORVEK_VEN.TRG_RESERVA_LOG");
        b.engine().run("INSERT INTO ORVEK_VEN.RESERVA (ITEM, QTD) VALUES (2, 1)");
        EXPECT_EQ(b.engine().value("SELECT COUNT(*) FROM ORVEK_VEN.LOG_RESERVA").toString(), "1") << "and its dropping";
    }
    EmbeddedConnection c(path);
    c.engine().run("INSERT INTO ORVEK_VEN.RESERVA (ITEM, QTD) VALUES (3, 1)");
    EXPECT_EQ(c.engine().value("SELECT ID FROM ORVEK_VEN.RESERVA WHERE ITEM = 3").toString(), "3");
    // Through the data layer's statements as the screens run them.
    auto conn = db::FindDriver("embedded")->connect({{"DATABASE NAME", path}});
    auto st = conn->prepare("insert into ORVEK_VEN.reserva (item, qtd) values (:item, :qtd)");
    st->bind("item", core::Variant(4.0));
    st->bind("qtd", core::Variant(2.0));
    st->execute();
    EXPECT_EQ(st->rowsAffected(), 1);
    EXPECT_EQ(c.engine().value("SELECT ID FROM ORVEK_VEN.RESERVA WHERE ITEM = 4").toString(), "4");
    c.engine().run("DROP TABLE ORVEK_VEN.RESERVA");
    EXPECT_EQ(c.engine().value("SELECT COUNT(*) FROM ORVEK_VEN.LOG_RESERVA").toString(), "1");
    c.engine().run("CREATE TABLE ORVEK_VEN.RESERVA (ID NUMBER(10) PRIMARY KEY, ITEM NUMBER(10))");
    c.engine().run("INSERT INTO ORVEK_VEN.RESERVA (ID, ITEM) VALUES (9, 9)");
    EXPECT_EQ(c.engine().value("SELECT COUNT(*) FROM ORVEK_VEN.LOG_RESERVA").toString(), "1") << "the table's triggers went with it";
}

// A session's own commits keep the triggers it read; another session's commit of a trigger
// is seen by the next write, whether or not this session committed in between.
TEST(TriggersInTheFile, OwnCommitsKeepTheListAndAnotherSessionsChangesAreSeen) {
    testsupport::TempDir dir("oracle-trigger-commits");
    const std::string path = dir.file("gatilho.db");
    EmbeddedConnection a(path), b(path);
    for (const char* s : kSchema) a.engine().run(s);
    auto& e = b.engine();
    auto logged = [&] { return e.value("SELECT COUNT(*) FROM ORVEK_VEN.LOG_RESERVA").toString(); };
    e.run("INSERT INTO ORVEK_VEN.RESERVA (ITEM, QTD) VALUES (1, 1)");
    e.commit();
    e.run("INSERT INTO ORVEK_VEN.RESERVA (ITEM, QTD) VALUES (2, 1)");
    e.commit();
    EXPECT_EQ(logged(), "2") << "after its own commit the session still fires the triggers";
    a.engine().run("DROP TRIGGER ORVEK_VEN.TRG_RESERVA_LOG");
    e.run("INSERT INTO ORVEK_VEN.RESERVA (ITEM, QTD) VALUES (3, 1)");
    EXPECT_EQ(logged(), "2") << "the other session's drop, with no commit of its own since";
    e.commit();
    a.engine().run("CREATE TRIGGER ORVEK_VEN.TRG_RESERVA_OBS BEFORE INSERT ON ORVEK_VEN.RESERVA FOR EACH ROW\n"
                   "BEGIN\n  :NEW.OBS := 'Açougue São Jorge';\nEND;");
    e.run("INSERT INTO ORVEK_VEN.RESERVA (ITEM, QTD) VALUES (4, 1)");
    e.commit();
    EXPECT_EQ(e.value("SELECT OBS FROM ORVEK_VEN.RESERVA WHERE ITEM = 4").toString(), "Açougue São Jorge")
        << "the other session's new trigger, after this one's own commits";
    e.run("INSERT INTO ORVEK_VEN.RESERVA (ITEM, QTD) VALUES (5, 1)");
    EXPECT_EQ(e.value("SELECT ID FROM ORVEK_VEN.RESERVA WHERE ITEM = 5").toString(), "5") << "the key trigger still fires";
}

}  // namespace

namespace {

// A trigger runs in every session that writes its table: an ordinary user makes none.
TEST(TriggersInTheFile, OnlyTheAdministratorsMakeOrDropThem) {
    testsupport::TempDir dir("oracle-trigger-rights");
    const std::string path = dir.file("direitos.db");
    {
        EmbeddedConnection owner(path);
        for (const char* s : kSchema) owner.engine().run(s);
        owner.engine().run("CREATE USER ORVEK IDENTIFIED BY orvek");
        owner.engine().run("CREATE USER VENDAS IDENTIFIED BY vendas");
    }
    auto login = [&](const std::string& user, const std::string& password) {
        return db::FindDriver("embedded")->connect({{"DATABASE NAME", path}, {"USER NAME", user}, {"PASSWORD", password}});
    };
    auto ask = [](Engine& engine, const std::string& sql) {
        try {
            return std::to_string(engine.run(sql).rowsAffected) + " rows";
        } catch (const core::DatabaseError& err) {
            return err.message();
        }
    };
    auto vendas = login("VENDAS", "vendas");
    auto& v = dynamic_cast<EmbeddedConnection&>(*vendas).engine();
    EXPECT_EQ(ask(v, "CREATE TRIGGER ORVEK_VEN.TRG_X BEFORE INSERT ON ORVEK_VEN.RESERVA FOR EACH ROW BEGIN NULL; END;"),
              "ORA-01031: insufficient privileges");
    EXPECT_EQ(ask(v, "DROP TRIGGER ORVEK_VEN.TRG_RESERVA_ID"), "ORA-01031: insufficient privileges");
    EXPECT_EQ(ask(v, "DELETE FROM ORA_TRIGGER").substr(0, 9), "ORA-00942") << "nor reaches the catalog by SQL";
    EXPECT_EQ(ask(v, "INSERT INTO ORVEK_VEN.RESERVA (ITEM, QTD) VALUES (1, 1)"), "1 rows") << "its writes fire them";
    EXPECT_EQ(v.value("SELECT ID FROM ORVEK_VEN.RESERVA WHERE ITEM = 1").toString(), "1");
    auto orvek = login("ORVEK", "orvek");
    auto& o = dynamic_cast<EmbeddedConnection&>(*orvek).engine();
    EXPECT_EQ(ask(o, "DROP TRIGGER ORVEK_VEN.TRG_RESERVA_LOG"), "0 rows");
}

}  // namespace

namespace {

// A statement the data layer prepared (and keeps) before the trigger was made still fires it.
TEST(TriggersInTheFile, AStatementPreparedBeforeTheTriggerFiresIt) {
    auto conn = db::FindDriver("embedded")->connect({{"DATABASE NAME", ":memory:"}});
    auto& e = dynamic_cast<EmbeddedConnection&>(*conn).engine();
    e.run(kSchema[0]);
    e.run(kSchema[1]);
    const std::string insert = "insert into ORVEK_VEN.reserva (id, item) values (:id, :item)";
    {
        auto st = conn->prepare(insert);
        st->bind("id", core::Variant(50.0));
        st->bind("item", core::Variant(1.0));
        st->execute();
    }
    e.run(kSchema[4]);
    auto st = conn->prepare(insert);
    st->bind("id", core::Variant());
    st->bind("item", core::Variant(2.0));
    st->execute();
    EXPECT_EQ(st->rowsAffected(), 1);
    EXPECT_EQ(e.value("SELECT ID FROM ORVEK_VEN.RESERVA WHERE ITEM = 2").toString(), "1");
}

}  // namespace
