// NUMBER keeps its 38 significant digits in PL/SQL as it does in SQL: in variables, function
// results (local and stored), parameters, arithmetic, comparisons, MOD/ROUND/TRUNC, TO_CHAR and
// values written to and read from columns. What leaves the engine through a bind is the nearest
// binary number, as a query's column is.
#include <gtest/gtest.h>

#include <string>

#include "CaseTable.h"

using oracletest::Case;

namespace {

const char* const kSchema[] = {
    "CREATE TABLE ORVEK_VEN.VALOR_LONGO (ID NUMBER(10) PRIMARY KEY, V NUMBER, CURTO NUMBER(15,2), TEXTO VARCHAR2(40))",
    "INSERT INTO ORVEK_VEN.VALOR_LONGO (ID, V, CURTO) VALUES (1, 12345678901234567890123456789, 1.5)",
    "CREATE OR REPLACE FUNCTION ORVEK_VEN.FATORIAL (N IN NUMBER) RETURN NUMBER IS BEGIN IF N <= 1 THEN RETURN 1; END IF; "
    "RETURN N * FATORIAL(N - 1); END;",
    "CREATE OR REPLACE PROCEDURE ORVEK_VEN.DOBRA (N IN NUMBER, R OUT NUMBER) IS BEGIN R := N * 2; END;",
};

class PlSqlNumbers : public oracletest::CaseTable {
protected:
    void SetUp() override { Open(core::EncodeDateTime(2026, 12, 18, 9, 0, 0), kSchema); }

    // Each case is a block that sets :X, or a query.
    void checkBlocks(const Case* cases, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            db::oracle::Binds b{{"X", core::Variant(core::Null)}};
            std::string r = ask(cases[i].sql, b);
            if (r.rfind("ORA-", 0) != 0 && r.find("rows") != std::string::npos) r = render(b["X"], false);
            EXPECT_EQ(r, cases[i].expected) << cases[i].why << "\n  " << cases[i].sql;
        }
    }
    template <std::size_t N>
    void checkBlocks(const Case (&cases)[N]) { checkBlocks(cases, N); }
};

TEST_F(PlSqlNumbers, FactorialOfTwentyFive) {
    const Case cases[] = {
        {"SELECT TO_CHAR(ORVEK_VEN.FATORIAL(25)) FROM DUAL", "15511210043330985984000000", "a stored function, recursive"},
        {"BEGIN :X := TO_CHAR(ORVEK_VEN.FATORIAL(25)); END;", "15511210043330985984000000", "called from a block"},
        {"DECLARE F NUMBER := 1; BEGIN FOR I IN 1 .. 25 LOOP F := F * I; END LOOP; :X := TO_CHAR(F); END;",
         "15511210043330985984000000", "a variable"},
        {"DECLARE FUNCTION FAT (N NUMBER) RETURN NUMBER IS BEGIN IF N <= 1 THEN RETURN 1; END IF; RETURN N * FAT(N - 1); END; "
         "BEGIN :X := TO_CHAR(FAT(25)); END;",
         "15511210043330985984000000", "a local function"},
        {"DECLARE F NUMBER := ORVEK_VEN.FATORIAL(25); BEGIN :X := 'Total: ' || F; END;", "Total: 15511210043330985984000000",
         "joined to text"},
        {"DECLARE F NUMBER := ORVEK_VEN.FATORIAL(25); BEGIN :X := TO_CHAR(F, 'FM999G999G999G999G999G999G999G999G999'); END;",
         "15.511.210.043.330.985.984.000.000", "TO_CHAR with a model"},
    };
    checkBlocks(cases);
}

TEST_F(PlSqlNumbers, ArithmeticComparisonsAndFunctions) {
    const Case cases[] = {
        {"DECLARE A NUMBER := 12345678901234567890123456789; BEGIN :X := TO_CHAR(A + 1); END;", "12345678901234567890123456790",
         "addition"},
        {"DECLARE A NUMBER := 12345678901234567890123456789; B NUMBER; BEGIN B := A - 12345678901234567890123456788; "
         ":X := TO_CHAR(B); END;",
         "1", "the difference of two long numbers"},
        {"DECLARE A NUMBER := 12345678901234567890123456789; B NUMBER := 12345678901234567890123456788; "
         "BEGIN IF A > B THEN :X := 'maior'; ELSE :X := 'não maior'; END IF; END;",
         "maior", "> between long numbers one apart"},
        {"DECLARE A NUMBER := 12345678901234567890123456789; B NUMBER := 12345678901234567890123456788; "
         "BEGIN IF A = B THEN :X := 'igual'; ELSE :X := 'diferente'; END IF; END;",
         "diferente", "= between long numbers one apart"},
        {"DECLARE A NUMBER := -12345678901234567890123456789; BEGIN IF A < 0 THEN :X := 'negativo'; ELSE :X := 'positivo'; END IF; "
         "END;",
         "negativo", "a negative long number against a short one"},
        {"DECLARE A NUMBER := -12345678901234567890123456789; B NUMBER := 5; BEGIN IF A < B THEN :X := 'menor'; ELSE :X := 'maior'; "
         "END IF; END;",
         "menor", "two variables, one long"},
        {"DECLARE A NUMBER := 12345678901234567890123456789012345678; BEGIN :X := TO_CHAR(MOD(A, 1000)); END;", "678", "MOD"},
        {"DECLARE A NUMBER := 1234567890123456789012345678.5; BEGIN :X := TO_CHAR(ROUND(A)); END;", "1234567890123456789012345679",
         "ROUND"},
        {"DECLARE A NUMBER := 1234567890123456789012345678.5; BEGIN :X := TO_CHAR(TRUNC(A)); END;", "1234567890123456789012345678",
         "TRUNC"},
        {"DECLARE A NUMBER := 12345678901234567890123456789; BEGIN :X := TO_CHAR(TRUNC(A, -3)); END;",
         "12345678901234567890123456000", "TRUNC to thousands"},
        {"DECLARE V NUMBER(30,2); BEGIN V := 1234567890123456789012345678.456; :X := TO_CHAR(V); END;",
         "1234567890123456789012345678,46", "NUMBER(p,s) rounds a long number to its scale"},
        {"DECLARE V NUMBER(20); BEGIN V := 123456789012345678901; END;",
         "ORA-06502: PL/SQL: numeric or value error: number precision too large", "a long number too large for NUMBER(20)"},
        {"DECLARE I INTEGER; BEGIN I := 12345678901234567890123.6; :X := TO_CHAR(I); END;", "12345678901234567890124",
         "INTEGER keeps its digits, rounded"},
        {"DECLARE P PLS_INTEGER; BEGIN P := 12345678901234567890123; END;", "ORA-01426: numeric overflow", "PLS_INTEGER"},
        {"DECLARE R NUMBER; BEGIN ORVEK_VEN.DOBRA(12345678901234567890123456789, R); :X := TO_CHAR(R); END;",
         "24691357802469135780246913578", "an OUT parameter of a stored procedure"},
        {"DECLARE V NUMBER; BEGIN V := '12345678901234567890123'; :X := TO_CHAR(V + 1); END;", "12345678901234567890124",
         "text of many digits assigned to a NUMBER"},
        {"DECLARE V NUMBER; BEGIN V := '1234567890123456789,5'; :X := TO_CHAR(V); END;", "1234567890123456789,5",
         "with the session's decimal character"},
        {"DECLARE V NUMBER; BEGIN V := '12345678901234567890x'; END;", "ORA-06502: PL/SQL: numeric or value error: invalid number",
         "long text that is no number"},
        {"DECLARE V NUMBER; BEGIN V := '12x'; END;", "ORA-06502: PL/SQL: numeric or value error: invalid number",
         "short text that is no number: the same error"},
        {"DECLARE V NUMBER := 0.1 + 0.2; BEGIN :X := TO_CHAR(V * 10); END;", "3", "short numbers (already so)"},
    };
    checkBlocks(cases);
}

TEST_F(PlSqlNumbers, ColumnsWrittenAndRead) {
    const Case cases[] = {
        {"DECLARE F NUMBER := 1; BEGIN FOR I IN 1 .. 25 LOOP F := F * I; END LOOP; "
         "INSERT INTO ORVEK_VEN.VALOR_LONGO (ID, V, TEXTO) VALUES (2, F, F); END;",
         "NULL", "written by INSERT"},
        {"SELECT TO_CHAR(V) || '|' || TEXTO FROM ORVEK_VEN.VALOR_LONGO WHERE ID = 2",
         "15511210043330985984000000|15511210043330985984000000", "kept, as number and as text"},
        {"DECLARE W NUMBER; BEGIN SELECT V INTO W FROM ORVEK_VEN.VALOR_LONGO WHERE ID = 1; :X := TO_CHAR(W + 1); END;",
         "12345678901234567890123456790", "read by SELECT INTO"},
        {"BEGIN FOR R IN (SELECT V FROM ORVEK_VEN.VALOR_LONGO WHERE ID = 1) LOOP :X := TO_CHAR(R.V - 1); END LOOP; END;",
         "12345678901234567890123456788", "a cursor loop's record"},
        {"DECLARE W NUMBER := 12345678901234567890123456789; BEGIN UPDATE ORVEK_VEN.VALOR_LONGO SET V = W * 10 WHERE ID = 1; END;",
         "NULL", "written by UPDATE"},
        {"SELECT TO_CHAR(V) FROM ORVEK_VEN.VALOR_LONGO WHERE ID = 1", "123456789012345678901234567890", "kept"},
        {"DECLARE W NUMBER := 123456789012345678901234567890; N NUMBER; BEGIN "
         "SELECT COUNT(*) INTO N FROM ORVEK_VEN.VALOR_LONGO WHERE V = W; :X := N; END;",
         "1", "a variable compared with a column in SQL"},
        {"DECLARE W NUMBER; BEGIN SELECT CURTO INTO W FROM ORVEK_VEN.VALOR_LONGO WHERE ID = 1; :X := W * 2; END;", "3",
         "short numbers stay binary"},
    };
    checkBlocks(cases);
}

TEST_F(PlSqlNumbers, RowsThroughATriggerKeepTheirDigits) {
    const Case cases[] = {
        {"CREATE TABLE ORVEK_VEN.SALDO (ID NUMBER(10) PRIMARY KEY, V NUMBER, PROXIMO NUMBER)", "0 rows", ""},
        {"CREATE OR REPLACE TRIGGER ORVEK_VEN.TRG_SALDO BEFORE INSERT OR UPDATE ON ORVEK_VEN.SALDO FOR EACH ROW "
         "BEGIN :NEW.PROXIMO := :NEW.V + 1; END;",
         "0 rows", ""},
        {"INSERT INTO ORVEK_VEN.SALDO (ID, V) VALUES (1, 12345678901234567890123456789)", "1 rows", ""},
        {"SELECT TO_CHAR(V) || '|' || TO_CHAR(PROXIMO) FROM ORVEK_VEN.SALDO",
         "12345678901234567890123456789|12345678901234567890123456790", "the inserted row and the trigger's sum"},
        {"UPDATE ORVEK_VEN.SALDO SET V = V * 10", "1 rows", ""},
        {"SELECT TO_CHAR(V) || '|' || TO_CHAR(PROXIMO) FROM ORVEK_VEN.SALDO",
         "123456789012345678901234567890|123456789012345678901234567891", "the updated row"},
    };
    check(cases);
}

TEST_F(PlSqlNumbers, BindLeavesTheEngineAsABinaryNumber) {
    db::oracle::Binds b{{"X", core::Variant(core::Null)}};
    ask("BEGIN :X := ORVEK_VEN.FATORIAL(25); END;", b);
    ASSERT_EQ(b["X"].type(), core::VarType::Double);
    EXPECT_DOUBLE_EQ(b["X"].toDouble(), 15511210043330985984000000.0);
}

}  // namespace
