/*
 * Table-driven tests for small helpers: text replacement, line joining, rounding, name checks and
 * the choice of an INSERT by value type. Most tests walk an array of cases whose last member says
 * why the case exists, and that text is printed when the check fails. The SQL texts are compared
 * as plain strings, so a changed blank counts as a change.
 */
#include <gtest/gtest.h>

#include "frame/U_ORVEK.h"
#include "platform/core/Exceptions.h"

namespace {

TEST(U_ORVEK, SubstituiTextoDoesNotRescanInsertedText) {
    // The first row shows why one pass matters: each of the three "a" becomes "aa", giving six.
    // Scanning the inserted text again would find a new "a" each time and never end.
    struct { const char* text; const char* from; const char* to; const char* expected; const char* why; } cases[] = {
        {"aaa", "a", "aa", "aaaaaa", "inserted text is not scanned again"},
        {"abc", "", "x", "abc", "empty old part changes nothing"},
        {"/*FILTRO*/ and /*FILTRO*/", "/*FILTRO*/", "X", "X and X", "every occurrence"},
        {"abc", "d", "x", "abc", "no occurrence"},
        {"abab", "ab", "", "", "replacement by nothing"},
        {"Abc", "a", "x", "Abc", "case matters"},
    };
    for (auto& c : cases) EXPECT_EQ(SubstituiTexto(c.text, c.from, c.to), c.expected) << c.why;
}

TEST(U_ORVEK, JuntaLinhasMakesOneLine) {
    // A blank is put between lines even when one is empty, so "a", "" and "b" give two blanks
    // between the letters. By that rule the second row would leave two blanks, yet it must come
    // out empty, so blanks at the ends of the joined text go as well.
    struct { const char* text; const char* expected; const char* why; } cases[] = {
        {"  linha 1  \n linha 2\r\nlinha 3 ", "linha 1 linha 2 linha 3", "lines trimmed and joined by one blank"},
        {"   \n \r\n  ", "", "only blanks and line breaks"},
        {"", "", "empty text"},
        {"a\n\nb", "a  b", "an empty line keeps its blank"},
    };
    for (auto& c : cases) EXPECT_EQ(JuntaLinhas(c.text), c.expected) << c.why;
}

TEST(U_ORVEK, ArredondaInteiroRoundsHalfUpAndNegativesTowardZero) {
    // The raw number carries four decimals, so 25000 is 2.5. The -17000 row tells this rule from
    // its neighbours: rounding to the nearest, or floor(x + 0.5), would give -2 for -1.7, while -1
    // is expected.
    struct { std::int64_t raw; std::int64_t expected; const char* why; } cases[] = {
        {25000, 3, "2.5 rounds up"},
        {24999, 2, "2.4999 rounds down"},
        {-15000, -1, "-1.5 drops its fraction"},
        {-17000, -1, "-1.7 drops its fraction"},
        {0, 0, "zero"},
        {10000, 1, "whole amount"},
        {5000, 1, "0.5 rounds up"},
    };
    for (auto& c : cases) EXPECT_EQ(ArredondaInteiro(core::Currency::fromRaw(c.raw)), c.expected) << c.why;
}

TEST(U_ORVEK, IIfChoosesByTheCondition) {
    EXPECT_EQ(IIf(true, 1, 2), core::Variant(1));
    EXPECT_EQ(IIf(false, 1, 2), core::Variant(2));
    // The condition may be a number too, with zero taken as false.
    EXPECT_EQ(IIf(0, "a", "b"), core::Variant("b"));
}

TEST(U_ORVEK, RetornaDiretorioTemporarioEndsWithSeparator) {
    std::string dir = RetornaDiretorioTemporario();
    // An assertion and not an expectation, because back() on an empty string is undefined.
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
}

TEST(U_ORVEK, IdentifierCheckAcceptsOnlyNames) {
    // The two flags are the answers of the single-name check and of the list check. A single name
    // also passes as a list of one, and blanks around the commas of a list are accepted, while a
    // blank inside a name fails both.
    struct { const char* name; bool single, list; const char* why; } cases[] = {
        {"ORVEK_VEN.PEDIDO", true, true, "schema and table"},
        {"orvek.sq_preferencia_usuario", true, true, "lower case"},
        {"COL$1#", true, true, "$ and # allowed"},
        {"A, B ,C", false, true, "column list"},
        {"", false, false, "empty"},
        {"A.", false, false, "empty part after the dot"},
        {"A;DROP TABLE X", false, false, "statement separator"},
        {"A B", false, false, "blank inside a name"},
        {"A--", false, false, "comment"},
        {"A,,B", false, false, "empty list item"},
        {"(SELECT 1)", false, false, "sub-select"},
        {"PEDIDO WHERE 1=1", false, false, "clause smuggled in a name"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(EhIdentificador(c.name), c.single) << c.why;
        EXPECT_EQ(EhListaIdentificadores(c.name), c.list) << c.why;
    }
    EXPECT_THROW(ExigeIdentificador("X Y", "tabela"), core::Exception);
    EXPECT_NO_THROW(ExigeIdentificador("X_Y", "tabela"));
}

TEST(U_ORVEK, InsereClausulaInChoosesTheColumnByType) {
    // The four numeric types share the NUMERO column. The DATA text has no blank before VALUES,
    // unlike the others, and the comparison is exact.
    struct { core::Variant value; const char* expected; const char* why; } cases[] = {
        {core::Variant(7), "INSERT INTO ORVEK.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )", "integer"},
        {core::Variant(std::int64_t{5}), "INSERT INTO ORVEK.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )",
         "a key read from an integer column"},
        {core::Variant(1.5), "INSERT INTO ORVEK.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )", "double"},
        {core::Variant(core::Currency::fromUnits(3)), "INSERT INTO ORVEK.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )", "currency"},
        {core::Variant(core::DateTime(46000)), "INSERT INTO ORVEK.CLAUSULA_IN ( CHAVE , DATA )VALUES ( :CHAVE , :DADOS )", "date"},
        {core::Variant("X"), "INSERT INTO ORVEK.CLAUSULA_IN ( CHAVE , CARACTER ) VALUES ( :CHAVE , :DADOS )", "string"},
    };
    for (auto& c : cases) EXPECT_EQ(ComandoInsereClausulaIn(c.value), c.expected) << c.why;

    // Unset, null and boolean values have no column to go to and must be refused with the message
    // below.
    core::Variant refused[] = {core::Variant(), core::Variant(core::Null), core::Variant(true)};
    for (auto& v : refused) {
        try {
            ComandoInsereClausulaIn(v);
            // Reached only if nothing was thrown. It records the failure and lets the loop go on
            // to the other values.
            ADD_FAILURE() << core::VarTypeName(v.type()) << " accepted";
        } catch (const core::Exception& e) {
            EXPECT_STREQ(e.what(), "Tipo de dado inválido!");
        }
    }
}

}  // namespace
