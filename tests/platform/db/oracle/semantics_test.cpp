// Oracle's documented semantics where the screens rely on them, one table of cases per class:
// the statement, what Oracle answers (first row, or the error), and why.
#include <gtest/gtest.h>
#include <cstdio>
#include "platform/core/Clock.h"
#include "platform/db/oracle/EmbeddedDriver.h"
#include "platform/db/oracle/NlsFormat.h"
#include "platform/db/oracle/OraError.h"

using namespace db::oracle;

namespace {

const char* const kSchema[] = {
    "CREATE TABLE ORVEK_VEN.TITULO (ID NUMBER(10) PRIMARY KEY, VALOR NUMBER(15,2), QUANTIDADE NUMBER(15,3),"
    " NOME VARCHAR2(10), SIGLA CHAR(3), VENCIMENTO DATE)",
    "CREATE SEQUENCE ORVEK_VEN.SQ_TITULO START WITH 1",
    "CREATE TABLE ORVEK_VEN.LIMITE (CODIGO NUMBER(5) PRIMARY KEY, LIMITE NUMBER(15,2))",
    "INSERT INTO ORVEK_VEN.LIMITE VALUES (1, 1)",
    "INSERT INTO ORVEK_VEN.LIMITE VALUES (2, 0.3)",
};

struct Case {
    const char* sql;
    const char* expected;
    const char* why;
};

class Semantics : public ::testing::Test {
protected:
    void SetUp() override {
        connection_ = std::make_unique<EmbeddedConnection>(":memory:");
        engine_ = &connection_->engine();
        engine_->session().clock = std::make_shared<core::FixedClock>(core::EncodeDateTime(2026, 3, 14, 9, 26, 53));
        for (const char* s : kSchema) engine_->run(s);
    }

    static std::string render(const core::Variant& v, bool date) {
        if (v.isNull()) return "NULL";
        if (date || v.type() == core::VarType::Date) {
            Nls nls;
            return FormatDate(v.toDateTime(), "YYYY-MM-DD HH24:MI:SS", nls);
        }
        if (v.type() == core::VarType::Double) {
            char buf[40];
            std::snprintf(buf, sizeof buf, "%.17g", v.toDouble());  // every binary digit shows
            return buf;
        }
        return v.toString();
    }

    std::string ask(const std::string& sql, Binds binds = {}) {
        try {
            Result r = engine_->run(sql, binds);
            if (!r.isQuery) return std::to_string(r.rowsAffected) + " rows";
            if (r.rows.empty()) return "no rows";
            std::string out;
            for (std::size_t i = 0; i < r.rows[0].size(); ++i) out += (i ? "|" : "") + render(r.rows[0][i], r.dateColumns[i]);
            return out;
        } catch (const core::DatabaseError& e) {
            return e.message();
        }
    }

    void check(const Case* cases, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(ask(cases[i].sql), cases[i].expected) << cases[i].why << "\n  " << cases[i].sql;
    }

    std::unique_ptr<EmbeddedConnection> connection_;
    Engine* engine_ = nullptr;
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
        {"SELECT 9223372036854775807 + 1 FROM DUAL", "ORA-01426: numeric overflow", "past what is kept raises, never wraps"},
        {"SELECT 4611686018427387904 * 4 FROM DUAL", "ORA-01426: numeric overflow", "a product past 64 bits"},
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
    };
    check(cases, std::size(cases));
}

}  // namespace
