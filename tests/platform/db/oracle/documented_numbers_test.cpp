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

}  // namespace
