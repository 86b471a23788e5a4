// What the built-ins and NUMBER arithmetic hand SQLite, kind and value: the list statements
// read these values as they are (an INTEGER 3 is not a REAL 3, a long number stays a BLOB), so
// every case names the storage class with the exact value.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>

#include "CaseTable.h"
#include "platform/db/oracle/Decimal.h"

using oracletest::Case;

namespace {

// Row 1 holds 23 digits, more than a 64-bit integer can take, so it exercises long numbers read
// from a column. Row 2 supplies NULLs. Row 3 holds 2.675 as a number and the same value as text
// with the session's decimal comma. The unnamed namespace keeps this kSchema apart from the engine
// tests' array of the same name.
const char* const kSchema[] = {
    "CREATE TABLE ORVEK_VEN.VALORES (ID NUMBER(10) PRIMARY KEY, N NUMBER, T VARCHAR2(20))",
    "INSERT INTO ORVEK_VEN.VALORES (ID, N, T) VALUES (1, 12345678901234567890123, 'KG')",
    "INSERT INTO ORVEK_VEN.VALORES (ID, N, T) VALUES (2, NULL, NULL)",
    "INSERT INTO ORVEK_VEN.VALORES (ID, N, T) VALUES (3, 2.675, '2,675')",
};

// Checks results below the level of the driver. The engine translates the Oracle text, and then
// SQLite itself prepares and steps it, so the storage class can be read before a conversion hides
// it. The inherited ask remains the way to run a statement with binds, since value binds nothing.
class FunctionValues : public oracletest::CaseTable {
protected:
    // No statement here reads SYSDATE, so the expected values do not depend on this time.
    void SetUp() override { Open(core::EncodeDateTime(2026, 12, 18, 9, 0, 0), kSchema); }

    // The first column of the translated statement's first row, as SQLite holds it:
    // "I:5", "R:2.5" (every binary digit), "T:text", "N:digits" for a long number, "NULL".
    std::string value(const std::string& sql) {
        // The statement has to run on the engine's own connection, the one that Open was given the
        // schema for. The handle is borrowed and must not be closed here.
        sqlite3* db = engine_->handle();
        sqlite3_stmt* st = nullptr;
        std::string out;
        try {
            auto tr = engine_->translate(sql);
            // When preparing fails, SQLite leaves st null, so this early return has nothing to
            // finalize. On success SQLite keeps its own copy of the SQL, so the translation may go
            // out of scope before the statement is stepped.
            if (sqlite3_prepare_v2(db, tr->sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return sqlite3_errmsg(db);
        } catch (const core::DatabaseError& e) {
            return e.message();
        }
        // Some errors appear only while the row is being computed. They come back as message text
        // just like those thrown by translate, so a case can expect an ORA message without knowing
        // which stage refuses it.
        const int rc = sqlite3_step(st);
        if (rc != SQLITE_ROW) {
            // The message is copied into out before the statement is finalized, because SQLite may
            // overwrite its error text on a later call.
            out = rc == SQLITE_DONE ? "no rows" : sqlite3_errmsg(db);
            sqlite3_finalize(st);
            return out;
        }
        char buf[64];
        // The type is asked for before the value is read, since SQLite leaves it undefined after a
        // converting read. Each branch then uses the accessor of its own class, so nothing is
        // converted.
        switch (sqlite3_column_type(st, 0)) {
        case SQLITE_INTEGER: out = "I:" + std::to_string(sqlite3_column_int64(st, 0)); break;
        case SQLITE_FLOAT:
            // Seventeen significant digits identify a double exactly, so neighbouring values print
            // differently: 0.3 gives 0.29999999999999999, while the binary sum of 0.1 and 0.2
            // would give 0.30000000000000004. Trailing zeros are dropped, so a REAL 3 prints as
            // R:3 and only the prefix separates it from I:3.
            std::snprintf(buf, sizeof buf, "R:%.17g", sqlite3_column_double(st, 0));
            out = buf;
            break;
        case SQLITE_TEXT: out = std::string("T:") + reinterpret_cast<const char*>(sqlite3_column_text(st, 0)); break;
        case SQLITE_BLOB: {
            auto d = db::oracle::LongNumberOf(sqlite3_column_blob(st, 0), sqlite3_column_bytes(st, 0));
            // The point is fixed here, so the text does not follow the session's decimal comma. A
            // value below one has no leading zero, as in N:.2469135780246913578. A blob that is
            // not a long number shows only its size, which makes a mismatch visible instead of
            // crashing the test.
            out = d ? "N:" + db::oracle::DecimalText(*d, '.') : "B:" + std::to_string(sqlite3_column_bytes(st, 0)) + " bytes";
            break;
        }
        // NULL is the one storage class not handled above.
        default: out = "NULL";
        }
        // The value has already been copied into out, because SQLite's text and blob pointers end
        // with the statement. A statement left open would keep the connection from closing.
        sqlite3_finalize(st);
        return out;
    }

    // Taking the array by reference lets the compiler work out its length, so a table can grow
    // without a separate count. The cases only read, so unlike the engine test's table their order
    // does not matter.
    template <std::size_t N>
    void checkValues(const Case (&cases)[N]) {
        for (const Case& c : cases) EXPECT_EQ(value(c.sql), c.expected) << c.why << "\n  " << c.sql;
    }
};

// Rounding must work on the decimal digits, not on the double. The double nearest 2.675 lies
// slightly below it, at 2.6749999999999998, and rounding that would give 2.67. The expected answer
// is 2.68, whose nearest double prints as 2.6800000000000002.
TEST_F(FunctionValues, RoundGivesTheDecimalRoundedHalfAwayFromZero) {
    // A whole result becomes an INTEGER even when places were asked for: 9.995 to 2 places is
    // 10.00, stored as 10. The places are cut to a whole number, so 2.9 acts as 2, and negative
    // places round left of the point, where -3 turns 1234567890123456789 into 1234567890123457000.
    // For the product, 12.345 * 3 is exactly 37.035, a tie that goes up to 37.04.
    const Case cases[] = {
        {"SELECT ROUND(2.675, 2) FROM DUAL", "R:2.6800000000000002", "the decimal 2.675, not its binary value below it"},
        {"SELECT ROUND(-2.675, 2) FROM DUAL", "R:-2.6800000000000002", "negative: away from zero"},
        {"SELECT ROUND(1.005, 2) FROM DUAL", "R:1.01", "a tie in decimal"},
        {"SELECT ROUND(1.0049, 2) FROM DUAL", "I:1", "below the tie: a whole result is an INTEGER"},
        {"SELECT ROUND(0.5) FROM DUAL", "I:1", "no places"},
        {"SELECT ROUND(-0.5) FROM DUAL", "I:-1", "no places, negative"},
        {"SELECT ROUND(-0.4) FROM DUAL", "I:0", "no negative zero"},
        {"SELECT ROUND(-0.0001, 2) FROM DUAL", "I:0", "a negative value that rounds to zero"},
        {"SELECT ROUND(0.06, 1) FROM DUAL", "R:0.10000000000000001", "rounding up into a new digit"},
        {"SELECT ROUND(9.995, 2) FROM DUAL", "I:10", "carried into the whole part"},
        {"SELECT ROUND(0.000000123456, 8) FROM DUAL", "R:1.1999999999999999e-07", "small values"},
        {"SELECT ROUND(12.5, 5) FROM DUAL", "R:12.5", "fewer places than asked: as it is"},
        {"SELECT ROUND(123456789012345, 2) FROM DUAL", "I:123456789012345", "an INTEGER of 15 digits"},
        {"SELECT ROUND(-987654321, 0) FROM DUAL", "I:-987654321", "a negative INTEGER"},
        {"SELECT ROUND(99999999999999.95, 1) FROM DUAL", "I:100000000000000", "16 digits after the carry"},
        {"SELECT ROUND(1234.5678, -2) FROM DUAL", "I:1200", "places left of the point"},
        {"SELECT ROUND(2.675, 2.9) FROM DUAL", "R:2.6800000000000002", "the places truncated"},
        {"SELECT ROUND(2.675, 400) FROM DUAL", "R:2.6749999999999998", "places held within NUMBER's range"},
        {"SELECT ROUND('2,675', 2) FROM DUAL", "R:2.6800000000000002", "text read by the session's decimal character"},
        {"SELECT ROUND(NULL, 2) FROM DUAL", "NULL", "NULL value"},
        {"SELECT ROUND(2.5, NULL) FROM DUAL", "NULL", "NULL places"},
        {"SELECT ROUND(N, 2) FROM ORVEK_VEN.VALORES WHERE ID = 3", "R:2.6800000000000002", "a column"},
        {"SELECT ROUND(12345678901234567890.55, 1) FROM DUAL", "N:12345678901234567890.6", "a long number"},
        {"SELECT ROUND(12.345 * 3, 2) FROM DUAL", "R:37.039999999999999", "of a product"},
        {"SELECT ROUND(1234567890123456, 2) FROM DUAL", "I:1234567890123456", "an INTEGER of 16 digits keeps them all"},
        {"SELECT ROUND(-9223372036854775807) FROM DUAL", "I:-9223372036854775807", "the widest INTEGER"},
        {"SELECT ROUND(1234567890123456789, -3) FROM DUAL", "I:1234567890123457000", "a wide INTEGER left of the point"},
    };
    checkValues(cases);
}

// Equal numbers must end in the same storage form however they were computed. In these cases a
// whole result that fits 64 bits is an INTEGER, another result of up to 15 significant digits is a
// REAL, and a longer exact one is a long number. A quotient that does not end becomes the nearest
// REAL.
TEST_F(FunctionValues, ArithmeticGivesTheExactDecimalInItsOneForm) {
    // Significant digits decide, not size. 3037000500 squared is 9223372037000250000, past 64 bits
    // but only 15 digits before its zeros, so it is a REAL. 9223372036854775808 needs all 19
    // digits and becomes a long number. 0.3 / 0.1 must be exactly 3, where binary division gives
    // 2.9999999999999996. In the last case the date is held as 46374 days, and 0.25 adds six
    // hours.
    const Case cases[] = {
        {"SELECT 0.1 + 0.2 FROM DUAL", "R:0.29999999999999999", "0.3, not 0.30000000000000004"},
        {"SELECT 1.5 * 4 FROM DUAL", "I:6", "a whole product is an INTEGER"},
        {"SELECT 2.25 * 1.1 FROM DUAL", "R:2.4750000000000001", "decimals multiplied"},
        {"SELECT 12 * 1.25 * 3 FROM DUAL", "I:45", "a chain of products"},
        {"SELECT 1.23456789012345 * 10 FROM DUAL", "R:12.3456789012345", "15 digits stay a REAL"},
        {"SELECT 123456789.123456 * 1000000.5 FROM DUAL", "N:123456850851850.561728", "past 64 bits: a long number"},
        {"SELECT 1.5 - 1.5 FROM DUAL", "I:0", "a zero difference"},
        {"SELECT -0.0 * 5 FROM DUAL", "I:0", "negative zero"},
        {"SELECT 0.000001 + 1000000 FROM DUAL", "R:1000000.000001", "scales far apart"},
        {"SELECT 0.0000000000000000001 + 1 FROM DUAL", "N:1.0000000000000000001", "scales 19 apart"},
        {"SELECT 9223372036854775800 + 7 FROM DUAL", "I:9223372036854775807", "the largest INTEGER"},
        {"SELECT 9223372036854775800 + 8 FROM DUAL", "N:9223372036854775808", "one past it: a long number"},
        {"SELECT 4611686018427387904 * 2 FROM DUAL", "N:9223372036854775808", "a product one past it"},
        {"SELECT 4611686018427387904 * -2 FROM DUAL", "I:-9223372036854775808", "the smallest INTEGER"},
        {"SELECT 3037000500 * 3037000500 FROM DUAL", "R:9.2233720370002493e+18", "a square past 64 bits: 15 digits, a REAL"},
        {"SELECT 9007199254740993 + 0.5 FROM DUAL", "N:9007199254740993.5", "2^53 + 1.5 exactly"},
        {"SELECT 0.1234567890123456789 * 2 FROM DUAL", "N:.2469135780246913578", "a long fraction"},
        {"SELECT 10 / 4 FROM DUAL", "R:2.5", "a quotient that ends"},
        {"SELECT 6 / 3 FROM DUAL", "I:2", "a whole quotient"},
        {"SELECT 0.3 / 0.1 FROM DUAL", "I:3", "decimals divided exactly"},
        {"SELECT 1 / 3 FROM DUAL", "R:0.33333333333333331", "a quotient that does not end: the nearest REAL"},
        {"SELECT 2 / 3 FROM DUAL", "R:0.66666666666666663", "rounded up in its last digit"},
        {"SELECT -7 / 2 FROM DUAL", "R:-3.5", "negative"},
        {"SELECT 12345678901234567890 / 3 FROM DUAL", "I:4115226300411522630", "a long number divided back into 64 bits"},
        {"SELECT 12345678901234567891 / 7 FROM DUAL", "R:1.763668414462081e+18", "a long quotient that does not end"},
        {"SELECT 1 / 0.0000007 FROM DUAL", "R:1428571.4285714286", "a small divisor"},
        {"SELECT 1E-120 / 3 FROM DUAL", "R:3.3333333333333331e-121", "very small"},
        {"SELECT 1 / 0 FROM DUAL", "ORA-01476: divisor is equal to zero", "division by zero"},
        {"SELECT '1,5' * 2 FROM DUAL", "I:3", "text read as a number"},
        {"SELECT NULL * 2 FROM DUAL", "NULL", "NULL"},
        {"SELECT N * 2 FROM ORVEK_VEN.VALORES WHERE ID = 1", "N:24691357802469135780246", "a long column"},
        {"SELECT N - N FROM ORVEK_VEN.VALORES WHERE ID = 1", "I:0", "a long column back to zero"},
        {"SELECT TO_DATE('18/12/2026', 'DD/MM/YYYY') + 0.25 FROM DUAL", "R:46374.25", "a date and a fraction of a day"},
    };
    checkValues(cases);
}

// This goes through ask because the divisors have to arrive as bound REALs, which value cannot
// supply.
TEST_F(FunctionValues, DividingByAValueBelowNumbersRangeIsDivisionByZero) {
    // A bound REAL below 1E-130 is zero as a NUMBER: the division is refused, not carried out.
    db::oracle::Binds binds{{"X", core::Variant(1e-300)}};
    EXPECT_EQ(ask("SELECT 1 / :X FROM DUAL", binds), "ORA-01476: divisor is equal to zero");
    // 5e-324 is the smallest positive double. Dividing 10 by it in binary would overflow to
    // infinity, whereas the first divisor would still give a finite 1e300, so the two binds cover
    // different ways of going wrong.
    db::oracle::Binds tiny{{"X", core::Variant(5e-324)}};
    EXPECT_EQ(ask("SELECT 10 / :X FROM DUAL", tiny), "ORA-01476: divisor is equal to zero");
}

// Both functions must return the chosen value in its own storage form, so a long number passes
// through NVL without losing digits. The exception is a type set by an earlier argument: NVL(5,
// 'x') fails although 5 is not NULL, because the text must still convert to a number.
TEST_F(FunctionValues, NvlAndDecodeHandBackTheChosenValue) {
    // In DECODE the first search value sets how values are compared, and the first result sets
    // what kind is returned. Against '2,5' the number 2.5 is compared as text, but against 2 the
    // text 'x' has to convert and fails. DECODE(2, 1, 0, '5') returns the number 5, since the
    // first result is 0. The pair 9007199254740993 and 9007199254740992 would be equal as doubles,
    // so it shows that INTEGERs are compared without going through REAL.
    const Case cases[] = {
        {"SELECT NVL(NULL, 0) FROM DUAL", "I:0", "the second when the first is NULL"},
        {"SELECT NVL(1.5, 0) FROM DUAL", "R:1.5", "the first as it is"},
        {"SELECT NVL(NULL, 'abc') FROM DUAL", "T:abc", "text"},
        {"SELECT NVL('', 'x') FROM DUAL", "T:x", "'' is NULL"},
        {"SELECT NVL(N, 0) FROM ORVEK_VEN.VALORES WHERE ID = 1", "N:12345678901234567890123", "a long number stays one"},
        {"SELECT NVL(N, 0) FROM ORVEK_VEN.VALORES WHERE ID = 2", "I:0", "a NULL column"},
        {"SELECT NVL(5, 'x') FROM DUAL", "ORA-01722: invalid number", "a number first: the text must be a number"},
        {"SELECT DECODE('U', 'U', 'Und', 'Peso') FROM DUAL", "T:Und", "text matched"},
        {"SELECT DECODE('u', 'U', 'Und', 'Peso') FROM DUAL", "T:Peso", "text matched byte for byte"},
        {"SELECT DECODE('Ua', 'U', 'Und', 'Peso') FROM DUAL", "T:Peso", "a longer text is another"},
        {"SELECT DECODE(T, 'KG', 1, 0) FROM ORVEK_VEN.VALORES WHERE ID = 1", "I:1", "a column"},
        {"SELECT DECODE(T, 'KG', 1, 0) FROM ORVEK_VEN.VALORES WHERE ID = 2", "I:0", "a NULL column takes the default"},
        {"SELECT DECODE(9007199254740993, 9007199254740992, 'a', 'b') FROM DUAL", "T:b", "INTEGERs past 2^53 told apart"},
        {"SELECT DECODE(9007199254740993, 9007199254740993, 'a', 'b') FROM DUAL", "T:a", "and matched"},
        {"SELECT DECODE(NULL, NULL, 'n', 'x') FROM DUAL", "T:n", "NULL matches NULL"},
        {"SELECT DECODE('', NULL, 'n', 'x') FROM DUAL", "T:n", "'' is NULL"},
        {"SELECT DECODE(1, 1.0, 'a', 'b') FROM DUAL", "T:a", "numbers by value"},
        {"SELECT DECODE(0.1 + 0.2, 0.3, 'a', 'b') FROM DUAL", "T:a", "a decimal sum"},
        {"SELECT DECODE(2, '2', 'a', 'b') FROM DUAL", "T:a", "a text search value: compared as text"},
        {"SELECT DECODE(2.5, '2,5', 'a', 'b') FROM DUAL", "T:a", "a number as text by the session"},
        {"SELECT DECODE('2', 2, 'a', 'b') FROM DUAL", "T:a", "a number search value: the text converts"},
        {"SELECT DECODE('x', 2, 'a', 'b') FROM DUAL", "ORA-01722: invalid number", "text that is no number"},
        {"SELECT DECODE(N, 12345678901234567890123, 'a', 'b') FROM ORVEK_VEN.VALORES WHERE ID = 1", "T:a", "a long number"},
        {"SELECT DECODE(2, 1, 0, '5') FROM DUAL", "I:5", "text read as a number when the first result is one"},
        {"SELECT DECODE(1, 1, '5', 0) FROM DUAL", "T:5", "the first result is text"},
        {"SELECT DECODE('C', 'A', 1, 'B', 2, 'C', 3, 'D', 4, 0) FROM DUAL", "I:3", "many search values"},
        {"SELECT DECODE('E', 'A', 1, 'B', 2, 'C', 3, 'D', 4, 0) FROM DUAL", "I:0", "the default"},
        {"SELECT DECODE('E', 'A', 1, 'B', 2) FROM DUAL", "NULL", "no default"},
        {"SELECT DECODE(1, 1, 12345678901234567890) FROM DUAL", "N:12345678901234567890", "a long result"},
    };
    checkValues(cases);
}

// The result is text even when the operands are numbers, and it is NULL only when no operand has
// text to give.
TEST_F(FunctionValues, ConcatenationJoinsTheTextsOfItsOperands) {
    // Numbers are written with the session's decimal character: row 3 joins 2.675 as 2,675 with
    // its text 2,675 to give 2,6752,675. In 1.5 || '' the empty text counts as NULL and is left
    // out, but the number still becomes text. The two wide numbers check that the conversion does
    // not pass through a double, which would lose their last digits.
    const Case cases[] = {
        {"SELECT 'a' || NULL || 'b' FROM DUAL", "T:ab", "NULL operands are left out"},
        {"SELECT 'Nota: ' || 5 || ' Série: ' || 'A' FROM DUAL", "T:Nota: 5 Série: A", "numbers and text"},
        {"SELECT 1.5 || '' FROM DUAL", "T:1,5", "a REAL in the session's decimal character"},
        {"SELECT 9223372036854775807 || 'x' FROM DUAL", "T:9223372036854775807x", "every digit of an INTEGER"},
        {"SELECT 12345678901234567890 || 'x' FROM DUAL", "T:12345678901234567890x", "a long number keeps every digit"},
        {"SELECT N || T FROM ORVEK_VEN.VALORES WHERE ID = 3", "T:2,6752,675", "columns"},
        {"SELECT NULL || NULL FROM DUAL", "NULL", "nothing"},
        {"SELECT '' || '' FROM DUAL", "NULL", "empty texts are NULL"},
        {"SELECT CONCAT('a', 'b') FROM DUAL", "T:ab", "CONCAT"},
    };
    checkValues(cases);
}

}  // namespace
