// The preview window's print button prints through the print dialog and the print service, like
// every other print: the job reaches the queue, a refused one is shown to the user.
#include <gtest/gtest.h>

#include <QPushButton>

#include "platform/print/PageRender.h"
#include "platform/print/Preview.h"
#include "platform/print/RowColumnPrinter.h"
#include "platform/print/TextCapture.h"
#include "platform/report/PreviewWidget.h"
#include "platform/ui/Application.h"
#include "support/CupsScheduler.h"
#include "support/DialogScript.h"
#include "support/PdfText.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace {

print::Job Pedido() {
    print::RowColumnPrinter rd;
    rd.TamanhoQteLinhas = 30;
    rd.TamanhoQteColunas = 80;
    rd.Titulo = "Boletos do dia";
    rd.Abrir();
    rd.Imp(1, 1, "TITULO 12345678 VENCIMENTO 10/12/2026");
    rd.ImpD(2, 80, "1.234,50", {});
    rd.Novapagina();
    rd.Imp(1, 1, "TITULO 87654321 VENCIMENTO 11/12/2026");
    rd.Fechar();
    return rd.Trabalho();
}

class Visualizacao : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Application::EnsureQApplication();
        if (!cups.Ready()) GTEST_SKIP() << "no print scheduler for the print tests: " << cups.Why();
        cups.AddPdfQueue("PDF", {"A4"}, true);
    }
    print::PrintSettings Boletos() {
        print::PrintSettings ajuste;
        ajuste.kind = print::PrintKind::Boletos;
        return ajuste;
    }
    testsupport::CupsScheduler cups;
    testsupport::TempDir prefs{"visualizacao"};
    testsupport::ScopedEnv cache{"XDG_CACHE_HOME", prefs.path};
    testsupport::DialogScript script;
};

TEST_F(Visualizacao, ThePrintButtonSendsThePagesThroughThePrintService) {
    const print::Job job = Pedido();
    print::PreviewDialog previa(print::RenderJob(job), Boletos());
    EXPECT_EQ(previa.viewer()->pageCount(), 2);
    ASSERT_NE(previa.printButton(), nullptr);
    script.Print([](ui::PrintRequest& q) {
        EXPECT_EQ(q.pageCount, 2);
        return true;
    });
    previa.printButton()->click();
    ASSERT_TRUE(previa.lastPrint().printed);
    EXPECT_EQ(previa.lastPrint().printer, "PDF");
    ASSERT_TRUE(cups.WaitJob("PDF", previa.lastPrint().jobId));
    testsupport::ExpectSameWords(print::TextCapture(job), cups.JobFile("PDF"));
    EXPECT_EQ(print::RememberedPrinter(print::PrintKind::Boletos), "PDF");
}

TEST_F(Visualizacao, ARefusedPrintIsShownToTheUserAndThePreviewStays) {
    cups.Reject("PDF");
    print::PreviewDialog previa(print::RenderJob(Pedido()), Boletos());
    script.Print([](ui::PrintRequest&) { return true; });
    script.Answer("não está aceitando trabalhos", ui::mrOk);
    previa.printButton()->click();
    EXPECT_FALSE(previa.lastPrint().printed);
    EXPECT_EQ(cups.JobCount("PDF"), 0);
    EXPECT_EQ(script.Shown().back().type, ui::MsgDlgType::Error);
}

TEST_F(Visualizacao, APreviewThatDoesNotPrintHasNoPrintButton) {
    print::PreviewDialog previa(print::RenderJob(Pedido()), std::nullopt);
    EXPECT_EQ(previa.printButton(), nullptr);
}

}  // namespace
