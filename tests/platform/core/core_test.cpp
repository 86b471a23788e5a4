#include <gtest/gtest.h>

#include "platform/core/Clock.h"
#include "platform/core/Currency.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Number.h"
#include "platform/core/Variant.h"

using namespace core;

TEST(DateTime, EpochAndKnownDays) {
    EXPECT_EQ(EncodeDate(1899, 12, 30).value, 0.0);
    EXPECT_EQ(EncodeDate(1900, 1, 1).value, 2.0);
    EXPECT_EQ(EncodeDate(2000, 1, 1).value, 36526.0);
    EXPECT_EQ(EncodeDate(1899, 12, 29).value, -1.0);
    DateParts p = DecodeDate(DateTime(45000.75));
    EXPECT_EQ(p.year, 2023);
    EXPECT_EQ(p.month, 3);
    EXPECT_EQ(p.day, 15);
    EXPECT_EQ(DecodeTime(DateTime(45000.75)).hour, 18);
}

TEST(DateTime, TimeNearMidnightNeverReads24) {
    DateTime d(45000.0 + 86399.9996 / 86400.0);
    TimeParts t = DecodeTime(d);
    EXPECT_LT(t.hour, 24);
    EXPECT_EQ(DateToStr(DateTime(45000.9999999999)), "16/03/2023");
}

TEST(DateTime, BeforeEpochTimeCountsAwayFromZero) {
    DateTime d(-1.25);
    EXPECT_EQ(DayOf(d), 29);
    EXPECT_EQ(DecodeTime(d).hour, 6);
    EXPECT_EQ(DateTime::fromMilliseconds(d.totalMilliseconds()).value, -1.25);
}

TEST(DateTime, FormatCodes) {
    DateTime d = EncodeDateTime(2026, 3, 5, 14, 7, 9, 45);
    struct { const char* fmt; const char* expected; } cases[] = {
        {"dd/mm/yyyy", "05/03/2026"},
        {"d/m/yy", "5/3/26"},
        {"hh:nn:ss", "14:07:09"},
        {"hh:mm", "14:07"},
        {"yyyymmddhhnnsszzz", "20260305140709045"},
        {"dd 'de' mmmm 'de' yyyy", "05 de março de 2026"},
        {"ddd", "qui"},
        {"h:nn am/pm", "2:07 pm"},
    };
    for (auto& c : cases) EXPECT_EQ(FormatDateTime(c.fmt, d), c.expected) << c.fmt;
    EXPECT_EQ(DayOfWeek(d), 5);
}

TEST(DateTime, ParseShortDates) {
    struct { const char* text; bool ok; int y, m, d; } cases[] = {
        {"31/12/2026", true, 2026, 12, 31},
        {"1/2/26", true, 2026, 2, 1},
        {"29/02/2023", false, 0, 0, 0},
        {"31/04/2026", false, 0, 0, 0},
        {"", false, 0, 0, 0},
        {"12-10-2026", false, 0, 0, 0},
        {"10/10/2026x", false, 0, 0, 0},
    };
    for (auto& c : cases) {
        DateTime out;
        ASSERT_EQ(TryStrToDate(c.text, out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(out, EncodeDate(c.y, c.m, c.d)) << c.text;
        }
    }
    EXPECT_THROW(StrToDate("32/01/2026"), ConvertError);
    EXPECT_EQ(StrToDateTime("02/01/2026 10:30"), EncodeDateTime(2026, 1, 2, 10, 30, 0));
}

TEST(DateTime, IncMonthClampsDay) {
    EXPECT_EQ(IncMonth(EncodeDate(2024, 1, 31), 1), EncodeDate(2024, 2, 29));
    EXPECT_EQ(IncMonth(EncodeDate(2024, 3, 31), -13), EncodeDate(2023, 2, 28));
}

TEST(Number, FormatFloatMasks) {
    struct { const char* mask; double value; const char* expected; } cases[] = {
        {"#,##0.00", 1234567.891, "1.234.567,89"},
        {"#,##0.00", 0.005, "0,01"},
        {"#,##0.00", -0.004, "0,00"},
        {"0.00", 2.675, "2,68"},
        {"0.00", -2.675, "-2,68"},
        {"000000", 42, "000042"},
        {"#.##", 1.5, "1,5"},
        {"#.##", 0, ""},
        {"0.###", 3.14159, "3,142"},
        {"00000-000", 12345678, "12345-678"},
        {"R$ #,##0.00", 10, "R$ 10,00"},
        {"0.0;(0.0);zero", -5, "(5,0)"},
        {"0.0;(0.0);zero", 0, "zero"},
        {"0.00E+00", 12345, "1,23E+04"},
        {"#,##0", 999.5, "1.000"},
    };
    for (auto& c : cases) EXPECT_EQ(FormatFloat(c.mask, c.value), c.expected) << c.mask << " " << c.value;
}

TEST(Number, AMaskFormattedAgainFollowsTheSettingsOfTheMoment) {
    EXPECT_EQ(FormatFloat("#,##0.00;(#,##0.00)", 1234.5), "1.234,50");
    {
        ScopedFormatSettings keep;
        Settings().decimalSeparator = '.';
        Settings().thousandSeparator = ',';
        EXPECT_EQ(FormatFloat("#,##0.00;(#,##0.00)", 1234.5), "1,234.50");
        EXPECT_EQ(FormatFloat("#,##0.00;(#,##0.00)", -1234.5), "(1,234.50)");
    }
    EXPECT_EQ(FormatFloat("#,##0.00;(#,##0.00)", -1234.5), "(1.234,50)");
}

TEST(Number, FloatToStrUsesFifteenDigits) {
    struct { double value; const char* expected; } cases[] = {
        {1.5, "1,5"}, {0.1 + 0.2, "0,3"}, {1e20, "1E20"}, {0.0001, "0,0001"}, {0.00001, "1E-5"},
        {-123456789012345.0, "-123456789012345"}, {0, "0"}, {100, "100"},
    };
    for (auto& c : cases) EXPECT_EQ(FloatToStr(c.value), c.expected) << c.value;
}

TEST(Number, RoundToTiesAwayFromZero) {
    EXPECT_EQ(RoundTo(2.5, 0), 3.0);
    EXPECT_EQ(RoundTo(-2.5, 0), -3.0);
    EXPECT_EQ(RoundTo(1.005, 2), 1.01);
    EXPECT_EQ(RoundTo(1.004999, 2), 1.0);
}

TEST(Number, StrictParsing) {
    EXPECT_EQ(StrToFloat("1,5"), 1.5);
    EXPECT_EQ(StrToFloat(" -2,25 "), -2.25);
    EXPECT_THROW(StrToFloat("1.5"), ConvertError);
    EXPECT_THROW(StrToFloat("1,5,0"), ConvertError);
    EXPECT_THROW(StrToFloat(""), ConvertError);
    EXPECT_EQ(StrToInt("+42"), 42);
    EXPECT_THROW(StrToInt("4x"), ConvertError);
    EXPECT_THROW(StrToInt("99999999999999999999"), ConvertError);
    EXPECT_EQ(StrToIntDef("abc", 7), 7);
    try {
        StrToInt("abc");
        FAIL();
    } catch (const ConvertError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
    }
}

TEST(Currency, ExactSumsAndRounding) {
    Currency total;
    for (int i = 0; i < 10; ++i) total += Currency::fromDouble(0.1);
    EXPECT_EQ(total, Currency::fromUnits(1));
    EXPECT_EQ(Currency::fromDouble(0.28505).raw(), 2851);
    EXPECT_EQ(Currency::fromDouble(12.345).cents(), 1235);
    EXPECT_EQ(Currency::fromDouble(-12.345).cents(), -1235);
    EXPECT_EQ(Currency::fromString("1.234,56"), Currency::fromDouble(1234.56));
    EXPECT_EQ(Currency::fromString("1234.56"), Currency::fromDouble(1234.56));
    EXPECT_EQ(Currency::fromDouble(1234.5).toString(2, true), "1.234,50");
    EXPECT_THROW(Currency::fromString("abc"), ConvertError);
    EXPECT_THROW(Currency::fromRaw(INT64_MAX) + Currency::fromRaw(1), ConvertError);
}

TEST(Currency, FromStringReadsTheDecimalTextItself) {
    struct Case {
        const char* text;
        std::int64_t raw;
        const char* why;
    } cases[] = {
        {"922337203685477.5807", INT64_MAX, "the largest value, beyond a double's digits"},
        {"-922337203685477.5808", INT64_MIN, "the smallest"},
        {"12345678901234.5678", 123456789012345678LL, "eighteen digits"},
        {"1.234,56", 12345600, "the Brazilian form"},
        {"1.234.567", 12345670000LL, "thousand marks only"},
        {"1234.56", 12345600, "the machine form"},
        {"3,25", 32500, "a decimal comma"},
        {"+7", 70000, "one plus sign"},
        {" -2 ", -20000, "spaces around"},
        {".5", 5000, "no integer digits"},
        {"0.00005", 1, "a fifth decimal rounds ties away from zero"},
        {"-0.00005", -1, "the same below zero"},
        {"1.99999", 20000, "rounding carries"},
    };
    for (const auto& c : cases) EXPECT_EQ(Currency::fromString(c.text).raw(), c.raw) << c.why;
    for (const char* bad : {"+-12", "-+12", "abc", "", "1,2,3", "922337203685477.5808", "-922337203685477.5809",
                            "1e3", ",", ".", "1,5.0", "12-"})
        EXPECT_THROW(Currency::fromString(bad), ConvertError) << bad;
}

TEST(Currency, FromStringDoesNotDependOnTheFormatSettings) {
    ScopedFormatSettings keep;
    Settings().decimalSeparator = '.';
    Settings().thousandSeparator = ',';
    EXPECT_EQ(Currency::fromString("1.234,56").raw(), 12345600);
    EXPECT_EQ(Currency::fromString("1234.56").raw(), 12345600);
    EXPECT_EQ(Settings().decimalSeparator, '.');
}

TEST(Number, ParsersTakeOneSignOnly) {
    for (const char* bad : {"+-12", "-+12", "++1", "+", "-"}) {
        EXPECT_THROW(StrToInt(bad), ConvertError) << bad;
        EXPECT_THROW(StrToFloat(bad), ConvertError) << bad;
        EXPECT_EQ(StrToIntDef(bad, 9), 9) << bad;
    }
    EXPECT_THROW(StrToFloat("+-1,5"), ConvertError);
    EXPECT_EQ(StrToInt("+12"), 12);
    EXPECT_EQ(StrToInt("-12"), -12);
    EXPECT_EQ(StrToFloat("+1,5"), 1.5);
}

TEST(DateTime, EncodedTimesBeforeTheEpochCountForwardFromTheDay) {
    DateTime d = EncodeDateTime(1899, 12, 29, 6, 0, 0);
    EXPECT_EQ(d.value, -1.25);
    EXPECT_EQ(DayOf(d), 29);
    EXPECT_EQ(DecodeTime(d).hour, 6);
    EXPECT_EQ(EncodeDateTime(2026, 3, 5, 18, 0, 0).value, EncodeDate(2026, 3, 5).value + 0.75);
}

TEST(Variant, ConversionsAndEquality) {
    EXPECT_TRUE(Variant().isEmpty());
    EXPECT_TRUE(Variant(Null).isNull());
    EXPECT_EQ(Variant(Null).toString(), "");
    EXPECT_EQ(Variant(2.5).toString(), "2,5");
    EXPECT_EQ(Variant("3,5").toDouble(), 3.5);
    EXPECT_EQ(Variant("12").toInt(), 12);
    EXPECT_EQ(Variant(EncodeDate(2026, 1, 2)).toString(), "02/01/2026");
    EXPECT_THROW(Variant("x").toDouble(), ConvertError);
    EXPECT_EQ(Variant(1), Variant(1.0));
    EXPECT_NE(Variant(1), Variant("1"));
    EXPECT_EQ(Variant(Null), Variant(Null));
    EXPECT_NE(Variant(Null), Variant(0));
    EXPECT_EQ(Variant(Currency::fromDouble(1.5)), Variant(1.5));
}

TEST(Clock, InjectedClockIsRestored) {
    DateTime fixed = EncodeDateTime(2026, 12, 17, 10, 0, 0);
    {
        ScopedClock scope(std::make_shared<FixedClock>(fixed));
        EXPECT_EQ(Now(), fixed);
        EXPECT_EQ(Date(), EncodeDate(2026, 12, 17));
    }
    EXPECT_NE(Now(), fixed);
}

TEST(FormatSettings, ScopedOverrideRestores) {
    {
        ScopedFormatSettings keep;
        Settings().decimalSeparator = '.';
        EXPECT_EQ(FloatToStr(1.5), "1.5");
    }
    EXPECT_EQ(FloatToStr(1.5), "1,5");
}
