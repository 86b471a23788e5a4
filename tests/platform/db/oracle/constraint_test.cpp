// Constraint errors as Oracle words them (the constraint named), and unique keys checked when
// the statement ends, not row by row.
#include <gtest/gtest.h>

#include "CaseTable.h"
#include "DesksFile.h"
#include "platform/db/SqliteDriver.h"
#include "platform/db/oracle/EmbeddedDriver.h"
#include "platform/db/oracle/Engine.h"
#include "support/TempDir.h"

using namespace db::oracle;
using oracletest::Case;

namespace {

// Provokes constraint violations and updates that move keys, and checks the error text, the row
// counts and the data left behind. One fixture creates tables by bare names, whose errors give
// ORVEK as owner; the other works on ORVEK_VEN tables already filled with rows. Their long case
// tables are sequences, not independent checks: a statement sees what the earlier ones wrote, so
// adding or moving a case can change those after it. The last test puts two connections on one
// file to check what the other sees before and after a commit.
const char* const kSchema[] = {
    "CREATE TABLE CLIENTE (CODIGO NUMBER(10) PRIMARY KEY, CNPJ VARCHAR2(18) CONSTRAINT UK_CLIENTE_CNPJ UNIQUE, NOME VARCHAR2(60))",
    "CREATE UNIQUE INDEX IX_CLIENTE_NOME ON CLIENTE (NOME)",
    "CREATE TABLE REGIAO (ID NUMBER(5) PRIMARY KEY, NOME VARCHAR2(30))",
    "CREATE TABLE PEDIDO (NUMERO VARCHAR2(10) CONSTRAINT PK_PEDIDO PRIMARY KEY,"
    " CLIENTE NUMBER(10) CONSTRAINT FK_PEDIDO_CLIENTE REFERENCES CLIENTE (CODIGO), REGIAO NUMBER(5),"
    " VALOR NUMBER(15,2) CONSTRAINT CK_PEDIDO_VALOR CHECK (VALOR >= 0), SITUACAO VARCHAR2(1) CHECK (SITUACAO IN ('A', 'F')),"
    " CONSTRAINT FK_PEDIDO_REGIAO FOREIGN KEY (REGIAO) REFERENCES REGIAO (ID))",
    "CREATE TABLE ITEM (PEDIDO VARCHAR2(10) REFERENCES PEDIDO (NUMERO), ITEM NUMBER(3), UNIQUE (PEDIDO, ITEM))",
    "CREATE TABLE CIDADE (NOME VARCHAR2(40), REGIAO NUMBER(5) CONSTRAINT FK_CIDADE_REGIAO REFERENCES REGIAO (ID))",
};

// Open is given a list of statements; this one creates no table, so the real schema can wait until
// later in SetUp.
const char* const kNothing[] = {"SELECT 1 FROM DUAL"};

// A logged-in user's schema (ORVEK): the constraint's owner in the message.
class ConstraintNames : public oracletest::CaseTable {
protected:
    // The tables are created by bare names after protectCatalog, not through Open, and the
    // messages expected below name ORVEK as their owner. Parents come before the tables that refer
    // to them.
    void SetUp() override {
        Open(core::EncodeDateTime(2026, 12, 18, 9, 0, 0), kNothing);
        engine_->protectCatalog();
        for (const char* s : kSchema) engine_->run(s);
    }
};

// Each refused insert breaks just one constraint, so the name in its message is not a matter of
// which check runs first: OC-7783 has the missing client 9 with region 10, which exists, and
// OC-7784 has client 1, which exists, with the missing region 99.
TEST_F(ConstraintNames, EachErrorNamesItsConstraint) {
    // Region 10 has two children, order OC-7782 and the city. The first delete names the order's
    // key; once the order moves to region 20, the same delete names the city's. The second
    // ('OC-7782', NULL) is refused because Oracle still compares the columns that aren't NULL,
    // where SQLite's own UNIQUE would accept both rows. The counts at the end, one order, two
    // regions and one client, are the inserts that succeeded.
    const Case cases[] = {
        {"INSERT INTO CLIENTE VALUES (1, '23.456.789/0001-01', 'Açougue São Jorge')", "1 rows", ""},
        {"INSERT INTO CLIENTE VALUES (1, '34.567.890/0001-12', 'Casa de Carnes Goiás')",
         "ORA-00001: unique constraint (ORVEK.PK_CLIENTE) violated", "an unnamed primary key: PK_ and its table"},
        {"INSERT INTO CLIENTE VALUES (2, '23.456.789/0001-01', 'Frigorífico Boi Gordo')",
         "ORA-00001: unique constraint (ORVEK.UK_CLIENTE_CNPJ) violated", "a named unique key of one column (was UK_CLIENTE)"},
        {"INSERT INTO CLIENTE VALUES (3, '34.567.890/0001-12', 'Açougue São Jorge')",
         "ORA-00001: unique constraint (ORVEK.IX_CLIENTE_NOME) violated", "a unique index of one column: its own name"},
        {"INSERT INTO REGIAO VALUES (10, 'Centro-Oeste')", "1 rows", ""},
        {"INSERT INTO REGIAO VALUES (20, 'Sudeste')", "1 rows", ""},
        {"INSERT INTO PEDIDO VALUES ('OC-7782', 1, 10, 150.5, 'A')", "1 rows", ""},
        {"INSERT INTO PEDIDO VALUES ('OC-7782', 1, 10, 1, 'A')", "ORA-00001: unique constraint (ORVEK.PK_PEDIDO) violated",
         "a named primary key of text"},
        {"INSERT INTO PEDIDO VALUES ('OC-7783', 9, 10, 1, 'A')",
         "ORA-02291: integrity constraint (ORVEK.FK_PEDIDO_CLIENTE) violated - parent key not found",
         "a named foreign key with the column, beside another one"},
        {"INSERT INTO PEDIDO VALUES ('OC-7784', 1, 99, 1, 'A')",
         "ORA-02291: integrity constraint (ORVEK.FK_PEDIDO_REGIAO) violated - parent key not found", "a named foreign key of the table"},
        {"UPDATE PEDIDO SET REGIAO = 98 WHERE NUMERO = 'OC-7782'",
         "ORA-02291: integrity constraint (ORVEK.FK_PEDIDO_REGIAO) violated - parent key not found", "on UPDATE"},
        {"INSERT INTO PEDIDO VALUES ('OC-7785', 1, 10, -5, 'A')", "ORA-02290: check constraint (ORVEK.CK_PEDIDO_VALOR) violated",
         "a named check"},
        {"INSERT INTO PEDIDO VALUES ('OC-7786', 1, 10, 5, 'X')", "ORA-02290: check constraint (ORVEK.SYS_C5158522) violated",
         "an unnamed check: a name of Oracle's form, the same for the same schema"},
        {"INSERT INTO ITEM VALUES ('OC-7782', 1)", "1 rows", ""},
        {"INSERT INTO ITEM VALUES ('OC-9999', 1)", "ORA-02291: integrity constraint (ORVEK.SYS_C3091022) violated - parent key not found",
         "an unnamed foreign key"},
        {"INSERT INTO ITEM VALUES ('OC-7782', 1)", "ORA-00001: unique constraint (ORVEK.SYS_C3103892) violated",
         "an unnamed key of two columns"},
        {"INSERT INTO ITEM VALUES ('OC-7782', NULL)", "1 rows", ""},
        {"INSERT INTO ITEM VALUES ('OC-7782', NULL)", "ORA-00001: unique constraint (ORVEK.SYS_C3103892) violated",
         "the same key, a NULL in it"},
        {"INSERT INTO CIDADE VALUES ('Goiânia', 10)", "1 rows", ""},
        {"DELETE FROM CLIENTE WHERE CODIGO = 1",
         "ORA-02292: integrity constraint (ORVEK.FK_PEDIDO_CLIENTE) violated - child record found", "a parent with its child"},
        {"UPDATE CLIENTE SET CODIGO = 5 WHERE CODIGO = 1",
         "ORA-02292: integrity constraint (ORVEK.FK_PEDIDO_CLIENTE) violated - child record found", "a parent key changed"},
        {"DELETE FROM REGIAO WHERE ID = 10", "ORA-02292: integrity constraint (ORVEK.FK_PEDIDO_REGIAO) violated - child record found",
         "a parent of two tables: the one whose row is left"},
        {"UPDATE PEDIDO SET REGIAO = 20", "1 rows", ""},
        {"DELETE FROM REGIAO WHERE ID = 10", "ORA-02292: integrity constraint (ORVEK.FK_CIDADE_REGIAO) violated - child record found",
         "now the other table"},
        {"DELETE PEDIDO WHERE NUMERO = 'OC-7782'", "ORA-02292: integrity constraint (ORVEK.SYS_C3091022) violated - child record found",
         "the unnamed one"},
        {"SELECT COUNT(*) FROM PEDIDO", "1", "nothing a failed statement wrote stays"},
        {"ALTER TABLE CIDADE ADD CONSTRAINT UK_CIDADE UNIQUE (NOME)", "ORA-03001: unimplemented feature: ALTER TABLE ... ADD CONSTRAINT (statement without program tag)",
         "refused by name (was a syntax error)"},
        {"SELECT (SELECT COUNT(*) FROM REGIAO) || '/' || (SELECT COUNT(*) FROM CLIENTE) FROM DUAL", "2/1", ""},
    };
    check(cases);
}

TEST_F(ConstraintNames, FailuresInsideATransactionLeaveItsWork) {
    engine_->run("INSERT INTO CLIENTE VALUES (1, '23.456.789/0001-01', 'Açougue São Jorge')");
    engine_->run("INSERT INTO REGIAO VALUES (10, 'Centro-Oeste')");
    // The parent rows go in before the savepoint, so rolling back to it takes away the order and
    // leaves them.
    engine_->run("SAVEPOINT INICIO");
    engine_->run("INSERT INTO PEDIDO VALUES ('OC-7782', 1, 10, 150.5, 'A')");
    // Client 1 exists and region 77 doesn't, so only the region's key can fail. The refusal must
    // undo this one statement and nothing before it.
    EXPECT_EQ(ask("INSERT INTO PEDIDO VALUES ('OC-7783', 1, 77, 1, 'A')"),
              "ORA-02291: integrity constraint (ORVEK.FK_PEDIDO_REGIAO) violated - parent key not found");
    EXPECT_EQ(ask("SELECT COUNT(*) FROM PEDIDO"), "1") << "the earlier insert of the transaction stays";
    // This would fail if the refused insert had ended the transaction or taken the savepoint with
    // it.
    engine_->run("ROLLBACK TO INICIO");
    EXPECT_EQ(ask("SELECT COUNT(*) FROM PEDIDO"), "0") << "the savepoint still there";
}

// IDs and ORDEM run 1, 2, 3 without gaps, so adding 1 lands on a value the next row still holds,
// for all rows but the last. POSICAO offers the same with a key of two columns, and LUGAR 1 is
// taken under both CAMARA 1 and CAMARA 2 for a collision between them.
const char* const kKeys[] = {
    "CREATE TABLE ORVEK_VEN.FAIXA (ID NUMBER(10) PRIMARY KEY, ORDEM NUMBER(5) CONSTRAINT UK_FAIXA_ORDEM UNIQUE,"
    " NOME VARCHAR2(30), CONSTRAINT CK_FAIXA_ORDEM CHECK (ORDEM > 0))",
    "INSERT INTO ORVEK_VEN.FAIXA VALUES (1, 1, 'Açougue São Jorge')",
    "INSERT INTO ORVEK_VEN.FAIXA VALUES (2, 2, 'Frigorífico Boi Gordo')",
    "INSERT INTO ORVEK_VEN.FAIXA VALUES (3, 3, 'Casa de Carnes Goiás')",
    "CREATE TABLE ORVEK_VEN.POSICAO (CAMARA NUMBER(3), LUGAR NUMBER(5), CODIGO VARCHAR2(10) PRIMARY KEY,"
    " CONSTRAINT UK_POSICAO UNIQUE (CAMARA, LUGAR))",
    "INSERT INTO ORVEK_VEN.POSICAO VALUES (1, 1, 'OC-7782')",
    "INSERT INTO ORVEK_VEN.POSICAO VALUES (1, 2, 'OC-7783')",
    "INSERT INTO ORVEK_VEN.POSICAO VALUES (2, 1, 'OC-7784')",
};

// Loads the rows anew for each test, so each starts with FAIXA at 1=1, 2=2, 3=3 (ID=ORDEM)
// whatever another test did.
class UniqueAtStatementEnd : public oracletest::CaseTable {
protected:
    void SetUp() override { Open(core::EncodeDateTime(2026, 12, 18, 9, 0, 0), kKeys); }
};

// SQLite checks a unique key as it writes each row, so a plain ID = ID + 1 can stop at 1 becoming
// 2 while the old 2 is still there. Here the keys are judged by the state at the end of the
// statement, and a duplicate that remains then still undoes all of it.
TEST_F(UniqueAtStatementEnd, KeysAreCheckedWhenTheStatementEnds) {
    // From 2=2,3=3,4=4 the swap gives 2=3,3=2,4=4, and counting the rows whose ID is no smaller
    // gives 3, 2 and 1. The refused updates start from there and leave it as it was. DECODE(ID, 2,
    // 2, 0) puts 0 in two rows, which breaks the check and also repeats a key; the check is the
    // one reported. In POSICAO the places 1 and 2 of CAMARA 1 become 2 and 3 before the codes are
    // swapped.
    const Case cases[] = {
        {"UPDATE ORVEK_VEN.FAIXA SET ID = ID + 1", "3 rows", "a whole-number primary key moved up by one"},
        {"SELECT LISTAGG(ID || '=' || ORDEM, ',') WITHIN GROUP (ORDER BY ID) FROM ORVEK_VEN.FAIXA", "2=1,3=2,4=3", ""},
        {"UPDATE ORVEK_VEN.FAIXA SET ORDEM = ORDEM + 1", "3 rows", "a unique key with a check on it"},
        {"SELECT LISTAGG(ID || '=' || ORDEM, ',') WITHIN GROUP (ORDER BY ID) FROM ORVEK_VEN.FAIXA", "2=2,3=3,4=4", ""},
        {"UPDATE ORVEK_VEN.FAIXA SET ORDEM = CASE ORDEM WHEN 2 THEN 3 WHEN 3 THEN 2 END WHERE ORDEM IN (2, 3)", "2 rows",
         "two values swapped"},
        {"SELECT LISTAGG(ID || '=' || ORDEM, ',') WITHIN GROUP (ORDER BY ID) FROM ORVEK_VEN.FAIXA", "2=3,3=2,4=4", ""},
        {"UPDATE ORVEK_VEN.FAIXA F SET F.ORDEM = (SELECT COUNT(*) FROM ORVEK_VEN.FAIXA G WHERE G.ID >= F.ID)", "3 rows",
         "new values read from the table itself"},
        {"SELECT LISTAGG(ID || '=' || ORDEM, ',') WITHIN GROUP (ORDER BY ID) FROM ORVEK_VEN.FAIXA", "2=3,3=2,4=1", ""},
        {"UPDATE ORVEK_VEN.FAIXA SET ORDEM = 4 WHERE ID IN (2, 3)", "ORA-00001: unique constraint (ORVEK_VEN.UK_FAIXA_ORDEM) violated",
         "a true duplicate at the end"},
        {"UPDATE ORVEK_VEN.FAIXA SET ORDEM = ORDEM - 1 WHERE ID < 4", "ORA-00001: unique constraint (ORVEK_VEN.UK_FAIXA_ORDEM) violated",
         "3 and 2 become 2 and 1, which the row left out holds"},
        {"UPDATE ORVEK_VEN.FAIXA SET ORDEM = DECODE(ID, 2, 2, 0)", "ORA-02290: check constraint (ORVEK_VEN.CK_FAIXA_ORDEM) violated",
         "the check holds for the values written last"},
        {"UPDATE ORVEK_VEN.FAIXA SET ID = 3 WHERE ID = 2", "ORA-00001: unique constraint (ORVEK_VEN.PK_FAIXA) violated", "one row"},
        {"SELECT LISTAGG(ID || '=' || ORDEM, ',') WITHIN GROUP (ORDER BY ID) FROM ORVEK_VEN.FAIXA", "2=3,3=2,4=1",
         "a failed statement changed nothing"},
        {"UPDATE ORVEK_VEN.POSICAO SET LUGAR = LUGAR + 1 WHERE CAMARA = 1", "2 rows", "a key of two columns"},
        {"UPDATE ORVEK_VEN.POSICAO SET CODIGO = CASE CODIGO WHEN 'OC-7782' THEN 'OC-7783' ELSE 'OC-7782' END WHERE CAMARA = 1",
         "2 rows", "a primary key of text swapped"},
        {"SELECT LISTAGG(CAMARA || '/' || LUGAR || '=' || CODIGO, ',') WITHIN GROUP (ORDER BY CODIGO) FROM ORVEK_VEN.POSICAO",
         "1/3=OC-7782,1/2=OC-7783,2/1=OC-7784", ""},
        {"UPDATE ORVEK_VEN.POSICAO SET CAMARA = 2, LUGAR = LUGAR - 2 WHERE CAMARA = 1",
         "ORA-00001: unique constraint (ORVEK_VEN.UK_POSICAO) violated", "(1, 3) becomes (2, 1), taken"},
    };
    check(cases);
}

TEST_F(UniqueAtStatementEnd, AChildKeepsItsParentKey) {
    // The child table is made here and not in kKeys, because a row that refers to ID 1 would make
    // the ID + 1 update of the test above fail.
    engine_->run("CREATE TABLE ORVEK_VEN.FAIXA_ITEM (FAIXA NUMBER(10) REFERENCES ORVEK_VEN.FAIXA (ID), NOME VARCHAR2(30))");
    engine_->run("INSERT INTO ORVEK_VEN.FAIXA_ITEM VALUES (1, 'Picanha')");
    // The new IDs would be 2, 3 and 4, all different, so uniqueness is no obstacle. What stops the
    // statement is that no row would hold 1 at its end.
    EXPECT_EQ(ask("UPDATE ORVEK_VEN.FAIXA SET ID = ID + 1"),
              "ORA-02292: integrity constraint (ORVEK_VEN.SYS_C7618130) violated - child record found")
        << "the key its child names would be gone";
    EXPECT_EQ(ask("SELECT LISTAGG(ID, ',') WITHIN GROUP (ORDER BY ID) FROM ORVEK_VEN.FAIXA"), "1,2,3") << "nothing changed";
    // IDs 2 and 3 become 3 and 4, again by way of a value still in use, and 1 stays for its child.
    EXPECT_EQ(ask("UPDATE ORVEK_VEN.FAIXA SET ID = ID + 1 WHERE ID >= 2"), "2 rows") << "keys no child names";
    EXPECT_EQ(ask("SELECT LISTAGG(ID, ',') WITHIN GROUP (ORDER BY ID) FROM ORVEK_VEN.FAIXA"), "1,3,4");
}

TEST_F(UniqueAtStatementEnd, InsideATransactionUndoneByItsRollback) {
    engine_->run("SAVEPOINT ANTES");
    // ORDEM 1, 2, 3 becomes 3, 2, 1. The outer rows swap and the middle one is written with the
    // value it had, but it still counts, hence 3 rows.
    EXPECT_EQ(ask("UPDATE ORVEK_VEN.FAIXA SET ORDEM = 4 - ORDEM"), "3 rows");
    EXPECT_EQ(ask("SELECT LISTAGG(ORDEM, ',') WITHIN GROUP (ORDER BY ID) FROM ORVEK_VEN.FAIXA"), "3,2,1");
    // The rollback has to restore the keys as they were before the update, however many writes it
    // took to move them.
    engine_->run("ROLLBACK TO ANTES");
    EXPECT_EQ(ask("SELECT LISTAGG(ORDEM, ',') WITHIN GROUP (ORDER BY ID) FROM ORVEK_VEN.FAIXA"), "1,2,3");
}

// Two desks on one file: the keys one desk moves in one statement are the other's to see when
// that statement (or its transaction) commits, and the other's own duplicate is still refused.
TEST(UniqueAtStatementEndDesks, TwoDesksSeeTheKeysMovedWhole) {
    // Declared before the connections and so destroyed after them, since locals go in reverse
    // order.
    const DesksFile file{"corvanta-unique-end"};
    auto connect = [&] { return file.connect(); };
    // Called with a connection and no DesksFile object. It returns text: the row count for an
    // update, the value for a query.
    auto run = &DesksFile::run;
    auto a = connect();
    run(*a, "CREATE TABLE ORVEK_VEN.FAIXA (ID NUMBER(10) PRIMARY KEY, ORDEM NUMBER(5) CONSTRAINT UK_FAIXA_ORDEM UNIQUE)");
    for (int i = 1; i <= 3; ++i) run(*a, "INSERT INTO ORVEK_VEN.FAIXA VALUES (" + std::to_string(i) + ", " + std::to_string(i) + ")");
    // The second desk connects once the table and its rows exist.
    auto b = connect();
    const std::string list = "SELECT LISTAGG(ID || '=' || ORDEM, ',') WITHIN GROUP (ORDER BY ID) FROM ORVEK_VEN.FAIXA";
    // With no begin before it, the update is committed when it ends, so the other connection finds
    // it on the next line.
    EXPECT_EQ(run(*a, "UPDATE ORVEK_VEN.FAIXA SET ID = ID + 1"), "3") << "outside a transaction: its own";
    EXPECT_EQ(run(*b, list), "2=1,3=2,4=3");
    a->begin();
    // The same reversal, now inside an open transaction. Until the commit the other desk must read
    // the old list whole, with no key half moved.
    EXPECT_EQ(run(*a, "UPDATE ORVEK_VEN.FAIXA SET ORDEM = 4 - ORDEM"), "3");
    EXPECT_EQ(run(*b, list), "2=1,3=2,4=3") << "not yet committed";
    a->commit();
    EXPECT_EQ(run(*b, list), "2=3,3=2,4=1");
    // Stays empty if the update goes through, and the comparison below then fails, so a missing
    // error is caught as well as a wrong one.
    std::string taken;
    try {
        // This clashes only with what the first desk has just committed: ID 4 now holds ORDEM 1.
        // Against the earlier list, 1 and 2 would become 0 and 1 and nothing would collide, so the
        // refusal also proves that the second desk checks current keys.
        run(*b, "UPDATE ORVEK_VEN.FAIXA SET ORDEM = ORDEM - 1 WHERE ID < 4");
    } catch (const core::DatabaseError& e) {
        taken = e.what();
    }
    EXPECT_EQ(taken, "ORA-00001: unique constraint (ORVEK_VEN.UK_FAIXA_ORDEM) violated") << "3 and 2 would be 2 and 1, which the third row holds";
    // Read back through the first desk, the list is as it was committed: the refused update left
    // nothing in the file.
    EXPECT_EQ(run(*a, list), "2=3,3=2,4=1");
}

}  // namespace
