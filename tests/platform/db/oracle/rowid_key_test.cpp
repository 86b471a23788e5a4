// A table keyed by one whole-number column is stored by that key, so a row is found in one
// lookup; to the statements it is the same table: the key keeps its Oracle type, and a NULL
// key is refused as Oracle refuses it, not numbered by the database.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <memory>
#include <string>
#include "CaseTable.h"
#include "DesksFile.h"
#include "platform/core/Exceptions.h"
#include "platform/db/SqliteDriver.h"
#include "platform/db/oracle/EmbeddedDriver.h"
#include "support/TempDir.h"

using namespace db::oracle;
using oracletest::Case;

namespace {

const char* const kSchema[] = {
    "CREATE TABLE ORVEK_VEN.TITULO (ID NUMBER(10) NOT NULL PRIMARY KEY, NOME VARCHAR2(10))",
    "CREATE TABLE ORVEK_VEN.PARCELA (ID NUMBER(6, 0), TITULO NUMBER(10), CONSTRAINT PK_PARCELA PRIMARY KEY (ID))",
    "CREATE TABLE ORVEK_VEN.TAXA (ID NUMBER(10,2) PRIMARY KEY, NOME VARCHAR2(10))",
    "CREATE TABLE ORVEK_VEN.ITEM (TITULO NUMBER(10), ITEM NUMBER(5), PRIMARY KEY (TITULO, ITEM))",
    "CREATE TABLE ORVEK_VEN.CODIGO (ID VARCHAR2(5) PRIMARY KEY)",
    "CREATE TABLE ORVEK_VEN.GRANDE (ID NUMBER(19) PRIMARY KEY)",
    "CREATE TABLE ORVEK_VEN.PADRAO (ID NUMBER(10) DEFAULT 7 PRIMARY KEY, NOME VARCHAR2(10))",
    "CREATE TABLE ORVEK_VEN.LIVRE (ID NUMBER PRIMARY KEY)",
    "CREATE SEQUENCE ORVEK_VEN.SQ_TITULO START WITH 1",
};

class RowIdKey : public oracletest::CaseTable {
protected:
    void SetUp() override { Open(core::EncodeDateTime(2026, 3, 14, 9, 26, 53), kSchema); }

    // How the database finds a row of `table` by `column`.
    std::string plan(const std::string& table, const std::string& column) {
        auto tr = engine_->translate("SELECT * FROM " + table + " WHERE " + column + " = 1");
        sqlite3_stmt* st = nullptr;
        std::string out;
        if (sqlite3_prepare_v2(engine_->handle(), ("EXPLAIN QUERY PLAN " + tr->sql).c_str(), -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW) out += reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
        sqlite3_finalize(st);
        return out;
    }
};

TEST_F(RowIdKey, OnlyAWholeNumberKeyOfOneColumnIsTheRowId) {
    struct {
        const char* table;
        const char* key;   // the row id key, empty for none
        const char* type;  // the key's type as the catalog gives it
        const char* why;
    } const cases[] = {
        {"ORVEK_VEN.TITULO", "ID", "NUMBER(10)", "NUMBER(p) declared with the column"},
        {"ORVEK_VEN.PARCELA", "ID", "NUMBER(6,0)", "NUMBER(p, 0) keyed by a table constraint"},
        {"ORVEK_VEN.TAXA", "", "NUMBER(10,2)", "a key with decimals"},
        {"ORVEK_VEN.ITEM", "", "NUMBER(10)", "a key of two columns"},
        {"ORVEK_VEN.CODIGO", "", "VARCHAR2(5)", "a text key"},
        {"ORVEK_VEN.GRANDE", "", "NUMBER(19)", "more digits than a row id holds"},
        {"ORVEK_VEN.PADRAO", "", "NUMBER(10)", "a key with a default"},
        {"ORVEK_VEN.LIVRE", "", "NUMBER", "a NUMBER of any size"},
    };
    for (const auto& c : cases) {
        const std::string first = std::string(c.table) == "ORVEK_VEN.ITEM" ? "TITULO" : "ID";
        EXPECT_EQ(engine_->rowidKey(c.table), c.key) << c.why;
        EXPECT_EQ(engine_->columnType(c.table, first), c.type) << c.why;
        const bool byRowId = plan(c.table, first).find("INTEGER PRIMARY KEY") != std::string::npos;
        EXPECT_EQ(byRowId, *c.key != 0) << c.why << ": " << plan(c.table, first);
    }
}

TEST_F(RowIdKey, TheKeyIsWrittenAsOracleWritesIt) {
    const Case cases[] = {
        {"INSERT INTO ORVEK_VEN.TITULO (ID, NOME) VALUES (NULL, 'a')", "ORA-01400: cannot insert NULL into (\"ORVEK_VEN\".\"TITULO\".\"ID\")",
         "a NULL key is refused, not numbered"},
        {"INSERT INTO ORVEK_VEN.TITULO (NOME) VALUES ('a')", "ORA-01400: cannot insert NULL into (\"ORVEK_VEN\".\"TITULO\".\"ID\")",
         "a key left out is NULL"},
        {"INSERT INTO ORVEK_VEN.TITULO (NOME) SELECT 'a' FROM DUAL", "ORA-01400: cannot insert NULL into (\"ORVEK_VEN\".\"TITULO\".\"ID\")",
         "left out of an INSERT ... SELECT"},
        {"INSERT INTO ORVEK_VEN.PARCELA (TITULO) VALUES (1)", "ORA-01400: cannot insert NULL into (\"ORVEK_VEN\".\"PARCELA\".\"ID\")",
         "keyed by a table constraint"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.TITULO", "0", "nothing went in"},
        {"INSERT INTO ORVEK_VEN.TITULO (ID, NOME) VALUES (1.5, 'a')", "1 rows", "NUMBER(10) rounds"},
        {"INSERT INTO ORVEK_VEN.TITULO VALUES ('7', 'b')", "1 rows", "a text converts"},
        {"SELECT ID, NOME FROM ORVEK_VEN.TITULO WHERE ID = 2", "2|a", "1.5 went in as 2"},
        {"SELECT ID FROM ORVEK_VEN.TITULO WHERE NOME = 'b'", "7", ""},
        {"INSERT INTO ORVEK_VEN.TITULO VALUES (12345678901, 'c')",
         "ORA-01438: value larger than specified precision allowed for this column", "the key keeps its precision"},
        {"INSERT INTO ORVEK_VEN.TITULO VALUES (7, 'd')", "ORA-00001: unique constraint (ORVEK_VEN.PK_TITULO) violated", "a key is unique"},
        {"UPDATE ORVEK_VEN.TITULO SET ID = NULL WHERE ID = 7", "ORA-01407: cannot update (\"ORVEK_VEN\".\"TITULO\".\"ID\") to NULL",
         "nor can it become NULL"},
        {"UPDATE ORVEK_VEN.TITULO SET ID = 8 WHERE ID = 7", "1 rows", "it can change"},
        {"SELECT NOME FROM ORVEK_VEN.TITULO WHERE ID = 8", "b", ""},
        {"INSERT INTO ORVEK_VEN.TITULO (NOME, ID) VALUES (ORVEK_VEN.SQ_TITULO.NEXTVAL, ORVEK_VEN.SQ_TITULO.NEXTVAL)", "1 rows",
         "the key is computed after the other columns; one sequence value for the row still"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.TITULO WHERE NOME = TO_CHAR(ID)", "1", ""},
        {"INSERT INTO ORVEK_VEN.PADRAO (NOME) VALUES ('a')", "1 rows", "a key with a default takes it"},
        {"SELECT ID FROM ORVEK_VEN.PADRAO", "7", ""},
    };
    check(cases);
}

// Two desks on one file write the same table: each sees what the other committed, and a key
// taken by one is refused to the other.
TEST(RowIdKeyDesks, TwoDesksShareTheKeys) {
    const DesksFile file{"corvanta-rowid"};
    auto connect = [&] { return file.connect(); };
    auto run = &DesksFile::run;
    auto a = connect();
    run(*a, "CREATE TABLE ORVEK_VEN.PEDIDO (SEQUENCIAL_PEDIDO NUMBER(10) NOT NULL PRIMARY KEY, SITUACAO VARCHAR2(2))");
    run(*a, "CREATE SEQUENCE ORVEK_VEN.SQ_PEDIDO START WITH 100");
    auto b = connect();
    a->begin();
    run(*a, "INSERT INTO ORVEK_VEN.PEDIDO VALUES (ORVEK_VEN.SQ_PEDIDO.NEXTVAL, 'A')");
    a->commit();
    b->begin();
    run(*b, "INSERT INTO ORVEK_VEN.PEDIDO VALUES (ORVEK_VEN.SQ_PEDIDO.NEXTVAL, 'B')");
    b->commit();
    EXPECT_EQ(run(*a, "SELECT SITUACAO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 101"), "B");
    EXPECT_EQ(run(*b, "SELECT SITUACAO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 100"), "A");
    std::string taken;
    try {
        run(*b, "INSERT INTO ORVEK_VEN.PEDIDO VALUES (100, 'C')");
    } catch (const core::DatabaseError& e) {
        taken = e.what();
    }
    EXPECT_NE(taken.find("ORA-00001"), std::string::npos) << taken;
    EXPECT_EQ(run(*a, "SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO"), "2");
}

}  // namespace
