// DECODE evaluates only the result it chooses, as Oracle does; NVL still evaluates both its
// arguments, as Oracle does; and both give the same values and types as before, whether they
// run as CASE and COALESCE or as the functions.
#include <gtest/gtest.h>

#include "platform/db/oracle/EmbeddedDriver.h"
#include "platform/core/Exceptions.h"

using namespace db::oracle;

namespace {

// Evaluates DECODE and NVL expressions over a four-row table and checks both what they give and
// what they leave unevaluated. A new in-memory connection is filled before each test, and e points
// into it, so it is valid only while connection_ lives. The rows offer a matching key, a different
// key, NULLs in all but the ID, and a lower-case 'u' with Q at 0. Whether a result was evaluated
// is shown by a division by zero, which raises an error as soon as it is computed.
class ChosenBranch : public ::testing::Test {
protected:
    void SetUp() override {
        connection_ = std::make_unique<EmbeddedConnection>(":memory:");
        e = &connection_->engine();
        e->run("CREATE TABLE ORVEK_VEN.T (ID NUMBER(10) PRIMARY KEY, K VARCHAR2(1), N NUMBER(1), Q NUMBER(15,3), P NUMBER(15,3), "
               "S VARCHAR2(10))");
        e->run("INSERT INTO ORVEK_VEN.T VALUES (1, 'U', 1, 2.5, NULL, 'x')");
        e->run("INSERT INTO ORVEK_VEN.T VALUES (2, 'P', 0, 3, 1.25, NULL)");
        e->run("INSERT INTO ORVEK_VEN.T VALUES (3, NULL, NULL, NULL, NULL, NULL)");
        e->run("INSERT INTO ORVEK_VEN.T VALUES (4, 'u', 1, 0, 0.1, '7')");
    }
    // Each row's value of the expression: numbers bare (in the session's decimal comma), text
    // quoted, NULL by name.
    std::string values(const std::string& expression) {
        // ORDER BY ID fixes the place of each value: the expected strings list rows 1 to 4 from
        // left to right.
        auto r = e->run("SELECT " + expression + " FROM ORVEK_VEN.T ORDER BY ID");
        std::string out;
        for (const auto& row : r.rows) {
            const core::Variant& v = row[0];
            // An empty out marks the first row. That works because NULL is spelled out and an
            // empty text would still bring its quotes.
            out += out.empty() ? "" : " | ";
            // The quotes keep '1' and 1 apart, so a comparison of strings checks the type of the
            // result as well as its value.
            out += v.isNull() ? "NULL" : v.isString() ? "'" + v.toString() + "'" : v.toString();
        }
        return out;
    }
    std::unique_ptr<EmbeddedConnection> connection_;
    Engine* e = nullptr;
};

}  // namespace

TEST_F(ChosenBranch, ResultsNotChosenAreNotEvaluated) {
    struct Caso {
        const char* expression;
        const char* expected;
    };
    // All run on row 1 (K 'U', N 1, Q 2.5, P NULL). In four of the five, the result not chosen
    // divides by zero. In the other, NVL(P, 0) gives 0, so Q * 2 = 5 is chosen over Q / P.
    const Caso casos[] = {
        {"DECODE(K, 'U', 1, 1 / 0)", "1"},
        {"DECODE(N, 1, Q, Q / 0)", "2,5"},
        {"DECODE(N, 0, Q / 0, 1, Q)", "2,5"},
        {"DECODE(NVL(P, 0), 0, Q * 2, Q / P)", "5"},
        {"DECODE(N, 1, NVL(P, Q), 1 / 0)", "2,5"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.expression);
        auto r = e->run(std::string("SELECT ") + c.expression + " FROM ORVEK_VEN.T WHERE ID = 1");
        // Ends the test when the row count is wrong, since the next line indexes the first row.
        ASSERT_EQ(r.rows.size(), 1u);
        EXPECT_EQ(r.rows[0][0].toString(), c.expected);
    }
    // A chosen result still fails, and NVL's second argument is evaluated whatever the first.
    for (const char* sql : {"SELECT DECODE(K, 'P', 1 / 0, 1) FROM ORVEK_VEN.T WHERE ID = 2",
                            "SELECT NVL(Q, 1 / 0) FROM ORVEK_VEN.T WHERE ID = 1",
                            "SELECT NVL(NVL(P, Q), Q / 0) FROM ORVEK_VEN.T WHERE ID = 1"}) {
        SCOPED_TRACE(sql);
        // The line after run is reached only if nothing was thrown. Row 2 has K 'P', so the first
        // statement does choose its 1 / 0.
        try {
            e->run(sql);
            ADD_FAILURE() << "no division by zero";
        } catch (const core::DatabaseError& x) {
            EXPECT_STREQ(x.what(), "ORA-01476: divisor is equal to zero");
        }
    }
}

TEST_F(ChosenBranch, ValuesAndTypesAreTheFunctions) {
    struct Caso {
        const char* expression;
        const char* expected;
        const char* why;
    };
    // The first result sets the type: after 'um' the 0 chosen in row 2 comes out as '0', and after
    // 5 the default '7' comes out as the number 7. Row 3's NULL key equals no search value except
    // NULL. Row 4's 'u' isn't 'U', so it takes the default, or NULL when there is none.
    const Caso casos[] = {
        {"DECODE(K, 'U', 'Und', 'Peso')", "'Und' | 'Peso' | 'Peso' | 'Peso'", "text against text, case counts"},
        {"DECODE(K, 'U', 1, 'P', 2)", "1 | 2 | NULL | NULL", "no default"},
        {"DECODE(K, 'U', Q, P)", "2,5 | 1,25 | NULL | 0,1", "number columns as results"},
        {"DECODE(N, 1, Q, 0)", "2,5 | 0 | 0 | 0", "a number against whole numbers"},
        {"DECODE(NVL(P, 0), 0, Q, P)", "2,5 | 1,25 | NULL | 0,1", "an expression against a number"},
        {"DECODE(Q, 0, NULL, Q / Q)", "'1' | '1' | NULL | NULL", "the guard against a division by zero; a NULL first result makes it text"},
        {"DECODE(K, 'U', DECODE(N, 1, 'a', 'b'), 'c')", "'a' | 'c' | 'c' | 'c'", "nested"},
        {"NVL(P, Q)", "2,5 | 1,25 | NULL | 0,1", "two number columns"},
        {"NVL(P, 0) + NVL(Q, 0)", "2,5 | 4,25 | 0 | 0,1", "in arithmetic"},
        // These keep the functions' own conversions.
        {"DECODE(K, NULL, 'nulo', 'outro')", "'outro' | 'outro' | 'nulo' | 'outro'", "NULL as a search value matches NULL"},
        {"DECODE(N, 1, 5, '7')", "5 | 7 | 7 | 5", "a text result read as a number after a number"},
        {"DECODE(K, 'U', S, 'P', 'p')", "'x' | 'p' | NULL | NULL", "a text column among the results"},
        {"DECODE(N, 1, 'um', 0, 0)", "'um' | '0' | NULL | 'um'", "mixed results: text after a text first result"},
        {"NVL(S, 'z')", "'x' | 'z' | 'z' | '7'", "text"},
        {"NVL(N, '9')", "1 | 0 | 9 | 1", "a number and text"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.expression) + ": " + c.why);
        EXPECT_EQ(values(c.expression), c.expected);
    }
}

TEST_F(ChosenBranch, GroupedByTheSameExpression) {
    // Row 1 alone is 'Und', with 2.5. Rows 2, 3 and 4 fall under 'Peso', the NULL key among them,
    // with 3 + 0 + 0 = 3. The DECODE of the select list must still count as the grouped expression
    // once both have been translated.
    auto r = e->run("SELECT DECODE(K, 'U', 'Und', 'Peso') G, SUM(NVL(Q, 0)) S FROM ORVEK_VEN.T GROUP BY DECODE(K, 'U', 'Und', 'Peso') ORDER BY 1");
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0][0].toString(), "Peso");
    EXPECT_EQ(r.rows[0][1].toString(), "3");
    EXPECT_EQ(r.rows[1][0].toString(), "Und");
    EXPECT_EQ(r.rows[1][1].toString(), "2,5");
}
