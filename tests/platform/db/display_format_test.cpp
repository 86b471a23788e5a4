/*
 * Checks the text shown for a field's value, given the value, its field type and a display mask. A
 * table of cases runs through one parameterized test, and a separate test covers the formatter
 * that takes a bare number. Masks are written with a comma for thousands and a point for decimals,
 * while the expected text has them the other way round: 150000 through "#,###,###,##0.00" gives
 * "150.000,00".
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/core/Currency.h"
#include "platform/core/DateTime.h"
#include "platform/db/DisplayFormat.h"

namespace {

struct FormatCase {
    // Becomes the end of the generated test's name, so it must be unique and hold only letters,
    // digits or underscores.
    const char* name;
    core::Variant value;
    // Decides whether the mask applies: the text "14879,25" as a Float is masked to "14.879,25",
    // while text in a String field passes through unchanged.
    db::FieldType type;
    const char* format;
    const char* shown;
};

// googletest finds this by argument type, so it must stay in the namespace of FormatCase; without
// it a failure would print the struct's raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class FormatValueTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatValueTest, ShowsTheValueThroughItsFormat) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(db::FormatValue(c.value, c.type, c.format), c.shown);
}

// The time is not midnight, so a date-only mask has something to drop, and the month (02) differs
// from the minutes (05), which shows that "mm" after "hh" means minutes.
const core::Variant kDia(core::EncodeDateTime(2024, 2, 11, 14, 5, 0));

// The largest sums are built from text as Currency because a double near 1e14 moves in steps of
// 0.015625: 99999999999999.99 would become .984375 and show as ,98. A mask's second section, after
// the semicolon, serves negatives and replaces the minus sign with its own parentheses. Null gives
// empty text whatever the mask, and text that is no number is shown as it stands.
INSTANTIATE_TEST_SUITE_P(
    Formatos, FormatValueTest,
    ::testing::Values(
        FormatCase{"Limite", core::Variant(150000.0), db::FieldType::Float, "#,###,###,##0.00", "150.000,00"},
        FormatCase{"LimiteNegativo", core::Variant(-61273.95), db::FieldType::Float, "#,###,###,##0.00", "-61.273,95"},
        FormatCase{"ValorInteiro", core::Variant(4059), db::FieldType::Integer, ",0.00", "4.059,00"},
        FormatCase{"ValorUmaCasa", core::Variant(7968.6), db::FieldType::Currency, ",0.00", "7.968,60"},
        FormatCase{"SomaDezesseisDigitos", core::Variant(core::Currency::fromString("11234567890123.45")),
                   db::FieldType::Currency, ",0.00", "11.234.567.890.123,45"},
        FormatCase{"SomaMaiorQueNumber15", core::Variant(core::Currency::fromString("-99999999999999.99")),
                   db::FieldType::Currency, "#,##0.00;(#,##0.00)", "(99.999.999.999.999,99)"},
        FormatCase{"SomaSemFormato", core::Variant(core::Currency::fromString("99999999999999.99")),
                   db::FieldType::Currency, "", "99999999999999,99"},
        FormatCase{"ValorNegativo", core::Variant(-1234.5), db::FieldType::Float, ",0.00", "-1.234,50"},
        FormatCase{"Zero", core::Variant(0.0), db::FieldType::Float, ",0.00", "0,00"},
        FormatCase{"Peso", core::Variant(350.5), db::FieldType::Float, "###,###0.000", "350,500"},
        FormatCase{"PesoMilhar", core::Variant(12345.25), db::FieldType::Float, "###,###0.000", "12.345,250"},
        FormatCase{"PesoZero", core::Variant(0), db::FieldType::Float, ",0.000", "0,000"},
        FormatCase{"NumeroEmTexto", core::Variant(std::string("14879,25")), db::FieldType::Float, ",0.00", "14.879,25"},
        FormatCase{"TextoSemNumero", core::Variant(std::string("abc")), db::FieldType::Float, ",0.00", "abc"},
        FormatCase{"SemFormato", core::Variant(1500.5), db::FieldType::Float, "", "1500,5"},
        FormatCase{"NuloNumero", core::Variant(core::Null), db::FieldType::Float, ",0.00", ""},
        FormatCase{"NuloData", core::Variant(core::Null), db::FieldType::DateTime, "dd/mm/yyyy", ""},
        FormatCase{"Data", kDia, db::FieldType::DateTime, "dd/mm/yyyy", "11/02/2024"},
        FormatCase{"DataHora", kDia, db::FieldType::DateTime, "dd/mm/yyyy hh:mm", "11/02/2024 14:05"},
        FormatCase{"DataSemFormato", kDia, db::FieldType::DateTime, "", "11/02/2024 14:05:00"},
        FormatCase{"Texto", core::Variant(std::string("Cupim bovino")), db::FieldType::String, ",0.00",
                   "Cupim bovino"}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// No field type is passed here. An empty mask adds no decimals, so 3.0 gives "3".
TEST(FormatNumberTest, AComputedFigureTakesTheMaskOrItsPlainText) {
    EXPECT_EQ(db::FormatNumber(492.0, ",0.00"), "492,00");
    EXPECT_EQ(db::FormatNumber(-40.0, ",0.000"), "-40,000");
    EXPECT_EQ(db::FormatNumber(3.0, ""), "3");
}

}  // namespace
