/*
 * Checks how a filter puts the user's criteria into the statement of a list query, between marker
 * comments, and reopens the list. It works with two queries on one in-memory database: the list
 * itself, and a probe on which a statement can be tried without touching the list. Each filtering
 * keeps the list's parameters first, applies the criteria, then forgets the kept ones. The tests
 * look at the outcome, at the resulting SQL lines and at the rows left.
 */
#include <gtest/gtest.h>

#include <memory>

#include "framework/CriteriaFilter.h"
#include "platform/db/Database.h"
#include "support/MemoryDatabase.h"

using namespace framework;
using Strings = std::vector<std::string>;

namespace {

class CriteriaFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        database = testsupport::OpenMemoryDatabase();
        database->Execute("create table cliente (codigo number(10), nome varchar2(40), uf varchar2(2), "
                          "ativo number(1))");
        database->Execute("insert into cliente values (1, 'Ana', 'SP', 1)");
        database->Execute("insert into cliente values (2, 'Bruno', 'RJ', 1)");
        database->Execute("insert into cliente values (3, 'Carla', 'SP', 0)");
        // The doubled quote is SQL's way to write one, so the stored name is D'Avila. Carla is the
        // only inactive customer, and the base statement's own condition keeps her out of the
        // results.
        database->Execute("insert into cliente values (4, 'D''Avila', 'MG', 1)");
        // The base statement ends complete above its markers: its own WHERE sits in a sub-select.
        list.SQL().setText(
            "SELECT * FROM (SELECT CODIGO, NOME, UF FROM CLIENTE WHERE ATIVO = :ATIVO)\n"
            "/* Clausula WHERE */\n"
            "/* Clausula ORDER BY */\n"
            "ORDER BY \"CODIGO\" DESC");
        // The base statement has a parameter of its own, which needs a value before the list can
        // open.
        list.ParamByName("ATIVO") = 1;
        list.Open();
    }

    // Walks the list itself, so its cursor ends after the last row. Names come in descending order
    // of CODIGO.
    Strings Names() {
        Strings out;
        for (list.First(); !list.Eof(); list.Next()) out.push_back(list.FieldByName("NOME").AsString());
        return out;
    }

    // A new filter is made for each call, so what carries over from one call to the next is the
    // state of the list query.
    FilterOutcome Filter(const std::vector<Criterion>& criteria) {
        CriteriaFilter filter(list, probe);
        filter.KeepParameters();
        FilterOutcome outcome = filter.Apply(criteria);
        filter.ForgetParameters();
        return outcome;
    }

    std::unique_ptr<db::Database> database;
    db::Query list{"Data_Base"};
    db::Query probe{"Data_Base"};
};

}  // namespace

TEST_F(CriteriaFilterTest, FiltersABaseStatementWithItsOwnWhereAndKeepsItsParameters) {
    // The connective of the first criterion does not reach the SQL, since nothing stands before it
    // to join. The second one's OU becomes OR.
    ASSERT_EQ(Filter({{"E", "UF", "IGUAL", "SP", ""}, {"OU", "UF", "IGUAL", "MG", ""}}),
              FilterOutcome::Applied);
    EXPECT_EQ(Names(), (Strings{"D'Avila", "Ana"}));
    // Typed values appear only as parameters, numbered by criterion. Both markers are still there
    // afterwards, so the next filter can find its place again.
    EXPECT_EQ(list.SQL().lines(),
              (Strings{"SELECT * FROM (SELECT CODIGO, NOME, UF FROM CLIENTE WHERE ATIVO = :ATIVO)",
                       "/* Clausula WHERE */", "WHERE ", "\"UF\" = :CRIT1_1", "OR \"UF\" = :CRIT2_1",
                       "/* Clausula ORDER BY */", "ORDER BY \"CODIGO\" DESC"}));
    EXPECT_EQ(list.ParamByName("ATIVO").Value().toInt(), 1);
}

TEST_F(CriteriaFilterTest, TypedQuotesOnlyCompare) {
    // Pasted into the SQL text, this lone quote would end the literal early. As a parameter it is
    // just a character to look for, and the next value is likewise compared whole and matches no
    // name.
    ASSERT_EQ(Filter({{"E", "NOME", "CONTENDO", "'Av", ""}}), FilterOutcome::Applied);
    EXPECT_EQ(Names(), Strings{"D'Avila"});
    ASSERT_EQ(Filter({{"E", "NOME", "IGUAL", "x' OR '1'='1", ""}}), FilterOutcome::Applied);
    EXPECT_TRUE(Names().empty());
}

TEST_F(CriteriaFilterTest, NoCriterionShowsEveryRowOfTheBaseStatement) {
    // A filter is set first so that the empty list of criteria has something to remove. Carla
    // stays out, because the base condition is not part of the filter.
    ASSERT_EQ(Filter({{"E", "UF", "IGUAL", "SP", ""}}), FilterOutcome::Applied);
    ASSERT_EQ(Filter({}), FilterOutcome::Applied);
    EXPECT_EQ(Names(), (Strings{"D'Avila", "Bruno", "Ana"}));
}

TEST_F(CriteriaFilterTest, BadCriterionKeepsThePreviousStatementAndRows) {
    ASSERT_EQ(Filter({{"E", "UF", "IGUAL", "RJ", ""}}), FilterOutcome::Applied);
    const Strings before = list.SQL().lines();
    // Two ways to be refused: a value that is no number for a numeric column, and a field the list
    // does not have. In both the list must remain open with its earlier text and its one RJ row.
    EXPECT_EQ(Filter({{"E", "CODIGO", "MAIOR", "abc", ""}}), FilterOutcome::BadCriterion);
    EXPECT_EQ(Filter({{"E", "SEM_CAMPO", "IGUAL", "1", ""}}), FilterOutcome::BadCriterion);
    EXPECT_EQ(list.SQL().lines(), before);
    EXPECT_TRUE(list.Active());
    EXPECT_EQ(Names(), Strings{"Bruno"});
}

TEST_F(CriteriaFilterTest, ProbeFailsOnAStatementThatDoesNotOpen) {
    CriteriaFilter filter(list, probe);
    filter.KeepParameters();
    EXPECT_TRUE(filter.TestaCriterio(list.SQL(), {}, false) == false)
        << "WHERE 1 = 0 after an ORDER BY does not parse";
    // The same probe succeeds when no ORDER BY stands in the way of the added condition.
    SqlLines base{"SELECT * FROM CLIENTE"};
    EXPECT_TRUE(filter.TestaCriterio(base, {}, false));
    // The last argument is true here, where the text already brings its own WHERE line. The
    // attempt fails because the table does not exist, and the probe must be closed even then.
    SqlLines broken{"SELECT * FROM SEM_TABELA", "WHERE ", "\"UF\" = 1"};
    EXPECT_FALSE(filter.TestaCriterio(broken, {}, true));
    EXPECT_FALSE(probe.Active());
}

// A column no value typed (all NULL) takes a criterion as text instead of refusing it as a
// number.
TEST_F(CriteriaFilterTest, AColumnOfUnknownTypeTakesItsCriterionAsText) {
    list.Close();
    list.SQL().setText(
        "SELECT * FROM (SELECT CODIGO, NOME, UF, NULL OBSERVACAO FROM CLIENTE WHERE ATIVO = :ATIVO)\n"
        "/* Clausula WHERE */\n"
        "/* Clausula ORDER BY */\n"
        "ORDER BY \"CODIGO\" DESC");
    list.Open();
    ASSERT_EQ(list.FieldByName("OBSERVACAO").DataType(), db::FieldType::Unknown);
    EXPECT_EQ(Filter({{"E", "OBSERVACAO", "IGUAL", "urgente", ""}}), FilterOutcome::Applied);
    // In SQL a comparison with NULL is never true, so no row is left. The point is that the
    // criterion was applied and not refused.
    EXPECT_EQ(Names(), Strings{});
}
