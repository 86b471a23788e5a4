#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>
#include <QImage>
#include <QLayout>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/StdCtrls.h"
#include "ui_db_fixture.h"

namespace {

using namespace ui;

struct LayoutCheckTest : ::testing::Test {
    Application app{"Teste"};
    Form* f = CreateForm<Form>(&app, "F_Tela");
    void SetUp() override { f->SetClientSize(400, 200); }
    void TearDown() override { f->Free(); }

    std::vector<std::string> findings() {
        std::vector<std::string> out;
        for (const LayoutFinding& x : CheckLayout(f)) out.push_back(Describe(x));
        return out;
    }
};

TEST_F(LayoutCheckTest, AFormWhoseCaptionsFitHasNoFinding) {
    auto* l = new Label(f, f, "L_Cliente", "Cliente");
    l->SetBounds(8, 10, 60, 13);
    auto* e = new Edit(f, f, "E_Cliente");
    e->SetBounds(80, 6, 200, 21);
    auto* c = new CheckBox(f, f, "CB_Imprime", "Imprime");
    c->SetBounds(8, 40, 120, 17);
    EXPECT_TRUE(findings().empty()) << findings().front();
}

TEST_F(LayoutCheckTest, ALabelRunningIntoItsEditIsAnOverlap) {
    auto* l = new Label(f, f, "L_Condicao", "Condição Pagamento");
    l->SetLeft(8);
    l->SetTop(10);
    auto* e = new Edit(f, f, "E_Condicao");
    e->SetBounds(8 + l->Width() / 2, 6, 200, 21);
    std::vector<std::string> got = findings();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NE(got[0].find("L_Condicao sobrepõe E_Condicao"), std::string::npos) << got[0];
}

TEST_F(LayoutCheckTest, CaptionsWiderOrTallerThanTheirControlAreClipped) {
    struct Row {
        Control* control;
        const char* name;
    };
    auto* label = new Label(f, f, "L_Quantidade", "Quantidade");
    label->AutoSize = false;
    label->SetBounds(8, 8, 30, 13);
    auto* check = new CheckBox(f, f, "CB_Somente", "Visualizar Somente meus Pedidos");
    check->SetBounds(8, 30, 120, 17);
    auto* button = new Button(f, f, "B_Solicita", "Solicitar Crédito");
    button->SetBounds(8, 60, 40, 25);
    auto* radio = new RadioButton(f, f, "RB_Unidade", "Unidade");
    radio->SetBounds(8, 100, 90, 6);
    auto* group = new GroupBox(f, f, "GB_Identificar", "Identificar clientes por");
    group->SetBounds(150, 8, 50, 60);
    std::vector<std::string> got = findings();
    for (const char* name : {"L_Quantidade", "CB_Somente", "B_Solicita", "RB_Unidade", "GB_Identificar"}) {
        bool seen = false;
        for (const std::string& g : got) seen = seen || g.find(std::string(name) + " corta o texto") != std::string::npos;
        EXPECT_TRUE(seen) << name;
    }
    EXPECT_EQ(got.size(), 5u);
}

TEST_F(LayoutCheckTest, AGridShowsEachTitleWholeAndATitleCutByHandIsFound) {
    auto* grid = new Grid(f, f, "grdItens", GridKind::TableView);
    grid->SetBounds(8, 8, 380, 150);
    GridColumn* qtde = grid->AddColumn("colQtdeOriginal", "QTDE", "Qtde Original", 40);
    grid->AddColumn("colUnidade", "UN", "Und.", 40);
    f->Show();
    Application::ProcessMessages();
    EXPECT_GE(grid->ColumnRect(qtde).width(), grid->TitleWidth(qtde));
    EXPECT_EQ(qtde->Width(), 40) << "the designed width stays the column's own";
    EXPECT_TRUE(findings().empty()) << findings().front();
    // A user narrowing the column by hand cuts its title.
    grid->View()->horizontalHeader()->resizeSection(0, 30);
    std::vector<std::string> got = findings();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NE(got[0].find("grdItens.colQtdeOriginal corta o texto \"Qtde Original\""), std::string::npos) << got[0];
    grid->View()->horizontalHeader()->resizeSection(0, 120);
    f->Hide();
}

TEST_F(LayoutCheckTest, AControlBeyondItsParentsEdgeIsOutside) {
    auto* box = new GroupBox(f, f, "GB_Credito");
    box->SetBounds(8, 8, 300, 168);
    auto* b = new Button(f, box, "B_SolicitaCredito", "Solicitar");
    b->SetBounds(10, 222, 80, 25);
    std::vector<std::string> got = findings();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NE(got[0].find("B_SolicitaCredito fora de GB_Credito"), std::string::npos) << got[0];
}

TEST_F(LayoutCheckTest, HiddenControlsAndScrolledContentsAreNotFindings) {
    auto* a = new Panel(f, f, "P_A");
    a->SetBounds(8, 8, 100, 100);
    auto* b = new Panel(f, f, "P_B");
    b->SetBounds(8, 8, 100, 100);
    b->Hide();
    auto* scroll = new ScrollBox(f, f, "SB_Lista");
    scroll->SetBounds(150, 8, 100, 100);
    auto* deep = new Button(f, scroll, "B_Fundo", "Fundo");
    deep->SetBounds(10, 300, 60, 25);
    EXPECT_TRUE(findings().empty()) << findings().front();
}

// A picture filling the form is the background the controls stand on.
TEST_F(LayoutCheckTest, ABackgroundPictureIsNoOverlap) {
    auto* fundo = new Image(f, f, "Image1");
    fundo->SetAlign(Align::Client);
    auto* b = new Button(f, f, "B_OK", "&OK");
    b->SetBounds(300, 160, 75, 25);
    RealignChildren(f);
    EXPECT_TRUE(findings().empty()) << findings().front();
}

// Two options side by side in a group of the designs' height: each option is drawn whole.
TEST_F(LayoutCheckTest, ARadioGroupOfOneRowDrawsItsOptionsWhole) {
    auto* g = new RadioGroup(f, f, "RG_TipoMedida", "Tipo de Medida");
    g->SetBounds(8, 8, 185, 37);
    g->SetColumns(2);
    g->SetItems({"Unidade", "Quilos"});
    g->layout()->activate();
    EXPECT_TRUE(findings().empty()) << findings().front();
}

TEST(UiFont, ScreensUseTheEightPointFontOfTheirDesign) {
    Application app{"Teste"};
    Form* f = CreateForm<Form>(&app, "F_Fonte");
    // 11-pixel glyphs: a 13-pixel line, as the designs' labels are high.
    QFontMetrics fm(f->font());
    EXPECT_LE(fm.height(), 14);
    EXPECT_LE(fm.horizontalAdvance(QStringLiteral("Condição Pagamento")), 110);
    f->Free();
}

TEST(DisabledLook, AColourSetFromCodeLeavesTheDisabledLookToTheStyle) {
    Application app{"Teste"};
    Form* f = CreateForm<Form>(&app, "F_Cores");
    auto* box = new CheckBox(f, f, "CB_Pendentes", "Pendentes");
    box->SetColor(QColor(173, 216, 230));
    box->SetFontColor(Qt::black);
    box->SetEnabled(false);
    const QPalette p = box->palette();
    EXPECT_NE(p.color(QPalette::Disabled, QPalette::Button), QColor(173, 216, 230));
    EXPECT_NE(p.color(QPalette::Disabled, QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(p.color(QPalette::Active, QPalette::Button), QColor(173, 216, 230));
    EXPECT_EQ(box->Color(), QColor(173, 216, 230));
    f->Free();
}

struct DisplayFormatTest : UiDbTest {};

// An after-open handler sets the format: the first paint shows it.
TEST_F(DisplayFormatTest, AFormatSetAfterTheDataArrivedShowsFromTheFirstPaint) {
    auto* valor = new DBEdit(form, form, "E_Valor");
    valor->SetBounds(10, 10, 120, 21);
    valor->SetDataSource(DS_MainTable);
    valor->SetDataField("VALOR");
    auto* texto = new DBText(form, form, "T_Valor");
    texto->SetBounds(10, 40, 120, 13);
    texto->SetDataSource(DS_MainTable);
    texto->SetDataField("VALOR");
    query->AfterOpen = [](db::DataSet& d) { d.FieldByName("VALOR").DisplayFormat = "#,###,###,##0.00"; };
    query->Open();
    (void)form->grab();
    EXPECT_EQ(valor->Text(), "1.500,50");
    EXPECT_EQ(texto->Caption(), "1.500,50");
}

}  // namespace
