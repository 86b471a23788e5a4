/*
 * Checks the path from check digits to a scannable bar code: the digit routines, the due date
 * factor, the 44 digits with their typeable line, and the bar pattern with its image. Most tests
 * fill the sample title, change the fields that matter and call CodigoBarra, which returns the
 * code object or throws before touching the title. That call also sets or clears ChaveASBACE on
 * the title, so its effect lasts beyond the returned object. The last test draws the bars and has
 * zbarimg read them back.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <QTemporaryDir>

#include "TituloExemplo.h"
#include "bankslip/gbCodBar.h"
#include "bankslip/gbDigitos.h"
#include "platform/core/Exceptions.h"
#include "support/ErrorText.h"
#include "support/RunTool.h"

using namespace bankslip;

// Modulo 11 weights run from 2 upwards, starting at the right: for 237 the sum is 7*2 + 3*3 + 2*4
// = 31, remainder 9, digit 11 - 9 = 2. With true the remainder itself is returned: 0019 gives 9*2
// + 1*3 = 21, remainder 10. A limit of 7 restarts the weights after 7, so 0900000000002 gives 2*2
// + 9*7 = 67, remainder 1.
TEST(DigitRoutines, ComputeTheWorkedExamples) {
    struct Caso { std::string obtido, esperado; const char* porque; };
    const Caso casos[] = {
        {Modulo11("237", 9), "2", "bank 237's digit"},
        {Modulo11("0019", 9, true), "10", "the bare remainder can have two characters"},
        {Modulo10("0"), "0", "a sum of 0 gives 10, which becomes 0"},
        {Modulo10("00011120000000123"), "2", "bank 707's example"},
        {Modulo10Pesos1973("000101123456780000123"), "2", "bank 453's weighted sum"},
        {Modulo11RestoZeroUm("00000005", 9), "1", "remainder 0 gives 1"},
        {Modulo11RestoZeroUm("00000006", 9), "0", "remainder 1 gives 0"},
        {Modulo11("0900000000002", 7, true), "1", "rule P example: remainder 1"},
        {Modulo11Base9("00000000001"), "9", "base 9 shortcut"},
        {Modulo11("12345678901234567", 9), Modulo11("12345678901234567", 9, false), "17 digits as text"},
    };
    for (const auto& c : casos) EXPECT_EQ(c.obtido, c.esperado) << c.porque;
    // A letter or a blank inside the text is an error; neither is skipped or counted as zero.
    EXPECT_THROW(Modulo10("12a"), core::ConvertError);
    EXPECT_THROW(Modulo11("1 2"), core::ConvertError);
}

// The factor goes up by one a day. 31 December 2026 is 677 days after the restart on 22 February
// 2025, which gives 1677. A title without due date gives "0" here, and the bar code pads it to
// 0000.
TEST(CalcularFatorVencimento, RestartsAt1000AfterFactor9999) {
    struct Caso { core::DateTime data; std::string fator; const char* porque; };
    const Caso casos[] = {
        {core::EncodeDate(2000, 7, 3), "1000", "the classic first factor"},
        {core::EncodeDate(2025, 2, 21), "9999", "the last factor of the first cycle"},
        {core::EncodeDate(2025, 2, 22), "1000", "the banks restarted at 1000"},
        {core::EncodeDate(2026, 12, 31), "1677", "a due date in the second cycle"},
        {core::DateTime(), "0", "a title without due date"},
    };
    for (const auto& c : casos) EXPECT_EQ(CalcularFatorVencimento(c.data), c.fator) << c.porque;
}

// The first code splits into bank 341, currency 9, general digit 1, factor 1677, amount 0000123450
// and the 25-digit free field 1091234567800057123457000. The typeable line cuts that free field
// into 5, 10 and 10 digits, puts 3419 before the first piece and adds a modulo 10 digit to each:
// 341910912 gets 3. The general digit, factor and amount follow.
TEST(CodigoBarra, ComposesTheFortyFourDigitsAndTheTypeableLine) {
    struct Caso { core::DateTime vencimento; const char* valor; std::string codigo, linha; const char* porque; };
    const Caso casos[] = {
        {core::EncodeDate(2026, 12, 31), "1234,50", "34191167700001234501091234567800057123457000",
         "34191.09123 34567.800056 71234.570001 1 16770000123450", "due date in the second factor cycle"},
        {core::EncodeDate(2025, 2, 22), "1,00", "34197100000000001001091234567800057123457000",
         "34191.09123 34567.800056 71234.570001 7 10000000000100", "the restart day has factor 1000"},
        {core::DateTime(), "0", "34199000000000000001091234567800057123457000",
         "34191.09123 34567.800056 71234.570001 9 00000000000000", "no due date: factor 0000, amount zeros"},
        {core::EncodeDate(2026, 12, 31), "0,01", "34191167700000000011091234567800057123457000",
         "34191.09123 34567.800056 71234.570001 1 16770000000001", "a general digit of 0 becomes 1"},
        {core::EncodeDate(2025, 2, 21), "99999999,99", "34199999999999999991091234567800057123457000",
         "34191.09123 34567.800056 71234.570001 9 99999999999999", "the largest amount that fits"},
    };
    for (const auto& c : casos) {
        TgbTitulo t;
        teste::PreencherTitulo(t, "341");
        t.DataVencimento = c.vencimento;
        t.ValorDocumento = core::Currency::fromString(c.valor);
        auto cb = t.CodigoBarra();
        EXPECT_EQ(cb->Codigo, c.codigo) << c.porque;
        EXPECT_EQ(cb->LinhaDigitavel(), c.linha) << c.porque;
    }
}

// The amount has ten positions for cents: 100000000,00 needs eleven digits, and a negative amount
// has no place for its sign. Counting back from factor 1000 on 3 July 2000, factor 0 is 7 October
// 1997, so the day before would be negative.
TEST(CodigoBarra, RefusesAmountsAndDatesThatDoNotFit) {
    struct Caso { const char* valor; core::DateTime venc; const char* trecho; };
    const Caso casos[] = {
        {"100000000,00", core::EncodeDate(2026, 1, 1), "ValorDocumento"},
        {"-1,00", core::EncodeDate(2026, 1, 1), "ValorDocumento"},
        {"1,00", core::EncodeDate(1997, 10, 6), "DataVencimento"},
    };
    for (const auto& c : casos) {
        TgbTitulo t;
        teste::PreencherTitulo(t, "341");
        t.ValorDocumento = core::Currency::fromString(c.valor);
        t.DataVencimento = c.venc;
        try {
            t.CodigoBarra();
            ADD_FAILURE() << c.valor;
        } catch (const core::Exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.trecho), std::string::npos) << e.what();
            // The message has to hold the title's number besides the field name, so that one bad
            // title can be found among many.
            EXPECT_NE(std::string(e.what()).find("12345678"), std::string::npos) << "names the title";
        }
    }
}

// Length and content are both checked. With correspondent 637 the field is 23 characters plus the
// stored account digit: none gives 23, three give 26, two give the required 25. The bank 479 row
// has the right length and fails for its letter.
TEST(CodigoBarra, RefusesAFreeFieldThatIsNotTwentyFiveDigits) {
    struct Caso { const char* banco; std::function<void(TgbTitulo&)> muda; std::string mensagem; const char* porque; };
    const Caso casos[] = {
        {"399", [](TgbTitulo& t) { t.Cedente->ContaBancaria->BancoCorrespondente = "637"; t.Cedente->ContaBancaria->DigitoConta = ""; },
         "O campo livre do código de barras do banco 399 tem 23 caracteres e deve ter 25 dígitos - Nosso número: 12345678 / campo: campo livre",
         "correspondent 637 takes the account digit as stored: none leaves the field short"},
        {"399", [](TgbTitulo& t) { t.Cedente->ContaBancaria->BancoCorrespondente = "637"; t.Cedente->ContaBancaria->DigitoConta = "123"; },
         "O campo livre do código de barras do banco 399 tem 26 caracteres e deve ter 25 dígitos - Nosso número: 12345678 / campo: campo livre",
         "three account digits make it long"},
        {"479", [](TgbTitulo& t) { t.Cedente->CodigoCedente = "12X45"; },
         "O campo livre do código de barras do banco 479 tem 25 caracteres e deve ter 25 dígitos - Nosso número: 12345678 / campo: campo livre",
         "a letter in the assignor code"},
    };
    for (const auto& c : casos) {
        TgbTitulo t;
        teste::PreencherTitulo(t, c.banco);
        c.muda(t);
        // A marker value: if the key were set or cleared before the free field is checked, a
        // refused title would lose it.
        t.ChaveASBACE = "antiga";
        EXPECT_EQ(testsupport::ErrorText([&] { t.CodigoBarra(); }), c.mensagem) << c.porque;
        EXPECT_EQ(t.ChaveASBACE, "antiga") << c.porque << ": the title is unchanged";
    }
    TgbTitulo t;
    teste::PreencherTitulo(t, "399");
    t.Cedente->ContaBancaria->BancoCorrespondente = "637";
    t.Cedente->ContaBancaria->DigitoConta = "12";
    EXPECT_EQ(t.CodigoBarra()->Codigo.size(), 44u) << "two stored digits fit";
}

// The limit depends on the bank and its layout, and the number is compared after leading zeros are
// dropped: 0012345678 has ten characters but eight digits and fits. For unregistered 399 the last
// three digits go first, so 17 leave 14 against 13 positions.
TEST(CodigoBarra, RefusesANossoNumeroLongerThanItsField) {
    struct Caso { const char* banco; int registrada; const char* nn; std::string mensagem; const char* porque; };
    const Caso casos[] = {
        {"341", 1, "123456789",
         "O nosso número não cabe nas 8 posições do código de barras do banco 341 - Nosso número: 123456789 / campo: NossoNumero",
         "cut to 8 it would be title 23456789"},
        {"104", 1, "140000000000001234",
         "O nosso número não cabe nas 17 posições do código de barras do banco 104 - Nosso número: 140000000000001234 / campo: NossoNumero",
         "bank 104 spreads 17 digits"},
        {"748", 1, "123456789",
         "O nosso número não cabe nas 8 posições do código de barras do banco 748 - Nosso número: 123456789 / campo: NossoNumero",
         "bank 748 keeps the ninth place for the digit"},
        {"399", 0, "12345678901234567",
         "O nosso número não cabe nas 13 posições do código de barras do banco 399 - Nosso número: 12345678901234567 / campo: NossoNumero",
         "unregistered 399: 14 digits remain once the last three are dropped"},
        {"021", 1, "123456789",
         "O nosso número não cabe nas 8 posições do código de barras do banco 021 - Nosso número: 123456789 / campo: NossoNumero",
         "the ASBACE key"},
        {"341", 1, "0012345678", "(nenhum erro)", "leading zeros are no digits of the number"},
    };
    for (const auto& c : casos) {
        TgbTitulo t;
        teste::PreencherTitulo(t, c.banco);
        t.CobrancaRegistrada = c.registrada;
        t.NossoNumero = c.nn;
        EXPECT_EQ(testsupport::ErrorText([&] { t.CodigoBarra(); }), c.mensagem) << c.porque;
    }
}

// The key opens with the number padded to eight places, 00000123, and the account with its digit
// padded to eleven, 00123456789.
TEST(CodigoBarra, KeepsTheAsbaceKeyOnlyForBank021) {
    TgbTitulo t;
    teste::PreencherTitulo(t, "021");
    t.NossoNumero = "123";
    t.Cedente->ContaBancaria->NumeroConta = "12345678";
    t.Cedente->ContaBancaria->DigitoConta = "9";
    auto cb = t.CodigoBarra();
    EXPECT_EQ(t.ChaveASBACE, "0000012300123456789402113");
    // The free field starts at offset 19, after bank (3), currency (1), general digit (1), factor
    // (4) and amount (10).
    EXPECT_EQ(cb->Codigo.substr(19), t.ChaveASBACE);
    // The same title is moved to another bank on purpose: its next bar code has to clear the key,
    // or a stale one would stay on the title.
    t.Cedente->ContaBancaria->Banco.SetCodigo("341");
    t.NossoNumero = "12345678";
    t.CodigoBarra();
    EXPECT_EQ(t.ChaveASBACE, "");
}

// 1 is a wide element and 0 a narrow one, between the start 0000 and the stop 100. The first digit
// of a pair gives the bars and the second the spaces: 1 is 10001 and 2 is 01001, which interleave
// to 1001000011.
TEST(GerarPadraoBarras, InterleavesTwoOfFive) {
    EXPECT_EQ(GerarPadraoBarras(""), "0000100");
    EXPECT_EQ(GerarPadraoBarras("12"), "0000" "1001000011" "100");
    EXPECT_EQ(GerarPadraoBarras("1"), GerarPadraoBarras("01")) << "odd codes get a leading zero";
    EXPECT_EQ(GerarPadraoBarras("1a"), "Erro");
    TgbCobCodBar vazio;
    // An empty code still draws start and stop: six narrow elements of 1 pixel and a wide one of 3
    // make 9. A code with a letter gives an image of width 0.
    EXPECT_EQ(vazio.Imagem()->width(), 9);
    TgbCobCodBar letra;
    letra.Codigo = "12A4";
    EXPECT_EQ(letra.Imagem()->width(), 0);
}

TEST(CodigoBarraImagem, DecodesBackToTheFortyFourDigits) {
    TgbTitulo t;
    teste::PreencherTitulo(t, "341");
    auto cb = t.CodigoBarra();
    auto barras = cb->Imagem();
    // 22 pairs with four wide and six narrow elements take 4*3 + 6 = 18 pixels each; 22 * 18 =
    // 396, plus 9 for start and stop, is 405.
    ASSERT_EQ(barras->width(), 405);
    ASSERT_EQ(barras->height(), 50);
    // A quiet zone around the bars, as the slip gives them, and a scale a scanner would see.
    QImage folha(barras->width() + 80, 90, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the margin of 40 at the sides and 20 above and below
    // must be painted white before the bars are copied in.
    folha.fill(Qt::white);
    for (int y = 0; y < barras->height(); ++y)
        for (int x = 0; x < barras->width(); ++x) folha.setPixel(x + 40, y + 20, barras->pixel(x, y));
    QTemporaryDir dir;
    const QString arquivo = dir.filePath("barras.png");
    // Doubling with scaled's default fast transformation repeats pixels without smoothing, so the
    // bars keep sharp edges and their 1 to 3 proportion.
    ASSERT_TRUE(folha.scaled(folha.width() * 2, folha.height() * 2).save(arquivo));
    std::string lido =
        testsupport::RunTool(ZBARIMG, {"-q", "--raw", "-Sdisable", "-Si25.enable", arquivo.toStdString()}).out;
    while (!lido.empty() && (lido.back() == '\n' || lido.back() == '\r')) lido.pop_back();
    EXPECT_EQ(lido, cb->Codigo);
}
