/*
 * Checks, without a database, how filter criteria become the WHERE block of a list statement.
 * RebuildWhere takes the statement lines, the criteria and the known fields, and returns the new
 * lines, the values to bind and the ORDER BY block, each apart from the others. ProbeLines then
 * adds a condition that is false for every row, as WHERE or AND depending on whether a WHERE block
 * is present.
 */
#include <gtest/gtest.h>

#include "framework/FilterWhere.h"
#include "platform/core/DateTime.h"

using namespace framework;
using Strings = std::vector<std::string>;

namespace {

// The kind decides how a typed value is read: as text, as a day, or, for Other, as a number. A
// criterion on a field missing from this list is refused.
const std::vector<FilterField> kFields{
    {"CODIGO", FieldKind::Other}, {"NOME", FieldKind::Text}, {"DATA", FieldKind::Date}};

// The WHERE inside the brackets belongs to the sub-select. It must stay untouched and must not
// cause another wrapping.
const SqlLines kBase{"SELECT * FROM (SELECT CODIGO, NOME, DATA FROM ORVEK.DEMO WHERE ATIVO = 1)",
                     "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"NOME\""};

// Flattens the values into one string such as "CRIT1_1=Int64:1; CRIT1_2=Int64:5", so a single
// comparison covers names, types, contents and order. No values give an empty string, as the NULO
// case expects.
std::string Describe(const std::vector<BoundValue>& values) {
    std::string out;
    for (const auto& v : values) {
        if (!out.empty()) out += "; ";
        out += v.name + "=" + core::VarTypeName(v.value.type()) + ":" + v.value.toString();
    }
    return out;
}

}  // namespace

// Pairs each criterion with its condition line and bound values. Typed text goes into the values
// and not into the line, quotes included.
TEST(FilterWhere, EachComparisonBuildsItsConditionWithBoundValues) {
    struct Case {
        Criterion criterion;
        const char* line;
        const char* values;
    };
    // Outer spaces are trimmed, and the LIKE wildcards are added to the value. A comma is a
    // decimal sign in "1,5" but separates items under DENTRO, where quotes around an item are
    // removed. Dates compare on TRUNC of the column, so a time of day does not matter. The field
    // name matches in lower case too and comes out as NOME.
    const Case cases[] = {
        {{"E", "NOME", "IGUAL", " Ana ", ""}, "\"NOME\" = :CRIT1_1", "CRIT1_1=String:Ana"},
        {{"E", "NOME", "DIFERENTE", "x' OR 1=1 --", ""}, "\"NOME\" <> :CRIT1_1",
         "CRIT1_1=String:x' OR 1=1 --"},
        {{"E", "CODIGO", "MAIOR", "10", ""}, "\"CODIGO\" > :CRIT1_1", "CRIT1_1=Int64:10"},
        {{"E", "CODIGO", "MAIOR IGUAL", "1,5", ""}, "\"CODIGO\" >= :CRIT1_1", "CRIT1_1=Double:1,5"},
        {{"E", "CODIGO", "MENOR", "3", ""}, "\"CODIGO\" < :CRIT1_1", "CRIT1_1=Int64:3"},
        {{"E", "CODIGO", "MENOR IGUAL", "3", ""}, "\"CODIGO\" <= :CRIT1_1", "CRIT1_1=Int64:3"},
        {{"E", "NOME", "INICIADO", "An", ""}, "\"NOME\" LIKE :CRIT1_1", "CRIT1_1=String:An%"},
        {{"E", "NOME", "FINALIZADO", "na", ""}, "\"NOME\" LIKE :CRIT1_1", "CRIT1_1=String:%na"},
        {{"E", "NOME", "CONTENDO", "n", ""}, "\"NOME\" LIKE :CRIT1_1", "CRIT1_1=String:%n%"},
        {{"E", "CODIGO", "ENTRE", "1", " 5 "}, "\"CODIGO\" BETWEEN :CRIT1_1 AND :CRIT1_2",
         "CRIT1_1=Int64:1; CRIT1_2=Int64:5"},
        {{"E", "DATA", "ENTRE", "01/01/2024", "31/01/2024"},
         "TRUNC(\"DATA\") BETWEEN :CRIT1_1 AND :CRIT1_2",
         "CRIT1_1=Date:01/01/2024; CRIT1_2=Date:31/01/2024"},
        {{"E", "DATA", "IGUAL", "5/2/2024", ""}, "TRUNC(\"DATA\") = :CRIT1_1",
         "CRIT1_1=Date:05/02/2024"},
        {{"E", "CODIGO", "DENTRO", "1, 2,3", ""}, "\"CODIGO\" IN (:CRIT1_1, :CRIT1_2, :CRIT1_3)",
         "CRIT1_1=Int64:1; CRIT1_2=Int64:2; CRIT1_3=Int64:3"},
        {{"E", "NOME", "DENTRO", "'SP', RJ", ""}, "\"NOME\" IN (:CRIT1_1, :CRIT1_2)",
         "CRIT1_1=String:SP; CRIT1_2=String:RJ"},
        {{"E", "DATA", "NULO", "", ""}, "\"DATA\" IS NULL", ""},
        {{"E", "nome", "IGUAL", "a", ""}, "\"NOME\" = :CRIT1_1", "CRIT1_1=String:a"},
    };
    for (const auto& c : cases) {
        // The criterion is alone in its list, so its parameters start with CRIT1; the second
        // number counts the values within it.
        FilterStatement st = RebuildWhere(kBase, {c.criterion}, kFields);
        // Stops before the indexes below could run past the lines.
        ASSERT_EQ(st.lines.count(), 4) << c.line;
        EXPECT_EQ(st.lines[0], kBase[0]);
        EXPECT_EQ(st.lines[1], "/* Clausula WHERE */");
        EXPECT_EQ(st.lines[2], "WHERE ");
        EXPECT_EQ(st.lines[3], c.line);
        EXPECT_EQ(Describe(st.values), c.values) << c.line;
        // The ordering comes back separately and is not in lines, so a caller has to append it to
        // get the full statement.
        EXPECT_EQ(st.orderBy.lines(), (Strings{"/* Clausula ORDER BY */", "ORDER BY \"NOME\""}));
    }
}

// The first connector is dropped; later ones turn E into AND and OU into OR. No brackets are
// added, so SQL reads this as NAME A, or B together with code 2. Parameter numbers follow the
// position of the criterion.
TEST(FilterWhere, ConnectorsJoinTheFollowingCriteria) {
    FilterStatement st = RebuildWhere(kBase,
                                      {{"E", "NOME", "IGUAL", "A", ""},
                                       {"OU", "NOME", "IGUAL", "B", ""},
                                       {"E", "CODIGO", "IGUAL", "2", ""}},
                                      kFields);
    EXPECT_EQ(st.lines.lines(), (Strings{kBase[0], "/* Clausula WHERE */", "WHERE ",
                                  "\"NOME\" = :CRIT1_1", "OR \"NOME\" = :CRIT2_1",
                                  "AND \"CODIGO\" = :CRIT3_1"}));
}

// Starts from an already filtered statement. The old condition has to go with its marker, because
// no value would be bound to :CRIT1_1 any more.
TEST(FilterWhere, NoCriterionRemovesTheOldWhereBlock) {
    SqlLines filtered{kBase[0], "/* Clausula WHERE */", "WHERE ", "\"NOME\" = :CRIT1_1",
                      "/* Clausula ORDER BY */", "ORDER BY \"NOME\""};
    FilterStatement st = RebuildWhere(filtered, {}, kFields);
    EXPECT_EQ(st.lines.lines(), Strings{kBase[0]});
    EXPECT_TRUE(st.values.empty());
    // With no WHERE block left, the flag is false and the probe opens its own.
    EXPECT_EQ(ProbeLines(st.lines, false).lines().back(), "WHERE 1 = 0");
}

// Dates that cannot be read raise one exception type and other bad criteria another, so a caller
// can show a different message. Both ends of a range are checked: 01/01/2024 passes, but
// 32/01/2024 still refuses the criterion.
TEST(FilterWhere, BadCriteriaAreRefusedBeforeAnythingChanges) {
    struct Case {
        Criterion criterion;
        bool dateError;
        const char* why;
    };
    const Case cases[] = {
        {{"E", "DATA", "IGUAL", "2024-01-31", ""}, true, "date not in dd/mm/yyyy"},
        {{"E", "DATA", "ENTRE", "01/01/2024", "32/01/2024"}, true, "impossible second date"},
        {{"E", "CODIGO", "IGUAL", "abc", ""}, false, "text in a number comparison"},
        {{"E", "CODIGO", "DENTRO", "1,x", ""}, false, "list that does not read as numbers"},
        {{"E", "NOME\" = 1 OR \"X", "IGUAL", "a", ""}, false, "field not of the list"},
        {{"E", "NOME", "PARECIDO", "a", ""}, false, "unknown comparison"},
    };
    for (const auto& c : cases) {
        if (c.dateError) {
            EXPECT_THROW(RebuildWhere(kBase, {c.criterion}, kFields), InvalidFilterDate) << c.why;
        } else {
            EXPECT_THROW(RebuildWhere(kBase, {c.criterion}, kFields), InvalidCriterion) << c.why;
        }
    }
}

TEST(FilterWhere, InvalidDateCarriesTheUsersMessage) {
    try {
        RebuildWhere(kBase, {{"E", "DATA", "IGUAL", "x", ""}}, kFields);
        // Reached when nothing was thrown, which would otherwise let the test pass unnoticed.
        FAIL();
    } catch (const InvalidFilterDate& e) {
        // The text must match exactly, including the line feed ahead of the carriage return, as
        // message scripts look for the same string.
        EXPECT_EQ(e.message(), "Data Inválida!\n\rFormato válido : DD/MM/AAAA");
    }
}

// The WHERE marker is created, but no ORDER BY marker is made up, so orderBy stays empty.
TEST(FilterWhere, StatementWithoutMarkersGetsItsWhereAppended) {
    FilterStatement st = RebuildWhere({"SELECT * FROM T"}, {{"E", "NOME", "NULO", "", ""}}, kFields);
    EXPECT_EQ(st.lines.lines(), (Strings{"SELECT * FROM T", "/* Clausula WHERE */", "WHERE ",
                                  "\"NOME\" IS NULL"}));
    EXPECT_TRUE(st.orderBy.empty());
    // A WHERE block exists here, so the flag is true and the probe has to continue it with AND.
    EXPECT_EQ(ProbeLines(st.lines, true).lines().back(), "AND 1 = 0");
}

// A second WHERE after the statement's own would not be valid SQL, so the whole statement is
// wrapped in brackets and the filter is applied to its result.
TEST(FilterWhere, AStatementWithAWhereOfItsOwnIsFilteredAsASubSelect) {
    const SqlLines own{"SELECT L.*, 0 MARCA FROM (SELECT CODIGO, NOME, DATA FROM ORVEK.DEMO) L",
                       " WHERE L.CODIGO > 0", "   /*FILTRO*/"};
    FilterStatement st = RebuildWhere(own, {{"E", "NOME", "IGUAL", "Ana", ""}}, kFields);
    EXPECT_EQ(st.lines.lines(), (Strings{"SELECT * FROM (", own[0], own[1], own[2], ")", "/* Clausula WHERE */",
                                         "WHERE ", "\"NOME\" = :CRIT1_1"}));
    EXPECT_TRUE(st.orderBy.empty());

    // A second filter replaces the block and does not wrap twice; no criterion keeps the
    // sub-select, so the probe's own WHERE still reads as SQL.
    FilterStatement again = RebuildWhere(st.lines, {}, kFields);
    EXPECT_EQ(again.lines.lines(), (Strings{"SELECT * FROM (", own[0], own[1], own[2], ")"}));
    EXPECT_EQ(ProbeLines(again.lines, false).lines().back(), "WHERE 1 = 0");
    // Without criteria an unwrapped statement is wrapped as well, giving the same lines as
    // clearing a filter.
    FilterStatement fresh = RebuildWhere(own, {}, kFields);
    EXPECT_EQ(fresh.lines.lines(), again.lines.lines());
}
