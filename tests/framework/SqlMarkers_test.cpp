/*
 * Checks the text edits that give a search statement its condition and its order. The statement is
 * kept as lines, and two marker comments show where the WHERE and ORDER BY blocks belong, so a
 * later edit can replace the earlier block rather than add another. The oldest dialog works on one
 * plain string instead and keeps the sort direction in a comment at its end. The last test covers
 * the check that tells whether a statement has clauses of its own outside parentheses.
 */
#include <gtest/gtest.h>

#include "framework/SqlMarkers.h"

using namespace framework;

namespace {

// The WHERE inside the parentheses belongs to the sub-select; a condition added by a search goes
// between the two markers.
const SqlLines kList{"SELECT * FROM (SELECT CODIGO, NOME FROM ORVEK.DEMO WHERE ATIVO = 1)",
                     "/* Clausula WHERE */", "/* Clausula ORDER BY */"};

}  // namespace

TEST(SqlMarkers, TitleClickVariantsWriteTheirOrderBy) {
    struct Case {
        SqlLines sql;
        void (*click)(SqlLines&);
        SqlLines expected;
        const char* why;
    };
    // An order goes on the line after its marker. A one-line statement without markers gets both
    // appended, which puts the order on the fourth line. The second of two clicks overwrites that
    // line, and " CODIGO " is trimmed before it is quoted.
    const Case cases[] = {
        {kList, [](SqlLines& l) { OrderByTitle(l, "NOME"); },
         {kList[0], kList[1], kList[2], "ORDER BY \"NOME\""}, "list with both markers"},
        {{"SELECT * FROM T"}, [](SqlLines& l) { OrderByTitle(l, "NOME"); },
         {"SELECT * FROM T", "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"NOME\""},
         "no marker: both markers appended"},
        {kList, [](SqlLines& l) { OrderByTitle(l, "NOME"); OrderByTitle(l, " CODIGO "); },
         {kList[0], kList[1], kList[2], "ORDER BY \"CODIGO\""}, "two clicks leave one block"},
        {kList, [](SqlLines& l) { OrderByTitleSorted(l, "NOME", SortOrder::Descending); },
         {kList[0], kList[1], kList[2], "ORDER BY \"NOME\" DESC"}, "view sorted descending"},
        {kList, [](SqlLines& l) { OrderByTitleSorted(l, "NOME", SortOrder::Ascending); },
         {kList[0], kList[1], kList[2], "ORDER BY \"NOME\" ASC"}, "view sorted ascending"},
        {{"SELECT * FROM T", "/* Clausula WHERE */"},
         [](SqlLines& l) { OrderByTitleDetail(l, "NOME"); },
         {"SELECT * FROM T", "/* Clausula WHERE */", "/* Clausula WHERE */",
          "/* Clausula ORDER BY */", "ORDER BY \"NOME\""},
         "editor variant adds the WHERE marker whenever no ORDER BY marker was found"},
        {kList, [](SqlLines& l) { OrderByTitleDetail(l, "NOME"); },
         {kList[0], kList[1], kList[2], "ORDER BY \"NOME\""}, "editor variant with markers"},
        {{"/* Clausula ORDER BY */ SELECT * FROM T"}, [](SqlLines& l) { OrderByTitle(l, "A"); },
         {"/* Clausula ORDER BY */ SELECT * FROM T", "/* Clausula WHERE */",
          "/* Clausula ORDER BY */", "ORDER BY \"A\""},
         "a marker on the first line is not the block"},
        {kList, [](SqlLines& l) { OrderByTitle(l, "A\"B"); },
         {kList[0], kList[1], kList[2], "ORDER BY \"A\"\"B\""}, "quotes in a name are doubled"},
    };
    for (const auto& c : cases) {
        SqlLines sql = c.sql;
        c.click(sql);
        EXPECT_EQ(sql.lines(), c.expected.lines()) << c.why;
    }
}

TEST(SqlMarkers, SearchStatementWrapsTheCallersSql) {
    EXPECT_EQ(WrapForSearch("SELECT A FROM T", "").lines(),
              (std::vector<std::string>{"SELECT * FROM (", "SELECT A FROM T", ")", "/* Clausula WHERE */",
                        "/* Clausula ORDER BY */"}));
    EXPECT_EQ(WrapForSearch("SELECT A FROM T", " A ").lines().back(), "ORDER BY \"A\"");
}

TEST(SqlMarkers, SearchingTwiceReplacesTheFirstConditionAndKeepsTheOrder) {
    SqlLines sql = WrapForSearch("SELECT A FROM T", "A");
    ReplaceSearchCondition(sql, "WHERE Upper(\"A\") LIKE :PESQUISA");
    ReplaceSearchCondition(sql, "WHERE \"A\" = :PESQUISA");
    EXPECT_EQ(sql.lines(), (std::vector<std::string>{"SELECT * FROM (", "SELECT A FROM T", ")", "/* Clausula WHERE */",
                             "WHERE \"A\" = :PESQUISA", "/* Clausula ORDER BY */",
                             "ORDER BY \"A\""}));
    SearchOrderByTitle(sql, "B");
    EXPECT_EQ(sql.lines().back(), "ORDER BY \"B\"");
    EXPECT_EQ(sql[4], "WHERE \"A\" = :PESQUISA");
}

TEST(SqlMarkers, OldestDialogTogglesAscendingAndDescending) {
    struct Case {
        const char* sql;
        const char* field;
        const char* expected;
    };
    // The trailing comment is the memory of the toggle: for the same field ASC turns into DESC and
    // DESC into ASC, even when ORDER BY is written in capitals. A statement without an order, or
    // one ordered by another field, starts at ASC.
    const Case cases[] = {
        {"select * from t where nome like :WordSearch", "NOME",
         "select * from t where nome like :WordSearch order by \"NOME\" ASC /* ORDER ASC */"},
        {"select * from t where a = 1 order by \"NOME\" ASC /* ORDER ASC */", "NOME",
         "select * from t where a = 1 order by \"NOME\" DESC /* ORDER DESC */"},
        {"select * from t where a = 1 ORDER BY \"NOME\" DESC /* ORDER DESC */", "NOME",
         "select * from t where a = 1 order by \"NOME\" ASC /* ORDER ASC */"},
        {"select * from t order by \"NOME\" ASC /* ORDER ASC */", "CODIGO",
         "select * from t order by \"CODIGO\" ASC /* ORDER ASC */"},
    };
    for (const auto& c : cases) EXPECT_EQ(ToggleOrderBy(c.sql, c.field), c.expected) << c.sql;
}

TEST(SqlMarkers, AClauseCountsOnlyAtTheStatementsOwnLevel) {
    struct Case {
        SqlLines sql;
        bool own;
        const char* why;
    };
    // Clauses count as whole words outside parentheses, quotes and comments, and not WHERE alone:
    // GROUP BY, UNION and ORDER BY count too. In 'it''s WHERE' the doubled quote does not end the
    // literal. Two surplus closing parentheses would take a plain depth count to -2 and hide the
    // "where" after them, so the depth must stop at zero.
    const Case cases[] = {
        {{"SELECT CODIGO FROM ORVEK.DEMO"}, false, "no clause"},
        {{"SELECT * FROM (SELECT CODIGO FROM ORVEK.DEMO WHERE ATIVO = 1)"}, false, "WHERE inside the sub-select"},
        {{"SELECT L.* FROM (SELECT 1 A FROM DUAL) L", " WHERE L.A = 1", "   /*FILTRO*/"}, true, "WHERE of its own"},
        {{"SELECT UF, COUNT(*) N FROM ORVEK.DEMO GROUP BY UF"}, true, "grouping"},
        {{"SELECT 1 FROM DUAL UNION ALL SELECT 2 FROM DUAL"}, true, "set operator"},
        {{"SELECT CODIGO FROM ORVEK.DEMO ORDER BY CODIGO"}, true, "order of its own"},
        {{"SELECT 'x WHERE y' TEXTO, \"WHERE\" FROM ORVEK.DEMO"}, false, "quoted text and a quoted name"},
        {{"SELECT 'it''s WHERE' T FROM ORVEK.DEMO"}, false, "doubled quote inside a literal"},
        {{"SELECT CODIGO /* WHERE */ FROM ORVEK.DEMO -- WHERE", "  "}, false, "comments"},
        {{"SELECT CODIGO_WHERE, WHERE_X FROM ORVEK.DEMO"}, false, "words that only contain the clause"},
        {{"SELECT CODIGO FROM ORVEK.DEMO)) where 1 = 1"}, true, "unbalanced text never goes below the top"},
        {{"SELECT 'open FROM ORVEK.DEMO WHERE"}, false, "an unclosed literal runs to the end"},
        {{"SELECT CODIGO FROM ORVEK.DEMO /* WHERE"}, false, "an unclosed comment runs to the end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(HasOwnTopLevelClause(c.sql), c.own);
    }
}
