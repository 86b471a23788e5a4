// Money shown and scaled to the last digit: amounts of 16 and more digits (a SUM of a
// NUMBER(15,2) column) and products and quotients that round at the fourth decimal.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "platform/core/Currency.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Number.h"
#include "platform/core/Variant.h"

using core::Currency;

namespace {

Currency Money(const char* text) { return Currency::fromString(text); }

struct ShownCase {
    const char* name;
    const char* amount;
    const char* variant;     // Variant::toString: every decimal that is not zero
    const char* twoPlaces;   // toString(2)
    const char* thousands;   // toString(2, true)
};

void PrintTo(const ShownCase& c, std::ostream* os) { *os << c.name; }

class MoneyShown : public ::testing::TestWithParam<ShownCase> {};

TEST_P(MoneyShown, EveryDigitOfTheAmount) {
    const ShownCase& c = GetParam();
    const Currency amount = Money(c.amount);
    EXPECT_EQ(core::Variant(amount).toString(), c.variant);
    EXPECT_EQ(amount.toString(2), c.twoPlaces);
    EXPECT_EQ(amount.toString(2, true), c.thousands);
}

INSTANTIATE_TEST_SUITE_P(
    Valores, MoneyShown,
    ::testing::Values(
        ShownCase{"LargestNumber15_2", "9999999999999.99", "9999999999999,99", "9999999999999,99",
                  "9.999.999.999.999,99"},
        ShownCase{"ItsNegative", "-9999999999999.99", "-9999999999999,99", "-9999999999999,99",
                  "-9.999.999.999.999,99"},
        ShownCase{"SumOfSixteenDigits", "99999999999999.99", "99999999999999,99", "99999999999999,99",
                  "99.999.999.999.999,99"},
        ShownCase{"SumWithCents", "11234567890123.45", "11234567890123,45", "11234567890123,45",
                  "11.234.567.890.123,45"},
        ShownCase{"NegativeSum", "-11234567890123.45", "-11234567890123,45", "-11234567890123,45",
                  "-11.234.567.890.123,45"},
        ShownCase{"LargestCurrency", "922337203685477.5807", "922337203685477,5807", "922337203685477,58",
                  "922.337.203.685.477,58"},
        ShownCase{"SmallestCurrency", "-922337203685477.5808", "-922337203685477,5808", "-922337203685477,58",
                  "-922.337.203.685.477,58"},
        ShownCase{"HalfCentRoundsAway", "0.005", "0,005", "0,01", "0,01"},
        ShownCase{"NegativeHalfCent", "-0.005", "-0,005", "-0,01", "-0,01"},
        ShownCase{"BelowHalfCentShowsZero", "-0.0049", "-0,0049", "0,00", "0,00"},
        ShownCase{"CarryIntoThousands", "999.995", "999,995", "1000,00", "1.000,00"},
        ShownCase{"Whole", "1500", "1500", "1500,00", "1.500,00"},
        ShownCase{"Zero", "0", "0", "0,00", "0,00"}),
    [](const ::testing::TestParamInfo<ShownCase>& info) { return std::string(info.param.name); });

TEST(MoneyShownWithSettings, TheDecimalPointOfTheSettings) {
    core::ScopedFormatSettings keep;
    core::Settings().decimalSeparator = '.';
    core::Settings().thousandSeparator = ',';
    EXPECT_EQ(core::Variant(Money("11234567890123,45")).toString(), "11234567890123.45");
    EXPECT_EQ(Money("11234567890123,45").toString(2, true), "11,234,567,890,123.45");
}

TEST(MoneyShownWithSettings, MaskedLikeANumber) {
    EXPECT_EQ(core::FormatFixed("#,##0.00", Money("11234567890123.45").raw(), 4), "11.234.567.890.123,45");
    EXPECT_EQ(core::FormatFixed("0.00;(0.00);'zero'", Money("-99999999999999.99").raw(), 4), "(99999999999999,99)");
    EXPECT_EQ(core::FormatFixed("0.00;(0.00);'zero'", 0, 4), "zero");
    EXPECT_EQ(core::FormatFixed("000000", Money("42.5").raw(), 4), "000043");
}

struct ScaledCase {
    const char* name;
    const char* amount;
    double factor;
    const char* product;
    const char* quotient;
};

void PrintTo(const ScaledCase& c, std::ostream* os) { *os << c.name; }

class MoneyScaled : public ::testing::TestWithParam<ScaledCase> {};

TEST_P(MoneyScaled, InIntegersRoundedAtTheFourthDecimal) {
    const ScaledCase& c = GetParam();
    EXPECT_EQ((Money(c.amount) * c.factor).raw(), Money(c.product).raw()) << "product";
    EXPECT_EQ((Money(c.amount) / c.factor).raw(), Money(c.quotient).raw()) << "quotient";
}

INSTANTIATE_TEST_SUITE_P(
    Fatores, MoneyScaled,
    ::testing::Values(
        ScaledCase{"SumTimesOne", "11234567890123.45", 1, "11234567890123.45", "11234567890123.45"},
        ScaledCase{"LargestNumber15_2Doubled", "9999999999999.99", 2, "19999999999999.98", "4999999999999.995"},
        ScaledCase{"SumOfSixteenDigits", "99999999999999.99", 3, "299999999999999.97", "33333333333333.33"},
        ScaledCase{"NegativeSum", "-11234567890123.45", 0.5, "-5617283945061.725", "-22469135780246.9"},
        ScaledCase{"TieRoundsAwayFromZero", "0.0001", 0.5, "0.0001", "0.0002"},
        ScaledCase{"NegativeTie", "-0.0003", 0.5, "-0.0002", "-0.0006"},
        ScaledCase{"PriceTimesWeight", "1234.5678", 0.333, "411.1111", "3707.4108"},
        ScaledCase{"ThirdOfAHundred", "100", 3, "300", "33.3333"},
        ScaledCase{"TwoThirdsRoundUp", "-200", 3, "-600", "-66.6667"},
        ScaledCase{"RateAsTyped", "10", 1.1, "11", "9.0909"},
        ScaledCase{"KilosOfCupim", "37.9", 12.345, "467.8755", "3.0701"},
        ScaledCase{"TinyFactor", "5", 1e-9, "0", "5000000000"}),
    [](const ::testing::TestParamInfo<ScaledCase>& info) { return std::string(info.param.name); });

TEST(MoneyScaledLimits, PastTheRangeIsAnErrorNotAWrongAmount) {
    EXPECT_THROW(Money("922337203685477.5807") * 1.0001, core::ConvertError);
    EXPECT_THROW(Money("-922337203685477.5808") * 2, core::ConvertError);
    EXPECT_THROW(Money("1") * 1e300, core::ConvertError);
    EXPECT_THROW(Money("1") / 1e-300, core::ConvertError);
    EXPECT_THROW(Money("1") / 0.0, core::Exception);
    EXPECT_EQ((Money("922337203685477.5807") * 1).raw(), INT64_MAX);
    EXPECT_EQ((Money("-922337203685477.5808") / 1).raw(), INT64_MIN);
    EXPECT_EQ((Money("1") * 1e-300).raw(), 0);
    EXPECT_EQ((Money("1") / 1e300).raw(), 0);
}

TEST(MoneyFromDouble, LargeAmountsKeepTheirCents) {
    EXPECT_EQ(Currency::fromDouble(9999999999999.99).raw(), Money("9999999999999.99").raw());
    EXPECT_EQ(Currency::fromDouble(-9999999999999.99).raw(), Money("-9999999999999.99").raw());
    EXPECT_EQ(Currency::fromDouble(123456789012.3456).raw(), Money("123456789012.346").raw()) << "15 digits";
    EXPECT_EQ(Currency::fromDouble(0.00005).raw(), 1);
    EXPECT_EQ(Currency::fromDouble(-0.00005).raw(), -1);
    EXPECT_EQ(Currency::fromDouble(0.00004).raw(), 0);
    EXPECT_THROW(Currency::fromDouble(1e15), core::ConvertError);
    EXPECT_THROW(Currency::fromDouble(std::nan("")), core::ConvertError);
}

TEST(MoneyToInteger, TiesToEvenInIntegers) {
    EXPECT_EQ(core::Variant(Money("2.5")).toInt64(), 2);
    EXPECT_EQ(core::Variant(Money("3.5")).toInt64(), 4);
    EXPECT_EQ(core::Variant(Money("-2.5")).toInt64(), -2);
    EXPECT_EQ(core::Variant(Money("-2.5001")).toInt64(), -3);
    EXPECT_EQ(core::Variant(Money("11234567890123.45")).toInt64(), 11234567890123);
}

}  // namespace
