// Slips printed through the system's print service: each case prints to a scheduler of the
// test's own and reads back the PDF that reached the queue, comparing its words with the slip's
// own PDF (GerarPDF) and scanning its bars.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "TituloExemplo.h"
#include "bankslip/gbCodBar.h"
#include "bankslip/gbFormBoleto.h"
#include "platform/core/Exceptions.h"
#include "platform/print/Printing.h"
#include "support/CupsScheduler.h"
#include "support/DialogScript.h"
#include "support/PdfText.h"
#include "support/RunTool.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

using namespace bankslip;

namespace {

using testsupport::PdfInfo;
using testsupport::PdfPages;
using testsupport::PdfText;
using testsupport::Words;

class ImpressaoBoleto : public ::testing::Test {
protected:
    void SetUp() override {
        GarantirAplicacao();
        if (!cups.Ready()) GTEST_SKIP() << "no print scheduler for the print tests: " << cups.Why();
        cups.AddPdfQueue("PDF", {"A4", "Letter"}, true);
        cups.AddPdfQueue("BOLETOS", {"A4", "Letter"});
        teste::PreencherTitulo(titulo, "341");
        titulo.Instrucoes = {"Não receber após 10 dias"};
    }
    // The slip's own PDF, as GerarPDF writes it.
    std::string PdfDoBoleto() {
        std::vector<std::string> m;
        return titulo.GerarPDF("", "A", m);
    }
    // The queue's last job, once it ended.
    std::string Trabalho(const std::string& fila) {
        const int id = cups.LastJob(fila);
        EXPECT_GT(id, 0) << fila;
        EXPECT_TRUE(cups.WaitJob(fila, id)) << fila;
        return cups.JobFile(fila);
    }
    std::string Barras(const std::string& pdf, int pagina = 1) {
        const std::string base = pasta.dir.path + "/barras";
        testsupport::RunTool("pdftoppm", {"-r", "150", "-mono", "-singlefile", "-f", std::to_string(pagina), "-l",
                                          std::to_string(pagina), pdf, base});
        std::string lido = testsupport::RunTool(ZBARIMG, {"-q", "--raw", "-Sdisable", "-Si25.enable", base + ".pbm"}).out;
        while (!lido.empty() && lido.back() == '\n') lido.pop_back();
        return lido;
    }

    testsupport::CupsScheduler cups;
    struct Pasta {
        testsupport::TempDir dir{"boletos-impressos"};
        testsupport::ScopedEnv tmpdir{"TMPDIR", dir.path};
        testsupport::ScopedEnv cache{"XDG_CACHE_HOME", dir.path};
    } pasta;
    testsupport::DialogScript script;
    TgbTitulo titulo;
};

// Every word of each page of the slip's own PDF stands on the same page of the printed one, as often.
void ExpectSameWords(const std::string& esperado, const std::string& impresso) {
    ASSERT_EQ(PdfPages(impresso), PdfPages(esperado));
    for (int p = 1; p <= PdfPages(esperado); ++p) EXPECT_EQ(Words(PdfText(impresso, p)), Words(PdfText(esperado, p))) << "page " << p;
}

TEST_F(ImpressaoBoleto, ImprimirSendsTheWholeSlipToTheChosenQueueAndOffersItFirstNextTime) {
    ui::PrintRequest oferecido;
    script.Print([&](ui::PrintRequest& q) {
        oferecido = q;
        q.printer = "BOLETOS";
        return true;
    });
    titulo.Imprimir();
    EXPECT_EQ(oferecido.printer, "PDF") << "nothing chosen for slips yet: the default queue";
    EXPECT_EQ(oferecido.paper, "A4");
    EXPECT_EQ(oferecido.pageCount, 1);
    const std::string impresso = Trabalho("BOLETOS");
    EXPECT_NE(PdfInfo(impresso).find("(A4)"), std::string::npos) << PdfInfo(impresso);
    ExpectSameWords(PdfDoBoleto(), impresso);
    const std::string texto = PdfText(impresso);
    EXPECT_NE(texto.find(titulo.CodigoBarra()->LinhaDigitavel()), std::string::npos) << texto;
    EXPECT_NE(texto.find("1.234,50"), std::string::npos);
    EXPECT_EQ(Barras(impresso), titulo.CodigoBarra()->Codigo) << "the printed bars decode to the bar code";
    EXPECT_EQ(cups.JobCount("PDF"), 0);

    std::string segunda;
    script.Print([&](ui::PrintRequest& q) {
        segunda = q.printer;
        return true;
    });
    titulo.Imprimir();
    EXPECT_EQ(segunda, "BOLETOS") << "the printer last chosen for slips";
    EXPECT_EQ(cups.JobCount("BOLETOS"), 2);
    std::ifstream ini(print::PrinterPreferencesFile());
    std::stringstream prefs;
    prefs << ini.rdbuf();
    EXPECT_NE(prefs.str().find("Boletos=BOLETOS"), std::string::npos) << prefs.str();
    EXPECT_EQ(print::RememberedPrinter(print::PrintKind::Pedidos), "") << "another kind keeps its own choice";
}

TEST_F(ImpressaoBoleto, CopiesPagesAndPaperChosenInTheDialogReachTheJob) {
    titulo.ImprimeComprovanteEntrega = aSim;
    titulo.ImprimeFichaRegistro = tSim;  // four parts: two pages, the compensation slip on the second
    script.Print([](ui::PrintRequest& q) {
        EXPECT_EQ(q.pageCount, 2);
        q.copies = 2;
        q.fromPage = 2;
        q.toPage = 2;
        q.paper = "Letter";
        return true;
    });
    script.Answer("reduzida", ui::mrOk);  // A4 on Letter: the page is reduced and the user told
    titulo.Imprimir();
    const std::string impresso = Trabalho("PDF");
    EXPECT_EQ(PdfPages(impresso), 2) << "page 2, twice";
    EXPECT_NE(PdfInfo(impresso).find("(letter)"), std::string::npos) << PdfInfo(impresso);
    const std::string linha = titulo.CodigoBarra()->LinhaDigitavel();
    for (int p : {1, 2}) EXPECT_NE(PdfText(impresso, p).find(linha), std::string::npos) << "copy " << p;
    EXPECT_EQ(Barras(impresso, 2), titulo.CodigoBarra()->Codigo);
}

TEST_F(ImpressaoBoleto, PrintToFileWritesTheSlipAndSendsNothingToTheQueue) {
    const std::string arquivo = pasta.dir.file("boleto.pdf");
    script.PrintToFile(arquivo);
    titulo.Imprimir();
    EXPECT_EQ(cups.JobCount("PDF") + cups.JobCount("BOLETOS"), 0);
    ExpectSameWords(PdfDoBoleto(), arquivo);
    EXPECT_EQ(print::RememberedPrinter(print::PrintKind::Boletos), "") << "a file is no printer to remember";
}

TEST_F(ImpressaoBoleto, AQueueThatRefusesJobsIsAnErrorForTheCallerAndNothingIsPrinted) {
    cups.Reject("BOLETOS");
    cups.AddPdfQueue("PARADA", {"A4"});
    cups.Disable("PARADA");
    struct Caso {
        const char* impressora;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"BOLETOS", "A impressora \"BOLETOS\" não está aceitando trabalhos"},
        {"PARADA", "A impressora \"PARADA\" está desabilitada"},
        {"SUMIU", "A impressora \"SUMIU\" não existe."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.impressora);
        script.Print([&](ui::PrintRequest& q) {
            q.printer = c.impressora;
            return true;
        });
        try {
            titulo.Imprimir();
            ADD_FAILURE() << "printed";
        } catch (const core::Exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.mensagem), std::string::npos) << e.what();
        }
    }
    for (const char* fila : {"PDF", "BOLETOS", "PARADA"}) EXPECT_EQ(cups.JobCount(fila), 0) << fila;
    EXPECT_EQ(print::RememberedPrinter(print::PrintKind::Boletos), "") << "a failed print is no choice to keep";
}

TEST_F(ImpressaoBoleto, ACancelledDialogPrintsNothing) {
    script.Printer("");
    titulo.Imprimir();
    EXPECT_EQ(cups.JobCount("PDF") + cups.JobCount("BOLETOS"), 0);
}

TEST_F(ImpressaoBoleto, GerarPdfWithIWritesTheFileAndPrintsTheSameSlip) {
    script.Print([](ui::PrintRequest& q) {
        q.printer = "BOLETOS";
        return true;
    });
    std::vector<std::string> m;
    const std::string arquivo = titulo.GerarPDF("I", "", m);
    ExpectSameWords(arquivo, Trabalho("BOLETOS"));
    EXPECT_EQ(print::RememberedPrinter(print::PrintKind::Boletos), "BOLETOS");
}

}  // namespace
