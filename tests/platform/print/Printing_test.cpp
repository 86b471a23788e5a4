// Printing through the system's print service: each case prints to a scheduler of the test's
// own and reads back the PDF that reached the queue, comparing its words with the job's text
// capture.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "platform/core/Exceptions.h"
#include "platform/print/PageRender.h"
#include "platform/print/Printing.h"
#include "platform/print/TextCapture.h"
#include "platform/ui/Application.h"
#include "support/CupsScheduler.h"
#include "support/DialogScript.h"
#include "support/PdfText.h"
#include "support/RunTool.h"
#include "support/ScopedEnv.h"
#include "support/PdfWords.h"
#include "support/TempDir.h"

namespace {

using testsupport::CupsScheduler;

using testsupport::ExpectSameWords;
using testsupport::PdfInfo;
using testsupport::PdfPages;
using testsupport::PdfText;

// A certificate-like job: 136 columns at 12 cpi, 66 lines; wider and taller than A4 either
// way round, with its last column and last row in use.
print::Job Largo(int paginas = 1) {
    print::RowColumnPrinter rd;
    rd.TamanhoQteLinhas = 66;
    rd.TamanhoQteColunas = 136;
    rd.FonteTamanhoPadrao = print::CharSize::S12cpp;
    rd.Titulo = "Certificado";
    rd.Abrir();
    for (int p = 1; p <= paginas; ++p) {
        if (p > 1) rd.Novapagina();
        rd.Imp(1, 1, "PAGINA" + std::to_string(p) + " CONSIGNATARIO SUPERMERCADO");
        rd.ImpD(1, 136, "742,500", {});
        rd.Imp(33, 60, "CAIXAS 40");
        rd.Imp(66, 1, "DESTINO GOIANIA");
        rd.ImpD(66, 136, "ANO 2026", {});
    }
    rd.Fechar();
    return rd.Trabalho();
}

class Impressao : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Application::EnsureQApplication();
        if (!cups.Ready()) GTEST_SKIP() << "no print scheduler for the print tests: " << cups.Why();
    }
    // Prints through a dialog answered by `resposta`; the job's PDF once the queue finished it.
    // `aviso`: a part of the notice expected after the print.
    print::PrintResult Imprime(const print::Job& job, std::function<bool(ui::PrintRequest&)> resposta,
                               print::PrintKind tipo = print::PrintKind::CertificadosGuias, const std::string& aviso = {}) {
        script.Print(std::move(resposta));
        if (!aviso.empty()) script.Answer(aviso, ui::mrOk);
        print::PrintSettings ajuste;
        ajuste.kind = tipo;
        return print::PrintJob(job, ajuste);
    }
    testsupport::TempDir prefs{"impressoras"};
    testsupport::ScopedEnv cache{"XDG_CACHE_HOME", prefs.path};
    CupsScheduler cups;
    testsupport::DialogScript script;
};

TEST_F(Impressao, APageLargerThanThePaperGoesOnTheLayoutsPaperWhereTheQueueHasIt) {
    cups.AddPdfQueue("PDF", {"A4", "A3"}, true);
    const print::Job job = Largo(2);
    ui::PrintRequest oferecido;
    const auto r = Imprime(job, [&](ui::PrintRequest& q) {
        oferecido = q;
        return true;
    });
    EXPECT_EQ(oferecido.printer, "PDF");
    EXPECT_EQ(oferecido.paper, "A3") << "the dialog offers the paper that holds the page";
    EXPECT_EQ(oferecido.pageCount, 2);
    ASSERT_TRUE(r.printed);
    EXPECT_EQ(r.paper, "A3");
    EXPECT_EQ(r.scale, 1);
    ASSERT_TRUE(cups.WaitJob("PDF", r.jobId));
    EXPECT_NE(PdfInfo(cups.JobFile("PDF")).find("(A3)"), std::string::npos) << PdfInfo(cups.JobFile("PDF"));
    ExpectSameWords(print::TextCapture(job), cups.JobFile("PDF"));
}

TEST_F(Impressao, WithoutTheLayoutsPaperThePageIsReducedToFitAndTheUserIsTold) {
    cups.AddPdfQueue("A4", {"A4"}, true);
    const print::Job job = Largo();
    const auto r = Imprime(job, [](ui::PrintRequest&) { return true; }, print::PrintKind::CertificadosGuias,
                           "foi impressa reduzida a 71%");
    ASSERT_TRUE(r.printed);
    EXPECT_LT(r.scale, 1);
    EXPECT_NE(script.Shown().back().text.find("maior que o papel A4"), std::string::npos) << script.Shown().back().text;
    ASSERT_TRUE(cups.WaitJob("A4", r.jobId));
    EXPECT_NE(PdfInfo(cups.JobFile("A4")).find("(A4)"), std::string::npos) << PdfInfo(cups.JobFile("A4"));
    ExpectSameWords(print::TextCapture(job), cups.JobFile("A4"));
}

// The job's corners are in use: on the paper the text stays inside the printable area, reduced
// from 74% (the page on A4) to 71% so that it also keeps 5 mm from every edge.
TEST_F(Impressao, EveryWordStaysInsideThePrintableAreaOfTheQueue) {
    struct Case {
        const char* fila;
        double margemPt;  // the queue's unprintable edge
        double minimoMm;
    };
    const Case cases[] = {{"SEMMARGEM", 0, 5}, {"MARGEM8", 8 / 25.4 * 72, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fila);
        cups.AddPdfQueue(c.fila, {"A4"}, false, c.margemPt);
        const print::Job job = Largo();
        const auto r = Imprime(job, [&](ui::PrintRequest& q) {
            q.printer = c.fila;
            return true;
        }, print::PrintKind::CertificadosGuias, "reduzid");
        ASSERT_TRUE(r.printed);
        ASSERT_TRUE(cups.WaitJob(c.fila, r.jobId));
        std::vector<testsupport::PdfPageSize> paginas;
        const auto palavras = testsupport::PdfWordBoxes(cups.JobFile(c.fila), &paginas);
        ASSERT_FALSE(palavras.empty());
        const double minimo = c.minimoMm / 25.4 * 72 - 0.5;
        for (const auto& w : palavras) {
            const auto& pg = paginas.at(w.page - 1);
            EXPECT_GE(w.xMin, minimo) << testsupport::Describe(w);
            EXPECT_GE(w.yMin, minimo) << testsupport::Describe(w);
            EXPECT_LE(w.xMax, pg.width - minimo) << testsupport::Describe(w);
            EXPECT_LE(w.yMax, pg.height - minimo) << testsupport::Describe(w);
        }
        ExpectSameWords(print::TextCapture(job), cups.JobFile(c.fila));
    }
}

TEST_F(Impressao, ALayoutThatAsksToBeReducedStaysOnThePaperInUseWithoutANotice) {
    cups.AddPdfQueue("PDF", {"A4", "A3"}, true);
    print::RowColumnPrinter rd;
    rd.TamanhoQteLinhas = 66;
    rd.TamanhoQteColunas = 80;
    rd.MargemEsquerdaMm = 10;
    rd.MargemSuperiorMm = 10;
    rd.ReduzParaCaber = true;
    rd.Abrir();
    rd.Imp(1, 2, "PEDIDO 1001");
    rd.ImpD(11, 80, "24,75", {});
    rd.ImpD(12, 80, "69,90", {});
    rd.Fechar();
    const auto r = Imprime(rd.Trabalho(), [](ui::PrintRequest& q) {
        EXPECT_EQ(q.paper, "A4");
        return true;
    }, print::PrintKind::Pedidos);
    ASSERT_TRUE(r.printed);
    EXPECT_EQ(r.paper, "A4");
    EXPECT_LT(r.scale, 1);
    ASSERT_TRUE(cups.WaitJob("PDF", r.jobId));
    EXPECT_NE(PdfInfo(cups.JobFile("PDF")).find("(A4)"), std::string::npos);
    ExpectSameWords(print::TextCapture(rd.Trabalho()), cups.JobFile("PDF"));
}

TEST_F(Impressao, CopiesPagesAndPaperChosenInTheDialogReachTheJob) {
    cups.AddPdfQueue("PDF", {"A4", "A3"}, true);
    const print::Job job = Largo(3);
    const auto r = Imprime(job, [](ui::PrintRequest& q) {
        q.copies = 2;
        q.fromPage = 2;
        q.toPage = 2;
        q.paper = "A4";
        return true;
    }, print::PrintKind::CertificadosGuias, "reduzida");
    ASSERT_TRUE(r.printed);
    ASSERT_TRUE(cups.WaitJob("PDF", r.jobId));
    const std::string pdf = cups.JobFile("PDF");
    EXPECT_EQ(PdfPages(pdf), 2) << "page 2, twice";
    EXPECT_NE(PdfInfo(pdf).find("(A4)"), std::string::npos) << PdfInfo(pdf);
    for (int p : {1, 2}) {
        const std::string texto = PdfText(pdf, p);
        EXPECT_NE(texto.find("PAGINA2"), std::string::npos) << texto;
        EXPECT_EQ(texto.find("PAGINA1"), std::string::npos);
        EXPECT_NE(texto.find("ANO 2026"), std::string::npos) << texto;
    }
}

TEST_F(Impressao, PrintToFileWritesTheFileAndSendsNothingToTheQueue) {
    cups.AddPdfQueue("PDF", {"A4", "A3"}, true);
    testsupport::TempDir pasta("para-arquivo");
    const std::string arquivo = pasta.file("certificado.pdf");
    const print::Job job = Largo(2);
    const auto r = Imprime(job, [&](ui::PrintRequest& q) {
        q.toFile = true;
        q.fileName = arquivo;
        q.copies = 2;
        return true;
    });
    ASSERT_TRUE(r.printed);
    EXPECT_EQ(r.file, arquivo);
    EXPECT_EQ(cups.JobCount("PDF"), 0);
    EXPECT_EQ(PdfPages(arquivo), 4) << "two copies of two pages";
    EXPECT_NE(PdfText(arquivo, 4).find("PAGINA2"), std::string::npos);
}

TEST_F(Impressao, AQueueThatRefusesJobsOrAnUnknownNameIsAnErrorAndNothingIsPrinted) {
    cups.AddPdfQueue("PDF", {"A4"}, true);
    cups.AddPdfQueue("RECUSA", {"A4"});
    cups.AddPdfQueue("PARADA", {"A4"});
    cups.Reject("RECUSA");
    cups.Disable("PARADA");
    struct Caso {
        const char* impressora;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"RECUSA", "A impressora \"RECUSA\" não está aceitando trabalhos"},
        {"PARADA", "A impressora \"PARADA\" está desabilitada"},
        {"NAO_EXISTE", "A impressora \"NAO_EXISTE\" não existe."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.impressora);
        try {
            Imprime(Largo(), [&](ui::PrintRequest& q) {
                q.printer = c.impressora;
                return true;
            });
            ADD_FAILURE() << "printed";
        } catch (const core::Exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.mensagem), std::string::npos) << e.what();
        }
    }
    for (const char* fila : {"PDF", "RECUSA", "PARADA"}) EXPECT_EQ(cups.JobCount(fila), 0) << fila;
    EXPECT_EQ(print::RememberedPrinter(print::PrintKind::CertificadosGuias), "") << "a failed print is no choice to keep";
}

TEST_F(Impressao, ACancelledDialogPrintsNothing) {
    cups.AddPdfQueue("PDF", {"A4"}, true);
    script.Printer("");
    print::PrintSettings ajuste;
    EXPECT_FALSE(print::PrintJob(Largo(), ajuste).printed);
    EXPECT_EQ(cups.JobCount("PDF"), 0);
}

TEST_F(Impressao, ThePrinterLastChosenForEachKindIsOfferedFirst) {
    cups.AddPdfQueue("PDF", {"A4", "A3"}, true);
    cups.AddPdfQueue("ETIQUETAS", {"A4", "A3"});
    auto r = Imprime(Largo(), [](ui::PrintRequest& q) {
        EXPECT_EQ(q.printer, "PDF") << "nothing chosen yet: the default queue";
        q.printer = "ETIQUETAS";
        return true;
    });
    ASSERT_TRUE(cups.WaitJob("ETIQUETAS", r.jobId));
    std::string oferecida;
    r = Imprime(Largo(), [&](ui::PrintRequest& q) {
        oferecida = q.printer;
        return true;
    });
    EXPECT_EQ(oferecida, "ETIQUETAS");
    EXPECT_EQ(r.printer, "ETIQUETAS");
    // Another kind keeps its own choice.
    Imprime(Largo(), [&](ui::PrintRequest& q) {
        oferecida = q.printer;
        return false;
    }, print::PrintKind::Boletos);
    EXPECT_EQ(oferecida, "PDF");
    // In the user's preferences file.
    std::ifstream ini(print::PrinterPreferencesFile());
    std::stringstream texto;
    texto << ini.rdbuf();
    EXPECT_NE(texto.str().find("CertificadosGuias=ETIQUETAS"), std::string::npos) << texto.str();
}

TEST_F(Impressao, WithoutADialogThePrinterLastChosenElseTheDefaultQueue) {
    cups.AddPdfQueue("PDF", {"A4", "A3"}, true);
    cups.AddPdfQueue("OUTRA", {"A4", "A3"});
    print::PrintSettings semDialogo;
    semDialogo.kind = print::PrintKind::CertificadosGuias;
    semDialogo.ask = false;
    auto r = print::PrintJob(Largo(), semDialogo);
    EXPECT_EQ(r.printer, "PDF");
    ASSERT_TRUE(cups.WaitJob("PDF", r.jobId));
    ExpectSameWords(print::TextCapture(Largo()), cups.JobFile("PDF"));
    print::RememberPrinter(print::PrintKind::CertificadosGuias, "OUTRA");
    r = print::PrintJob(Largo(), semDialogo);
    EXPECT_EQ(r.printer, "OUTRA");
    // A remembered queue that is gone is an error, not the default queue.
    print::RememberPrinter(print::PrintKind::CertificadosGuias, "SUMIU");
    EXPECT_THROW(print::PrintJob(Largo(), semDialogo), core::Exception);
    EXPECT_EQ(cups.JobCount("PDF"), 1);
}

}  // namespace
