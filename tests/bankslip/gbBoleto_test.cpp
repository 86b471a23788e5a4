/*
 * Checks how a title becomes a bank slip, from the filled-in form to the PDF and the images. The
 * tests start from the sample title of PreencherTitulo, change a few fields, then either prepare a
 * FormBoleto and read its elements by name, or render the slip and read it back with outside
 * programs. Scanned bar codes are compared with what CodigoBarra gives for the same title. Tests
 * that call GerarPDF create a PastaTemporaria first, because the slip folder lies under TMPDIR;
 * where the expected text or file name holds the current time, the clock is fixed.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <cstdlib>
#include <sys/stat.h>

#include "TituloExemplo.h"
#include "bankslip/gbCodBar.h"
#include "bankslip/gbDigitos.h"
#include "bankslip/gbPrepararBoleto.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "support/ErrorText.h"
#include "support/RunTool.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

using namespace bankslip;

namespace {

// Finds the label in pdfinfo's output and lets atoi skip the blanks after it; 6 is the length of
// "Pages:". Without the label the result is -1, which equals no expected page count, so a failed
// run fails the test.
int PaginasPdf(const std::string& caminho) {
    std::string info = testsupport::RunTool("pdfinfo", {caminho}).out;
    auto p = info.find("Pages:");
    return p == std::string::npos ? -1 : std::atoi(info.c_str() + p + 6);
}

// Points the temporary folder at a directory of the test's own.
struct PastaTemporaria {
    // Members are built in this order and destroyed in reverse: the directory has to exist before
    // TMPDIR takes its path, and it outlives the changed variable.
    testsupport::TempDir dir{"bankslip"};
    testsupport::ScopedEnv tmpdir{"TMPDIR", dir.path};
    QString path() const { return QString::fromStdString(dir.path); }
};

// Builds a new form per call, so no text is left over from an earlier preparation. The title goes
// in by reference and preparation can write to it, which is why the callers fill a fresh title for
// every row.
std::string Preparado(TgbTitulo& t, const std::string& elemento, ModeloBoleto m = ModeloBoleto::Padrao) {
    FormBoleto f(m);
    Preparar(t, f);
    return f.TextoDe(elemento);
}

}  // namespace

// Among these rows only bank 399 depends on registration: 0 picks SemRegistro, 1 and 2 pick the
// standard form. Bank 341 with 0 shows that a missing registration does not change the form by
// itself.
TEST(Boleto, FormChoiceByBank) {
    struct Caso { const char* banco; int registrada; ModeloBoleto modelo; };
    const Caso casos[] = {{"399", 0, ModeloBoleto::SemRegistro}, {"399", 1, ModeloBoleto::Padrao},
                          {"399", 2, ModeloBoleto::Padrao},      {"104", 1, ModeloBoleto::Caixa},
                          {"021", 1, ModeloBoleto::Banestes},    {"341", 0, ModeloBoleto::Padrao}};
    for (const auto& c : casos) {
        TgbTitulo t;
        teste::PreencherTitulo(t, c.banco);
        t.CobrancaRegistrada = c.registrada;
        EXPECT_EQ(ModeloDoTitulo(t), c.modelo) << c.banco << " " << c.registrada;
    }
}

// An empty number and one made of zeros get the same message, which quotes the value; a letter
// surfaces as the integer conversion's own error. "0001" passes because its value is 1. A null
// mensagem marks the row that must not throw.
TEST(Boleto, NossoNumeroMustBeANonZeroNumber) {
    struct Caso { const char* nn; const char* mensagem; };
    const Caso casos[] = {{"", "Nosso Número em branco ou Inválido ()!"},
                          {"000", "Nosso Número em branco ou Inválido (000)!"},
                          {"12A", "'12A' is not a valid integer value"},
                          {"0001", nullptr}};
    for (const auto& c : casos) {
        TgbTitulo t;
        teste::PreencherTitulo(t, "341");
        t.NossoNumero = c.nn;
        FormBoleto f(ModeloBoleto::Padrao);
        if (!c.mensagem) {
            EXPECT_NO_THROW(Preparar(t, f));
            continue;
        }
        try {
            Preparar(t, f);
            ADD_FAILURE() << c.nn;
        } catch (const core::Exception& e) {
            EXPECT_STREQ(e.what(), c.mensagem);
        }
    }
}

// Nine digits meet eight positions. The message is compared in full on both ways in, Preparar and
// GerarPDF, since a slip with a cut number would belong to another title.
TEST(Boleto, ANossoNumeroLongerThanTheBarCodeFieldIsRefusedOnTheSlip) {
    PastaTemporaria tmp;
    TgbTitulo t;
    teste::PreencherTitulo(t, "341");
    t.NossoNumero = "123456789";
    const std::string mensagem =
        "O nosso número não cabe nas 8 posições do código de barras do banco 341 - Nosso número: 123456789 / campo: NossoNumero";
    FormBoleto f(ModeloBoleto::Padrao);
    EXPECT_EQ(testsupport::ErrorText([&] { Preparar(t, f); }), mensagem);
    std::vector<std::string> m;
    EXPECT_EQ(testsupport::ErrorText([&] { t.GerarPDF("", "", m); }), mensagem);
    // The expected folder name ends in the user id. QDir::isEmpty is also true for a folder that
    // does not exist, so this holds whether the refusal comes before or after the folder is made.
    const QString pasta = tmp.path() + "/corvanta-boletos-" + QString::number(getuid());
    EXPECT_TRUE(QDir(pasta).isEmpty()) << "no slip file";
}

// A row starts from the sample title with the registry part switched on, and muda runs last so
// that it can override those defaults. One element's text is then compared.
TEST(Boleto, PreparationFollowsTheBankRules) {
    // The processing date comes from this clock: fixed at 2 December 2026 it prints as 02/12/2026
    // on whatever day the tests run.
    core::ScopedClock relogio(std::make_shared<core::FixedClock>(core::EncodeDate(2026, 12, 2)));
    struct Caso {
        const char* banco;
        std::function<void(TgbTitulo&)> muda;
        std::string elemento, esperado;
        const char* porque;
    };
    // The document mask follows TipoInscricao: eleven digits print as 123.456.789-09, fourteen as
    // 98.765.432/0001-10. In the bank 001 row 123 is padded to eleven places, 00000000123, before
    // its digit is added; the expected digit comes from Modulo11 itself, so that row checks the
    // padding and the dash, while the digit values are checked with the digit routines.
    const Caso casos[] = {
        {"748", [](TgbTitulo&) {}, "lblLocalPagamento3", "Local de Pagamento (Pagável preferencialmente em qualquer Agência )",
         "a bank shown by logo leaves its name out of the caption"},
        {"356", [](TgbTitulo& t) { t.NossoNumero = "1234567"; }, "lblLocalPagamento",
         "Local de Pagamento (Pagável preferencialmente em qualquer Agência Banco Real ABN AMRO)", "bank 356 keeps its name"},
        {"237", [](TgbTitulo& t) { t.Cedente->ContaBancaria->BancoCorrespondente = "229"; }, "txtCodigoBanco3", "237-2",
         "correspondent 229"},
        {"237", [](TgbTitulo& t) { t.Cedente->ContaBancaria->BancoCorrespondente = "707"; }, "txtNomeCedente3",
         "FRIGORÍFICO EXEMPLO LTDA / BANCO DAYCOVAL S.A", "correspondent 707"},
        {"341", [](TgbTitulo&) {}, "txtSacadoCPFCGC3", "CPF: 123.456.789-09", "a natural person's number"},
        {"341", [](TgbTitulo& t) { t.Sacado->TipoInscricao = tiPessoaJuridica; t.Sacado->NumeroCPFCGC = "98765432000110"; },
         "txtSacadoCPFCGC3", "CNPJ: 98.765.432/0001-10", "a company's number"},
        {"341", [](TgbTitulo&) {}, "txtSacadoCEPBairroCidadeEstado3", "01001-000    CENTRO    SÃO PAULO    SP",
         "the payer's city line"},
        {"341", [](TgbTitulo&) {}, "txtNossoNumero3", "109/12345678-0", "bank formatting rewrites the number"},
        {"341", [](TgbTitulo& t) { t.CobrancaRegistrada = 0; }, "lblOutrasDeducoes3", "", "bank 341 unregistered"},
        {"341", [](TgbTitulo&) {}, "txtDataProcessamento3", "02/12/2026", "processing date is today"},
        {"033", [](TgbTitulo& t) { t.Carteira = "101"; t.NossoNumero = "1234567"; }, "txtCarteira2", "RCR", "bank 033 portfolio 101"},
        {"399", [](TgbTitulo& t) { t.NossoNumero = "1"; }, "txtEspecieDocumento3", "PD", "bank 399 species"},
        {"001", [](TgbTitulo& t) { t.Cedente->ContaBancaria->ImprimirDigitoBoleto = 1; t.NossoNumero = "123"; },
         "txtNossoNumero", "00000000123-" + Modulo11("00000000123", 9), "digit printed on request"},
        {"341", [](TgbTitulo& t) { t.GeraObsevacaoPadraoVariaveis = 1; t.ValorDesconto = core::Currency::fromUnits(2); },
         "", "", "standard lines"},
    };
    for (const auto& c : casos) {
        TgbTitulo t;
        teste::PreencherTitulo(t, c.banco);
        t.ImprimeFichaRegistro = tSim;
        c.muda(t);
        // A row without an element asks only that preparation with the standard lines does not
        // throw; the text and order of those lines are compared in InstructionLinesInTheirOrder.
        if (c.elemento.empty()) {
            EXPECT_NO_THROW(Preparado(t, "txtInstrucoes")) << c.porque;
        } else {
            EXPECT_EQ(Preparado(t, c.elemento), c.esperado) << c.porque;
        }
    }
}

// Both banks get the same four lines but place the title's own instruction differently: 341 prints
// "Minha" after the standard lines, 329 before them. The vector comparison fixes the order as well
// as the wording.
TEST(Boleto, InstructionLinesInTheirOrder) {
    struct Caso { const char* banco; std::vector<std::string> esperado; };
    const Caso casos[] = {
        {"341", {"Protestar em 10/01/2027", "Conceder desconto de R$ 2,00", "Cobrar juros de R$ 0,10 por dia de atraso", "Minha"}},
        {"329", {"Minha", "Protestar em 10/01/2027", "Conceder desconto de R$ 2,00", "Cobrar juros de R$ 0,10 por dia de atraso"}},
    };
    for (const auto& c : casos) {
        TgbTitulo t;
        teste::PreencherTitulo(t, c.banco);
        t.NossoNumero = "1";
        // Turns on the standard lines; the protest date, discount and daily interest set below
        // supply their values, so 2027-01-10 becomes "Protestar em 10/01/2027".
        t.GeraObsevacaoPadraoVariaveis = 1;
        t.DataProtesto = core::EncodeDate(2027, 1, 10);
        t.ValorDesconto = core::Currency::fromUnits(2);
        t.ValorMoraJuros = core::Currency::fromString("0,10");
        t.Instrucoes = {"Minha"};
        FormBoleto f(ModeloBoleto::Padrao);
        Preparar(t, f);
        EXPECT_EQ(f.Achar("txtInstrucoes3")->linhas, c.esperado) << c.banco;
    }
}

TEST(Boleto, VariantsOf021And104) {
    TgbTitulo t;
    teste::PreencherTitulo(t, "021");
    t.NossoNumero = "123";
    FormBoleto f(ModeloBoleto::Banestes);
    PrepararBoleto021(t, f);
    EXPECT_EQ(f.TextoDe("txtChaveASBACE1"), "CHAVE ASBACE: ") << "the key is not known before the first bar code";
    // A second form is prepared from the same title, which by now holds the key left by the first
    // preparation. Using a new title here would lose that state.
    FormBoleto g(ModeloBoleto::Banestes);
    PrepararBoleto021(t, g);
    EXPECT_EQ(g.TextoDe("txtChaveASBACE3"), "CHAVE ASBACE: " + t.ChaveASBACE);
    // Guards the comparison above, which would also pass if both the element and the title had an
    // empty key.
    EXPECT_FALSE(t.ChaveASBACE.empty());

    TgbTitulo c;
    teste::PreencherTitulo(c, "104");
    c.ImprimeFichaRegistro = tSim;
    c.Cedente->ContaBancaria->BoletoResponsabilidade = "S";
    FormBoleto h(ModeloBoleto::Caixa);
    PrepararBoleto104(c, h);
    // The captions of parts 2 and 3 differ by the full stop before the bracket, so one expected
    // string cannot serve for both.
    EXPECT_EQ(h.TextoDe("lblInstrucoes2"), "Instruções (Texto de Responsabilidade do Sacador/Avalista.)");
    EXPECT_EQ(h.TextoDe("lblInstrucoes3"), "Instruções (Texto de Responsabilidade do Sacador/Avalista)");
    // The line is computed again after preparation, so it also shows that preparing the form left
    // the fields behind the bar code consistent with what was printed.
    EXPECT_EQ(h.TextoDe("txtLinhaDigitavel4"), c.CodigoBarra()->LinhaDigitavel());
    EXPECT_EQ(h.TextoDe("lblLocalPagamento3"), "Local de Pagamento");

    TgbTitulo s;
    teste::PreencherTitulo(s, "399");
    s.CobrancaRegistrada = 0;
    s.NossoNumero = "1234567890123";
    // The digit is requested, yet the number is expected without one: on this form the option that
    // adds "-digit" for bank 001 has no effect. The assignor's CNPJ is likewise printed as bare
    // digits, unlike the masked payer number on the standard form.
    s.Cedente->ContaBancaria->ImprimirDigitoBoleto = 1;
    FormBoleto k(ModeloBoleto::SemRegistro);
    PrepararBoletoSemRegistro(s, k);
    EXPECT_EQ(k.TextoDe("txtNossoNumero3"), "1234567890123");
    EXPECT_EQ(k.TextoDe("txtAceite3"), "");
    EXPECT_EQ(k.TextoDe("txtCodigoBaixa3"), "");
    EXPECT_EQ(k.TextoDe("txtNomeCedente3"), "FRIGORÍFICO EXEMPLO LTDA      CNPJ: 12345678000195");
}

// The name is built from "Tit", the number 12345678, the cleaned document number NF12, the date
// 02122026 and the time 102030. The clock stays fixed for the whole test, so both calls start from
// the same name.
TEST(Boleto, GerarPdfWritesTheSlipIntoThePrivateFolder) {
    PastaTemporaria tmp;
    core::ScopedClock relogio(std::make_shared<core::FixedClock>(core::EncodeDateTime(2026, 12, 2, 10, 20, 30)));
    TgbTitulo t;
    teste::PreencherTitulo(t, "341");
    // Dots, slashes and the blank are dropped from the file name, leaving NF12; kept as they are,
    // they would lead the path out of the slip folder.
    t.NumeroDocumento = "../../NF 1/2";
    t.Instrucoes = {"Não receber após 10 dias"};
    // The old entry must be gone afterwards: GerarPDF replaces the list with the title's
    // instructions and does not append to it.
    std::vector<std::string> mensagens{"antiga"};
    std::string caminho = t.GerarPDF("X", "", mensagens);
    const QString pasta = tmp.path() + "/corvanta-boletos-" + QString::number(getuid());
    EXPECT_EQ(QFileInfo(QString::fromStdString(caminho)).absolutePath(), pasta);
    EXPECT_EQ(QFileInfo(QString::fromStdString(caminho)).fileName().toStdString(), "Tit12345678NF1202122026102030.pdf");
    struct stat st{};
    ASSERT_EQ(stat(pasta.toLocal8Bit().constData(), &st), 0);
    // The mask drops the file type bits, leaving the permissions: the owner has full access, group
    // and others none.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(mensagens, t.Instrucoes);

    // The "-" sends the text to standard output, and -layout keeps the printed rows together so
    // that the typeable line can be found as one string.
    std::string texto = testsupport::RunTool(PDFTOTEXT, {"-layout", caminho, "-"}).out;
    std::string linha = t.CodigoBarra()->LinhaDigitavel();
    EXPECT_NE(texto.find(linha), std::string::npos) << texto;
    EXPECT_NE(texto.find("1.234,50"), std::string::npos);
    EXPECT_NE(texto.find("109/12345678-0"), std::string::npos);

    EXPECT_EQ(PaginasPdf(caminho), 1);

    // With the delivery receipt and the registry part added, the slip no longer fits one page and
    // the compensation part moves to the second.
    t.ImprimeComprovanteEntrega = aSim;
    t.ImprimeFichaRegistro = tSim;
    std::string segundo = t.GerarPDF("", "A", mensagens);
    EXPECT_EQ(PaginasPdf(segundo), 2) << "all four parts take two A4 pages";
    texto = testsupport::RunTool(PDFTOTEXT, {"-layout", segundo, "-"}).out;
    EXPECT_NE(texto.find(linha), std::string::npos) << "the typeable line is on the second page";
    EXPECT_NE(segundo, caminho) << "the same second gets a counter, never overwrites";
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(caminho)));
    EXPECT_EQ(QFileInfo(QString::fromStdString(segundo)).fileName().toStdString(), "Tit12345678NF1202122026102030_1.pdf");
}

TEST(Boleto, GerarPdfRefusesAFolderPlantedByOthers) {
    PastaTemporaria tmp;
    const QString pasta = tmp.path() + "/corvanta-boletos-" + QString::number(getuid());
    QDir().mkpath(tmp.path() + "/outro");
    // The link sits exactly where GerarPDF wants its folder. Its target exists and belongs to the
    // same user, so neither a missing target nor a foreign owner can explain the refusal. ASSERT
    // stops the test if the link fails, as the rest would then check the ordinary case.
    ASSERT_EQ(symlink((tmp.path() + "/outro").toLocal8Bit().constData(), pasta.toLocal8Bit().constData()), 0);
    TgbTitulo t;
    teste::PreencherTitulo(t, "341");
    std::vector<std::string> m;
    EXPECT_THROW(t.GerarPDF("", "", m), core::Exception);
    EXPECT_TRUE(QDir(tmp.path() + "/outro").isEmpty());
}

// The slip image is the page cut from the row where the compensation slip starts, so its height
// depends on what is printed above: 1123 - 386 = 737 rows with the receipt alone, 1123 - 573 = 550
// once the delivery receipt is added, and 1123 - 19 = 1104 when the slip opens page 2.
TEST(Boleto, PageAndCompensationImages) {
    TgbTitulo t;
    teste::PreencherTitulo(t, "104");
    auto pagina = t.ImagemBoleto();
    EXPECT_EQ(pagina->size(), QSize(794, 1123));
    EXPECT_EQ(pagina->format(), QImage::Format_Mono);
    auto ficha = t.ImagemFichaCompensacao();
    EXPECT_EQ(ficha->size(), QSize(794, 1123 - 386)) << "receipt and compensation slip only";
    t.ImprimeComprovanteEntrega = aSim;
    t.ImprimeFichaRegistro = tSim;
    ficha = t.ImagemFichaCompensacao();
    EXPECT_EQ(ficha->size(), QSize(794, 1123 - 19)) << "four parts overflow: the slip starts page 2";
    t.ImprimeFichaRegistro = tNao;
    ficha = t.ImagemFichaCompensacao();
    EXPECT_EQ(ficha->size(), QSize(794, 1123 - 573)) << "the cut follows the laid-out slip";

    QTemporaryDir dir;
    const QString arquivo = dir.filePath("pagina.png");
    ASSERT_TRUE(pagina->save(arquivo));
    // -Sdisable turns off the symbologies and -Si25.enable then turns on interleaved 2 of 5, so
    // the order matters. --raw prints the digits without a type prefix; the line break after them
    // is stripped before comparing.
    std::string lido =
        testsupport::RunTool(ZBARIMG, {"-q", "--raw", "-Sdisable", "-Si25.enable", arquivo.toStdString()}).out;
    while (!lido.empty() && lido.back() == '\n') lido.pop_back();
    EXPECT_EQ(lido, t.CodigoBarra()->Codigo) << "the printed bars decode to the bar code";
}

TEST(Boleto, TheCompensationSlipImageScansBackToTheBarCode) {
    struct Caso { const char* banco; bool entrega, registro; const char* porque; };
    const Caso casos[] = {
        {"341", false, false, "the standard slip"},
        {"104", false, false, "bank 104's title on the standard form"},
        {"341", true, true, "all four parts: the slip starts page 2"},
    };
    for (const auto& c : casos) {
        TgbTitulo t;
        teste::PreencherTitulo(t, c.banco);
        if (std::string(c.banco) == "104") t.NossoNumero = "1400000123";
        t.ImprimeComprovanteEntrega = c.entrega ? aSim : aNao;
        t.ImprimeFichaRegistro = c.registro ? tSim : tNao;
        // Reading the cut image back shows that the crop keeps the whole bar code and the white
        // margin a scanner needs beside it, also when the slip comes from page 2.
        auto ficha = t.ImagemFichaCompensacao();
        QTemporaryDir dir;
        const QString arquivo = dir.filePath("ficha.png");
        ASSERT_TRUE(ficha->save(arquivo));
        std::string lido =
            testsupport::RunTool(ZBARIMG, {"-q", "--raw", "-Sdisable", "-Si25.enable", arquivo.toStdString()}).out;
        while (!lido.empty() && lido.back() == '\n') lido.pop_back();
        EXPECT_EQ(lido, t.CodigoBarra()->Codigo) << c.porque;
    }
}

TEST(Boleto, ThePdfSlipScansBackToTheBarCode) {
    PastaTemporaria tmp;
    TgbTitulo t;
    teste::PreencherTitulo(t, "341");
    std::vector<std::string> m;
    const std::string pdf = t.GerarPDF("", "A", m);
    const std::string base = tmp.dir.path + "/pagina";
    // -singlefile writes the first page alone and adds no page number, and -mono makes it a PBM,
    // so the result is base + ".pbm". This relies on the title printing its default parts: with
    // four parts the bar code would be on page 2.
    testsupport::RunTool("pdftoppm", {"-r", "150", "-mono", "-singlefile", pdf, base});
    std::string lido =
        testsupport::RunTool(ZBARIMG, {"-q", "--raw", "-Sdisable", "-Si25.enable", base + ".pbm"}).out;
    while (!lido.empty() && lido.back() == '\n') lido.pop_back();
    EXPECT_EQ(lido, t.CodigoBarra()->Codigo);
}
