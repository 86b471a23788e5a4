// Field types of the embedded engine's result columns: a declared column keeps its declaration;
// an expression takes its type from its operators and the columns it reads, never from the
// values of its first row.
#include <gtest/gtest.h>

#include "platform/db/oracle/EmbeddedDriver.h"
#include "platform/db/oracle/Routines.h"

using namespace db::oracle;

namespace {

// Checks that the field type of a result column follows from the declarations and operators behind
// it, using data that would mislead a guess from the values: the first rows are whole and only the
// last has a fraction. The tests on queries prepare a SELECT, execute it, step to its first row
// and ask for the type there. The last test asks the engine's catalog directly for declared types,
// before and after the schema changes. Every test opens its own in-memory connection, so their
// tables don't meet.
TEST(ColumnTypes, AComputedNumberIsRealEvenWhenItsFirstValueIsWhole) {
    EmbeddedConnection c(":memory:");
    c.engine().run("CREATE TABLE ORVEK_VEN.ITEM (ID NUMBER(10) PRIMARY KEY, QUANTIDADE NUMBER(15,3), NOME VARCHAR2(10))");
    // The whole 10 comes first and 45.5 second, so a type guessed from the first row would be
    // Integer for QUANTIDADE and for what is computed from it.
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
        // ORDER BY ID brings the row with 10 to the front, which the test relies on.
        auto s = c.prepare(std::string("SELECT ") + caso.coluna + " X FROM ORVEK_VEN.ITEM ORDER BY ID");
        s->execute();
        ASSERT_TRUE(s->next());
        EXPECT_EQ(s->columnType(0), caso.tipo);
    }
}

// Every row but the last holds whole numbers: each column must still come out as a decimal
// field that reads the last row's fractions, or as an integer field only where its type is whole.
TEST(ColumnTypes, AColumnIsTypedByItsExpressionNotByItsFirstRows) {
    // A function callable from SQL, with exactly one argument and NUMBER as its declared return
    // type, without precision or scale. It is registered before the SELECT that calls it.
    Routine fator;
    fator.name = "ORVEK_VEN.PKG_TESTE_TIPOS.FATOR";
    fator.minArgs = fator.maxArgs = 1;
    fator.returns = "NUMBER";
    // Gives 1 for IDs 1 and 2 and 2.5 for ID 3, so its values begin whole as the columns do, and
    // the Float expected below can't be read off the first row.
    fator.call = [](Engine&, Args& a) { return a[0].toInt64() == 3 ? core::Variant(2.5) : core::Variant(std::int64_t{1}); };
    Routines::Instance().add(fator);
    EmbeddedConnection c(":memory:");
    c.engine().run("CREATE TABLE ORVEK_VEN.PED (ID NUMBER(10) PRIMARY KEY, VALOR NUMBER(15,2), QTD NUMBER(10), PESO NUMBER(15,3))");
    // VALOR and PESO are declared with decimals but hold whole values in rows 1 and 2; row 3
    // brings 3250.3 and 7.125.
    c.engine().run("INSERT INTO ORVEK_VEN.PED VALUES (1, 492, 2, 10)");
    c.engine().run("INSERT INTO ORVEK_VEN.PED VALUES (2, 8491, 4, 20)");
    c.engine().run("INSERT INTO ORVEK_VEN.PED VALUES (3, 3250.3, 5, 7.125)");
    struct Caso {
        const char* coluna;
        db::FieldType tipo;
        const char* ultimo;  // the last row's value as read (the settings' decimal comma)
        const char* why;
    };
    // Worked values for row 3: 3250.3 * 5 / 3 = 5417.1666..., rounded to 5417,17, and the running
    // sum 492 + 8491 + 3250.3 = 12233,3. Type and value are separate questions: NVL(QTD, 0.5)
    // reads 5 and TRUNC(PESO) reads 7, yet both are Float, because of the 0.5 and the decimal
    // column they contain.
    const Caso casos[] = {
        {"VALOR", db::FieldType::Float, "3250,3", "a NUMBER(15,2) column"},
        {"QTD", db::FieldType::Integer, "5", "a NUMBER(10) column"},
        {"VALOR + 0", db::FieldType::Float, "3250,3", "arithmetic on a decimal column"},
        {"QTD * 2 + 1", db::FieldType::Integer, "11", "arithmetic on whole columns and whole literals"},
        {"QTD / 2", db::FieldType::Float, "2,5", "a division is a decimal"},
        {"QTD * 1.5", db::FieldType::Float, "7,5", "a decimal literal"},
        {"-VALOR", db::FieldType::Float, "-3250,3", "a sign"},
        {"(SELECT SUM(P2.VALOR) FROM ORVEK_VEN.PED P2 WHERE P2.ID = P.ID)", db::FieldType::Float, "3250,3", "a scalar subquery"},
        {"(SELECT COUNT(*) FROM ORVEK_VEN.PED P2 WHERE P2.ID <= P.ID)", db::FieldType::Integer, "3", "a counting subquery"},
        {"CASE WHEN ID < 3 THEN 0 ELSE VALOR END", db::FieldType::Float, "3250,3", "CASE: a whole first branch"},
        {"CASE WHEN ID = 0 THEN NULL ELSE PESO END", db::FieldType::Float, "7,125", "CASE: a NULL first branch"},
        {"DECODE(ID, 3, PESO, 0)", db::FieldType::Float, "7,125", "DECODE with a whole default"},
        {"DECODE(ID, 1, 0, 2, 0, 7.125)", db::FieldType::Float, "7,125", "DECODE: the default is a decimal"},
        {"NVL(QTD, 0.5)", db::FieldType::Float, "5", "NVL of a whole column with a decimal default"},
        {"NVL(QTD, 0)", db::FieldType::Integer, "5", "NVL of whole values"},
        {"ROUND(VALOR * QTD / 3, 2)", db::FieldType::Float, "5417,17", "ROUND to decimals"},
        {"TRUNC(PESO)", db::FieldType::Float, "7", "TRUNC of a decimal column stays a decimal"},
        {"ORVEK_VEN.PKG_TESTE_TIPOS.FATOR(ID)", db::FieldType::Float, "2,5", "a server function declared NUMBER"},
        {"SUM(VALOR) OVER (ORDER BY ID)", db::FieldType::Float, "12233,3", "an analytic sum"},
        {"ROW_NUMBER() OVER (ORDER BY ID)", db::FieldType::Integer, "3", "a row number"},
        {"ROWNUM", db::FieldType::Integer, "3", "ROWNUM"},
        {"LENGTH(ID || 'x')", db::FieldType::Integer, "2", "a length"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.why);
        // The table has the alias P so that the correlated subqueries can name P.ID while they
        // read the same table as P2.
        auto s = c.prepare(std::string("SELECT ") + caso.coluna + " X FROM ORVEK_VEN.PED P ORDER BY ID");
        s->execute();
        ASSERT_TRUE(s->next());
        // Asked on row 1, where all these expressions have whole values.
        EXPECT_EQ(s->columnType(0), caso.tipo);
        // Fetches on to the end, so that the row with fractions also passes through a statement
        // whose type was already asked.
        while (s->next()) {
        }
        // A second run of the same SELECT reads the values. Each row overwrites the one before, so
        // ultimo ends as row 3's; with no rows it would stay empty and the comparison would fail.
        auto again = c.prepare(std::string("SELECT ") + caso.coluna + " X FROM ORVEK_VEN.PED P ORDER BY ID");
        again->execute();
        std::string ultimo;
        while (again->next()) ultimo = again->column(0).toString();
        EXPECT_EQ(ultimo, std::string(caso.ultimo));
    }
    // Through wrappers and set operations.
    struct Envolto {
        const char* sql;
        db::FieldType tipo;
        const char* why;
    };
    // A set operation has to weigh all its branches: 0 is whole but VALOR is not, so the column is
    // Float, while QTD with 1 stays Integer. The sum is 492 + 8491 = 8983 and the product 492 * 2
    // = 984, whole values that must still come out as Float.
    const Envolto envoltos[] = {
        {"SELECT * FROM (SELECT 0 X FROM DUAL UNION ALL SELECT VALOR FROM ORVEK_VEN.PED)", db::FieldType::Float,
         "a UNION whose first branch is whole"},
        {"SELECT X FROM (SELECT QTD X FROM ORVEK_VEN.PED UNION SELECT 1 FROM DUAL)", db::FieldType::Integer, "whole in every branch"},
        {"SELECT T.X FROM (SELECT SUM(VALOR) X FROM ORVEK_VEN.PED WHERE ID < 3) T", db::FieldType::Float, "a sum of whole values"},
        {"SELECT MAX(X) FROM (SELECT VALOR * QTD X FROM ORVEK_VEN.PED WHERE ID = 1)", db::FieldType::Float, "MAX over a product"},
    };
    for (const Envolto& e : envoltos) {
        SCOPED_TRACE(e.why);
        auto s = c.prepare(e.sql);
        s->execute();
        ASSERT_TRUE(s->next());
        EXPECT_EQ(s->columnType(0), e.tipo);
    }
}

}  // namespace

// The catalog's column types, as the translator asks them: any order, any case, the table by its
// Oracle name or its alias-free stored name; a name the table lacks and a name that is no table
// have none; a column added or a table made afterwards is seen.
TEST(ColumnTypes, TheCatalogAnswersEveryColumnOfATableInAnyOrder) {
    EmbeddedConnection c(":memory:");
    Engine& e = c.engine();
    e.run("CREATE TABLE ORVEK_VEN.PEDIDO_TIPOS (SEQUENCIAL_PEDIDO NUMBER(10) PRIMARY KEY, NUMERO_PEDIDO VARCHAR2(20),"
          " DATA_EMISSAO DATE, VALOR_TOTAL NUMBER(15,2), OBSERVACAO VARCHAR2(4000))");
    struct Caso {
        const char* tabela;
        const char* coluna;
        const char* tipo;
    };
    // The last three have no type: a column the table lacks, a table this connection never makes,
    // and one it makes further down. The first and third are asked again after the changes, so an
    // answer of none must not outlive them.
    const Caso casos[] = {
        {"ORVEK_VEN.PEDIDO_TIPOS", "VALOR_TOTAL", "NUMBER(15,2)"},
        {"ORVEK_VEN.PEDIDO_TIPOS", "numero_pedido", "VARCHAR2(20)"},
        {"orvek_ven.pedido_tipos", "DATA_EMISSAO", "DATE"},
        {"ORVEK_VEN.PEDIDO_TIPOS", "SEQUENCIAL_PEDIDO", "NUMBER(10)"},
        {"ORVEK_VEN__PEDIDO_TIPOS", "OBSERVACAO", "VARCHAR2(4000)"},
        {"ORVEK_VEN.PEDIDO_TIPOS", "QUANTIA_ITENS", ""},
        {"PED", "QUANTIA_ITENS", ""},
        {"ORVEK_VEN.ITEM_TIPOS", "QUANTIDADE", ""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.tabela) + "." + caso.coluna);
        // The type is expected as the declaration writes it, with length, precision and scale.
        EXPECT_EQ(e.columnType(caso.tabela, caso.coluna), caso.tipo);
        EXPECT_EQ(e.columnType(caso.tabela, caso.coluna), caso.tipo);  // from the cache, the same
    }
    // From here the two names that had no type in the loop get one. An engine that kept its cached
    // answers across ALTER TABLE or CREATE TABLE would fail the checks below.
    e.run("ALTER TABLE ORVEK_VEN.PEDIDO_TIPOS ADD QUANTIA_ITENS NUMBER(5)");
    e.run("CREATE TABLE ORVEK_VEN.ITEM_TIPOS (ID NUMBER(10) PRIMARY KEY, QUANTIDADE NUMBER(15,3))");
    EXPECT_EQ(e.columnType("ORVEK_VEN.PEDIDO_TIPOS", "QUANTIA_ITENS"), "NUMBER(5)");
    // A column already answered before the ALTER TABLE keeps its type after it.
    EXPECT_EQ(e.columnType("ORVEK_VEN.PEDIDO_TIPOS", "VALOR_TOTAL"), "NUMBER(15,2)");
    EXPECT_EQ(e.columnType("ORVEK_VEN.ITEM_TIPOS", "QUANTIDADE"), "NUMBER(15,3)");
}
