#include <gtest/gtest.h>

#include "frame/Rotinas.h"

namespace {

struct TextCase {
    std::string input;
    int n;
    std::string expected;
    const char* why;
};

TEST(Rotinas, SomenteNumerosKeepsDigitsInOrder) {
    struct { const char* in; const char* out; } cases[] = {
        {"1.2/3-4", "1234"}, {"abc", ""}, {"", ""}, {"CNPJ 12.345.678/0001-90", "12345678000190"},
        {"Março 2", "2"},
    };
    for (auto& c : cases) EXPECT_EQ(SomenteNumeros(c.in), c.out) << c.in;
}

TEST(Rotinas, TrimRoutinesDropOnlyBlanksAtTheirEnd) {
    EXPECT_EQ(TiraEspacosEsquerda("   abc"), "abc");
    EXPECT_EQ(TiraEspacosEsquerda("  abc  "), "abc  ");
    EXPECT_EQ(TiraEspacosDireita("  abc  "), "  abc");
    EXPECT_EQ(TiraEspacos("  a b  "), "a b");
    EXPECT_EQ(TiraEspacos("    "), "");
    EXPECT_EQ(TiraEspacos("\tabc\t"), "\tabc\t") << "only blanks are trimmed";
}

TEST(Rotinas, ReplicaReturnsCopiesOrNothing) {
    TextCase cases[] = {
        {"-", 3, "---", "three copies"},
        {"-", 0, "", "zero count"},
        {"-", -2, "", "negative count"},
        {"ab", 2, "abab", "text joined without separator"},
        {"ab", -1, "", "negative count of a text"},
    };
    for (auto& c : cases) {
        if (c.input.size() == 1) {
            EXPECT_EQ(ReplicaCaractere(c.input[0], c.n), c.expected) << c.why;
        }
        EXPECT_EQ(ReplicaTexto(c.input, c.n), c.expected) << c.why;
    }
    EXPECT_EQ(ReplicaCaractere(U'═', 2), "══");
}

TEST(Rotinas, AlinhaDireitaPadsByTheLengthAsGiven) {
    TextCase cases[] = {
        {"12", 5, "   12", "three blanks then the text"},
        {" 12 ", 5, " 12", "padding counted before trimming"},
        {"123456", 4, "123456", "longer text comes back whole"},
        {"12345", 5, "12345", "exact width"},
        {"São Paulo", 11, "  São Paulo", "accented letters count as one character"},
        {"", 3, "   ", "empty text"},
    };
    for (auto& c : cases) EXPECT_EQ(AlinhaDireita(c.input, c.n), c.expected) << c.why;
}

TEST(Rotinas, JustificaTextoWidensBlanksFromTheLeft) {
    TextCase cases[] = {
        {"a b", 6, "a    b", "blanks pile up once the blanks to the right are used"},
        {"abcdef", 4, "abcd", "longer text is cut"},
        {"abc", 6, "abc", "no blank: unchanged"},
        {"a b c", 7, "a  b  c", "one extra blank after each blank"},
        {"a b c", 8, "a  b   c", "third blank goes at the position reached"},
        {"ab cd", 5, "ab cd", "exact width"},
        {"Pão de queijo", 15, "Pão  de  queijo", "accents count as one character"},
        {"a b", 0, "", "zero width"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(JustificaTexto(c.input, c.n), c.expected) << c.why;
    }
}

TEST(Rotinas, NomeMesInPortuguese) {
    const char* nomes[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                           "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
    for (int m = 1; m <= 12; ++m) EXPECT_EQ(NomeMes(static_cast<std::uint8_t>(m)), nomes[m - 1]);
    EXPECT_EQ(NomeMes(0), "");
    EXPECT_EQ(NomeMes(13), "");
}

TEST(Rotinas, DecompoeDataHoraGivesSevenParts) {
    auto p = DecompoeDataHora(core::EncodeDateTime(2026, 3, 5, 14, 7, 9, 45));
    EXPECT_EQ(p.Ano, 2026);
    EXPECT_EQ(p.Mes, 3);
    EXPECT_EQ(p.Dia, 5);
    EXPECT_EQ(p.Hora, 14);
    EXPECT_EQ(p.Minuto, 7);
    EXPECT_EQ(p.Segundo, 9);
    EXPECT_EQ(p.MiliSegundo, 45);
}

TEST(Rotinas, PrimeiroDiaMesDropsDayAndTime) {
    EXPECT_EQ(PrimeiroDiaMes(core::EncodeDateTime(2024, 2, 29, 23, 59, 59)), core::EncodeDate(2024, 2, 1));
    EXPECT_EQ(PrimeiroDiaMes(core::EncodeDate(2026, 12, 1)), core::EncodeDate(2026, 12, 1));
}

TEST(Rotinas, ArredondaDecimaisTiesToEvenOnTheExtendedProduct) {
    struct { int decimals; double value, expected; const char* why; } cases[] = {
        {2, 0.125, 0.12, "exact half goes to the even neighbour"},
        {2, 0.135, 0.14, "binary value lies above the half"},
        {2, 0.375, 0.38, "exact half, even neighbour above"},
        {0, 2.5, 2.0, "half to even at zero decimals"},
        {0, 3.5, 4.0, "half to even upward"},
        {0, -2.5, -2.0, "negative half to even"},
        {3, 1.23456, 1.235, "ordinary rounding"},
        {4, 10.0, 10.0, "nothing to round"},
    };
    for (auto& c : cases) EXPECT_DOUBLE_EQ(ArredondaDecimais(static_cast<std::uint8_t>(c.decimals), c.value), c.expected) << c.why;
}

}  // namespace
