// The row-and-column print job: positions, fonts, the overwrite rule, dropped texts, page
// breaks, right-aligned texts and rules, and its text capture.
#include <gtest/gtest.h>

#include "platform/core/Exceptions.h"
#include "platform/print/PageRender.h"
#include "platform/print/RowColumnPrinter.h"
#include "platform/print/TextCapture.h"

namespace {

using print::FontMember;
using print::FontSet;

TEST(FontSet, MembersAreBitsInTheComponentsOrder) {
    struct Case {
        FontSet set;
        std::uint16_t bits;
        const char* texto;
    };
    const Case cases[] = {
        {{FontMember::Comp17}, 64, "[comp17]"},
        {{FontMember::Normal}, 16, "[normal]"},
        {{FontMember::Expandido}, 8, "[expandido]"},
        {{FontMember::Comp20}, 128, "[comp20]"},
        {{FontMember::Negrito, FontMember::Comp15}, 1 + 256, "[negrito,comp15]"},
        {{}, 0, "[]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.set.Bits(), c.bits) << c.texto;
        EXPECT_EQ(c.set.Describe(), c.texto);
        EXPECT_EQ(FontSet::FromBits(c.bits), c.set);
    }
}

TEST(RowColumnPrinter, TheLaterTextWinsCellByCell) {
    print::RowColumnPrinter p("RDprint1");
    p.TamanhoQteColunas = 40;
    p.Abrir();
    p.ImpF(2, 5, "ABCDEFGH", {FontMember::Comp17});
    p.ImpF(2, 7, "xy", {FontMember::Normal});
    p.Imp(1, 1, "início");
    p.ImpD(3, 10, "123", {FontMember::Comp17});
    p.Linha(4, 2, 6);
    p.Fechar();
    print::TextCapture c(p.Trabalho());
    EXPECT_EQ(c.Row(0, 1), "início");
    EXPECT_EQ(c.Row(0, 2), "    ABxyEFGH");
    EXPECT_EQ(c.Row(0, 3), "       123") << "right-aligned: the last character at column 10";
    EXPECT_EQ(c.Row(0, 4), " -----");
    EXPECT_EQ(c.CallLog(), "p1 ImpF 2,5 [comp17] ABCDEFGH\np1 ImpF 2,7 [normal] xy\np1 Imp 1,1 [] início\n"
                           "p1 ImpD 3,8 [comp17] 123\np1 Linha 4,2-6\n");
}

TEST(RowColumnPrinter, TextsOutsideThePageAreDroppedAndReported) {
    print::RowColumnPrinter p("RDprint2");
    p.TamanhoQteColunas = 92;
    std::vector<std::string> erros;
    p.Abrir();
    p.ImpF(5, 93, "ALÉM", {FontMember::Comp17});  // no handler: dropped without a word
    p.OnError = [&](const print::DroppedText& d) { erros.push_back(d.reason); };
    p.ImpF(0, 10, "LINHA ZERO", {FontMember::Comp17});
    p.ImpF(1000, 10, "LINHA MIL", {FontMember::Comp17});
    p.ImpF(5, 92, "X", {FontMember::Comp17});
    p.ImpF(6, 1, "", {FontMember::Comp17});  // an empty text prints nothing
    p.Fechar();
    ASSERT_EQ(erros.size(), 2u);
    EXPECT_EQ(erros[0], "Linha 0 fora da página (1 a 999)");
    EXPECT_EQ(p.Trabalho().dropped.size(), 3u);
    print::TextCapture c(p.Trabalho());
    EXPECT_EQ(c.Row(0, 5), std::string(91, ' ') + "X");
    EXPECT_NE(c.Text().find("descartado na página 1: 5,93 \"ALÉM\""), std::string::npos) << c.Text();
    EXPECT_EQ(c.Row(0, 6), "");
}

TEST(RowColumnPrinter, NewPagesCountRowsFromOneAndRaiseTheEvent) {
    print::RowColumnPrinter p;
    std::vector<int> paginas;
    p.OnNewPage = [&](int n) { paginas.push_back(n); };
    EXPECT_THROW(p.ImpF(1, 1, "fora", {}), core::Exception) << "no job open";
    p.Abrir();
    p.ImpF(3, 1, "um", {FontMember::Comp17});
    p.Novapagina();
    p.ImpF(3, 1, "dois", {FontMember::Comp17});
    p.Novapagina();
    p.Fechar();
    EXPECT_EQ(paginas, (std::vector<int>{2, 3}));
    print::TextCapture c(p.Trabalho());
    ASSERT_EQ(c.PageCount(), 3);
    EXPECT_EQ(c.Row(1, 3), "dois");
    EXPECT_EQ(c.PageText(0), "01|\n02|\n03|um\n");
}

TEST(PageRender, PagesBecomeDocumentPagesAtThePitchOfTheJob) {
    print::RowColumnPrinter p;
    p.TamanhoQteLinhas = 44;
    p.TamanhoQteColunas = 136;
    p.FonteTamanhoPadrao = print::CharSize::S17cpp;
    p.Abrir();
    p.ImpF(10, 18, "TEXTO", {FontMember::Comp17});
    p.Novapagina();
    p.ImpF(50, 1, "ABAIXO DA PÁGINA", {FontMember::Normal});
    p.Fechar();
    auto doc = print::RenderJob(p.Trabalho());
    ASSERT_EQ(doc->pageCount(), 2);
    EXPECT_NEAR(doc->pageWidthMm(), 136 * 25.4 / 17 + 2, 0.5);
    EXPECT_GE(doc->pageHeightMm(), 50 * 25.4 / 6) << "a row below the configured page stays on paper";
    EXPECT_EQ(doc->pageText(0), "TEXTO\n");
    const auto& op = doc->page(0).ops.front();
    EXPECT_NEAR(op.rect.left(), 17 * 25.4 / 17, 0.01) << "column 18 starts after 17 characters";
    EXPECT_FALSE(op.filled) << "a text never blanks what lies under it";
    EXPECT_NEAR(op.pitch, 25.4 / 17, 1e-9) << "each character on its own cell of 17 cpi";
    EXPECT_NEAR(doc->page(1).ops.front().pitch, 25.4 / 10, 1e-9) << "a [normal] text at 10 cpi";
}

}  // namespace
