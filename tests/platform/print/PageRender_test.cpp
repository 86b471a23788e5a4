// A row-and-column job on paper: the PDF page takes the job's width and height (a page wider
// than tall is a landscape page), and a text in a wider pitch than the page's stays on it.
#include <gtest/gtest.h>

#include "platform/print/PageRender.h"
#include "platform/print/RowColumnPrinter.h"
#include "platform/ui/Application.h"
#include "support/RunTool.h"
#include "support/TempDir.h"

namespace {

using print::FontMember;
using print::FontSet;

std::string PdfTexto(const std::string& pdf) {
    auto r = testsupport::RunTool("/usr/bin/pdftotext", {"-layout", pdf, "-"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

TEST(PageRender, APdfOfAPageWiderThanTallKeepsItsRightSide) {
    ui::Application::EnsureQApplication();
    struct Case {
        int linhas, colunas;
        print::CharSize padrao;
        int coluna;
        const char* porque;
    };
    const Case cases[] = {
        {50, 132, print::CharSize::S10cpp, 110, "a narrow guide's page: 132 columns at 10 cpi, 50 lines"},
        {44, 160, print::CharSize::S17cpp, 150, "a large certificate's year at column 150"},
        {66, 80, print::CharSize::S10cpp, 60, "a portrait page stays portrait"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.porque);
        print::RowColumnPrinter rd;
        rd.TamanhoQteLinhas = c.linhas;
        rd.TamanhoQteColunas = c.colunas;
        rd.FonteTamanhoPadrao = c.padrao;
        rd.Abrir();
        rd.ImpF(1, 1, "ESQUERDA", FontSet{FontMember::Comp17});
        rd.ImpF(c.linhas, c.coluna, "DIREITA", FontSet{});
        rd.Fechar();
        testsupport::TempDir dir("page-render");
        const std::string pdf = dir.file("pagina.pdf");
        print::SavePdf(rd.Trabalho(), pdf);
        const std::string texto = PdfTexto(pdf);
        EXPECT_NE(texto.find("ESQUERDA"), std::string::npos) << texto;
        EXPECT_NE(texto.find("DIREITA"), std::string::npos) << texto;
        const auto doc = print::RenderJob(rd.Trabalho());
        EXPECT_EQ(doc->laidOutOrientation() == report::Orientation::Landscape, doc->pageWidthMm() > doc->pageHeightMm());
    }
}

TEST(PageRender, ATextInAWiderPitchThanThePageStaysOnThePaper) {
    ui::Application::EnsureQApplication();
    print::RowColumnPrinter rd;
    rd.TamanhoQteLinhas = 44;
    rd.TamanhoQteColunas = 136;
    rd.FonteTamanhoPadrao = print::CharSize::S17cpp;
    rd.Abrir();
    // 89 asterisks at 10 cpi from column 15 of a 17 cpi page end well past its 136 columns.
    rd.ImpF(20, 15, std::string(89, '*'), FontSet{FontMember::Normal});
    rd.Fechar();
    const auto doc = print::RenderJob(rd.Trabalho());
    const double fimMm = 14 * 25.4 / 17 + 89 * 2.54;
    EXPECT_GE(doc->pageWidthMm(), fimMm);
}

}  // namespace
