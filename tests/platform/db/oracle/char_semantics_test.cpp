// Oracle's rules for comparing text: blank-padded when both sides are CHAR (columns, CHAR
// expressions) or text literals, so CHAR columns of different lengths holding the same text
// are equal; non-padded as soon as one side is VARCHAR2 (or a bind, which the client sends as
// VARCHAR2). CHAR columns of one length keep their plain comparison, so an index serves it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "CaseTable.h"
#include "support/QueryPlan.h"

using oracletest::Case;

namespace {

// Runs Oracle comparisons over two small tables and in a few PL/SQL blocks and checks their
// answers, then checks through query plans that such comparisons still seek by index. The fixture
// opens an engine on this schema before each test, and the tests hand it SQL, as a table of cases
// or one statement at a time. SP and RJ are in the SIGLA of both tables under different lengths,
// while NOME holds 'SP ' with its blank and 'RJ' without one, so padded and exact comparison give
// different answers. The tests only read the tables, so none depends on another.
const char* const kSchema[] = {
    "CREATE TABLE ORVEK_VEN.UF3 (ID NUMBER(10) PRIMARY KEY, SIGLA CHAR(3), NOME VARCHAR2(20))",
    "CREATE TABLE ORVEK_VEN.UF5 (ID NUMBER(10) PRIMARY KEY, SIGLA CHAR(5), OUTRA CHAR(3))",
    "CREATE INDEX ORVEK_VEN.IX_UF5_SIGLA ON ORVEK_VEN.UF5 (SIGLA)",
    "CREATE INDEX ORVEK_VEN.IX_UF5_OUTRA ON ORVEK_VEN.UF5 (OUTRA)",
    "INSERT INTO ORVEK_VEN.UF3 (ID, SIGLA, NOME) VALUES (1, 'SP', 'SP ')",
    "INSERT INTO ORVEK_VEN.UF3 (ID, SIGLA, NOME) VALUES (2, 'RJ', 'RJ')",
    "INSERT INTO ORVEK_VEN.UF3 (ID, SIGLA, NOME) VALUES (3, 'SÃ', 'São Jorge')",
    "INSERT INTO ORVEK_VEN.UF5 (ID, SIGLA, OUTRA) VALUES (1, 'SP', 'SP')",
    "INSERT INTO ORVEK_VEN.UF5 (ID, SIGLA, OUTRA) VALUES (2, 'RJ   ', 'MG')",
    "INSERT INTO ORVEK_VEN.UF5 (ID, SIGLA, OUTRA) VALUES (3, 'MG', NULL)",
};

class CharSemantics : public oracletest::CaseTable {
protected:
    // The clock value is fixed, and no statement in these tests reads it. What matters is that the
    // schema is loaded before a test uses engine_.
    void SetUp() override { Open(core::EncodeDateTime(2026, 12, 18, 9, 0, 0), kSchema); }

    // Gives the plan as text, so that a test can look for an index name together with its key
    // condition. It needs the engine that SetUp opened.
    std::string plan(const std::string& oracle) { return support::QueryPlan(*engine_, oracle); }
};

// A count alone can hide which row matched: SIGLA = NOME gives 1 from row 1 ('SP ' on both sides),
// and RTRIM(SIGLA) = NOME also gives 1, but from row 2 ('RJ' on both sides), since the trimmed
// 'SP' no longer equals 'SP '.
TEST_F(CharSemantics, BlankPaddedOnlyBetweenCharOperands) {
    // The join counts come from 3 x 3 = 9 pairs. Two are equal (SP with SP, RJ with RJ), which
    // leaves 7 for <>. Only RJ against SP is lower, so < gives 1 and >= the other 8. SÃ sorts
    // above SP because the first byte of Ã is greater than P.
    const Case cases[] = {
        {"SELECT COUNT(*) FROM ORVEK_VEN.UF3 A JOIN ORVEK_VEN.UF5 B ON A.SIGLA = B.SIGLA", "2",
         "CHAR(3) and CHAR(5) holding the same text are equal"},
        {"SELECT B.ID FROM ORVEK_VEN.UF3 A, ORVEK_VEN.UF5 B WHERE A.ID = 2 AND B.SIGLA = A.SIGLA", "2",
         "the longer one on the left"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.UF3 A WHERE EXISTS (SELECT 1 FROM ORVEK_VEN.UF5 B WHERE B.SIGLA = A.SIGLA)", "2",
         "in a correlated subquery"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.UF3 A JOIN ORVEK_VEN.UF5 B ON A.SIGLA <> B.SIGLA", "7", "<> the same way"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.UF3 A JOIN ORVEK_VEN.UF5 B ON A.SIGLA < B.SIGLA", "1",
         "ordered as if both were padded to one length"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.UF3 A JOIN ORVEK_VEN.UF5 B ON A.SIGLA >= B.SIGLA", "8", ">= with the equal ones"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.UF3 A JOIN ORVEK_VEN.UF5 B ON A.SIGLA = B.OUTRA", "1", "CHAR(3) and CHAR(3)"},
        {"SELECT ID FROM ORVEK_VEN.UF3 WHERE SIGLA = 'SP'", "1", "a shorter literal (already so)"},
        {"SELECT ID FROM ORVEK_VEN.UF3 WHERE SIGLA = 'SP      '", "1", "a literal longer than the column, in blanks"},
        {"SELECT ID FROM ORVEK_VEN.UF3 WHERE 'RJ      ' = SIGLA", "2", "literal on the left"},
        {"SELECT ID FROM ORVEK_VEN.UF3 WHERE SIGLA = 'SÃ  '", "3", "a character of two bytes filling the column"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.UF3 WHERE SIGLA IN ('SP', 'MG')", "1", "IN with literals"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.UF3 WHERE SIGLA NOT IN ('SP', 'MG')", "2", "NOT IN with literals"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.UF3 WHERE UPPER(SIGLA) = 'SP'", "1", "UPPER of a CHAR is a CHAR"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.UF3 WHERE SIGLA > 'SP'", "1", "'SP ' is 'SP', not greater; 'SÃ' is"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.UF3 WHERE SIGLA BETWEEN 'RJ' AND 'SP'", "2", "BETWEEN literals"},
        {"SELECT CASE WHEN 'AB' = 'AB   ' THEN 1 ELSE 0 END FROM DUAL", "1", "two literals (already so)"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.UF3 WHERE NOME = 'SP'", "0", "VARCHAR2 'SP ' is not 'SP'"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.UF3 WHERE NOME = 'SP '", "1", "the same blanks"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.UF3 WHERE NOME IN ('SP', 'RJ')", "1", "IN non-padded against VARCHAR2"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.UF3 WHERE SIGLA = NOME", "1", "CHAR against VARCHAR2: 'SP ' = 'SP ', 'RJ ' <> 'RJ'"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.UF3 WHERE RTRIM(SIGLA) = NOME", "1", "RTRIM gives a VARCHAR2"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.UF3 A JOIN ORVEK_VEN.UF5 B ON A.NOME = B.SIGLA", "0", "VARCHAR2 against CHAR(5)"},
        {"SELECT COUNT(*) FROM ORVEK_VEN.UF5 WHERE SIGLA <> OUTRA", "1", "a NULL padded stays NULL"},
    };
    check(cases);
}

TEST_F(CharSemantics, BindsAreVarchar2) {
    // A client's bind is VARCHAR2: against a CHAR column the comparison is non-padded, as Oracle's.
    db::oracle::Binds b{{"S", core::Variant("SP")}};
    // SIGLA reads as 'SP ', with one blank to fill CHAR(3), so the two characters bound don't
    // match it, though the literal 'SP' does in the cases above.
    EXPECT_EQ(ask("SELECT COUNT(*) FROM ORVEK_VEN.UF3 WHERE SIGLA = :S", b), "0");
    db::oracle::Binds padded{{"S", core::Variant("SP ")}};
    // With the blank bound too, both sides are the same three characters and row 1 matches without
    // any padding.
    EXPECT_EQ(ask("SELECT COUNT(*) FROM ORVEK_VEN.UF3 WHERE SIGLA = :S", padded), "1");
}

// The declared type of the variable picks the rule: a CHAR(5) holds 'SP' with three blanks and
// still equals the literal, while a VARCHAR2(5) keeps exactly what it was given.
TEST_F(CharSemantics, PlSqlCharVariablesCompareAsCharColumns) {
    const Case cases[] = {
        {"DECLARE C CHAR(5) := 'SP'; BEGIN IF C = 'SP' THEN :X := 'igual'; ELSE :X := 'diferente'; END IF; END;", "igual",
         "a CHAR(5) variable against a literal: blank-padded"},
        {"DECLARE V VARCHAR2(5) := 'SP '; BEGIN IF V = 'SP' THEN :X := 'igual'; ELSE :X := 'diferente'; END IF; END;",
         "diferente", "a VARCHAR2 variable: non-padded"},
        {"DECLARE C CHAR(5) := 'SP'; V VARCHAR2(5) := 'SP'; BEGIN IF C = V THEN :X := 'igual'; ELSE :X := 'diferente'; END IF; END;",
         "diferente", "CHAR against VARCHAR2: non-padded ('SP   ' is not 'SP')"},
        {"DECLARE C CHAR(5) := 'RJ'; N NUMBER; BEGIN SELECT COUNT(*) INTO N FROM ORVEK_VEN.UF3 WHERE SIGLA = C; :X := N; END;", "1",
         "a CHAR(5) variable against a CHAR(3) column"},
        {"DECLARE C CHAR(5) := 'SÃ'; N NUMBER; BEGIN SELECT COUNT(*) INTO N FROM ORVEK_VEN.UF3 WHERE SIGLA = C; :X := N; END;", "1",
         "an accented value"},
        {"DECLARE C CHAR(2) := 'SP'; N NUMBER; BEGIN SELECT ID INTO N FROM ORVEK_VEN.UF5 WHERE C = SIGLA; :X := N; END;", "1",
         "a CHAR(2) variable against a CHAR(5) column"},
    };
    for (const auto& c : cases) {
        // A fresh set of binds for each case, with X at NULL, so a block that assigns nothing
        // can't pass on the value left by the one before.
        db::oracle::Binds b{{"X", core::Variant(core::Null)}};
        std::string r = ask(c.sql, b);
        // A block that ran has its answer in X, not in what ask returned. An error text is kept as
        // it is, so that the failure message shows the ORA- code instead of an unset bind.
        if (r.rfind("ORA-", 0) != 0) r = render(b["X"], false);
        EXPECT_EQ(r, c.expected) << c.why << "\n  " << c.sql;
    }
}

// The text "(column=?)" after the index name stands for an equality seek; a plan that merely walks
// the index doesn't have it. SQLite can't seek a plain index through an expression wrapped around
// its column, so any padding has to go on the other operand.
TEST_F(CharSemantics, IndexServesTheLongerColumn) {
    // One length: the plain comparison; CHAR(3) against CHAR(5): the shorter side is padded,
    // the longer column's index still serves.
    EXPECT_NE(plan("SELECT A.ID FROM ORVEK_VEN.UF3 A, ORVEK_VEN.UF5 B WHERE A.ID = 1 AND B.OUTRA = A.SIGLA")
                  .find("IX_UF5_OUTRA (OUTRA=?)"),
              std::string::npos);
    // 'SP ' takes two more blanks on A's side, and B.SIGLA stays bare for the index.
    EXPECT_NE(plan("SELECT A.ID FROM ORVEK_VEN.UF3 A, ORVEK_VEN.UF5 B WHERE A.ID = 1 AND B.SIGLA = A.SIGLA")
                  .find("IX_UF5_SIGLA (SIGLA=?)"),
              std::string::npos);
    EXPECT_NE(plan("SELECT ID FROM ORVEK_VEN.UF5 WHERE SIGLA = 'SP'").find("IX_UF5_SIGLA (SIGLA=?)"),
              std::string::npos);
    // SQLite looks an IN list up value by value and shows it with the same =? as a single
    // equality.
    EXPECT_NE(plan("SELECT ID FROM ORVEK_VEN.UF5 WHERE SIGLA IN ('SP', 'RJ')").find("IX_UF5_SIGLA (SIGLA=?)"),
              std::string::npos);
}

}  // namespace
