// Oracle's documented semantics where the screens rely on them, one table of cases per class:
// the statement, what Oracle answers (first row, or the error), and why.
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include "platform/core/Clock.h"
#include "CaseTable.h"
#include "platform/db/oracle/EmbeddedDriver.h"
#include "platform/db/oracle/NlsFormat.h"
#include "platform/db/oracle/OraError.h"

using namespace db::oracle;
using oracletest::Case;

namespace {

const char* const kSchema[] = {
    "CREATE TABLE ORVEK_VEN.TITULO (ID NUMBER(10) PRIMARY KEY, VALOR NUMBER(15,2), QUANTIDADE NUMBER(15,3),"
    " NOME VARCHAR2(10), SIGLA CHAR(3), VENCIMENTO DATE)",
    "CREATE SEQUENCE ORVEK_VEN.SQ_TITULO START WITH 1",
    "CREATE TABLE ORVEK_VEN.LIMITE (CODIGO NUMBER(5) PRIMARY KEY, LIMITE NUMBER(15,2))",
    "INSERT INTO ORVEK_VEN.LIMITE VALUES (1, 1)",
    "INSERT INTO ORVEK_VEN.LIMITE VALUES (2, 0.3)",
};

class Semantics : public oracletest::CaseTable {
protected:
    void SetUp() override { Open(core::EncodeDateTime(2026, 3, 14, 9, 26, 53), kSchema); }
};

TEST_F(Semantics, NumbersAreExactDecimals) {
    for (int i = 1; i <= 10; ++i) engine_->run("INSERT INTO ORVEK_VEN.TITULO (ID, VALOR) VALUES (" + std::to_string(i) + ", 0.1)");
    const Case cases[] = {
        {"SELECT CASE WHEN 0.1 + 0.2 = 0.3 THEN 'S' ELSE 'N' END FROM DUAL", "S", "0.1 + 0.2 is 0.3 in NUMBER"},
        {"SELECT 0.1 + 0.2 FROM DUAL", "0.29999999999999999", "the nearest binary value of 0.3, not 0.30000000000000004"},
        {"SELECT 1.1 * 3 FROM DUAL", "3.2999999999999998", "3.3 exactly (its nearest binary value), not 3.3000000000000003"},
        {"SELECT CASE WHEN 1.1 * 3 = 3.3 THEN 'S' ELSE 'N' END FROM DUAL", "S", "a product compares exactly"},
        {"SELECT 0.3 / 0.1 FROM DUAL", "3", "a quotient in decimal"},
        {"SELECT 7 / 2 FROM DUAL", "3.5", "integers divide exactly"},
        {"SELECT 1 - 0.9 FROM DUAL", "0.10000000000000001", "0.1, not 0.09999999999999998"},
        {"SELECT CASE WHEN SUM(VALOR) = (SELECT LIMITE FROM ORVEK_VEN.LIMITE WHERE CODIGO = 1) THEN 'S' ELSE 'N' END"
         " FROM ORVEK_VEN.TITULO", "S", "ten NUMBER(15,2) values of 0.10 sum to the limit 1.00"},
        {"SELECT SUM(VALOR) FROM ORVEK_VEN.TITULO WHERE ID <= 3", "0.29999999999999999", "a sum of 0.1 three times is 0.3"},
        {"SELECT AVG(VALOR) FROM ORVEK_VEN.TITULO", "0.10000000000000001", "the average in decimal"},
        {"SELECT SUM(VALOR) OVER (ORDER BY ID ROWS BETWEEN 2 PRECEDING AND CURRENT ROW) FROM ORVEK_VEN.TITULO WHERE ID = 3",
         "0.10000000000000001", "a window sum (one row in the frame after the filter)"},
        {"SELECT MAX(S) FROM (SELECT SUM(VALOR) OVER (ORDER BY ID ROWS BETWEEN 2 PRECEDING AND CURRENT ROW) S FROM ORVEK_VEN.TITULO)",
         "0.29999999999999999", "a moving window adds and removes exactly"},
        {"SELECT SUM(VALOR) FROM ORVEK_VEN.TITULO WHERE ID > 100", "NULL", "a sum over no rows is NULL"},
        {"SELECT 123456789012345678 + 1 FROM DUAL", "123456789012345679", "18-digit integers keep every digit"},
        {"SELECT TO_CHAR(9223372036854775807 + 1) FROM DUAL", "9223372036854775808", "past 64 bits exactly, never wraps"},
        {"SELECT TO_CHAR(4611686018427387904 * 4) FROM DUAL", "18446744073709551616", "a product past 64 bits"},
        {"SELECT 1e100 * 1e100 FROM DUAL", "ORA-01426: numeric overflow", "past NUMBER's range"},
        {"SELECT 1 / 0 FROM DUAL", "ORA-01476: divisor is equal to zero", "division by zero"},
        {"SELECT 5 - NULL FROM DUAL", "NULL", "NULL in arithmetic"},
        {"SELECT '1,5' + 1 FROM DUAL", "2.5", "text reads as a number by the session's NLS"},
        {"SELECT 'abc' * 2 FROM DUAL", "ORA-01722: invalid number", "text that is no number"},
        {"SELECT 2 * -3 - -1 FROM DUAL", "-5", "unary signs"},
        {"SELECT 10 - 2 - 3 FROM DUAL", "5", "left to right"},
        {"SELECT 2 + 3 * 4 FROM DUAL", "14", "products first"},
        {"SELECT (2 + 3) * 4 FROM DUAL", "20", "parentheses"},
        {"SELECT 1 +", "ORA-00936: missing expression", "a statement ending after an operator"},
        {"SELECT 1 + NULL + 2 FROM DUAL", "NULL", "NULL anywhere in a sum"},
        {"SELECT 2 * 3 * 4 + 1 FROM DUAL", "25", "a chain of products, then the sum"},
    };
    check(cases, std::size(cases));
    // A sum of fifty columns (the store distribution's total) is one statement like any other.
    std::string fifty = "SELECT ";
    for (int i = 1; i <= 50; ++i) fifty += (i > 1 ? " + " : "") + std::string("NVL(VALOR, 0)");
    EXPECT_EQ(ask(fifty + " FROM ORVEK_VEN.TITULO WHERE ID = 1"), "5");
}

}  // namespace

namespace {

// ROUND and TRUNC work on the decimal a value stands for, as Oracle's NUMBER does: halves go
// away from zero and truncation drops digits, whatever the binary neighbour of the value.
TEST_F(Semantics, RoundAndTruncAreExactOnDecimals) {
    const Case cases[] = {
        {"SELECT ROUND(1.005, 2) FROM DUAL", "1.01", "a half away from zero (binary 1.00499999...)"},
        {"SELECT ROUND(2.675, 2) FROM DUAL", "2.6800000000000002", "2.68 (binary 2.67499999...)"},
        {"SELECT ROUND(-1.005, 2) FROM DUAL", "-1.01", "a negative half away from zero"},
        {"SELECT ROUND(0.125, 2) FROM DUAL", "0.13", "an exact binary half, still away from zero"},
        {"SELECT ROUND(1.00005, 4) FROM DUAL", "1.0001", "a fourth-decimal price tie"},
        {"SELECT ROUND(14991.6, 0) FROM DUAL", "14992", "to units"},
        {"SELECT TRUNC(1.9999999999) FROM DUAL", "1", "ten nines are not two"},
        {"SELECT TRUNC(1.15, 2) FROM DUAL", "1.1499999999999999", "1.15 itself (binary 1.149999...)"},
        {"SELECT TRUNC(-2.675, 2) FROM DUAL", "-2.6699999999999999", "toward zero"},
        {"SELECT TRUNC(3250.30 * 3, 1) FROM DUAL", "9750.8999999999996", "a product's exact digits"},
        {"SELECT TRUNC(123.456, -1) FROM DUAL", "120", "tens"},
        {"SELECT TRUNC(5, 2) FROM DUAL", "5", "nothing to drop"},
        {"SELECT TRUNC(0.0009, 2) FROM DUAL", "0", "everything dropped"},
    };
    check(cases, std::size(cases));
}

TEST_F(Semantics, ColumnTypesApplyOnWrite) {
    const Case cases[] = {
        {"INSERT INTO ORVEK_VEN.TITULO (ID, NOME) VALUES (1, 'Frigorífico')",
         "ORA-12899: value too large for column \"ORVEK_VEN\".\"TITULO\".\"NOME\" (actual: 12, maximum: 10)",
         "VARCHAR2(10) counts bytes, as Oracle's default length semantics do"},
        {"INSERT INTO ORVEK_VEN.TITULO (ID, NOME) VALUES (1, 'Goiânia')", "1 rows", "8 bytes fit"},
        {"UPDATE ORVEK_VEN.TITULO SET NOME = 'Mercado Beta' WHERE ID = 1",
         "ORA-12899: value too large for column \"ORVEK_VEN\".\"TITULO\".\"NOME\" (actual: 12, maximum: 10)", "on update too"},
        {"INSERT INTO ORVEK_VEN.TITULO (ID, NOME) SELECT 2, 'Casa Gama Ltda' FROM DUAL",
         "ORA-12899: value too large for column \"ORVEK_VEN\".\"TITULO\".\"NOME\" (actual: 14, maximum: 10)", "INSERT ... SELECT"},
        {"INSERT INTO ORVEK_VEN.TITULO VALUES (3, 1.005, 1, 'x', 'AB', NULL)", "1 rows", "without a column list"},
        {"SELECT VALOR FROM ORVEK_VEN.TITULO WHERE ID = 3", "1.01", "NUMBER(15,2) rounds half away from zero"},
        {"UPDATE ORVEK_VEN.TITULO SET VALOR = 2.675, QUANTIDADE = '1,2345' WHERE ID = 3", "1 rows", "text by NLS"},
        {"SELECT VALOR, QUANTIDADE FROM ORVEK_VEN.TITULO WHERE ID = 3", "2.6800000000000002|1.2350000000000001",
         "2.675 gives 2.68 in decimal (binary rounding gives 2.67)"},
        {"UPDATE ORVEK_VEN.TITULO SET VALOR = 12345678901234 WHERE ID = 3",
         "ORA-01438: value larger than specified precision allowed for this column", "14 integer digits in NUMBER(15,2)"},
        {"UPDATE ORVEK_VEN.TITULO SET VALOR = 1234567890123.455 WHERE ID = 3", "1 rows", "13 integer digits fit"},
        {"INSERT INTO ORVEK_VEN.TITULO (ID) VALUES (12345678901)",
         "ORA-01438: value larger than specified precision allowed for this column", "NUMBER(10)"},
        {"INSERT INTO ORVEK_VEN.TITULO (ID, VALOR) VALUES (4, 'doze')", "ORA-01722: invalid number", "text that is no number"},
        {"SELECT '[' || SIGLA || ']', LENGTH(SIGLA) FROM ORVEK_VEN.TITULO WHERE ID = 3", "[AB ]|3", "CHAR is blank-padded"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.TITULO WHERE SIGLA = 'AB'", "1", "a literal compares blank-padded with CHAR"},
        {"INSERT INTO ORVEK_VEN.TITULO (ID, VENCIMENTO) VALUES (5, '31/12/2026')", "1 rows", "a date by NLS"},
        {"SELECT VENCIMENTO FROM ORVEK_VEN.TITULO WHERE ID = 5", "2026-12-31 00:00:00", "kept as a date"},
        {"INSERT INTO ORVEK_VEN.TITULO (ID, VENCIMENTO) VALUES (6, '31/02/2026')", "ORA-01839: date not valid for month specified",
         "an impossible day"},
    };
    check(cases, std::size(cases));
}

}  // namespace

namespace {

// Two-digit years and impossible dates, with the server clock in 2026.
TEST_F(Semantics, DatesReadAsOracleReadsThem) {
    core::ScopedClock clock(std::make_shared<core::FixedClock>(core::EncodeDateTime(2026, 3, 14, 9, 0, 0)));
    const Case cases[] = {
        {"SELECT TO_DATE('01/01/99', 'DD/MM/RR') FROM DUAL", "1999-01-01 00:00:00", "RR: 99 is the last century in 2026"},
        {"SELECT TO_DATE('01/01/49', 'DD/MM/RR') FROM DUAL", "2049-01-01 00:00:00", "RR: 49 is this century"},
        {"SELECT TO_DATE('01/01/99', 'DD/MM/YY') FROM DUAL", "2099-01-01 00:00:00", "YY: always the current century"},
        {"SELECT TO_DATE('01/01/99', 'DD/MM/RRRR') FROM DUAL", "1999-01-01 00:00:00", "RRRR with two digits reads as RR"},
        {"SELECT TO_DATE('29/02/2026', 'DD/MM/YYYY') FROM DUAL", "ORA-01839: date not valid for month specified", "no 29 in 2026"},
        {"SELECT TO_DATE('32/01/2026', 'DD/MM/YYYY') FROM DUAL",
         "ORA-01847: day of month must be between 1 and last day of month", "no day 32"},
        {"SELECT TO_DATE('01/13/2026', 'DD/MM/YYYY') FROM DUAL", "ORA-01843: not a valid month", "no month 13"},
        {"SELECT TO_DATE('01/01/0000', 'DD/MM/YYYY') FROM DUAL",
         "ORA-01841: (full) year must be between -4713 and +9999, and not be 0", "no year 0"},
    };
    check(cases, std::size(cases));
}

}  // namespace

namespace {

TEST_F(Semantics, ImplicitConversionsFollowOracle) {
    engine_->run("INSERT INTO ORVEK_VEN.TITULO (ID, NOME, VALOR, VENCIMENTO) VALUES (1, '012', 10, TO_DATE('14/03/2026', 'DD/MM/YYYY'))");
    engine_->run("INSERT INTO ORVEK_VEN.TITULO (ID, NOME, VALOR) VALUES (2, 'doze', 20)");
    const Case cases[] = {
        {"SELECT COUNT(*) FROM DUAL WHERE '12' = 12", "1", "a text literal against a number compares as numbers"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.TITULO WHERE ID = 1 AND NOME = 12", "1", "a text column against a number: '012' is 12"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.TITULO WHERE NOME = 12", "ORA-01722: invalid number", "'doze' is no number"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.TITULO WHERE VALOR = '10'", "1", "a number column against text"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.TITULO WHERE VALOR = 'dez'", "ORA-01722: invalid number", "text that is no number"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.TITULO WHERE VENCIMENTO = '14/03/2026'", "1", "text against a date by NLS"},
        {"SELECT DECODE('1', 1, 'um', 'outro') FROM DUAL", "um", "DECODE compares in the first search value's type"},
        {"SELECT DECODE('x', 1, 'um', 'outro') FROM DUAL", "ORA-01722: invalid number", "DECODE converting text that is no number"},
        {"SELECT DECODE(1, '1', 'um', 'outro') FROM DUAL", "um", "a number against a text search value compares as text"},
        {"SELECT DECODE(NULL, NULL, 'nulo', 'outro') FROM DUAL", "nulo", "NULL matches NULL"},
        {"SELECT DECODE(2, 1, 10, '20') + 1 FROM DUAL", "21", "a result in the first result's type"},
        {"SELECT DECODE(2, 1, 10, 'vinte') FROM DUAL", "ORA-01722: invalid number", "a result that is no number"},
        {"SELECT GREATEST('10', 9) FROM DUAL", "9", "the first argument is text: compared as text"},
        {"SELECT GREATEST(10, '9') FROM DUAL", "10", "the first argument is a number: compared as numbers"},
        {"SELECT LEAST(10, '9,5') FROM DUAL", "9.5", "text read by NLS, answered as a number"},
        {"SELECT GREATEST(1, 'x') FROM DUAL", "ORA-01722: invalid number", "text that is no number"},
        {"SELECT NVL(NULL, 5) + 1 FROM DUAL", "6", "NVL in arithmetic"},
    };
    check(cases, std::size(cases));
}

}  // namespace

namespace {

// The search dialog, the filter, listings and exports wrap every statement in
// SELECT * FROM (...): its date columns stay dates, and a column without values keeps the
// type its expression implies.
TEST_F(Semantics, ColumnTypesSurviveWrappersAndBinds) {
    engine_->run("INSERT INTO ORVEK_VEN.TITULO (ID, NOME, VALOR, VENCIMENTO) VALUES (1, 'um', 10, TO_DATE('14/03/2026 10:30', 'DD/MM/YYYY HH24:MI'))");
    Binds data{{"DATA", core::Variant(core::EncodeDate(2026, 4, 1))}};
    const std::string inner =
        "SELECT ID, TRUNC(VENCIMENTO) DIA, VENCIMENTO + 30 PRAZO, NVL(VENCIMENTO, SYSDATE) QUANDO, :DATA DATA, VENCIMENTO"
        " FROM ORVEK_VEN.TITULO";
    const struct {
        std::string sql;
        const char* expected;
        const char* why;
    } cases[] = {
        {inner, "1|2026-03-14 00:00:00|2026-04-13 10:30:00|2026-03-14 10:30:00|2026-04-01 00:00:00|2026-03-14 10:30:00", "unwrapped"},
        {"SELECT * FROM (" + inner + ")",
         "1|2026-03-14 00:00:00|2026-04-13 10:30:00|2026-03-14 10:30:00|2026-04-01 00:00:00|2026-03-14 10:30:00", "SELECT * wrapper"},
        {"SELECT X.* FROM (" + inner + ") X WHERE ROWNUM <= 1",
         "1|2026-03-14 00:00:00|2026-04-13 10:30:00|2026-03-14 10:30:00|2026-04-01 00:00:00|2026-03-14 10:30:00", "alias.*"},
        {"SELECT PRAZO, DATA FROM (SELECT * FROM (" + inner + "))", "2026-04-13 10:30:00|2026-04-01 00:00:00",
         "named columns through two wrappers"},
    };
    for (const auto& c : cases) {
        Binds b = data;
        EXPECT_EQ(ask(c.sql, b), c.expected) << c.why;
    }

    struct Typed {
        const char* sql;
        std::vector<db::FieldType> types;
        const char* why;
    };
    const Typed typed[] = {
        {"SELECT * FROM (SELECT NOME, VALOR, VENCIMENTO, VENCIMENTO - 1 ANTES FROM ORVEK_VEN.TITULO) WHERE 1 = 0",
         {db::FieldType::String, db::FieldType::Float, db::FieldType::DateTime, db::FieldType::DateTime}, "no rows"},
        {"SELECT * FROM (SELECT NULL || 'x' T, COUNT(*) + 0 N, UPPER(NOME) U FROM ORVEK_VEN.TITULO WHERE ID = 99 GROUP BY NOME)",
         {db::FieldType::String, db::FieldType::Integer, db::FieldType::String}, "expressions without values: a count is whole"},
    };
    for (const auto& c : typed) {
        auto st = connection_->prepare(c.sql);
        st->execute();
        EXPECT_FALSE(st->next()) << c.why;
        ASSERT_EQ(st->columnCount(), static_cast<int>(c.types.size())) << c.why;
        for (std::size_t i = 0; i < c.types.size(); ++i)
            EXPECT_EQ(st->columnType(static_cast<int>(i)), c.types[i]) << c.why << ", column " << i;
    }
}

}  // namespace

namespace {

TEST_F(Semantics, RownumIsAssignedAsOracleAssignsIt) {
    for (int i = 1; i <= 6; ++i)
        engine_->run("INSERT INTO ORVEK_VEN.TITULO (ID, VALOR, NOME) VALUES (" + std::to_string(i) + ", " + std::to_string(70 - i * 10) +
                     ", '" + (i % 2 ? "impar" : "par") + "')");
    const Case cases[] = {
        {"SELECT COUNT(*) FROM ORVEK_VEN.TITULO WHERE ROWNUM <= 3", "3", "before aggregates"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.TITULO WHERE NOME = 'par' AND ROWNUM = 1", "1", "an existence check"},
        {"SELECT SUM(VALOR) FROM ORVEK_VEN.TITULO WHERE ROWNUM < 3", "110", "the first two rows: 60 + 50"},
        {"SELECT ID FROM ORVEK_VEN.TITULO WHERE ROWNUM <= 2 ORDER BY VALOR", "2", "before ORDER BY: rows 1 and 2, then sorted"},
        {"SELECT NOME, COUNT(*) FROM ORVEK_VEN.TITULO WHERE ROWNUM <= 3 GROUP BY NOME ORDER BY NOME", "impar|2", "before GROUP BY"},
        {"SELECT MAX(R) FROM (SELECT ROW_NUMBER() OVER (ORDER BY ID) R FROM ORVEK_VEN.TITULO WHERE ROWNUM <= 4)", "4",
         "before analytic functions"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.TITULO WHERE ROWNUM > 1", "0", "ROWNUM > 1 never matches"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.TITULO WHERE ROWNUM > 0", "6", "ROWNUM > 0 always does"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.TITULO WHERE ROWNUM = 2", "0", "ROWNUM = 2 never matches"},
        {"SELECT COUNT(*) FROM (SELECT ID FROM ORVEK_VEN.TITULO WHERE NOME = 'par' AND ROWNUM = 1 UNION ALL"
         " SELECT ID FROM ORVEK_VEN.TITULO WHERE NOME = 'impar' AND ROWNUM <= 2)", "3", "in each branch of UNION ALL"},
        {"SELECT ID FROM ORVEK_VEN.TITULO WHERE NOME = 'par' AND ROWNUM = 1 UNION ALL SELECT 0 FROM DUAL", "2",
         "first branch keeps its own count"},
    };
    check(cases, std::size(cases));
    // The count starts again on each run of the same statement.
    EXPECT_EQ(ask("SELECT COUNT(*) FROM ORVEK_VEN.TITULO WHERE ROWNUM <= 3"), "3");
    EXPECT_EQ(ask("SELECT SUM(VALOR) FROM ORVEK_VEN.TITULO WHERE ROWNUM < 3"), "110");
    EXPECT_EQ(ask("SELECT SUM(VALOR) FROM ORVEK_VEN.TITULO WHERE ROWNUM < 3"), "110");
}

}  // namespace

namespace {

TEST_F(Semantics, NextvalGivesOneValuePerRow) {
    const Case cases[] = {
        {"SELECT ORVEK_VEN.SQ_TITULO.NEXTVAL A, ORVEK_VEN.SQ_TITULO.NEXTVAL B, ORVEK_VEN.SQ_TITULO.CURRVAL C FROM DUAL", "1|1|1",
         "one value for every reference in a row"},
        {"INSERT INTO ORVEK_VEN.TITULO (ID, QUANTIDADE) VALUES (ORVEK_VEN.SQ_TITULO.NEXTVAL, ORVEK_VEN.SQ_TITULO.NEXTVAL)", "1 rows",
         "an insert naming it twice"},
        {"SELECT ID, QUANTIDADE FROM ORVEK_VEN.TITULO", "2|2", "both columns took 2"},
        {"INSERT INTO ORVEK_VEN.TITULO (ID, QUANTIDADE) SELECT ORVEK_VEN.SQ_TITULO.NEXTVAL, ORVEK_VEN.SQ_TITULO.NEXTVAL FROM ORVEK_VEN.LIMITE",
         "2 rows", "one value per row of a query"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.TITULO WHERE ID = QUANTIDADE AND ID IN (3, 4)", "2", "rows 3 and 4"},
    };
    check(cases, std::size(cases));
}

}  // namespace

namespace {

TEST_F(Semantics, ColumnsOfAGroupedQueryAreGroupedOrAggregated) {
    const Case cases[] = {
        {"SELECT NOME, COUNT(*) FROM ORVEK_VEN.TITULO GROUP BY NOME", "no rows", "grouped"},
        {"SELECT NOME, ID, COUNT(*) FROM ORVEK_VEN.TITULO GROUP BY NOME", "ORA-00979: not a GROUP BY expression", "ID is neither"},
        {"SELECT T.NOME, SUM(T.VALOR) FROM ORVEK_VEN.TITULO T GROUP BY T.NOME", "no rows", "qualified names"},
        {"SELECT UPPER(NOME) N, MAX(VALOR) + 1 M FROM ORVEK_VEN.TITULO GROUP BY UPPER(NOME)", "no rows", "a grouped expression"},
        {"SELECT NVL(NOME, 'x') || '-', COUNT(*) FROM ORVEK_VEN.TITULO GROUP BY NOME", "no rows", "built from grouped columns"},
        {"SELECT ID, COUNT(*) FROM ORVEK_VEN.TITULO", "ORA-00937: not a single-group group function", "an aggregate beside a column"},
        {"SELECT COUNT(*), 'x', :B FROM ORVEK_VEN.TITULO", "0|x|NULL", "constants and binds beside an aggregate"},
        {"SELECT CASE WHEN COUNT(*) > 0 THEN 'S' ELSE 'N' END FROM ORVEK_VEN.TITULO", "N", "CASE over an aggregate"},
        {"SELECT ID, (SELECT COUNT(*) FROM DUAL) FROM ORVEK_VEN.TITULO", "no rows", "a scalar subquery is no aggregate here"},
    };
    for (const auto& c : cases) {
        Binds b{{"B", core::Null}};
        EXPECT_EQ(ask(c.sql, b), c.expected) << c.why;
    }
}

}  // namespace

namespace {

TEST_F(Semantics, BuiltInsTheStatementsMayUse) {
    const Case cases[] = {
        {"SELECT TRANSLATE('SQL*Plus User''s Guide', ' */''', '___') FROM DUAL", "SQL_Plus_Users_Guide", "characters without a pair go"},
        {"SELECT TRANSLATE('2KRW229', '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ', '9999999999XXXXXXXXXXXXXXXXXXXXXXXXXX') FROM DUAL",
         "9XXX999", "a licence plate pattern"},
        {"SELECT TRANSLATE('Ação', 'çã', 'ca') FROM DUAL", "Acao", "characters, not bytes"},
        {"SELECT TRANSLATE('abc', 'a', NULL) FROM DUAL", "NULL", "NULL in, NULL out"},
        {"SELECT REMAINDER(11, 4) FROM DUAL", "-1", "11 - 4 * 3"},
        {"SELECT REMAINDER(10, 4) FROM DUAL", "2", "2.5 rounds to the even 2"},
        {"SELECT REMAINDER(14, 4) FROM DUAL", "-2", "3.5 rounds to the even 4"},
        {"SELECT REMAINDER(0.3, 0.2) FROM DUAL", "-0.10000000000000001", "in decimal: 0.3 - 0.2 * 2"},
        {"SELECT REMAINDER(1, 0) FROM DUAL", "ORA-01476: divisor is equal to zero", "a NUMBER divisor of zero"},
        {"SELECT MOD(0.3, 0.1) FROM DUAL", "0", "MOD in decimal"},
        {"SELECT MOD(-11, 4) FROM DUAL", "-3", "MOD keeps the dividend's sign"},
        {"SELECT MOD(11, 0) FROM DUAL", "11", "MOD by zero is the dividend"},
        {"SELECT TRUNC(TO_DATE('14/03/2026 15:00', 'DD/MM/YYYY HH24:MI'), 'IW') FROM DUAL", "2026-03-09 00:00:00", "Saturday: its Monday"},
        {"SELECT TRUNC(TO_DATE('15/03/2026', 'DD/MM/YYYY'), 'IW') FROM DUAL", "2026-03-09 00:00:00", "Sunday ends the ISO week"},
        {"SELECT TRUNC(TO_DATE('01/01/2026', 'DD/MM/YYYY'), 'IW') FROM DUAL", "2025-12-29 00:00:00", "across the year"},
        {"SELECT ROUND(TO_DATE('14/03/2026', 'DD/MM/YYYY'), 'IW') FROM DUAL", "2026-03-16 00:00:00", "Saturday rounds to the next Monday"},
        {"SELECT ROUND(TO_DATE('11/03/2026 11:00', 'DD/MM/YYYY HH24:MI'), 'IW') FROM DUAL", "2026-03-09 00:00:00",
         "before Thursday noon: this Monday"},
    };
    check(cases, std::size(cases));
}

}  // namespace

namespace {

TEST_F(Semantics, ErrorsReadAsOracleWordsThem) {
    engine_->run("INSERT INTO ORVEK_VEN.TITULO (ID) VALUES (1)");
    const Case cases[] = {
        {"SELECT T.NADA FROM ORVEK_VEN.TITULO T", "ORA-00904: \"T\".\"NADA\": invalid identifier", "an unknown column as written"},
        {"SELECT NADA FROM ORVEK_VEN.TITULO", "ORA-00904: \"NADA\": invalid identifier", "unqualified"},
        {"INSERT INTO ORVEK_VEN.TITULO (ID, NADA) VALUES (2, 1)", "ORA-00904: \"NADA\": invalid identifier", "an unknown target column"},
        {"INSERT INTO ORVEK_VEN.TITULO (ID, NOME) VALUES (2)", "ORA-00947: not enough values", "fewer values than columns"},
        {"INSERT INTO ORVEK_VEN.TITULO (ID) VALUES (2, 'x')", "ORA-00913: too many values", "more values than columns"},
        {"CREATE TABLE ORVEK_VEN.DUPLA (A NUMBER, A NUMBER)", "ORA-00957: duplicate column name", "a column twice"},
        {"INSERT INTO ORVEK_VEN.TITULO (ID) VALUES (1)", "ORA-00001: unique constraint (ORVEK_VEN.PK_TITULO) violated",
         "owner and constraint"},
        {"INSERT INTO ORVEK_VEN.LIMITE (CODIGO) VALUES (NULL)", "ORA-01400: cannot insert NULL into (\"ORVEK_VEN\".\"LIMITE\".\"CODIGO\")",
         "NOT NULL"},
        {"SELECT * FROM ORVEK_VEN.NADA", "ORA-00942: table or view does not exist (ORVEK_VEN.NADA)", "an unknown table"},
        {"CREATE TABLE ORVEK_VEN.TITULO (A NUMBER)", "ORA-00955: name is already used by an existing object", "a table twice"},
        {"SELECT ID FROM ORVEK_VEN.TITULO A, ORVEK_VEN.TITULO B", "ORA-00918: column ambiguously defined", "ambiguous"},
        {"SELECT ID FROM ORVEK_VEN.TITULO UNION ALL SELECT ID, ID FROM ORVEK_VEN.TITULO",
         "ORA-01789: query block has incorrect number of result columns", "compound with different widths"},
    };
    check(cases, std::size(cases));
    for (const auto& c : cases) EXPECT_EQ(ask(c.sql).find("__"), std::string::npos) << "no storage name: " << c.sql;
}

TEST_F(Semantics, TransactionStatementsFailAsOracleErrors) {
    connection_->begin();
    try {
        connection_->begin();
        ADD_FAILURE() << "a second begin must fail";
    } catch (const core::DatabaseError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("ORA-", 0), 0u) << e.what();
    }
    connection_->rollback();
    EXPECT_NO_THROW(connection_->commit()) << "a commit without a transaction commits nothing";
}

}  // namespace

namespace {

// Oracle compiles a block before it runs it: a table, sequence or routine that does not exist
// fails the whole block, out of reach of the block's own handlers, and nothing runs.
TEST_F(Semantics, BlocksNamingMissingObjectsFailToCompile) {
    const Case cases[] = {
        {"BEGIN\n  INSERT INTO ORVEK_VEN.LIMITE (CODIGO) VALUES (9);\n  DELETE FROM ORVEK_VEN.NADA;\n"
         "EXCEPTION WHEN OTHERS THEN NULL;\nEND;",
         "ORA-06550: line 3, column 15:\nPL/SQL: ORA-00942: table or view does not exist", "an unknown table"},
        {"BEGIN\n  ORVEK_VEN.PKG_NADA.FAZ(1);\nEXCEPTION WHEN OTHERS THEN NULL;\nEND;",
         "ORA-06550: line 2, column 3:\nPLS-00201: identifier 'ORVEK_VEN.PKG_NADA.FAZ' must be declared", "an unknown procedure"},
        {"DECLARE N NUMBER;\nBEGIN\n  SELECT ORVEK_VEN.SQ_NADA.NEXTVAL INTO N FROM DUAL;\nEND;",
         "ORA-06550: line 3, column 10:\nPL/SQL: ORA-02289: sequence does not exist", "an unknown sequence"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.LIMITE WHERE CODIGO = 9", "0", "the first block ran nothing"},
        {"BEGIN INSERT INTO ORVEK_VEN.LIMITE (CODIGO) VALUES (9); END;", "1 rows", "known objects run"},
    };
    check(cases, std::size(cases));
}

}  // namespace

namespace {

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// No text crashes, hangs or corrupts the engine: each gives an Oracle error (or its answer),
// and the session goes on.
TEST_F(Semantics, AnyTextGivesAnAnswerOrAnOracleError) {
    const struct {
        std::string sql;
        const char* expected;  // the start of the answer
        const char* why;
    } cases[] = {
        {"SELECT 1 FROM DUAL ORDER BY DUMMY(+)", "ORA-03001", "(+) outside the WHERE clause (used to loop for ever)"},
        {"SELECT DUMMY(+) FROM DUAL", "ORA-03001", "(+) in the select list"},
        {"SELECT 1 +", "ORA-00936", "ending after an operator"},
        {"SELECT -", "ORA-00", "ending after a unary sign"},
        {"SELECT 1 FROM DUAL WHERE 1 = -", "ORA-00", "a sign and nothing"},
        {"SELECT " + repeat("(", 5000) + "1" + repeat(")", 5000) + " FROM DUAL", "ORA-03001", "deep parentheses"},
        {"SELECT * FROM " + repeat("(SELECT * FROM ", 300) + "DUAL" + repeat(")", 300), "ORA-03001", "deep subqueries"},
        {repeat("BEGIN ", 5000) + "NULL; " + repeat("END; ", 5000), "ORA-06550: PLS-00123", "deep blocks"},
        {"BEGIN " + repeat("IF 1 = 1 THEN ", 5000) + "NULL; " + repeat("END IF; ", 5000) + "END;", "ORA-06550: PLS-00123", "deep IFs"},
        {"SELECT '" + std::string(4001, 'x') + "' FROM DUAL", "ORA-01704: string literal too long", "a literal above 4000"},
        {"SELECT LENGTH('" + std::string(4000, 'x') + "') FROM DUAL", "4000", "4000 is allowed"},
        {"SELECT LENGTH(LPAD('x', 1e12)) FROM DUAL", "4000", "a huge pad stops at VARCHAR2's 4000"},
        {"SELECT LENGTH(RPAD('x', 5, '-')) FROM DUAL", "5", "an ordinary pad"},
        {std::string("SELECT '\xff' FROM DUAL"), "ORA-00911: invalid character (not UTF-8", "invalid UTF-8"},
        {std::string("SELECT 1 FROM DUAL\0 DROP TABLE X", 33), "ORA-00911: invalid character (NUL", "a NUL byte"},
        {"SELECT TO_CHAR(SYSDATE + 1e9, 'YYYY') FROM DUAL", "ORA-01841", "date arithmetic far out of range"},
        {"SELECT ADD_MONTHS(SYSDATE, 1e9) FROM DUAL", "ORA-01841", "months far out of range"},
        {"SELECT TRUNC(SYSDATE - 1e7) FROM DUAL", "ORA-01841", "before year 1"},
        {"SELECT SUBSTR('abc', 1e30) FROM DUAL", "NULL", "a position past any string"},
        {"SELECT INSTR('abc', 'b', -1e30) FROM DUAL", "0", "a position before any string"},
        {"SELECT CHR(1e30) FROM DUAL", "\xef\xbf\xbf", "a code past the plane"},
        {"SELECT TO_DATE('01/01/99999', 'DD/MM/YYYY') FROM DUAL", "ORA-01830", "a five-digit year"},
        {"SELECT 1 FROM DUAL; SELECT 2 FROM DUAL", "ORA-00911", "two statements at once"},
    };
    for (const auto& c : cases) {
        std::string answer = ask(c.sql);
        EXPECT_EQ(answer.substr(0, std::string(c.expected).size()), c.expected) << c.why << ": " << answer.substr(0, 200);
    }
    EXPECT_EQ(ask("SELECT 1 FROM DUAL"), "1") << "the session goes on";
}

}  // namespace

namespace {

// A running statement or block stops when another thread (the UI's) cancels it, and a call
// longer than the session's time limit fails; the session goes on either way.
TEST_F(Semantics, RunningCallsCanBeCancelledAndTimeLimited) {
    const char* endlessQuery = "WITH N(I) AS (SELECT 1 FROM DUAL UNION ALL SELECT I + 1 FROM N) SELECT COUNT(*) FROM N";
    const char* endlessBlock = "DECLARE I NUMBER := 0; BEGIN LOOP I := 1; END LOOP; END;";
    const char* endlessNull = "BEGIN LOOP NULL; END LOOP; END;";
    for (const char* sql : {endlessQuery, endlessBlock, endlessNull}) {
        std::atomic<bool> done{false};
        std::thread canceller([&] {
            while (!done.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                engine_->cancel();
            }
        });
        std::string answer = ask(sql);
        done.store(true);
        canceller.join();
        EXPECT_EQ(answer, "ORA-01013: user requested cancel of current operation") << sql;
    }
    {
        // A query of the data-access layer's driver, too.
        std::atomic<bool> done{false};
        std::thread canceller([&] {
            while (!done.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                connection_->cancel();  // as the data-access layer's caller does
            }
        });
        std::string answer;
        try {
            auto st = connection_->prepare(endlessQuery);
            st->execute();
            st->next();
        } catch (const core::DatabaseError& e) {
            answer = e.what();
        }
        done.store(true);
        canceller.join();
        EXPECT_EQ(answer, "ORA-01013: user requested cancel of current operation");
    }
    engine_->setTimeLimit(std::chrono::milliseconds(1000));
    EXPECT_EQ(ask(endlessQuery), "ORA-02393: exceeded call limit on CPU usage");
    EXPECT_EQ(ask(endlessNull), "ORA-02393: exceeded call limit on CPU usage");
    EXPECT_EQ(ask("SELECT 1 FROM DUAL"), "1") << "a short call within the limit";
    engine_->setTimeLimit(std::chrono::milliseconds(0));
    engine_->cancel();  // with nothing running: no effect on the next call
    EXPECT_EQ(ask("SELECT 2 FROM DUAL"), "2");
}

}  // namespace

namespace {

TEST_F(Semantics, NvlAndAnalyticFunctionsInExpressions) {
    for (int i = 1; i <= 3; ++i)
        engine_->run("INSERT INTO ORVEK_VEN.TITULO (ID, VALOR) VALUES (" + std::to_string(i) + ", " + std::to_string(i * 10) + ")");
    const Case cases[] = {
        {"SELECT NVL(VALOR, 'x') FROM ORVEK_VEN.TITULO WHERE ID = 1", "ORA-01722: invalid number",
         "NVL of a number with text that is no number"},
        {"SELECT NVL(QUANTIDADE, '2,5') + 1 FROM ORVEK_VEN.TITULO WHERE ID = 1", "3.5", "text read as the number it is"},
        {"SELECT NVL(NOME, 0) FROM ORVEK_VEN.TITULO WHERE ID = 1", "0", "NVL of text with a number"},
        {"SELECT MAX(S) FROM (SELECT SUM(VALOR) OVER () - VALOR S FROM ORVEK_VEN.TITULO)", "50", "an analytic function in arithmetic"},
        {"SELECT MAX(N) FROM (SELECT ROWNUM - 1 N FROM ORVEK_VEN.TITULO ORDER BY ID)", "2", "a zero-based line number"},
        {"SELECT ROUND(100 * RATIO_TO_REPORT(VALOR) OVER (), 2) FROM ORVEK_VEN.TITULO WHERE ID = 1", "100", "an analytic function in an expression"},
        {"SELECT 'N=' || COUNT(*) OVER () FROM ORVEK_VEN.TITULO WHERE ID = 1", "N=1", "an analytic function joined after a text"},
        {"SELECT SUM(VALOR) OVER (ORDER BY ID) || ' de ' || SUM(VALOR) OVER () FROM ORVEK_VEN.TITULO WHERE ID = 2", "20 de 20",
         "analytic functions on both sides of ||"},
        {"SELECT NAO_EXISTE(VALOR) FROM ORVEK_VEN.TITULO WHERE ID = 1", "ORA-00904", "unknown function"},
    };
    for (const auto& c : cases) EXPECT_EQ(ask(c.sql).substr(0, std::string(c.expected).size()), c.expected) << c.why;
}

}  // namespace

namespace {

TEST_F(Semantics, DefaultInValuesKeepsTheColumnsDefault) {
    engine_->run("CREATE TABLE ORVEK_VEN.PADRAO (ID NUMBER(5) PRIMARY KEY, SITUACAO VARCHAR2(1) DEFAULT 'A')");
    EXPECT_EQ(ask("INSERT INTO ORVEK_VEN.PADRAO (ID, SITUACAO) VALUES (1, DEFAULT)"), "1 rows");
    EXPECT_EQ(ask("SELECT SITUACAO FROM ORVEK_VEN.PADRAO"), "A");
}

}  // namespace

namespace {

TEST_F(Semantics, SeveralDefaultsAmongValues) {
    engine_->run("CREATE TABLE ORVEK_VEN.PADRAO2 (ID NUMBER(5) PRIMARY KEY, A VARCHAR2(1) DEFAULT 'A', B NUMBER DEFAULT 7, C NUMBER)");
    EXPECT_EQ(ask("INSERT INTO ORVEK_VEN.PADRAO2 (A, ID, B, C) VALUES (DEFAULT, 1, DEFAULT, 3)"), "1 rows");
    EXPECT_EQ(ask("SELECT ID, A, B, C FROM ORVEK_VEN.PADRAO2"), "1|A|7|3");
}

}  // namespace

namespace {

// Inputs the fuzzer found faults with, kept as cases: each must give an Oracle error.
TEST_F(Semantics, FuzzFindingsGiveOracleErrors) {
    const char* cases[] = {
        "MERGE INTO ORVEK_T USING ",  // read past the end of the statement
        "MERGE INTO ORVEK_VEN.TITULO T USING (SELECT 1 ID FROM DUAL) S ON (T.ID = S.ID) WHEN",
        "MERGE INTO ORVEK_VEN.TITULO T USING (SELECT 1 ID FROM DUAL) S ON (T.ID = S.ID) WHEN NOT MATCHED THEN INSERT (ID) VALUES",
        "MERGE INTO ORVEK_VEN.TITULO T USING (SELECT 1 ID FROM DUAL) S ON",
        "UPDATE|||||[[[[[[[[[[[[[[[[|~|||@||| BY||||||-",  // || between operators: a reversed range
        "SELECT 'a' || || 'b' FROM DUAL",
        "SELECT || 'b' FROM DUAL",
        "SELECT 'a' || FROM DUAL",
    };
    for (const char* sql : cases) EXPECT_EQ(ask(sql).substr(0, 4), "ORA-") << sql;
}

}  // namespace

namespace {

// Badly nested subqueries the fuzzer found taking exponential time in the column analysis.
TEST_F(Semantics, BadlyNestedSubqueriesAnswerAtOnce) {
    const std::string sql =
        "SELECT *SELTE) FREN.T FROM (SELECT TRUNCSELSELKE) \x17""FROM ORELECT * FROM (SELECT VMK_VEN.T)OM ORV"
        "EK_VEN.T FROM (SELECT TRUNCSELSELKE) \x17""FROM ORELECT * FROM (SELECT VMK_VEN.TT *SELTE) FREN.T FRO"
        "M (SELECT TRUNCSELSELKE)ROM ORELECT * FROM (SELECT VMK_VEN.T)OM ORVEK_VEN.T FROM (SELECT TRUNCSELSEL"
        "K \x17""FROM ORELECT * FROM (SELECT VMK_VEN.T)OM ORVEK.T FROM (SELECT TRUNCSELSELKE) \x17""FROM OREL"
        "ECT * FROM (SELECT VMK_VEN.TT *SELTE) FREN.T FROM (SELECT TRUNCSELSELKE)ROM ORELECT * FROM (SELECT V"
        "MK_VEN.T)OM ORVEK_VEN.T FR_VECT *SELTE) FREN.T FROM (SELECT TRUNCSELSELKE) \x17""FROM ORELECT * FROM"
        " (SELECT VMK_VEN.T)OM ORVEK_VEN.T FROM (SELECT TRUNCSELSELKE) \x17""FROM ORELECT * FROM (SELECT VMK_"
        "VEN.TT *SELTE) FREN.T FROM (SELECT TRUNCSELSELKE)ROM ORELECT * FROM (SELECT VMK_VEN.T)OM ORVEK_VEN.T"
        " FROM (SELECT TRUNCSELSELK \x17""FROM ORELECT * FROM (SELECT VMK_VEN.T)OM ORVEK.T FROM (SELECT TRUNC"
        "SELSELKE) \x17""FROM ORELECT * FROM (SELECT VMK_VEN.TT *SELTE) FREN.T FROM (SELECT TRUNCSELSELKE)ROM"
        " ORELECT * FROM (SELECT VMK_VEN.T)OM ORVEK_VEN.T FR_VEN.T FROM (SELECT TRUNCSEL)ELKE) \x17""FROM ORE"
        "LECT * ) EN.T FROM (SELECT TRUNCSEL)ELKE) \x17""FROM ORELECT * ) X";
    EXPECT_EQ(ask(sql).substr(0, 4), "ORA-");
}

}  // namespace
