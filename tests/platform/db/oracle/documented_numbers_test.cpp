// Long numbers as Oracle documents NUMBER: up to 38 significant digits kept exactly through
// literals, arithmetic, comparison, SUM and columns; what needs more raises ORA-01426 instead
// of rounding.
#include <gtest/gtest.h>
#include "CaseTable.h"

using oracletest::Case;

namespace {

const char* const kSchema[] = {
    "CREATE TABLE ORVEK_VEN.GRANDE (ID NUMBER(10) PRIMARY KEY, V NUMBER, P NUMBER(38), Q NUMBER(20,2), C NUMBER(5))",
    "INSERT INTO ORVEK_VEN.GRANDE (ID, V) VALUES (1, 12345678901234567890123)",
    "INSERT INTO ORVEK_VEN.GRANDE (ID, V) VALUES (2, 0.1234567890123456789)",
    "INSERT INTO ORVEK_VEN.GRANDE (ID, V) VALUES (3, -98765432109876543210)",
    "INSERT INTO ORVEK_VEN.GRANDE (ID, V) VALUES (4, 5)",
};

class DocumentedNumbers : public oracletest::CaseTable {
protected:
    void SetUp() override { Open(core::EncodeDateTime(2026, 12, 18, 9, 0, 0), kSchema); }
    // Every row of the answer, rows joined by ";" (columns by "|").
    std::string rows(const std::string& sql) {
        try {
            db::oracle::Result r = engine_->run(sql);
            std::string out;
            for (std::size_t i = 0; i < r.rows.size(); ++i) {
                if (i) out += ";";
                for (std::size_t c = 0; c < r.rows[i].size(); ++c) out += (c ? "|" : "") + render(r.rows[i][c], r.dateColumns[c]);
            }
            return out;
        } catch (const core::DatabaseError& e) {
            return e.message();
        }
    }
};

TEST_F(DocumentedNumbers, LiteralsKeepEveryDigit) {
    const Case cases[] = {
        {"SELECT TO_CHAR(123456789012345678) FROM DUAL", "123456789012345678", "18 digits"},
        {"SELECT TO_CHAR(12345678901234567890123456789012345678) FROM DUAL", "12345678901234567890123456789012345678", "38 digits"},
        {"SELECT TO_CHAR(-12345678901234567890123456789012345678) FROM DUAL", "-12345678901234567890123456789012345678", "negative"},
        {"SELECT TO_CHAR(0.1234567890123456789) FROM DUAL", ",1234567890123456789", "19 decimals, the session's decimal character"},
        {"SELECT TO_CHAR(12345678901234567890.5, 'FM99999999999999999999D00') FROM DUAL", "12345678901234567890,50", "with a model"},
        {"SELECT 123456789012345678901234567890123456789 FROM DUAL", "ORA-01426: numeric overflow", "39 digits are more than NUMBER keeps"},
    };
    check(cases);
}

TEST_F(DocumentedNumbers, ArithmeticIsExact) {
    const Case cases[] = {
        {"SELECT TO_CHAR(12345678901234567890 + 1) FROM DUAL", "12345678901234567891", "sum"},
        {"SELECT TO_CHAR(12345678901234567890 - 12345678901234567889) FROM DUAL", "1", "difference back to an integer"},
        {"SELECT TO_CHAR(12345678901234567890 * 1000) FROM DUAL", "12345678901234567890000", "product"},
        {"SELECT TO_CHAR(1234567890.123456789 * 10) FROM DUAL", "12345678901,23456789", "decimals"},
        {"SELECT TO_CHAR(12345678901234567890 / 10) FROM DUAL", "1234567890123456789", "a quotient that ends"},
        {"SELECT TO_CHAR(ROUND(12345678901234567890.55, 1)) FROM DUAL", "12345678901234567890,6", "ROUND"},
        {"SELECT TO_CHAR(TRUNC(12345678901234567890.55, 1)) FROM DUAL", "12345678901234567890,5", "TRUNC"},
        {"SELECT TO_CHAR(-(12345678901234567890 + 1)) FROM DUAL", "-12345678901234567891", "unary minus of an expression"},
        {"SELECT 12345678901234567890123456789012345678 + 0.1 FROM DUAL", "ORA-01426: numeric overflow", "39 digits: raises, never rounds"},
        {"SELECT 12345678901234567890123456789012345678 * 12345678901234567890 FROM DUAL", "ORA-01426: numeric overflow", "product too long"},
        {"SELECT 1E125 * 10 FROM DUAL", "ORA-01426: numeric overflow", "past NUMBER's range"},
        {"SELECT CASE WHEN 0.1 + 0.2 = 0.3 THEN 'S' ELSE 'N' END FROM DUAL", "S", "money stays decimal"},
    };
    check(cases);
}

TEST_F(DocumentedNumbers, ComparisonsAreExact) {
    const Case cases[] = {
        {"SELECT CASE WHEN 12345678901234567891 > 12345678901234567890 THEN 'S' ELSE 'N' END FROM DUAL", "S", "two long numbers"},
        {"SELECT CASE WHEN 12345678901234567890 = 12345678901234567890 THEN 'S' ELSE 'N' END FROM DUAL", "S", "equal"},
        {"SELECT CASE WHEN 12345678901234567890 = 12345678901234567891 THEN 'S' ELSE 'N' END FROM DUAL", "N", "not equal in the last digit"},
        {"SELECT CASE WHEN -12345678901234567890 < 5 THEN 'S' ELSE 'N' END FROM DUAL", "S", "a negative long number below an integer"},
        {"SELECT CASE WHEN 0.1234567890123456789 < 1 THEN 'S' ELSE 'N' END FROM DUAL", "S", "a long fraction below an integer"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.GRANDE WHERE V > 100", "1", "a column of long numbers against an integer"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.GRANDE WHERE V < 1", "2", "the fraction and the negative one"},
        {"SELECT ID FROM ORVEK_VEN.GRANDE WHERE V = 12345678901234567890123", "1", "equality with a literal"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.GRANDE WHERE V BETWEEN -1 AND 10", "2", "BETWEEN: the long fraction and 5"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.GRANDE WHERE V NOT BETWEEN -1 AND 10", "2", "NOT BETWEEN: the two long ones"},
        {"SELECT TO_CHAR(V) FROM ORVEK_VEN.GRANDE WHERE V > 1000 OR V < -1000 ORDER BY V", "-98765432109876543210",
         "long numbers order among themselves"},
    };
    check(cases);
}

TEST_F(DocumentedNumbers, SumsAndColumns) {
    const Case cases[] = {
        {"SELECT TO_CHAR(SUM(V)) FROM ORVEK_VEN.GRANDE WHERE ID <> 2", "12246913469124691346918", "an exact sum"},
        {"SELECT SUM(V) FROM ORVEK_VEN.GRANDE", "ORA-01426: numeric overflow", "a sum of 42 digits raises"},
        {"SELECT TO_CHAR(V) FROM ORVEK_VEN.GRANDE WHERE ID = 2", ",1234567890123456789", "kept in a column"},
    };
    check(cases);
    EXPECT_EQ(ask("UPDATE ORVEK_VEN.GRANDE SET P = 12345678901234567890123456789012345678, Q = 123456789012345678.555 WHERE ID = 1"), "1 rows");
    EXPECT_EQ(ask("SELECT TO_CHAR(P) || ' ' || TO_CHAR(Q) FROM ORVEK_VEN.GRANDE WHERE ID = 1"),
              "12345678901234567890123456789012345678 123456789012345678,56");
    EXPECT_EQ(ask("UPDATE ORVEK_VEN.GRANDE SET C = 12345678901234567890 WHERE ID = 1"),
              "ORA-01438: value larger than specified precision allowed for this column");
    EXPECT_EQ(ask("UPDATE ORVEK_VEN.GRANDE SET Q = 12345678901234567890 WHERE ID = 1"),
              "ORA-01438: value larger than specified precision allowed for this column");
}

// A column holding long numbers beside ordinary ones: SQLite would order every long number
// (kept as bytes) after every other number, and give MIN and MAX the wrong row.
TEST_F(DocumentedNumbers, OrderingMinAndMaxAreExact) {
    const Case cases[] = {
        {"SELECT ID FROM ORVEK_VEN.GRANDE ORDER BY V", "3;2;4;1", "ascending: -9.8E19, 0.12..., 5, 1.2E22"},
        {"SELECT ID FROM ORVEK_VEN.GRANDE ORDER BY V DESC", "1;4;2;3", "descending"},
        {"SELECT ID, TO_CHAR(V) FROM ORVEK_VEN.GRANDE ORDER BY 2", "2|,1234567890123456789;3|-98765432109876543210;1|12345678901234567890123;4|5",
         "ORDER BY a position orders by the item's value: here a text"},
        {"SELECT ID, V VALOR FROM ORVEK_VEN.GRANDE ORDER BY 2", "3|-9.8765432109876543e+19;2|0.12345678901234568;4|5;1|1.2345678901234568e+22",
         "ORDER BY a position (a long number reads as the nearest double)"},
        {"SELECT ID FROM ORVEK_VEN.GRANDE G ORDER BY G.V, ID", "3;2;4;1", "a qualified column"},
        {"SELECT ID, -V AS V FROM ORVEK_VEN.GRANDE ORDER BY V", "1|-1.2345678901234568e+22;4|-5;2|-0.12345678901234568;3|9.8765432109876543e+19",
         "an alias names the select item, not the table's column"},
        {"SELECT ID FROM ORVEK_VEN.GRANDE ORDER BY V * 2", "3;2;4;1", "an expression"},
        {"SELECT ROWNUM N, ID FROM ORVEK_VEN.GRANDE ORDER BY N DESC", "4|4;3|3;2|2;1|1", "ROWNUM is numbered once per row"},
        {"SELECT ID, V FROM ORVEK_VEN.GRANDE WHERE ID < 3 UNION ALL SELECT ID, V FROM ORVEK_VEN.GRANDE WHERE ID >= 3 ORDER BY 2, 1",
         "3|-9.8765432109876543e+19;2|0.12345678901234568;4|5;1|1.2345678901234568e+22", "a compound query by position"},
        {"SELECT ID, V VALOR FROM ORVEK_VEN.GRANDE WHERE ID < 3 UNION SELECT 9, 1 FROM DUAL ORDER BY VALOR DESC",
         "1|1.2345678901234568e+22;9|1;2|0.12345678901234568", "a compound query by a column's name"},
        {"SELECT ID FROM (SELECT ID, V FROM ORVEK_VEN.GRANDE) ORDER BY V", "3;2;4;1", "a column of a subquery"},
        {"SELECT ID, ROW_NUMBER() OVER (ORDER BY V) FROM ORVEK_VEN.GRANDE ORDER BY ID", "1|4;2|2;3|1;4|3", "an analytic ORDER BY"},
        {"SELECT TO_CHAR(MIN(V)) || ' ' || TO_CHAR(MAX(V)) FROM ORVEK_VEN.GRANDE", "-98765432109876543210 12345678901234567890123", "MIN and MAX"},
        {"SELECT TO_CHAR(MIN(V)) FROM ORVEK_VEN.GRANDE WHERE ID IN (2, 4)", ",1234567890123456789", "a long fraction below 5"},
        {"SELECT MAX(V) FROM ORVEK_VEN.GRANDE WHERE ID IN (2, 4)", "5", "an ordinary number keeps its form"},
        {"SELECT ID, TO_CHAR(M) FROM (SELECT ID, MIN(V) OVER () M FROM ORVEK_VEN.GRANDE) WHERE ID = 4", "4|-98765432109876543210",
         "MIN as an analytic function"},
        {"SELECT ID, TO_CHAR(MAX(V) OVER (ORDER BY ID ROWS BETWEEN 1 PRECEDING AND CURRENT ROW)) FROM ORVEK_VEN.GRANDE ORDER BY ID",
         "1|12345678901234567890123;2|12345678901234567890123;3|,1234567890123456789;4|5", "MAX over a moving window"},
        {"SELECT MIN(V) FROM ORVEK_VEN.GRANDE WHERE ID > 10", "NULL", "no rows"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.GRANDE WHERE V = (SELECT MIN(V) FROM ORVEK_VEN.GRANDE)", "1", "MIN gives back the stored value"},
        {"SELECT TO_CHAR(GREATEST(5, 12345678901234567890)) || ' ' || TO_CHAR(LEAST(5, -12345678901234567890)) FROM DUAL",
         "12345678901234567890 -12345678901234567890", "GREATEST and LEAST"},
        {"SELECT ID FROM ORVEK_VEN.GRANDE WHERE V IN (12345678901234567890123, 5) ORDER BY ID", "1;4", "IN"},
    };
    for (const Case& c : cases) EXPECT_EQ(rows(c.sql), c.expected) << c.why << "\n  " << c.sql;
}

TEST_F(DocumentedNumbers, GroupingAndConversionsKeepOneForm) {
    const Case cases[] = {
        {"SELECT COUNT(DISTINCT V) FROM (SELECT V FROM ORVEK_VEN.GRANDE UNION ALL SELECT V + 0 FROM ORVEK_VEN.GRANDE)", "4",
         "a computed long number is the stored one"},
        {"SELECT COUNT(*) FROM (SELECT V FROM ORVEK_VEN.GRANDE UNION ALL SELECT V * 1 FROM ORVEK_VEN.GRANDE) GROUP BY V ORDER BY 1", "2;2;2;2",
         "GROUP BY"},
        {"SELECT ID FROM ORVEK_VEN.GRANDE WHERE V = TO_NUMBER('12345678901234567890123')", "1", "TO_NUMBER keeps every digit"},
        {"SELECT ID FROM ORVEK_VEN.GRANDE WHERE V = '12345678901234567890123'", "1", "a text compared with a long number"},
        {"SELECT TO_CHAR(TO_NUMBER('123456789012345678,5')) FROM DUAL", "123456789012345678,5", "TO_NUMBER of a long decimal text"},
        {"SELECT COUNT(DISTINCT X) FROM (SELECT TO_NUMBER('12345678901234567890123') X FROM DUAL UNION ALL SELECT V FROM ORVEK_VEN.GRANDE WHERE ID = 1)",
         "1", "DISTINCT over a converted text and the stored number"},
    };
    for (const Case& c : cases) EXPECT_EQ(rows(c.sql), c.expected) << c.why << "\n  " << c.sql;
    EXPECT_EQ(ask("UPDATE ORVEK_VEN.GRANDE SET P = '98765432109876543210987' WHERE ID = 1"), "1 rows");
    EXPECT_EQ(ask("SELECT TO_CHAR(P) FROM ORVEK_VEN.GRANDE WHERE ID = 1"), "98765432109876543210987");
    db::oracle::Binds b{{"T", core::Variant(std::string("12345678901234567890123"))}};
    EXPECT_EQ(ask("SELECT ID FROM ORVEK_VEN.GRANDE WHERE V = :T", b), "1") << "a text bind against a long number";
}

}  // namespace
