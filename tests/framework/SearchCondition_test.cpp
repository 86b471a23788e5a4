/*
 * Checks how a chosen comparison and a typed text become a SQL fragment plus a value for the
 * :PESQUISA parameter, and how the oldest dialog builds its value alone.
 */
#include <gtest/gtest.h>

#include "framework/SearchCondition.h"

using namespace framework;

TEST(SearchCondition, PredicadoBindsTheTrimmedValue) {
    struct Case {
        const char* comparison;
        const char* sql;
        const char* value;
    };
    const Case cases[] = {
        {"Contendo", "LIKE :PESQUISA", "%ab'c%"}, {"Iniciado", "LIKE :PESQUISA", "ab'c%"},
        {"Finalizado", "LIKE :PESQUISA", "%ab'c"}, {"=", "= :PESQUISA", "ab'c"},
        {"<", "< :PESQUISA", "ab'c"},              {"<=", "<= :PESQUISA", "ab'c"},
        {">", "> :PESQUISA", "ab'c"},              {">=", ">= :PESQUISA", "ab'c"},
        {"<>", "<> :PESQUISA", "ab'c"},
    };
    // The apostrophe stays single because the text travels as a bound value, not inside the SQL.
    // Wildcards go around the trimmed text: "  ab'c " with Iniciado gives "ab'c%".
    for (const auto& c : cases) {
        Predicate p = Predicado(c.comparison, "  ab'c ");
        EXPECT_EQ(p.sql, c.sql) << c.comparison;
        EXPECT_EQ(p.value, c.value) << c.comparison;
    }
}

TEST(SearchCondition, CasingAppliesToColumnAndText) {
    struct Case {
        SearchCase casing;
        const char* line;
        const char* value;
    };
    const Case cases[] = {
        {SearchCase::Upper, "WHERE Upper(\"NOME\") LIKE :PESQUISA", "%JOSÉ%"},
        {SearchCase::Lower, "WHERE Lower(\"NOME\") LIKE :PESQUISA", "%josé%"},
        {SearchCase::Identical, "WHERE \"NOME\" LIKE :PESQUISA", "%José%"},
    };
    // Column and text need the same casing, or equal names would miss each other; the é shows that
    // accented letters are converted too.
    for (const auto& c : cases) {
        SearchCondition s = BuildSearchCondition("NOME", c.casing, "Contendo", "José");
        EXPECT_EQ(s.line, c.line);
        EXPECT_EQ(s.value, c.value);
    }
}

TEST(SearchCondition, ComparisonListsKeepTheirOrder) {
    EXPECT_EQ(SearchComparisons5().front(), "Iniciado");
    EXPECT_EQ(SearchComparisons5()[2], "Contendo");
    EXPECT_EQ(SearchComparisons2().front(), "Contendo");
    EXPECT_EQ(SearchComparisons2().size(), 9u);
}

// The first argument places the wildcard: 0 on both sides, 1 after the text, 2 before it.
TEST(SearchCondition, OldestDialogWordSearchValue) {
    EXPECT_EQ(WordSearchValue(0, " ana "), "%ANA%");
    EXPECT_EQ(WordSearchValue(1, "ana"), "ANA%");
    EXPECT_EQ(WordSearchValue(2, "ana"), "%ANA");
}
