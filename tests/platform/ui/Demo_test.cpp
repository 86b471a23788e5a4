// A small order screen built only from the layer, rendered to a picture: edits, a grid over the
// order list with colours by situation and a footer total, tabs, and a modal confirmation.
#include <gtest/gtest.h>

#include <QImage>
#include <QTableView>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StdCtrls.h"
#include "support/DialogScript.h"
#include "ui_db_fixture.h"

namespace {

using namespace ui;

// Each control gets two relations: the form as owner, for its lifetime, and a parent that decides
// where it sits. The grid, for example, is owned by the form but lies inside TabPedidos. The data
// source comes from the caller and is only handed on to the bound controls. The control pointers
// have no initial value, so nothing may use them before the constructor has assigned them.
class TF_DemoPedido : public Form {
public:
    TF_DemoPedido(Component* owner, db::DataSource* DS_MainTable) : Form(owner, "F_DemoPedido") {
        SetCaption("Digitação Pedido Venda");
        // The rendered picture must have exactly this size, so a change here has to be repeated in
        // the test's width and height checks.
        SetClientSize(720, 420);
        Panel_ToolBar = new Panel(this, this, "Panel_ToolBar");
        Panel_ToolBar->SetHeight(37);
        Panel_ToolBar->SetAlign(Align::Top);
        // The test samples pixel (300, 10) for this colour. It lies within the 37 pixel bar and
        // right of the last button, which ends at 78 + 70 = 148; a control placed there would
        // break that check.
        Panel_ToolBar->SetColor(Qt::white);
        B_Grava = new SpeedButton(this, Panel_ToolBar, "B_Grava", "&Grava");
        B_Grava->SetBounds(4, 5, 70, 26);
        B_Grava->SetHint("Gravar e fechar a tela");
        B_Sair = new SpeedButton(this, Panel_ToolBar, "B_Sair", "&Sair");
        B_Sair->SetBounds(78, 5, 70, 26);
        B_Sair->SetFontBold(true);
        B_Sair->SetFontColor(QColor(0, 0, 128));

        PageControl1 = new PageControl(this, this, "PageControl1");
        PageControl1->SetAlign(Align::Client);
        TabPedidos = new TabSheet(this, PageControl1, "TabPedidos", "Pedidos");
        TabObs = new TabSheet(this, PageControl1, "TabObs", "Observações");

        Panel_Filtro = new Panel(this, TabPedidos, "Panel_Filtro");
        Panel_Filtro->SetHeight(40);
        Panel_Filtro->SetAlign(Align::Top);
        Label_Cliente = new Label(this, Panel_Filtro, "Label_Cliente", "Cliente:");
        Label_Cliente->SetBounds(8, 12, 50, 16);
        E_Cliente = new DBEdit(this, Panel_Filtro, "E_Cliente");
        E_Cliente->SetBounds(60, 8, 220, 22);
        E_Cliente->SetDataSource(DS_MainTable);
        E_Cliente->SetDataField("CLIENTE");
        Label_Busca = new Label(this, Panel_Filtro, "Label_Busca", "Número:");
        Label_Busca->SetBounds(300, 12, 55, 16);
        Word_Search = new Edit(this, Panel_Filtro, "Word_Search");
        Word_Search->SetBounds(358, 8, 90, 22);
        Word_Search->SetCharCase(CharCase::Upper);
        // This edit is not bound and has no handler, so the number is only text to be drawn and
        // filters nothing.
        Word_Search->SetText("3");

        view_Pedido = new Grid(this, TabPedidos, "view_Pedido", GridKind::BandedTableView);
        view_Pedido->SetAlign(Align::Client);
        // The bands come before the columns because SetBand needs a pointer to an existing band.
        GridBand* band = view_Pedido->AddBand("bandPedido", "Pedido");
        GridBand* valores = view_Pedido->AddBand("bandValores", "Valores");
        // Creation order sets the column index: the test reads the count footer through Columns(0)
        // and the sum footer through Columns(3), the VALOR column. Inserting a column before them
        // shifts both.
        auto* id = view_Pedido->AddColumn("view_PedidoID", "ID", "Nº Pedido", 80);
        auto* sit = view_Pedido->AddColumn("view_PedidoSITUACAO", "SITUACAO", "Situação", 100);
        auto* cli = view_Pedido->AddColumn("view_PedidoCLIENTE", "CLIENTE", "Cliente", 200);
        auto* val = view_Pedido->AddColumn("view_PedidoVALOR", "VALOR", "Valor Total", 110);
        auto* imp = view_Pedido->AddColumn("view_PedidoIMPRIME", "IMPRIME", "Imprime", 70);
        for (auto* c : {id, sit, cli}) c->SetBand(band);
        for (auto* c : {val, imp}) c->SetBand(valores);
        val->DisplayFormat = ",0.00";
        // The footer has a format of its own, separate from the cells' DisplayFormat. With the
        // rows of the test database it gives "1.945,75".
        val->FooterKind = SummaryKind::Sum;
        val->FooterFormat = ",0.00";
        id->FooterKind = SummaryKind::Count;
        id->FooterFormat = "0";
        imp->SetCheckBox("1", "0", true);
        view_Pedido->SetShowFooter(true);
        view_Pedido->AlternateColor = ColorFromNumber(16768991);
        view_Pedido->OnCustomDrawCell = [this](GridCell& cell) { view_PedidoCustomDrawCell(cell); };
        // The hook receives the footer text already formatted and may rewrite it: "4" becomes "4
        // Pedidos" and "0" becomes blank. Other columns fall through unchanged, so the sum keeps
        // its number.
        view_Pedido->OnGetFooterText = [](GridColumn& c, std::string& text) {
            if (c.Name() == "view_PedidoID") text = text == "0" ? "" : text + " Pedidos";
        };
        view_Pedido->SetDataSource(DS_MainTable);

        M_Obs = new Memo(this, TabObs, "M_Obs");
        M_Obs->SetAlign(Align::Client);

        StatusBar1 = new StatusBar(this, this, "StatusBar1");
        StatusBar1->SetSimpleText("Pedidos da empresa 1");

        PopupMenu1 = new PopupMenu(this, "PopupMenu1");
        Grava1 = new MenuItem(PopupMenu1, "Grava1", "&Grava", TextToShortCut("Ctrl+S"));
        SetPopupMenu(this, PopupMenu1);

        B_Grava->OnClick = [this] { B_GravaClick(); };
        // The menu item clicks the button instead of calling B_GravaClick itself, so menu and
        // button share one path and a handler put on the button later serves both.
        Grava1->OnClick = [this] { B_Grava->Click(); };
    }

    void view_PedidoCustomDrawCell(GridCell& cell) {
        // The situation is looked up by row, not taken from the cell being drawn, so every column
        // of the row gets the same colour.
        std::string situacao = view_Pedido->Value(cell.row, "SITUACAO").toString();
        // Selected cells keep the font colour they came with, which spares the selection
        // highlight. A situation not listed below is left alone too.
        if (cell.selected) return;
        if (situacao == "Cancelado") cell.fontColor = QColor(0x8C, 0x00, 0x8C);
        else if (situacao == "Aprovado") cell.fontColor = QColor(Qt::blue);
        else if (situacao == "Pendente") cell.fontColor = QColor(0x1E, 0x90, 0xFF);
    }

    void B_GravaClick() {
        // Only an explicit yes goes on; any other result leaves closed as it was.
        if (MessageDlg("Fechar o pedido?", MsgDlgType::Confirmation, mbYesNo) != mrYes) return;
        closed = true;
    }

    Panel* Panel_ToolBar;
    SpeedButton* B_Grava;
    SpeedButton* B_Sair;
    PageControl* PageControl1;
    TabSheet* TabPedidos;
    TabSheet* TabObs;
    Panel* Panel_Filtro;
    Label* Label_Cliente;
    DBEdit* E_Cliente;
    Label* Label_Busca;
    Edit* Word_Search;
    Grid* view_Pedido;
    Memo* M_Obs;
    StatusBar* StatusBar1;
    PopupMenu* PopupMenu1;
    MenuItem* Grava1;
    bool closed = false;
};

struct DemoTest : UiDbTest {};

TEST_F(DemoTest, ADemoFormRendersToAPicture) {
    // The demo form is owned by the fixture's form, so the test does not free it.
    auto* F_DemoPedido = CreateForm<TF_DemoPedido>(form, DS_MainTable);
    query->Open();
    query->SetRecNo(2);

    testsupport::DialogScript script;
    // The same question is queued twice: the menu item takes the no and leaves closed false, then
    // the button takes the yes. This also proves that the menu item really reaches the button's
    // handler.
    script.Answer("Fechar o pedido?", mrNo).Answer("Fechar o pedido?", mrYes);
    F_DemoPedido->Grava1->Click();
    EXPECT_FALSE(F_DemoPedido->closed);
    F_DemoPedido->B_Grava->Click();
    EXPECT_TRUE(F_DemoPedido->closed);
    EXPECT_EQ(script.Last().title, "Confirmação");

    // The process id in the name keeps test processes running at the same time from sharing a
    // directory.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("ui_demo_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string png = (dir / "demo.png").string();
    RenderToPng(*F_DemoPedido, png);
    // The picture is decoded into memory here, so the checks further down no longer need the file.
    QImage picture(QString::fromStdString(png));
    // Keep a copy when asked (to look at it); the test itself leaves nothing behind.
    if (const char* keep = std::getenv("CORVANTA_KEEP_PNG")) std::filesystem::copy_file(png, keep, std::filesystem::copy_options::overwrite_existing);
    // The removal stands before the assertions because a failed ASSERT returns at once and would
    // leave the directory behind.
    std::filesystem::remove_all(dir);

    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), 720);
    EXPECT_EQ(picture.height(), 420);
    // The count of 4 has passed through OnGetFooterText, which adds the word; the sum below has
    // not been changed by it.
    EXPECT_EQ(F_DemoPedido->view_Pedido->FooterValue(F_DemoPedido->view_Pedido->Columns(0)), "4 Pedidos");
    EXPECT_EQ(F_DemoPedido->view_Pedido->FooterValue(F_DemoPedido->view_Pedido->Columns(3)), "1.945,75");
    // The toolbar is white, as designed.
    EXPECT_EQ(picture.pixelColor(300, 10), QColor(Qt::white));
    EXPECT_FALSE(F_DemoPedido->Visible()) << "rendering does not show the form";
}

}  // namespace
