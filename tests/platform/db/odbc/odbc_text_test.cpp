// What the ODBC driver does with the layer's text before any server sees it.
#include <gtest/gtest.h>

#include "platform/db/OdbcDriver.h"
#include "platform/db/SqlText.h"

namespace {

struct MarkerCase {
    const char* sql;
    const char* server;
    std::vector<int> markers;
};

class OdbcMarkerText : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(OdbcMarkerText, BindsBecomePositionalMarkers) {
    const MarkerCase& c = GetParam();
    std::vector<int> markers;
    EXPECT_EQ(db::OdbcMarkers(c.sql, db::ParseSqlParams(c.sql).names, markers), c.server);
    EXPECT_EQ(markers, c.markers);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OdbcMarkerText,
    ::testing::Values(
        MarkerCase{"select * from t where a = :a and b = :B", "select * from t where a = ? and b = ?", {0, 1}},
        // One name used twice is one value: both markers take it.
        MarkerCase{"select :v + 1, :b, :V * 2 from dual", "select ? + 1, ?, ? * 2 from dual", {0, 1, 0}},
        MarkerCase{"select ':x', \"q?1\" from t -- :c ?2\n where a = :x", "select ':x', \"q?1\" from t -- :c ?2\n where a = ?", {0}},
        MarkerCase{"update t set \"Preço\" = :\"Preço Anterior\" where id = :id /* :z */",
                   "update t set \"Preço\" = ? where id = ? /* :z */", {0, 1}},
        MarkerCase{"begin x ::= :valor; end;", "begin x := ?; end;", {0}},
        MarkerCase{"select 1 from dual", "select 1 from dual", {}},
        // Found by fuzzing: a "?1" the caller wrote outside quotes once passed for the first bind
        // (and a "?9" for a bind that did not exist).
        MarkerCase{"select \"q\"?1, ?9 from t where a = :a", "select \"q\"?1, ?9 from t where a = ?", {0}},
        MarkerCase{"select :\"\" from t", "select :\"\" from t", {}}));

TEST(OdbcConnectionText, UserAndPasswordAreAddedBracedSoNoKeywordCanBeSlippedIn) {
    db::ParamList params{{"ODBC", "DSN=EMPRESA"}, {"USER NAME", "vendas01"}, {"PASSWORD", "a;b}c"}};
    EXPECT_EQ(db::OdbcConnectionString(params), "DSN=EMPRESA;UID={vendas01};PWD={a;b}}c}");
    // A bare name is a data source; the string's own UID wins.
    EXPECT_EQ(db::OdbcConnectionString({{"SERVER NAME", "PROD"}}), "DSN={PROD}");
    EXPECT_EQ(db::OdbcConnectionString({{"ODBC", "Driver=/x.so;uid=orvek"}, {"USER NAME", "outro"}}), "Driver=/x.so;uid=orvek");
    EXPECT_THROW(db::OdbcConnectionString({{"USER NAME", "x"}}), core::DatabaseError);
}

struct DecimalCase {
    const char* text;
    core::Variant expected;
    core::VarType type;
};

class OdbcDecimalText : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(OdbcDecimalText, NumbersAreReadExactly) {
    const DecimalCase& c = GetParam();
    core::Variant v = db::OdbcDecimal(c.text);
    EXPECT_EQ(v.type(), c.type) << c.text;
    EXPECT_EQ(v, c.expected) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OdbcDecimalText,
    ::testing::Values(DecimalCase{"42", core::Variant(std::int64_t{42}), core::VarType::Int64},
                      DecimalCase{"-7.00", core::Variant(std::int64_t{-7}), core::VarType::Int64},
                      DecimalCase{"1234567890123.45", core::Variant(core::Currency::fromRaw(12345678901234500)), core::VarType::Currency},
                      DecimalCase{"-.5", core::Variant(core::Currency::fromRaw(-5000)), core::VarType::Currency},
                      DecimalCase{"0,1", core::Variant(core::Currency::fromRaw(1000)), core::VarType::Currency},
                      DecimalCase{"0.123456", core::Variant(0.123456), core::VarType::Double},
                      DecimalCase{"1E+20", core::Variant(1e20), core::VarType::Double}));

}  // namespace
