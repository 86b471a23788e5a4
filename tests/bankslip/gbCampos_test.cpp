// The CNAB 400 fields every bank's return reads at the same positions.
#include <gtest/gtest.h>

#include <functional>

#include "bankslip/gbCampos.h"
#include "bankslip/gbTexto.h"
#include "platform/core/Exceptions.h"

using namespace bankslip;

namespace {

// A 400-character detail line with `texto` written from position `pos` (from 1).
std::string Linha(std::initializer_list<std::pair<int, std::string>> campos) {
    // Positions count from 1 and string offsets from 0, hence pos - 1. Replacing as many
    // characters as are written keeps the line at 400; a field running past the end would lengthen
    // it, and the reader refuses a line whose length differs from the header's.
    std::string l(400, ' ');
    for (const auto& [pos, texto] : campos) l.replace(pos - 1, texto.size(), texto);
    return l;
}

// Amounts are thirteen digits in cents, so 0000000123450 is 1234,50. Giving every field a
// different value makes a swapped position show up as a wrong amount.
TEST(Campos400, ReturnAmountsComeFromTheirOwnPositionsInCents) {
    const std::string l = Linha({{153, "0000000123450"}, {176, "0000000000250"}, {215, "0000000000001"},
                                 {228, "0000000000125"}, {241, "0000000001000"}, {267, "0000000000050"},
                                 {280, "          500"}});
    // The first line serves as header, which sets the expected length, and index 1 is the detail
    // line. Messages count lines from 1, so it is reported as "Linha 2".
    const std::vector<std::string> linhas{l, l};
    const auto cab = campos::LinhaRetorno::Cabecalho(linhas);
    TgbTitulo t;
    campos::LerValoresRetorno400(campos::LinhaRetorno(linhas, 1, cab), t);
    struct Case { core::Currency lido; const char* esperado; const char* why; };
    const Case cases[] = {
        {t.ValorDocumento, "1234,50", "153-165"},
        {t.ValorDespesaCobranca, "2,50", "176-188"},
        {t.ValorIOF, "0,01", "215-227"},
        {t.ValorAbatimento, "1,25", "228-240"},
        {t.ValorDesconto, "10,00", "241-253"},
        {t.ValorMoraJuros, "0,50", "267-279"},
        {t.ValorOutrosCreditos, "5,00", "280-292, blanks around trimmed"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.lido, core::Currency::fromString(c.esperado)) << c.why;
    // The bad line has 400 characters too, so the header taken from the good lines still fits and
    // the error comes from the field. The reported range is 153 to 153 + 13 - 1 = 165.
    const std::vector<std::string> ruim{l, Linha({{153, "00000001234x0"}})};
    try {
        campos::LerValoresRetorno400(campos::LinhaRetorno(ruim, 1, cab), t);
        ADD_FAILURE() << "an amount that is not a number is an error";
    } catch (const core::ConvertError& e) {
        EXPECT_STREQ(e.what(), "Linha 2, posições 153 a 165 (ValorDocumento): '00000001234x0' não é um número válido");
    }
}

// The dates cover three ways to fail: 31 February 1999, 29 February in the non-leap year 2023, and
// a letter among the digits, which is reported as an invalid date and not as an invalid number.
// The last row has an empty reader because the constructor itself must refuse 19 characters
// against 20.
TEST(LinhaRetorno, ErrorsNameTheLineAndFieldAndEscapeControlCharacters) {
    const std::string cab(20, ' ');
    struct Caso { std::string linha; std::function<void(const campos::LinhaRetorno&)> le; std::string mensagem; };
    const Caso casos[] = {
        {"12\x01\xE7" + std::string(16, ' '), [](const campos::LinhaRetorno& l) { l.Inteiro(1, 4, "NumeroArquivo"); },
         "Linha 2, posições 1 a 4 (NumeroArquivo): '12\\x01ç' não é um número válido"},
        {"310299" + std::string(14, ' '), [](const campos::LinhaRetorno& l) { l.Data6(1, "DataCredito"); },
         "Linha 2, posições 1 a 6 (DataCredito): '310299' não é uma data válida"},
        {"2902202300" + std::string(10, ' '), [](const campos::LinhaRetorno& l) { l.Data8(1, "DataVencimento"); },
         "Linha 2, posições 1 a 8 (DataVencimento): '29022023' não é uma data válida"},
        {"1a0126" + std::string(14, ' '), [](const campos::LinhaRetorno& l) { l.Data6(1, "DataArquivo"); },
         "Linha 2, posições 1 a 6 (DataArquivo): '1a0126' não é uma data válida"},
        {std::string(19, ' '), [](const campos::LinhaRetorno&) {}, "A linha 2 do arquivo retorno tem 19 caracteres e o cabeçalho tem 20"},
    };
    for (const auto& c : casos) {
        // The lines come as UTF-8 text; the reader works on their single-byte form.
        const std::vector<std::string> linhas{cab, DeLatin1(c.linha)};
        std::string obtido = "(nenhum erro)";
        try {
            c.le(campos::LinhaRetorno(linhas, 1, campos::LinhaRetorno::Cabecalho(linhas)));
        } catch (const core::Exception& e) {
            obtido = e.what();
        }
        EXPECT_EQ(obtido, c.mensagem);
    }
    // Three dates fill the 20 positions: 010170 from 1, eight zeros from 7 and 311299 from 15.
    const std::vector<std::string> datas{cab, "01017000000000311299"};
    const campos::LinhaRetorno l(datas, 1, campos::LinhaRetorno::Cabecalho(datas));
    EXPECT_EQ(l.Data6(1, "a"), core::EncodeDate(1970, 1, 1)) << "70 is 1970";
    EXPECT_EQ(l.Data8(7, "b"), core::DateTime()) << "zeros are no date";
    EXPECT_EQ(l.Data6(15, "c"), core::EncodeDate(1999, 12, 31)) << "above 69 is 19yy";
}

TEST(Campos400, InscriptionKindBothWays) {
    struct Case { TTipoInscricao tipo; const char* escrito; const char* why; };
    const Case cases[] = {
        {tiPessoaFisica, "01", "a person"},
        {tiPessoaJuridica, "02", "a company"},
        {tiOutro, "03", "any other kind"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(campos::Inscricao400(c.tipo), c.escrito) << c.why;
        EXPECT_EQ(campos::LerInscricao400(c.escrito), c.tipo) << c.why;
    }
    // Blank is tested for reading alone, since it does not survive a round trip: tiOutro is
    // written as "03".
    EXPECT_EQ(campos::LerInscricao400("  "), tiOutro) << "blank";
}

}  // namespace

TEST(LinhaRetorno, NumbersOfEveryLengthReadDigitByDigit) {
    // Long fields are read eight digits at a time: a stray byte anywhere must still be refused.
    struct Caso { std::string campo; std::int64_t valor; bool valido; const char* porque; };
    // Eighteen digits is the limit: the nineteen-digit row is refused although its value would fit
    // in 64 bits. The stray bytes fall in different groups of eight, '/' at the eighth character
    // and ':' at the twelfth. The \xFF literal is split because a hex escape would otherwise take
    // in the digits after it.
    const Caso casos[] = {
        {"0000000123456", 123456, true, "an amount of thirteen digits"},
        {"1234567890123", 1234567890123, true, "every digit significant"},
        {"999999999999999999", 999999999999999999, true, "eighteen nines"},
        {"12345678", 12345678, true, "exactly eight"},
        {"  12345678  ", 12345678, true, "blanks around"},
        {"7", 7, true, "one digit"},
        {"1234567/901234", 0, false, "the byte before 0"},
        {"12345678901:3", 0, false, "the byte after 9"},
        {"123 4567", 0, false, "a blank inside"},
        {"\xFF" "2345678", 0, false, "a byte that carries into the next"},
        {"1234567\xB9", 0, false, "a Latin-1 superscript one"},
        {"1234567890123456789", 0, false, "nineteen digits"},
    };
    for (const auto& c : casos) {
        // The header gets the field's single-byte length, so the length check passes and a refusal
        // can come only from the number.
        const std::string cab(c.campo.size(), ' ');
        const std::vector<std::string> linhas{cab, DeLatin1(c.campo)};
        const campos::LinhaRetorno l(linhas, 1, campos::LinhaRetorno::Cabecalho(linhas));
        const int largura = static_cast<int>(c.campo.size());
        if (c.valido) {
            EXPECT_EQ(l.Inteiro(1, largura, "n"), c.valor) << c.porque;
        } else {
            EXPECT_THROW(l.Inteiro(1, largura, "n"), core::ConvertError) << c.porque;
        }
    }
}
