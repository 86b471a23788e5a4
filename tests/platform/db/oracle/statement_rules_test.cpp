// Oracle's documented answers to statements an application does not send but a DBA's script
// does: each table below runs in order on one engine (DML then the query that shows its effect).
#include <gtest/gtest.h>

#include "CaseTable.h"
#include "platform/db/oracle/Engine.h"

using namespace db::oracle;
using oracletest::Case;

namespace {

const char* const kSchema[] = {
    "CREATE TABLE ORVEK_VEN.NOTA (ID NUMBER(10) PRIMARY KEY, VALOR NUMBER(15,2), NOME VARCHAR2(30))",
    "INSERT INTO ORVEK_VEN.NOTA VALUES (1, 10, 'Açougue São Jorge')",
    "INSERT INTO ORVEK_VEN.NOTA VALUES (2, 30, 'Frigorífico Boi Gordo')",
    "INSERT INTO ORVEK_VEN.NOTA VALUES (3, 20, 'Casa de Carnes Goiás')",
    "INSERT INTO ORVEK_VEN.NOTA VALUES (4, 40, 'Mercado Central')",
    "CREATE TABLE ORVEK_VEN.NOTA_NOVA (ID NUMBER(10) PRIMARY KEY, VALOR NUMBER(15,2))",
    "INSERT INTO ORVEK_VEN.NOTA_NOVA VALUES (1, 11.5)",
    "INSERT INTO ORVEK_VEN.NOTA_NOVA VALUES (2, 31)",
};

class StatementRules : public oracletest::CaseTable {
protected:
    void SetUp() override { Open(core::EncodeDateTime(2026, 12, 18, 9, 0, 0), kSchema); }
};

TEST_F(StatementRules, RownumCountsTheOrderedRowsOfTheSubquery) {
    const Case cases[] = {
        {"SELECT ROWNUM RN, ID FROM (SELECT ID FROM ORVEK_VEN.NOTA ORDER BY VALOR DESC) WHERE ROWNUM <= 2", "1|4",
         "top-N with ROWNUM in the select list: the largest first"},
        {"SELECT MIN(ID) FROM (SELECT ROWNUM RN, ID FROM (SELECT ID FROM ORVEK_VEN.NOTA ORDER BY VALOR DESC) WHERE ROWNUM <= 2)", "2",
         "the two largest are 4 and 2, not the first two stored"},
        {"SELECT LISTAGG(ID, ',') WITHIN GROUP (ORDER BY RN) FROM"
         " (SELECT ROWNUM - 1 RN, ID FROM (SELECT ID FROM ORVEK_VEN.NOTA ORDER BY VALOR) WHERE ROWNUM <= 3)",
         "1,3,2", "ROWNUM - 1 in the list numbers the ordered rows"},
        {"SELECT ID FROM (SELECT ID FROM ORVEK_VEN.NOTA ORDER BY VALOR DESC) WHERE ROWNUM <= 1", "4",
         "without ROWNUM in the list (already so)"},
    };
    check(cases);
}

TEST_F(StatementRules, UpdateSeesTheTableAsAtItsStart) {
    const Case cases[] = {
        {"UPDATE ORVEK_VEN.NOTA A SET VALOR = (SELECT COUNT(*) FROM ORVEK_VEN.NOTA B WHERE B.VALOR <= A.VALOR)", "4 rows",
         "each row's rank among the values before the statement"},
        {"SELECT LISTAGG(VALOR, ',') WITHIN GROUP (ORDER BY ID) FROM ORVEK_VEN.NOTA", "1,3,2,4", "not 1,3,3,4"},
        {"UPDATE ORVEK_VEN.NOTA SET VALOR = (SELECT MAX(VALOR) FROM ORVEK_VEN.NOTA) + ID WHERE ID <= 2", "2 rows",
         "the maximum as at the start for both rows"},
        {"SELECT LISTAGG(VALOR, ',') WITHIN GROUP (ORDER BY ID) FROM ORVEK_VEN.NOTA", "5,6,2,4", "not 5,7"},
    };
    check(cases);
}

TEST_F(StatementRules, CorrelatedSubqueryNamesTheOuterTableByName) {
    const Case cases[] = {
        {"SELECT (SELECT VALOR FROM ORVEK_VEN.NOTA_NOVA WHERE NOTA_NOVA.ID = NOTA.ID) FROM ORVEK_VEN.NOTA WHERE ID = 2", "31",
         "a query (already so)"},
        {"UPDATE ORVEK_VEN.NOTA SET VALOR = (SELECT VALOR FROM ORVEK_VEN.NOTA_NOVA WHERE NOTA_NOVA.ID = NOTA.ID)"
         " WHERE ID IN (1, 2)",
         "2 rows", "UPDATE naming its table inside the subquery"},
        {"SELECT LISTAGG(VALOR, ';') WITHIN GROUP (ORDER BY ID) FROM ORVEK_VEN.NOTA", "11,5;31;20;40", "the new values"},
        {"DELETE FROM ORVEK_VEN.NOTA WHERE EXISTS (SELECT 1 FROM ORVEK_VEN.NOTA_NOVA WHERE NOTA_NOVA.ID = NOTA.ID)", "2 rows",
         "DELETE naming its table inside the subquery"},
        {"DELETE ORVEK_VEN.NOTA WHERE NOT EXISTS (SELECT 1 FROM ORVEK_VEN.NOTA_NOVA WHERE NOTA_NOVA.ID = NOTA.ID - 3)", "1 rows",
         "DELETE without FROM, the same"},
        {"SELECT ID FROM ORVEK_VEN.NOTA", "4", "order 4 is left"},
    };
    check(cases);
}

TEST_F(StatementRules, NumbersJoinTextWithTheSessionsDecimalCharacter) {
    const Case cases[] = {
        {"SELECT 'x' || 1.5 FROM DUAL", "x1,5", "concatenation (already so)"},
        {"SELECT LISTAGG(V, ';') WITHIN GROUP (ORDER BY V) FROM (SELECT 1.5 V FROM DUAL UNION ALL SELECT 2.25 FROM DUAL)",
         "1,5;2,25", "LISTAGG of numbers"},
        {"SELECT LISTAGG(VALOR, ' / ') WITHIN GROUP (ORDER BY VALOR) FROM ORVEK_VEN.NOTA_NOVA", "11,5 / 31", "of a NUMBER column"},
    };
    check(cases);
}

TEST_F(StatementRules, ToCharFillModeAndHexadecimal) {
    const Case cases[] = {
        {"SELECT TO_CHAR(1.5, 'FM990.99') FROM DUAL", "1.5", "FM drops trailing zeros of 9-positions"},
        {"SELECT TO_CHAR(1.5, 'FM990D99') FROM DUAL", "1,5", "with the decimal character"},
        {"SELECT TO_CHAR(1.5, 'FM990.00') FROM DUAL", "1.50", "0-positions keep theirs"},
        {"SELECT TO_CHAR(1.5, 'FM990.90') FROM DUAL", "1.50", "up to the last 0-position"},
        {"SELECT TO_CHAR(12, 'FM999.99') FROM DUAL", "12.", "a whole number keeps the decimal character"},
        {"SELECT TO_CHAR(1.5, '990.99') FROM DUAL", "   1.50", "without FM nothing is dropped"},
        {"SELECT TO_CHAR(15, 'X') FROM DUAL", " F", "hexadecimal, one leading blank"},
        {"SELECT TO_CHAR(255, 'XXXX') FROM DUAL", "   FF", "padded to the model's width"},
        {"SELECT TO_CHAR(15, '0X') FROM DUAL", "0F", "leading zeros, no blank"},
        {"SELECT TO_CHAR(15345, 'FM0xxxx') FROM DUAL", "03bf1", "lower case digits from a lower case x"},
        {"SELECT TO_CHAR(12.5, 'FM0XXXX') FROM DUAL", "0000D", "rounded to a whole number"},
        {"SELECT TO_CHAR(256, 'XX') FROM DUAL", "###", "too large for the model"},
        {"SELECT TO_CHAR(123456789012345678901234567890, 'FMXXXXXXXXXXXXXXXXXXXXXXXXX') FROM DUAL", "18EE90FF6C373E0EE4E3F0AD2",
         "a long number, every digit"},
    };
    check(cases);
}

TEST_F(StatementRules, DecodeWithANullFirstResultIsText) {
    const Case cases[] = {
        {"SELECT MAX(D) FROM (SELECT DECODE(ID, 0, NULL, ID * 5) D FROM ORVEK_VEN.NOTA)", "5", "compared as text: '5' > '20'"},
        {"SELECT D FROM (SELECT DECODE(ID, 0, NULL, ID * 5) D FROM ORVEK_VEN.NOTA) ORDER BY D", "10", "sorted as text"},
        {"SELECT MAX(D) FROM (SELECT DECODE(ID, 1, 'um', ID * 5) D FROM ORVEK_VEN.NOTA)", "um", "a text first result"},
        {"SELECT MAX(D) FROM (SELECT DECODE(ID, 1, 0, ID * 5) D FROM ORVEK_VEN.NOTA)", "20", "a number first result: numbers"},
    };
    check(cases);
}

TEST_F(StatementRules, StoredProcedureKeepsItsChangesWhenTheCallerHandlesItsError) {
    const Case cases[] = {
        {"CREATE PROCEDURE ORVEK_VEN.GRAVA_E_FALHA IS BEGIN"
         " INSERT INTO ORVEK_VEN.NOTA (ID, VALOR, NOME) SELECT MAX(ID) + 1, 5, 'Açougue São Jorge' FROM ORVEK_VEN.NOTA;"
         " RAISE_APPLICATION_ERROR(-20001, 'Pedido OC-7782 recusado'); END;",
         "0 rows", "a stored procedure that writes, then fails"},
        {"BEGIN ORVEK_VEN.GRAVA_E_FALHA; EXCEPTION WHEN OTHERS THEN NULL; END;", "0 rows", "the caller handles the error"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.NOTA WHERE ID = 5", "1", "its insert stays"},
        {"BEGIN ORVEK_VEN.GRAVA_E_FALHA; END;", "ORA-20001: Pedido OC-7782 recusado", "nobody handles it"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.NOTA WHERE ID = 6", "0", "the block's statement is undone whole"},
        {"DECLARE PROCEDURE LOCAL_FALHA IS BEGIN INSERT INTO ORVEK_VEN.NOTA VALUES (7, 1, 'x'); RAISE NO_DATA_FOUND; END;"
         " BEGIN LOCAL_FALHA; EXCEPTION WHEN NO_DATA_FOUND THEN NULL; END;",
         "1 rows", "a local procedure (already so)"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.NOTA WHERE ID = 7", "1", "kept"},
    };
    check(cases);
}

TEST_F(StatementRules, NumberKeepsThirtyEightDigits) {
    const Case cases[] = {
        {"SELECT MOD(12345678901234567890123456789012345678, 1000) FROM DUAL", "678", "MOD of a 38-digit number"},
        {"SELECT MOD(-12345678901234567890123456789012345678, 1000) FROM DUAL", "-678", "the sign of the dividend"},
        {"SELECT TO_CHAR(ROUND(1234567890123456789012345678.5)) FROM DUAL", "1234567890123456789012345679", "ROUND"},
        {"SELECT TO_CHAR(TRUNC(1234567890123456789012345678.5)) FROM DUAL", "1234567890123456789012345678", "TRUNC"},
        {"SELECT TO_CHAR(TRUNC(12345678901234567890123456789, -3)) FROM DUAL", "12345678901234567890123456000", "TRUNC to thousands"},
        {"SELECT MOD(12345678901234567890123456789012345678, 7) FROM DUAL", "2", "a divisor that leaves no exact quotient"},
        {"SELECT TO_CHAR(MOD(10.5, 3)) FROM DUAL", "1,5", "short numbers (already so)"},
    };
    check(cases);
}

TEST_F(StatementRules, RefusedAsOracleRefusesThem) {
    const Case cases[] = {
        {"SELECT ID FROM ORVEK_VEN.NOTA UNION SELECT NOME FROM ORVEK_VEN.NOTA",
         "ORA-01790: expression must have same datatype as corresponding expression", "a number and a text column"},
        {"SELECT ID FROM ORVEK_VEN.NOTA UNION ALL SELECT VALOR FROM ORVEK_VEN.NOTA", "1", "two numbers"},
        {"SELECT CASE WHEN ID = 1 THEN 1 ELSE 'um' END FROM ORVEK_VEN.NOTA", "ORA-00932: inconsistent datatypes: expected NUMBER got CHAR",
         "CASE results of different type groups"},
        {"SELECT CASE WHEN ID = 1 THEN 'um' ELSE NULL END FROM ORVEK_VEN.NOTA", "um", "NULL fits any"},
        {"CREATE SEQUENCE ORVEK_VEN.SQ_NOTA", "0 rows", "a sequence"},
        {"SELECT ORVEK_VEN.SQ_NOTA.NEXTVAL FROM ORVEK_VEN.NOTA ORDER BY ID", "ORA-02287: sequence number not allowed here",
         "NEXTVAL in a query with ORDER BY"},
        {"SELECT DISTINCT ORVEK_VEN.SQ_NOTA.NEXTVAL FROM ORVEK_VEN.NOTA", "ORA-02287: sequence number not allowed here", "DISTINCT"},
        {"SELECT ORVEK_VEN.SQ_NOTA.NEXTVAL FROM DUAL", "1", "a plain query draws"},
        {"CREATE FUNCTION ORVEK_VEN.NOTA RETURN NUMBER IS BEGIN RETURN 1; END;", "ORA-00955: name is already used by an existing object",
         "a function named like a table"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.NOTA", "4", "the table is still the table"},
        {"SELECT TRIM('ab' FROM 'abcab') FROM DUAL", "ORA-30001: trim set should have only one character", "TRIM with two characters"},
        {"SELECT TRIM(LEADING 'ab' FROM 'abcab') FROM DUAL", "ORA-30001: trim set should have only one character", "LEADING too"},
        {"SELECT TRIM('a' FROM 'abcba') FROM DUAL", "bcb", "one character (already so)"},
        {"SELECT ID FROM ORVEK_VEN.NOTA ORDER BY 3", "ORA-01785: ORDER BY item must be the number of a SELECT-list expression",
         "a position past the select list"},
        {"SELECT ID FROM ORVEK_VEN.NOTA WHERE ROW_NUMBER() OVER (ORDER BY ID) = 1", "ORA-30483: window  functions are not allowed here",
         "an analytic function in WHERE"},
    };
    check(cases);
    Binds b{{"S", core::Variant(std::string("ab"))}};
    EXPECT_EQ(ask("SELECT TRIM(:S FROM 'abcab') FROM DUAL", b), "ORA-30001: trim set should have only one character") << "a bound set";
}

TEST_F(StatementRules, FormsOfADbasScript) {
    const Case cases[] = {
        {"SELECT EXTRACT(YEAR FROM DATE '2026-03-14') || '/' || EXTRACT(MONTH FROM DATE '2026-03-14') FROM DUAL", "2026/3",
         "EXTRACT from a date literal"},
        {"SELECT EXTRACT(DAY FROM SYSDATE) FROM DUAL", "18", "EXTRACT from SYSDATE"},
        {"SELECT EXTRACT(MINUTE FROM TIMESTAMP '2026-03-14 10:30:15') FROM DUAL", "30", "a TIMESTAMP literal"},
        {"SELECT TO_CHAR(TIMESTAMP '2026-03-14 10:30:15.25', 'DD/MM/YYYY HH24:MI:SS') FROM DUAL", "14/03/2026 10:30:15",
         "its fractions"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.NOTA WHERE VALOR > ALL (10, 20)", "2", "> ALL of a list"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.NOTA WHERE VALOR = ANY (10, 20)", "2", "= ANY of a list"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.NOTA WHERE VALOR < SOME (SELECT VALOR FROM ORVEK_VEN.NOTA_NOVA)", "3", "< SOME of a subquery"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.NOTA A WHERE A.VALOR >= ALL (SELECT B.VALOR FROM ORVEK_VEN.NOTA B)", "1",
         ">= ALL of a subquery: the largest"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.NOTA WHERE VALOR > ALL (SELECT VALOR FROM ORVEK_VEN.NOTA_NOVA WHERE ID > 5)", "4",
         "ALL of no rows holds"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.NOTA WHERE VALOR <> ALL (SELECT NULL FROM DUAL)", "0", "ALL with a NULL is unknown"},
        {"CREATE TABLE ORVEK_VEN.PADRAO (ID NUMBER(10) PRIMARY KEY, QTDE NUMBER(10) DEFAULT 7, OBS VARCHAR2(20) DEFAULT 'São Jorge')",
         "0 rows", "a table with defaults"},
        {"INSERT INTO ORVEK_VEN.PADRAO VALUES (1, DEFAULT, 'OC-7782')", "1 rows", "DEFAULT in VALUES without a column list"},
        {"INSERT INTO ORVEK_VEN.PADRAO (ID, QTDE, OBS) VALUES (2, 3, DEFAULT)", "1 rows", "with a column list (already so)"},
        {"SELECT LISTAGG(QTDE || ' ' || OBS, '; ') WITHIN GROUP (ORDER BY ID) FROM ORVEK_VEN.PADRAO", "7 OC-7782; 3 São Jorge",
         "the defaults"},
        {"UPDATE ORVEK_VEN.PADRAO SET QTDE = DEFAULT WHERE ID = 2", "ORA-03001: unimplemented feature: DEFAULT in SET"
         " (statement without program tag)", "refused by name, not as a syntax error"},
        {"SELECT ID, GROUPING_ID(ID) G FROM ORVEK_VEN.NOTA GROUP BY GROUPING SETS ((ID), ()) ORDER BY ID DESC", "NULL|1",
         "GROUPING SETS with the grand total"},
        {"SELECT COUNT(*) FROM (SELECT ID, COUNT(*) N FROM ORVEK_VEN.NOTA GROUP BY GROUPING SETS (ID, ()))", "5",
         "one row per order and the total"},
        {"SELECT GROUPING_ID(ID, NOME) FROM ORVEK_VEN.NOTA GROUP BY GROUPING SETS ((ID, NOME), ID) ORDER BY 1 DESC", "1",
         "GROUPING_ID's bits, the first argument's highest"},
    };
    check(cases);
}

TEST_F(StatementRules, InsertAndUpdateCallAStoredFunction) {
    const Case cases[] = {
        {"CREATE FUNCTION ORVEK_VEN.DOBRO (N NUMBER) RETURN NUMBER IS BEGIN RETURN N * 2; END;", "0 rows", "a stored function"},
        {"SELECT ORVEK_VEN.DOBRO(4) FROM DUAL", "8", "in a query (already so)"},
        {"INSERT INTO ORVEK_VEN.NOTA VALUES (ORVEK_VEN.DOBRO(5), 1, 'Açougue São Jorge')", "1 rows", "in an INSERT, autocommit"},
        {"UPDATE ORVEK_VEN.NOTA SET VALOR = ORVEK_VEN.DOBRO(VALOR) WHERE ID = 1", "1 rows", "in an UPDATE"},
        {"SELECT VALOR FROM ORVEK_VEN.NOTA WHERE ID = 1", "20", "written"},
        {"SELECT NOME FROM ORVEK_VEN.NOTA WHERE ID = 10", "Açougue São Jorge", "inserted"},
    };
    check(cases);
    connection_->begin();
    EXPECT_EQ(ask("UPDATE ORVEK_VEN.NOTA SET VALOR = ORVEK_VEN.DOBRO(VALOR) WHERE ID = 1"), "1 rows") << "inside a transaction";
    connection_->commit();
    EXPECT_EQ(ask("SELECT VALOR FROM ORVEK_VEN.NOTA WHERE ID = 1"), "40");
}

TEST_F(StatementRules, PlSqlRefusesWhatOracleRefuses) {
    const Case cases[] = {
        {"DECLARE PROCEDURE DOBRA (N IN NUMBER) IS BEGIN N := N * 2; END; BEGIN DOBRA(2); END;",
         "ORA-06550: PLS-00363: expression 'N' cannot be used as an assignment target", "assigning to an IN parameter"},
        {"DECLARE V NUMBER(3); BEGIN V := 1234; END;", "ORA-06502: PL/SQL: numeric or value error: number precision too large",
         "a value too large for NUMBER(3)"},
        {"DECLARE V NUMBER(5,2); BEGIN V := 999.994; :X := TO_CHAR(V); END;", "999,99", "rounded to the scale, fits"},
        {"DECLARE V NUMBER(5,2); BEGIN V := 999.995; END;", "ORA-06502: PL/SQL: numeric or value error: number precision too large",
         "rounded past the precision"},
        {"DECLARE V PLS_INTEGER := 2147483647; BEGIN V := V + 1; END;", "ORA-01426: numeric overflow", "PLS_INTEGER overflow"},
        {"DECLARE V PLS_INTEGER := 2147483647; BEGIN :X := V; END;", "2147483647", "its largest value"},
        {"DECLARE C CHAR(5) := 'AB'; BEGIN :X := '[' || C || ']'; END;", "[AB   ]", "CHAR(n) padded to n"},
        {"DECLARE C VARCHAR2(5) := 'AB'; BEGIN :X := '[' || C || ']'; END;", "[AB]", "VARCHAR2 is not"},
    };
    for (const auto& c : cases) {
        Binds b{{"X", core::Variant(core::Null)}};
        std::string r = ask(c.sql, b);
        if (r.rfind("ORA-", 0) != 0) r = render(b["X"], false);
        // The position PL/SQL names after PLS- errors is not part of the rule.
        if (r.rfind("ORA-06550: PLS-", 0) == 0) r = r.substr(0, r.find(" at line")).substr(0, r.find(" (line"));
        EXPECT_EQ(r, c.expected) << c.why << "\n  " << c.sql;
    }
}

TEST_F(StatementRules, UniqueKeyOfSeveralColumnsWithNulls) {
    const Case cases[] = {
        {"CREATE TABLE ORVEK_VEN.CARGA (PEDIDO VARCHAR2(10), ITEM NUMBER(5), LOTE NUMBER(5), CONSTRAINT UK_CARGA UNIQUE (PEDIDO, ITEM))",
         "0 rows", "a key of two columns"},
        {"INSERT INTO ORVEK_VEN.CARGA VALUES ('OC-7782', NULL, 1)", "1 rows", "NULL in one"},
        {"INSERT INTO ORVEK_VEN.CARGA VALUES ('OC-7782', NULL, 2)", "ORA-00001: unique constraint (ORVEK_VEN.UK_CARGA) violated",
         "the same non-null values and NULL in the other"},
        {"INSERT INTO ORVEK_VEN.CARGA VALUES ('OC-7783', NULL, 3)", "1 rows", "another order"},
        {"INSERT INTO ORVEK_VEN.CARGA VALUES (NULL, NULL, 4)", "1 rows", "all NULL: not a key value"},
        {"INSERT INTO ORVEK_VEN.CARGA VALUES (NULL, NULL, 5)", "1 rows", "again"},
        {"INSERT INTO ORVEK_VEN.CARGA VALUES ('OC-7782', 1, 6)", "1 rows", "a value in the other"},
        {"CREATE UNIQUE INDEX ORVEK_VEN.IX_CARGA_LOTE ON ORVEK_VEN.CARGA (LOTE, ITEM)", "0 rows", "a unique index of two columns"},
        {"INSERT INTO ORVEK_VEN.CARGA VALUES ('OC-7790', NULL, 3)", "ORA-00001: unique constraint (ORVEK_VEN.IX_CARGA_LOTE) violated",
         "the index's own name"},
        {"DROP INDEX ORVEK_VEN.IX_CARGA_LOTE", "0 rows", "dropped with its rule"},
        {"INSERT INTO ORVEK_VEN.CARGA VALUES ('OC-7790', NULL, 3)", "1 rows", "no longer refused"},
    };
    check(cases);
}

}  // namespace

namespace {

// A logged-in user's tables named without the schema, wherever a qualified name works.
class OwnSchemaNames : public oracletest::CaseTable {
protected:
    void SetUp() override {
        Open(core::EncodeDateTime(2026, 12, 18, 9, 0, 0), kSchema);
        engine_->protectCatalog();
    }
};

TEST_F(OwnSchemaNames, UnqualifiedNamesAreTheUsersOwnTables) {
    const Case cases[] = {
        {"CREATE TABLE T_PAI (ID NUMBER(10) PRIMARY KEY, NOME VARCHAR2(30))", "0 rows", ""},
        {"CREATE TABLE T_FILHO (ID NUMBER(10) PRIMARY KEY, PAI NUMBER(10) REFERENCES T_PAI (ID))", "0 rows",
         "REFERENCES names the user's own table"},
        {"INSERT INTO T_PAI VALUES (1, 'Açougue São Jorge')", "1 rows", ""},
        {"INSERT INTO T_FILHO VALUES (1, 1)", "1 rows", "the parent is found (was ORA-00942 ... (main.T_PAI))"},
        {"SELECT COUNT(*) FROM ORVEK.T_FILHO", "1", "stored in the user's schema"},
        {"DECLARE R T_PAI%ROWTYPE; N T_PAI.NOME%TYPE; BEGIN SELECT * INTO R FROM T_PAI WHERE ID = 1; N := R.NOME;"
         " UPDATE T_PAI SET NOME = N || ' - Goiás' WHERE ID = 1; END;",
         "1 rows", "%ROWTYPE and %TYPE of an unqualified table (was PLS-00201)"},
        {"SELECT NOME FROM T_PAI", "Açougue São Jorge - Goiás", ""},
        {"DELETE T_FILHO WHERE ID = 1", "1 rows", "DELETE without FROM (was ORA-00942)"},
        {"SELECT COUNT(*) FROM T_FILHO", "0", ""},
        {"DELETE FROM T_PAI WHERE ID = 1", "1 rows", "DELETE FROM still works"},
    };
    check(cases);
}

}  // namespace
