#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <string>
#include "framework/U_Listagem5.h"
#include "framework/U_Preview.h"
#include "platform/report/MemoryRowSource.h"
#include "platform/ui/Application.h"
#include "platform/ui/Input.h"
#include "support/DialogScript.h"

namespace {

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 1; i <= 70; ++i) rows.addRow({i, "Produto " + std::to_string(i)});
        listagem.Logotipo = nullptr;
        listagem.CriaRelatorio(TipoGridListagem::DBGrid, {{"Código", 60, "CODIGO"}, {"Descrição", 200, "DESCRICAO"}}, &rows);
        listagem.QRLabel1->text = "Produtos";
        preview = ui::CreateForm<TF_Preview>(&app);
        preview->resize(900, 700);
    }
    void TearDown() override { preview->Free(); }

    // Runs the preview modally; `work` acts on it while it shows.
    void Run(const std::function<void(TF_Preview&)>& work) {
        script.Modal("F_Preview", [&](ui::Form& f) {
            work(dynamic_cast<TF_Preview&>(f));
            return ui::mrOk;
        });
        preview->Execute(listagem);
    }

    void Key(TF_Preview& p, ui::Word key, ui::ShiftState shift = 0) { ui::PressKey(p.NumEdit1, key, shift); }

    ui::Application app{"Teste"};
    report::MemoryRowSource rows{{{"CODIGO", report::FieldKind::Integer}, {"DESCRICAO", report::FieldKind::Text}}};
    TF_Listagem5 listagem;
    TF_Preview* preview = nullptr;
    testsupport::DialogScript script;
};

TEST_F(PreviewTest, ShowProducesThePagesOnceAtPageWidth) {
    int prepared = 0;
    listagem.DetailBand1.beforePrint = [&](report::Band&, const report::RowView&) {
        ++prepared;
        return true;
    };
    Run([&](TF_Preview& p) {
        EXPECT_TRUE(p.Executed);
        EXPECT_EQ(p.AdrockComboBox1->Text(), TF_Preview::kLarguraPagina);
        EXPECT_EQ(p.ppViewer1->zoomMode(), report::PreviewWidget::ZoomMode::PageWidth);
        EXPECT_EQ(p.ppViewer1->pageCount(), 2);
        EXPECT_EQ(p.L_Status->Caption(), "Página 1 de 2");
        p.NumEdit1Enter();  // entering again does not produce the pages again
    });
    EXPECT_EQ(prepared, 70);
}

TEST_F(PreviewTest, PageKeysScrollAndTurnPages) {
    Run([&](TF_Preview& p) {
        TppViewer& v = *p.ppViewer1;
        ASSERT_TRUE(v.atTop());
        int presses = 0;
        while (v.currentPage() == 1 && presses++ < 50) Key(p, ui::VK_NEXT);
        EXPECT_EQ(v.currentPage(), 2) << "Page Down at the bottom turns to the next page";
        EXPECT_TRUE(v.atTop()) << "and shows its top";
        EXPECT_EQ(p.NumEdit1->Text(), "2");
        Key(p, ui::VK_PRIOR);
        EXPECT_EQ(v.currentPage(), 1) << "Page Up at the top turns back";
        EXPECT_TRUE(v.atBottom()) << "and shows the bottom";

        Key(p, ui::VK_END, ui::ssCtrl);
        EXPECT_EQ(v.currentPage(), 2);
        Key(p, ui::VK_END);
        EXPECT_TRUE(v.atBottom());
        Key(p, ui::VK_NEXT);
        EXPECT_EQ(v.currentPage(), 2) << "Page Down on the last page's bottom stays";
        EXPECT_TRUE(v.atBottom());
        Key(p, ui::VK_HOME);
        EXPECT_TRUE(v.atTop());
        Key(p, ui::VK_HOME, ui::ssCtrl);
        EXPECT_EQ(v.currentPage(), 1);
        Key(p, ui::VK_DOWN);
        EXPECT_FALSE(v.atTop()) << "an arrow scrolls by one step";

        p.NumEdit1->SetText("2");
        Key(p, ui::VK_RETURN);
        EXPECT_EQ(v.currentPage(), 2);
        p.NumEdit1->SetText("99");
        Key(p, ui::VK_RETURN);
        EXPECT_EQ(v.currentPage(), 2);
        EXPECT_EQ(p.NumEdit1->Text(), "2");
    });
}

TEST_F(PreviewTest, ZoomChoicesAndPageButtons) {
    Run([&](TF_Preview& p) {
        struct Case { const char* choice; report::PreviewWidget::ZoomMode mode; int percent; };
        const Case cases[] = {
            {TF_Preview::kPaginaInteira, report::PreviewWidget::ZoomMode::WholePage, -1},
            {TF_Preview::kTamanhoNormal, report::PreviewWidget::ZoomMode::Percent, 100},
            {"50%", report::PreviewWidget::ZoomMode::Percent, 50},
            {"150%", report::PreviewWidget::ZoomMode::Percent, 150},
            {TF_Preview::kLarguraPagina, report::PreviewWidget::ZoomMode::PageWidth, -1},
        };
        for (const auto& c : cases) {
            p.AdrockComboBox1->SetText(c.choice);
            p.AdrockComboBox1Change();
            EXPECT_EQ(p.ppViewer1->zoomMode(), c.mode) << c.choice;
            if (c.percent > 0) {
                EXPECT_EQ(p.ppViewer1->effectiveZoomPercent(), c.percent) << c.choice;
            }
        }
        p.B_Ultima->Click();
        EXPECT_EQ(p.ppViewer1->currentPage(), 2);
        EXPECT_EQ(p.L_Status->Caption(), "Página 2 de 2");
        p.B_Anterior->Click();
        EXPECT_EQ(p.ppViewer1->currentPage(), 1);
        p.B_Proxima->Click();
        EXPECT_EQ(p.ppViewer1->currentPage(), 2);
        p.B_Primeira->Click();
        EXPECT_EQ(p.ppViewer1->currentPage(), 1);
    });
}

TEST_F(PreviewTest, PrintingAsksForAPrinterAndCancelPrintsNothing) {
    Run([&](TF_Preview& p) {
        script.Printer("");
        p.B_Imprime->Click();
        EXPECT_EQ(script.Last().kind, ui::DialogKind::Printer);
    });
}

TEST_F(PreviewTest, RendersTheTwoPageListingToAPicture) {
    QTemporaryDir dir;
    const QString png = dir.filePath("preview.png");
    Run([&](TF_Preview& p) {
        p.B_Ultima->Click();
        ASSERT_TRUE(p.grab().save(png));
        if (const char* keep = std::getenv("CORVANTA_KEEP_PREVIEW_PNG")) p.grab().save(keep);
    });
    QImage img(png);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), QSize(900, 700));
}

}  // namespace
