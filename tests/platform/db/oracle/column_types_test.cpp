// Field types of the embedded engine's result columns: a declared column keeps its declaration;
// a computed number is a real number whatever its first value holds.
#include <gtest/gtest.h>

#include "platform/db/oracle/EmbeddedDriver.h"

using namespace db::oracle;

namespace {

TEST(ColumnTypes, AComputedNumberIsRealEvenWhenItsFirstValueIsWhole) {
    EmbeddedConnection c(":memory:");
    c.engine().run("CREATE TABLE ORVEK_VEN.ITEM (ID NUMBER(10) PRIMARY KEY, QUANTIDADE NUMBER(15,3), NOME VARCHAR2(10))");
    c.engine().run("INSERT INTO ORVEK_VEN.ITEM VALUES (1, 10, 'A')");
    c.engine().run("INSERT INTO ORVEK_VEN.ITEM VALUES (2, 45.5, 'B')");
    struct Caso {
        const char* coluna;
        db::FieldType tipo;
        const char* why;
    };
    const Caso casos[] = {
        {"ID", db::FieldType::Integer, "a declared NUMBER(10) holds integers"},
        {"QUANTIDADE", db::FieldType::Float, "a declared NUMBER(15,3) holds fractions"},
        {"ROUND(QUANTIDADE, 3)", db::FieldType::Float, "the first row's 10 must not make the column whole"},
        {"QUANTIDADE * 2", db::FieldType::Float, "an arithmetic expression is a number"},
        {"NVL(QUANTIDADE, 0)", db::FieldType::Float, "in the type of its first argument"},
        {"NOME", db::FieldType::String, "text stays text"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.why);
        auto s = c.prepare(std::string("SELECT ") + caso.coluna + " X FROM ORVEK_VEN.ITEM ORDER BY ID");
        s->execute();
        ASSERT_TRUE(s->next());
        EXPECT_EQ(s->columnType(0), caso.tipo);
    }
}

}  // namespace
