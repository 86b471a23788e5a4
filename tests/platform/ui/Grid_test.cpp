/*
 * Checks a data-bound grid against a small table of orders: cell and footer texts, editing, focus,
 * selection, sorting, grouping, filtering, detail rows, painting and fixed bands. Each fixture
 * builds its grid on the form that UiDbTest provides, attaches the data source and then opens the
 * query, which fills the grid. Edits made in the grid land in the dataset, and changes to the
 * dataset show in the grid, so tests act on one side and look at the other. Record indexes in the
 * grid start at 0 while RecNo starts at 1, and with groups or details open a view row is no longer
 * the same as a record index.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QTest>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QTableView>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Input.h"
#include "ui_db_fixture.h"

namespace {

using namespace ui;

// The expected figures rest on four orders: 1 Pendente, Açougue Boi Gordo, 1.500,50; 2 Aprovado,
// Mercado Central, 320,00; 3 Cancelado, Churrascaria Sul, 80,25; 4 Pendente, Boteco do Zé, 45,00.
// Together they make 1.945,75. Changing the seed rows means recalculating most sums below.
struct GridTest : UiDbTest {
    Grid* grid = nullptr;
    GridColumn *colId, *colSituacao, *colCliente, *colValor, *colImprime;
    void SetUp() override {
        UiDbTest::SetUp();
        grid = new Grid(form, form, "view_Pedido", GridKind::BandedTableView);
        grid->SetAlign(Align::Client);
        GridBand* pedido = grid->AddBand("bandPedido", "Pedido");
        GridBand* valores = grid->AddBand("bandValores", "Valores");
        // The order of these calls sets the column numbers the tests pass to Qt: ID is 0, SITUACAO
        // 1, CLIENTE 2, VALOR 3 and IMPRIME 4. Adding a column in between would shift the literals
        // used with the model and the header.
        colId = grid->AddColumn("view_PedidoID", "ID", "Nº Pedido", 70);
        colSituacao = grid->AddColumn("view_PedidoSITUACAO", "SITUACAO", "Situação", 90);
        colCliente = grid->AddColumn("view_PedidoCLIENTE", "CLIENTE", "Cliente", 180);
        colValor = grid->AddColumn("view_PedidoVALOR", "VALOR", "Valor Total", 100);
        colImprime = grid->AddColumn("view_PedidoIMPRIME", "IMPRIME", "Imprime", 60);
        for (GridColumn* c : {colId, colSituacao, colCliente}) c->SetBand(pedido);
        for (GridColumn* c : {colValor, colImprime}) c->SetBand(valores);
        colValor->DisplayFormat = ",0.00";
        colValor->FooterKind = SummaryKind::Sum;
        colValor->FooterFormat = ",0.00";
        // "1" is the stored text for a ticked box and "0" for an empty one.
        colImprime->SetCheckBox("1", "0", true);
        grid->SetShowFooter(true);
        grid->SetDataSource(DS_MainTable);
        query->Open();
    }
};

TEST_F(GridTest, ShowsTheRowsOfTheDatasetWithTheColumnsFormats) {
    ASSERT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(grid->CellText(0, colValor), "1.500,50");
    EXPECT_EQ(grid->CellText(3, colValor), "45,00");
    EXPECT_EQ(grid->CellText(2, colCliente), "Churrascaria Sul");
    EXPECT_EQ(grid->View()->model()->headerData(1, Qt::Horizontal).toString().toStdString(), "Situação");
    EXPECT_EQ(grid->FooterValue(colValor), "1.945,75");
}

TEST_F(GridTest, AFooterSumOfSixteenDigitsShowsEveryCent) {
    // The table is changed by direct SQL behind the dataset's back, so the query is closed and
    // reopened to read the new values.
    query->Close();
    database->Execute("update pedido set valor = 9999999999999.99 where id in (1, 2)");
    database->Execute("update pedido set valor = 0 where id in (3, 4)");
    query->Open();
    // Twice 9999999999999.99 is 19999999999999.98, which needs sixteen significant digits. Text
    // made with only fifteen would round the cents away.
    EXPECT_EQ(grid->FooterValue(colValor), "19.999.999.999.999,98");
    // With both masks empty the sum loses its thousands dots but keeps the decimal comma and both
    // cents.
    colValor->FooterFormat = "";
    colValor->DisplayFormat = "";
    EXPECT_EQ(grid->FooterValue(colValor), "19999999999999,98");
}

// The footer of a row being edited sums what the row shows now; posting keeps it.
TEST_F(GridTest, TheFooterSumsTheRowBeingEditedAsItShows) {
    // Index 1 is the second order, the one worth 320,00. The new sum is 1.945,75 - 320,00 + 100,25
    // = 1.726,00, and it must already show before the Post.
    grid->SetFocusedRow(1);
    query->Edit();
    query->FieldByName("VALOR") = 100.25;
    EXPECT_EQ(grid->FooterValue(colValor), "1.726,00") << "1.945,75 with row 2's 320,00 as 100,25";
    query->Post();
    EXPECT_EQ(grid->FooterValue(colValor), "1.726,00");
}

// A title is measured in the header's font: a larger font widens the column's title, the old
// one gives back the old width.
TEST_F(GridTest, ATitleIsMeasuredInTheHeadersFontAsItIsNow) {
    QHeaderView* h = grid->View()->horizontalHeader();
    const QFont antes = h->font();
    const int largura = grid->TitleWidth(colValor);
    QFont maior = antes;
    // Qt reports a point size of -1 for a font that was set in pixels, so the size is tripled in
    // whichever unit the font uses.
    if (antes.pointSizeF() > 0)
        maior.setPointSizeF(antes.pointSizeF() * 3);
    else
        maior.setPixelSize(antes.pixelSize() * 3);
    h->setFont(maior);
    EXPECT_GT(grid->TitleWidth(colValor), largura);
    // Going back to the old font must give exactly the old width; a width remembered without
    // regard to the font would fail on one of the two changes.
    h->setFont(antes);
    EXPECT_EQ(grid->TitleWidth(colValor), largura);
    colValor->SetCaption("Valor Total do Pedido com Frete");
    EXPECT_GT(grid->TitleWidth(colValor), largura) << "another caption, measured anew";
}

TEST_F(GridTest, EditingACellAndPostingReachesTheDataset) {
    // Grid row 1 is record number 2. EditCell puts the dataset into edit state and leaves it
    // there, so the caller has to post.
    grid->EditCell(1, colCliente, "Mercado Norte");
    EXPECT_EQ(query->State(), db::DataSetState::Edit);
    EXPECT_EQ(query->RecNo(), 2);
    query->Post();
    query->ApplyUpdates();
    query->CommitUpdates();
    // This reads the database table rather than the dataset, hence the ApplyUpdates and
    // CommitUpdates before it.
    EXPECT_EQ(scalar("select cliente from pedido where id = 2"), "Mercado Norte");
    EXPECT_EQ(grid->CellText(1, colCliente), "Mercado Norte");
}

TEST_F(GridTest, TypingIntoACellEditsTheBoundField) {
    form->Show();
    grid->SetFocus();
    grid->SetFocusedRow(3);
    grid->SetFocusedColumn(colCliente);
    PressKey(form, VK_F2);  // opens the cell's editor
    // While a cell is being edited the focus sits on the editor widget, not on the view. That is
    // how the test gets hold of it.
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, grid->View()) << "an editor is open";
    // The cast is unchecked and relies on this column using a line edit. Selecting all makes the
    // typed text replace the old name instead of being added to it.
    static_cast<QLineEdit*>(editor)->selectAll();
    TypeText(form, "Bar do Zé");
    PressKey(form, VK_RETURN);
    Application::ProcessMessages();  // the editor hands its text over once its key is done
    EXPECT_EQ(query->FieldByName("CLIENTE").AsString(), "Bar do Zé");
    query->Post();
    EXPECT_EQ(grid->CellText(3, colCliente), "Bar do Zé");
}

TEST_F(GridTest, FooterSummariesFollowThePostedRows) {
    // The hook receives the finished footer text and may rewrite it: "4" becomes "4 Pedidos" and
    // "0" becomes empty. It tests the column's name, so the sum under VALOR passes through
    // unchanged.
    grid->OnGetFooterText = [](GridColumn& column, std::string& text) {
        if (column.Name() == "view_PedidoID") text = text == "0" ? "" : text + " Pedidos";
    };
    colId->FooterKind = SummaryKind::Count;
    EXPECT_EQ(grid->FooterValue(colId), "4 Pedidos");
    grid->EditCell(0, colValor, "1000");
    query->Post();
    // Order 1 fell from 1.500,50 to 1.000,00, so the total drops by 500,50 to 1.445,25.
    EXPECT_EQ(grid->FooterValue(colValor), "1.445,25");
    query->Close();
    EXPECT_EQ(grid->FooterValue(colId), "") << "no rows: the hook empties the count";
}

// A row being inserted is no stored row yet: the row it would go before keeps showing its own
// values and the footer sums the stored rows; a row being edited shows its pending values.
TEST_F(GridTest, ARowBeingInsertedHidesNoStoredRow) {
    struct Caso {
        bool append;
        const char* why;
    };
    const Caso casos[] = {{false, "Insert before the current row"}, {true, "Append after the last row"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.why);
        query->Cancel();
        // Starting from the last row makes Insert aim at the place before order 4, the row at
        // index 3 whose texts are checked below. Append starts from the same spot, so both cases
        // share the same expectations.
        query->Last();
        if (c.append)
            query->Append();
        else
            query->Insert();
        query->FieldByName("ID") = 5;
        query->FieldByName("CLIENTE") = "Casa de Carnes São Jorge";
        query->FieldByName("VALOR") = 99.9;
        EXPECT_EQ(grid->RowCount(), 4);
        EXPECT_EQ(grid->CellText(3, colCliente), "Boteco do Zé");
        EXPECT_EQ(grid->CellText(3, colValor), "45,00");
        EXPECT_EQ(grid->FooterValue(colValor), "1.945,75");
        query->Post();
        EXPECT_EQ(grid->RowCount(), 5) << "posted, it is a row of the grid";
        // 1.945,75 plus the new 99,90.
        EXPECT_EQ(grid->FooterValue(colValor), "2.045,65");
        // Removes the row just posted, so that the second case also starts with four rows.
        query->Delete();
    }
    query->First();
    query->Edit();
    query->FieldByName("VALOR") = 1000;
    EXPECT_EQ(grid->CellText(0, colValor), "1.000,00") << "the row in edit shows what is typed";
    EXPECT_EQ(grid->FooterValue(colValor), "1.445,25");
    query->Cancel();
}

TEST_F(GridTest, TheFocusedRowIsTheDatasetsCurrentRow) {
    int changes = 0;
    // Counts one change for each of the three moves below: by the dataset, by the grid's own
    // method and by the view's current index.
    grid->OnFocusedRecordChanged = [&] { ++changes; };
    query->SetRecNo(3);
    EXPECT_EQ(grid->FocusedRow(), 2);
    EXPECT_EQ(grid->View()->currentIndex().row(), 2);
    grid->SetFocusedRow(0);
    EXPECT_EQ(query->RecNo(), 1);
    // The user clicks another row.
    grid->View()->setCurrentIndex(grid->View()->model()->index(3, 2));
    EXPECT_EQ(query->FieldByName("ID").AsInteger(), 4);
    EXPECT_EQ(grid->FocusedColumn(), colCliente);
    EXPECT_EQ(changes, 3);
}

TEST_F(GridTest, SeveralRowsCanBeSelected) {
    grid->SetMultiSelect(true);
    grid->SelectRow(0);
    // Row 1 is skipped on purpose: the selection must be able to hold rows that are not adjacent.
    grid->SelectRow(2);
    EXPECT_EQ(grid->SelectedRows(), (std::vector<int>{0, 2}));
    grid->SelectRow(0, false);
    EXPECT_EQ(grid->SelectedRows(), (std::vector<int>{2}));
    grid->SelectAll();
    EXPECT_EQ(grid->SelectedRowCount(), 4);
    grid->ClearSelection();
    EXPECT_EQ(grid->SelectedRowCount(), 0);
}

TEST_F(GridTest, TheCheckColumnPostsAtOnce) {
    grid->ToggleCheck(1, colImprime);
    // Back in Browse without a Post from the test: ToggleCheck has stored the tick itself, unlike
    // EditCell, which leaves the row in edit.
    EXPECT_EQ(query->State(), db::DataSetState::Browse);
    EXPECT_EQ(query->FieldByName("IMPRIME").AsString(), "1");
    EXPECT_EQ(grid->View()->model()->index(1, 4).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    query->ApplyUpdates();
    query->CommitUpdates();
    EXPECT_EQ(scalar("select imprime from pedido where id = 2"), "1");
}

TEST_F(GridTest, TheColouringHookPaintsEveryShownCell) {
    colId->SetVisible(false);
    // A set, since a cell may be painted more than once; only whether it was painted at all
    // matters.
    std::set<std::pair<int, std::string>> seen;
    grid->OnCustomDrawCell = [&](GridCell& cell) {
        seen.insert({cell.row, cell.column->FieldName});
        if (grid->Value(cell.row, "SITUACAO").toString() == "Cancelado") {
            cell.background = QColor(Qt::red);
            cell.fontColor = QColor(Qt::white);
        }
    };
    form->Show();
    // Grabbing the viewport renders it on the spot, so the hook has run for the shown cells once
    // this returns.
    QImage picture = grid->View()->viewport()->grab().toImage();
    for (int row = 0; row < 4; ++row)
        for (const char* field : {"SITUACAO", "CLIENTE", "VALOR", "IMPRIME"})
            EXPECT_TRUE(seen.count({row, field})) << "row " << row << " " << field;
    EXPECT_FALSE(seen.count({0, "ID"})) << "a hidden column is not painted";
    QRect cancelled = grid->View()->visualRect(grid->View()->model()->index(2, 2));
    QRect pending = grid->View()->visualRect(grid->View()->model()->index(3, 2));
    // Sampled two pixels in from the left edge, to hit the cell's background rather than its text.
    // Row 2 is the cancelled order and must be red; row 3 is pending and must not be.
    EXPECT_EQ(picture.pixelColor(cancelled.left() + 2, cancelled.center().y()), QColor(Qt::red));
    EXPECT_NE(picture.pixelColor(pending.left() + 2, pending.center().y()), QColor(Qt::red));
}

TEST_F(GridTest, EnterInADataGridMovesToTheNextColumnAndWraps) {
    auto* dbgrid = new Grid(form, form, "DBGrid1", GridKind::DBGrid);
    GridColumn* id = dbgrid->AddColumn("DBGrid1ID", "ID", "Nº Pedido");
    dbgrid->AddColumn("DBGrid1CLIENTE", "CLIENTE", "Cliente");
    GridColumn* valor = dbgrid->AddColumn("DBGrid1VALOR", "VALOR", "Valor");
    dbgrid->SetDataSource(DS_MainTable);
    // With KeyPreview the form's OnKeyPress sees Enter before the grid does. EnterAsTab then moves
    // on, and the kind of grid decides whether that means the next column or the next control.
    form->KeyPreview = true;
    form->OnKeyPress = [this](char16_t& key) { form->EnterAsTab(key); };
    // The fixture's grid fills the whole form; it gives up that alignment so that both grids have
    // room.
    grid->SetAlign(Align::None);
    grid->SetBounds(0, 0, 640, 140);
    dbgrid->SetBounds(0, 150, 640, 140);
    form->Show();
    dbgrid->SetFocus();
    dbgrid->SetFocusedColumn(id);
    PressKey(form, VK_RETURN);
    // From ID, two Enters pass CLIENTE and reach VALOR, the last of the three columns.
    PressKey(form, VK_RETURN);
    EXPECT_EQ(dbgrid->FocusedColumn(), valor);
    PressKey(form, VK_RETURN);
    EXPECT_EQ(dbgrid->FocusedColumn(), id) << "after the last column, the first of the same row";
    EXPECT_EQ(form->ActiveControl(), dbgrid) << "the focus stays in the grid";
}

TEST_F(GridTest, EnterInATableOrBandedViewMovesToTheNextControl) {
    form->KeyPreview = true;
    form->OnKeyPress = [this](char16_t& key) { form->EnterAsTab(key); };
    auto* table = new Grid(form, form, "cxGridTV", GridKind::TableView);
    table->AddColumn("cxGridTVID", "ID", "Nº Pedido");
    table->AddColumn("cxGridTVCLIENTE", "CLIENTE", "Cliente");
    table->SetDataSource(DS_MainTable);
    auto* depois = new Edit(form, form, "Edit_Depois");
    grid->SetAlign(Align::None);
    grid->SetBounds(0, 0, 640, 120);
    table->SetBounds(0, 130, 640, 120);
    depois->SetBounds(0, 260, 100, 22);
    form->Show();
    // The second case starts where the first one ended, following the order in which the controls
    // were created: grid, table, edit.
    struct {
        Grid* view;
        Control* next;
        const char* why;
    } cases[] = {
        {grid, table, "the banded view"},
        {table, depois, "the table view"},
    };
    for (const auto& c : cases) {
        c.view->SetFocus();
        GridColumn* column = c.view->FocusedColumn();
        PressKey(form, VK_RETURN);
        EXPECT_EQ(form->ActiveControl(), c.next) << c.why;
        EXPECT_EQ(c.view->FocusedColumn(), column) << c.why << ": the column stays";
    }
}

TEST_F(GridTest, TitleClicksReachTheHandlerWithTheirColumn) {
    std::vector<std::string> clicked;
    grid->OnTitleClick = [&](GridColumn* c) { clicked.push_back(c->FieldName); };
    // Emits the header's own signal, as a mouse click on section 2 would; ClickTitle below reaches
    // the same handler from code.
    emit grid->View()->horizontalHeader()->sectionClicked(2);
    colValor->SetSortOrder(SortOrder::Descending);
    grid->ClickTitle(colValor);
    EXPECT_EQ(clicked, (std::vector<std::string>{"CLIENTE", "VALOR"}));
    // Section 3 is VALOR, the column whose sort order was set above.
    EXPECT_EQ(grid->View()->horizontalHeader()->sortIndicatorSection(), 3);
}

TEST_F(GridTest, TitleDoubleClicksReachTheirHandlerToo) {
    GridColumn* got = nullptr;
    grid->OnTitleDblClick = [&](GridColumn* c) { got = c; };
    emit grid->View()->horizontalHeader()->sectionDoubleClicked(3);
    EXPECT_EQ(got, colValor);
}

TEST_F(GridTest, AnEmptyGridSaysSoInTheLocalizersWords) {
    auto note = [this] { return grid->View()->findChild<QLabel*>(); };
    // The form is not shown in this test, so isVisible would be false either way. isVisibleTo
    // tells whether the label would show if the grid did.
    EXPECT_FALSE(note()->isVisibleTo(grid));
    query->Close();
    EXPECT_TRUE(note()->isVisibleTo(grid));
    EXPECT_EQ(note()->text().toStdString(), "<Não há dados para exibir>");
}

TEST_F(GridTest, IncrementalFindMovesToTheFirstMatchingRow) {
    grid->IncSearch = true;
    form->Show();
    grid->SetFocus();
    grid->SetFocusedColumn(colCliente);
    TypeText(form, "bo");
    // "Açougue Boi Gordo" comes earlier and also contains "Bo", but not at its start. The match is
    // made on the beginning of the text and ignores case.
    EXPECT_EQ(query->FieldByName("ID").AsInteger(), 4) << "Boteco do Zé";
    EXPECT_TRUE(grid->IncrementalFind("CHURR"));
    EXPECT_EQ(grid->FocusedRow(), 2);
    // A search without a match returns false and leaves the focus on the row it had.
    EXPECT_FALSE(grid->IncrementalFind("xyz"));
    EXPECT_EQ(grid->FocusedRow(), 2);
}

TEST_F(GridTest, BandsHideTheirColumnsAndTheExportSeesWhatIsShown) {
    // Band 1 is "Valores", which holds VALOR and IMPRIME. Hiding it drops both columns from the
    // view and from the snapshot.
    grid->Bands(1)->SetVisible(false);
    EXPECT_TRUE(grid->View()->isColumnHidden(3));
    GridSnapshot s = grid->Snapshot();
    EXPECT_EQ(s.captions, (std::vector<std::string>{"Nº Pedido", "Situação", "Cliente"}));
    EXPECT_EQ(s.bands, (std::vector<std::string>{"Pedido", "Pedido", "Pedido"}));
    ASSERT_EQ(s.rows.size(), 4u);
    EXPECT_EQ(s.rows[0], (std::vector<std::string>{"1", "Pendente", "Açougue Boi Gordo"}));

    EXPECT_THROW(grid->ExportToFile("/tmp/nada.xlsx"), core::Exception) << "no writer installed";
    std::string written;
    SetGridExporter([&](const GridSnapshot& t, const std::string& path) { written = path + ":" + t.rows[3][2]; });
    grid->ExportToFile("pedidos.xlsx");
    // The exporter is shared by all grids and this one writes to a local string. It has to be
    // removed before the test returns, also because the check above expects none to be installed.
    SetGridExporter(nullptr);
    EXPECT_EQ(written, "pedidos.xlsx:Boteco do Zé");
}

TEST_F(GridTest, GroupedRowsOpenAndCloseAndSumPerGroup) {
    // Grouping works on a hidden column too: its text moves to the group rows, and the export then
    // has ID and CLIENTE as its first two columns.
    colSituacao->SetVisible(false);
    colSituacao->SetGroupIndex(0);
    colValor->GroupFooterKind = SummaryKind::Sum;
    colValor->GroupFooterFormat = ",0.00";
    // Names the field behind KeyValues and FindRecordByKey below.
    grid->KeyFieldNames = "ID";
    form->Show();
    grid->CollapseAll();
    // Three closed groups in ascending order, each with its footer.
    ASSERT_EQ(grid->ViewRowCount(), 6);
    EXPECT_EQ(grid->ViewRow(0).kind, GridRowKind::Group);
    EXPECT_EQ(grid->CellText(grid->ViewRow(0).record, colSituacao), "Aprovado");
    EXPECT_EQ(grid->ViewRow(4).kind, GridRowKind::Group);
    EXPECT_EQ(grid->CellText(grid->ViewRow(4).record, colSituacao), "Pendente");
    // View row 5 is the footer of the third group, Pendente: 1.500,50 + 45,00 = 1.545,50. Closed
    // groups keep their footer, so three groups take six rows.
    EXPECT_EQ(grid->GroupFooterValue(5, colValor), "1.545,50");

    grid->ExpandAll();
    struct Row {
        GridRowKind kind;
        int level;
        int id;  // the record's ID (of its first record for a group)
    };
    // Each group takes a header, its records and a footer: 3 rows for Aprovado, 3 for Cancelado
    // and 4 for Pendente, ten in all. Header and footer rows answer with the group's first record.
    const Row expected[] = {
        {GridRowKind::Group, 0, 2}, {GridRowKind::Data, 1, 2}, {GridRowKind::GroupFooter, 0, 2},
        {GridRowKind::Group, 0, 3}, {GridRowKind::Data, 1, 3}, {GridRowKind::GroupFooter, 0, 3},
        {GridRowKind::Group, 0, 1}, {GridRowKind::Data, 1, 1}, {GridRowKind::Data, 1, 4},
        {GridRowKind::GroupFooter, 0, 1},
    };
    ASSERT_EQ(grid->ViewRowCount(), 10);
    for (int i = 0; i < 10; ++i) {
        GridRowInfo r = grid->ViewRow(i);
        EXPECT_EQ(r.kind, expected[i].kind) << "row " << i;
        EXPECT_EQ(r.level, expected[i].level) << "row " << i;
        EXPECT_EQ(grid->KeyValues(r.record)[0].toInt(), expected[i].id) << "row " << i;
    }
    EXPECT_EQ(grid->FindRecordByKey({core::Variant(4)}), 3);
    EXPECT_EQ(grid->FindRecordByKey({core::Variant(99)}), -1);

    // Row 6 is the Pendente header. Closing it hides orders 1 and 4 but not the footer, so ten
    // rows become eight.
    grid->Collapse(6);
    EXPECT_EQ(grid->ViewRowCount(), 8);
    EXPECT_FALSE(grid->ViewRow(6).expanded);
    // Focusing a record inside a closed group opens it.
    grid->SetFocusedRow(3);
    // The reopened group has its header at view row 6, order 1 at 7 and order 4, which is record
    // 3, at 8.
    EXPECT_EQ(grid->ViewRowOfRecord(3), 8);
    EXPECT_EQ(grid->View()->currentIndex().row(), 8);
    EXPECT_EQ(grid->FooterValue(colValor), "1.945,75") << "the view footer still sums every record";
    // Aprovado sorts first, so the first exported row is order 2. Column 1 is CLIENTE because
    // SITUACAO is hidden.
    EXPECT_EQ(grid->Snapshot().rows[0][1], "Mercado Central") << "the export follows the grouped order";
}

TEST_F(GridTest, TheGridsOwnFilterLimitsRowsSummariesAndExport) {
    EXPECT_EQ(grid->DistinctTexts(colSituacao), (std::vector<std::string>{"Aprovado", "Cancelado", "Pendente"}));
    colSituacao->SetFilterValues({"Pendente"});
    // Record indexes keep counting over the whole dataset: the filter leaves 0 and 3 and does not
    // renumber them. View rows do close up, so view row 1 is record 3.
    EXPECT_EQ(grid->ShownRecords(), (std::vector<int>{0, 3}));
    EXPECT_EQ(grid->ViewRowCount(), 2);
    EXPECT_EQ(grid->FooterValue(colValor), "1.545,50");
    EXPECT_EQ(grid->Snapshot().rows.size(), 2u);
    EXPECT_EQ(grid->CellText(grid->ViewRow(1).record, colCliente), "Boteco do Zé");
    grid->ClearFilter();
    EXPECT_EQ(grid->ViewRowCount(), 4);
}

TEST_F(GridTest, ADetailLevelShowsTheItemsOfOpenedOrders) {
    database->Execute("create table item (pedido number(10), produto varchar2(20), quantidade number(15,3))");
    database->Execute("insert into item values (1, 'Picanha', 10.5)");
    database->Execute("insert into item values (1, 'Alcatra', 4)");
    database->Execute("insert into item values (3, 'Costela', 7.25)");
    db::Query Q_ItemPedido("Data_Base");
    // Sorted by product in descending order, so Picanha stands before Alcatra within order 1. The
    // expected rows and the record index checked with DetailRecords depend on it.
    Q_ItemPedido.SQL().add("select pedido, produto, quantidade from item order by pedido, produto desc");
    ui::DataSource DS_ItemPedido(nullptr, "DS_ItemPedido", &Q_ItemPedido);
    // Links the master's ID to the detail's PEDIDO; each opened order lists the items whose PEDIDO
    // equals its ID.
    GridDetail* items = grid->SetDetail(&DS_ItemPedido, "ID", "PEDIDO");
    items->AddColumn("PEDIDO", "Pedido");
    items->AddColumn("PRODUTO", "Produto");
    items->AddColumn("QUANTIDADE", "Quantidade", ",0.000");
    // The same field appears a second time just to carry the sum. The next line reaches this same
    // column as the last one in the list.
    items->AddColumn("QUANTIDADE", "Total", ",0.000").FooterKind = SummaryKind::Sum;
    items->Columns.back().FooterFormat = ",0.000";
    Q_ItemPedido.Open();
    ASSERT_EQ(grid->ViewRowCount(), 4) << "details start closed";

    grid->ExpandDetail(0);
    struct Row {
        GridRowKind kind;
        std::string second;  // the text under the master's second shown column
    };
    // One opened order adds a header, its items and a footer below its own row. Detail columns
    // share the view's columns, so PRODUTO stands under SITUACAO.
    const Row expected[] = {
        {GridRowKind::Data, "Pendente"}, {GridRowKind::DetailHeader, "Produto"}, {GridRowKind::Detail, "Picanha"},
        {GridRowKind::Detail, "Alcatra"}, {GridRowKind::DetailFooter, ""}, {GridRowKind::Data, "Aprovado"},
    };
    auto* model = grid->View()->model();
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(grid->ViewRow(i).kind, expected[i].kind) << "row " << i;
        EXPECT_EQ(model->index(i, 1).data().toString().toStdString(), expected[i].second) << "row " << i;
    }
    EXPECT_EQ(model->index(2, 2).data().toString().toStdString(), "10,500");
    // Row 4 is the detail footer and column 3 the "Total" column: 10,5 + 4 = 14,5.
    EXPECT_EQ(model->index(4, 3).data().toString().toStdString(), "14,500");
    EXPECT_TRUE(grid->ViewRow(0).expanded);

    grid->ExpandAllDetails();
    // Four order rows, then 4 lines for order 1 with two items, 2 for order 2, 3 for order 3 and 2
    // for order 4. An order without items still shows its header and footer.
    EXPECT_EQ(grid->ViewRowCount(), 4 + 4 + 2 + 3 + 2) << "every order opened; orders 2 and 4 have no items";
    // The result is an index into the item query, not an order number: Costela is its third
    // record.
    EXPECT_EQ(grid->DetailRecords(2), (std::vector<int>{2}));
    grid->ExpandAllDetails(false);
    EXPECT_EQ(grid->ViewRowCount(), 4);
    // The detail source and its query are locals, while the grid lives on until the fixture is
    // torn down. Detaching them here keeps the grid from holding pointers to destroyed objects.
    grid->SetDetail(nullptr, {}, {});
}

TEST_F(GridTest, ARowThatCannotBeLeftKeepsTheFocus) {
    std::vector<std::string> errors;
    app.OnException = [&](const std::exception& e) { errors.push_back(e.what()); };
    // Leaving an edited row posts it, so the throw stops the move halfway. The error goes to
    // app.OnException, and both the grid's focus and the view's current index must be back on row
    // 0.
    query->BeforePost = [](db::DataSet&) { throw core::Exception("Valor inválido"); };
    grid->EditCell(0, colValor, "1");
    grid->View()->setCurrentIndex(grid->View()->model()->index(2, 2));  // the user clicks away
    EXPECT_EQ(errors, (std::vector<std::string>{"Valor inválido"}));
    EXPECT_EQ(grid->FocusedRow(), 0);
    EXPECT_EQ(grid->View()->currentIndex().row(), 0);
}

}  // namespace

namespace {

using namespace ui;

// A plain table view with just two columns and no sort or footer set, so each test adds the
// sorting or selection it needs.
struct GridOrderTest : UiDbTest {
    Grid* grid = nullptr;
    GridColumn *colId = nullptr, *colValor = nullptr;
    void SetUp() override {
        UiDbTest::SetUp();
        grid = new Grid(form, form, "view_Pedido", GridKind::TableView);
        grid->SetAlign(Align::Client);
        colId = grid->AddColumn("colId", "ID", "Nº Pedido", 70);
        colValor = grid->AddColumn("colValor", "VALOR", "Valor", 100);
        grid->SetDataSource(DS_MainTable);
        query->Open();
    }
};

// A preset sort arrow: the rows stand in the arrow's order, not the query's.
TEST_F(GridOrderTest, TheRowsFollowTheSortArrow) {
    colValor->SetSortOrder(SortOrder::Ascending);
    // The values fall from order 1 to order 4, so ascending order is the exact reverse of the
    // query's.
    EXPECT_EQ(grid->ShownRecords(), (std::vector<int>{3, 2, 1, 0}));
    EXPECT_TRUE(grid->View()->horizontalHeader()->isSortIndicatorShown());
    colValor->SetSortOrder(SortOrder::Descending);
    EXPECT_EQ(grid->ShownRecords(), (std::vector<int>{0, 1, 2, 3}));
    colValor->SetSortOrder(SortOrder::None);
    EXPECT_FALSE(grid->View()->horizontalHeader()->isSortIndicatorShown());
}

// Two sort keys: the column sorted first orders the rows first, wherever it stands, and the
// arrow stands on it.
TEST_F(GridOrderTest, TheColumnSortedFirstOrdersTheRowsFirst) {
    GridColumn* colSituacao = grid->AddColumn("colSituacao", "SITUACAO", "Situação", 90);
    GridColumn* colCliente = grid->AddColumn("colCliente", "CLIENTE", "Cliente", 120);
    // The order of these two calls makes CLIENTE the first key, although SITUACAO stands to its
    // left. No two customers are equal, so the second key never gets to decide.
    colCliente->SetSortOrder(SortOrder::Descending);
    colSituacao->SetSortOrder(SortOrder::Ascending);
    // By customer (descending) first: Mercado, Churrascaria, Boteco, Açougue.
    EXPECT_EQ(grid->ShownRecords(), (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(grid->View()->horizontalHeader()->sortIndicatorSection(), colCliente->Index());
    EXPECT_EQ(grid->View()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    colCliente->SetSortOrder(SortOrder::None);
    // Now by situation alone: Aprovado, Cancelado, then the two Pendente in query order.
    EXPECT_EQ(grid->ShownRecords(), (std::vector<int>{1, 2, 0, 3}));
    EXPECT_EQ(grid->View()->horizontalHeader()->sortIndicatorSection(), colSituacao->Index());
}

// In a grid of many selected rows the focused one is framed, selected or not.
TEST_F(GridOrderTest, TheFocusedRowIsMarkedInAMultiSelectGrid) {
    form->Show();
    grid->SetMultiSelect(true);
    grid->SelectRow(0);
    grid->SelectRow(2);
    // Focuses the row between the two selected ones, so dark pixels there cannot come from a
    // selection.
    grid->SetFocusedRow(1);
    QApplication::processEvents();
    QTableView* view = grid->View();
    const QImage picture = view->viewport()->grab().toImage();
    const QRect row = view->visualRect(view->model()->index(1, 1));
    int dark = 0;
    // Scans the top pixel line of the focused cell and counts what is darker than mid grey; one
    // such pixel is enough to show that a frame was drawn.
    for (int x = row.left(); x < row.right(); ++x)
        if (qGray(picture.pixel(x, row.top())) < 128) ++dark;
    EXPECT_GT(dark, 0) << "no frame on the focused row's top edge";
    form->Hide();
}

// The order list's shape: a fixed left band with the order number, wide columns between, a
// fixed right band with the print tick, in a grid narrower than its columns.
struct GridFixedTest : UiDbTest {
    Grid* grid = nullptr;
    GridColumn *colId, *colSituacao, *colCliente, *colValor, *colImprime;
    void SetUp() override {
        UiDbTest::SetUp();
        // The columns add up to 70 + 200 + 300 + 200 + 60 = 830 pixels against a form 420 wide.
        // The middle ones therefore have to scroll in what the two fixed bands leave free, at most
        // 290 pixels.
        form->SetClientSize(420, 200);
        grid = new Grid(form, form, "view_Pedido", GridKind::BandedTableView);
        grid->SetAlign(Align::Client);
        GridBand* esquerda = grid->AddBand("bandFixaEsquerda", "");
        GridBand* pedido = grid->AddBand("bandPedido", "Pedido");
        GridBand* direita = grid->AddBand("bandFixaDireita", "");
        colId = grid->AddColumn("colNumeroPedido", "ID", "Nº Pedido", 70);
        colSituacao = grid->AddColumn("colSituacao", "SITUACAO", "Situação", 200);
        colCliente = grid->AddColumn("colCliente", "CLIENTE", "Cliente", 300);
        colValor = grid->AddColumn("colValor", "VALOR", "Valor Total", 200);
        colImprime = grid->AddColumn("colImprime", "IMPRIME", "Imprime", 60);
        colId->SetBand(esquerda);
        for (GridColumn* c : {colSituacao, colCliente, colValor}) c->SetBand(pedido);
        colImprime->SetBand(direita);
        esquerda->SetFixedKind(FixedKind::Left);
        direita->SetFixedKind(FixedKind::Right);
        colValor->DisplayFormat = ",0.00";
        colImprime->SetCheckBox("1", "0", true);
        grid->SetShowFooter(true);
        grid->SetDataSource(DS_MainTable);
        query->Open();
        // Shown here already, and with messages processed, because the tests of this fixture
        // measure rectangles that need a finished layout.
        form->Show();
        Application::ProcessMessages();
    }
    void TearDown() override {
        form->Hide();
        UiDbTest::TearDown();
    }
    QRect inGrid() const { return QRect(QPoint(0, 0), grid->size()); }
    // Saves the form as a PNG below the build directory for a person to look at; no test result
    // depends on it.
    void picture(const char* name) {
        QDir().mkpath(CORVANTA_BINARY_DIR "/pictures");
        form->grab().save(QString(CORVANTA_BINARY_DIR "/pictures/") + name + ".png");
    }
};

TEST_F(GridFixedTest, FixedBandsStayWhileTheRestScrollsSideways) {
    const QRect numero = grid->ColumnRect(colId);
    const QRect imprime = grid->ColumnRect(colImprime);
    ASSERT_EQ(numero.width(), 70);
    // ColumnRect gives only the visible part of a column, so a width equal to ShownWidth means
    // that nothing of it is cut off.
    ASSERT_EQ(imprime.width(), grid->ShownWidth(colImprime));
    EXPECT_TRUE(inGrid().contains(numero));
    EXPECT_TRUE(inGrid().contains(imprime)) << "the right band shows at the grid's right edge";
    EXPECT_LT(numero.right(), grid->ColumnRect(colSituacao).left() + 1);
    picture("grid-bandas-fixas-inicio");

    // To the far right: the middle columns slide under, the fixed ones stay where they were.
    grid->ScrollHorizontally(grid->View()->horizontalScrollBar()->maximum());
    Application::ProcessMessages();
    EXPECT_EQ(grid->ColumnRect(colId), numero);
    EXPECT_EQ(grid->ColumnRect(colImprime), imprime);
    EXPECT_TRUE(grid->ColumnRect(colSituacao).isEmpty()) << "scrolled out of sight";
    const QRect valor = grid->ColumnRect(colValor);
    ASSERT_FALSE(valor.isEmpty());
    EXPECT_GE(valor.left(), numero.right() + 1) << "a scrolling column never shows over the left band";
    EXPECT_LE(valor.right(), imprime.left() - 1) << "nor under the right one";
    picture("grid-bandas-fixas-fim");

    // What shows at the order number's place is the order number's band, not a scrolled column.
    QWidget* at = grid->childAt(numero.center());
    ASSERT_NE(at, nullptr);
    // The fixed band is a widget of its own lying over the view. If the viewport itself were found
    // here, the place would show whatever had scrolled there.
    EXPECT_NE(at, grid->View()->viewport());
    // Grabs the whole grid, not just the viewport, so that the band on top is in the picture. The
    // scan runs ten pixels below the top, through the middle of a row 20 high, and skips two
    // pixels at each side.
    const QImage shot = grid->grab().toImage();
    bool ink = false;
    for (int x = numero.left() + 2; x < numero.right() - 2 && !ink; ++x)
        ink = qGray(shot.pixel(x, numero.top() + 10)) < 100;  // the digits of the first row
    EXPECT_TRUE(ink) << "the order numbers are drawn in their fixed place";
}

TEST_F(GridFixedTest, TickingImprimeKeepsTheOrderNumberInSight) {
    const QRect numero = grid->ColumnRect(colId);
    // A click on the tick box of the second row, where the right band shows it.
    const QRect imprime = grid->ColumnRect(colImprime);
    // The rectangle starts at the first data row and rows are 20 high, so 20 + 10 hits the middle
    // of the second row.
    const QPoint onBox(imprime.left() + 10, imprime.top() + 20 + 10);
    // The click must go to the widget really lying at that point, as with a mouse, and in that
    // widget's own coordinates.
    QWidget* target = grid->childAt(onBox);
    ASSERT_NE(target, nullptr);
    const QPoint local = target->mapFrom(grid, onBox);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, local);
    Application::ProcessMessages();
    // One click both moves to record 2 and ticks it, and the view must not scroll sideways while
    // doing so.
    EXPECT_EQ(query->RecNo(), 2);
    EXPECT_EQ(query->FieldByName("IMPRIME").AsString(), "1");
    EXPECT_EQ(grid->ColumnRect(colId), numero) << "the order number stays";
    EXPECT_EQ(grid->FocusedRow(), 1);
}

TEST_F(GridFixedTest, KeyboardMovesNeverLeaveTheCellUnderAFixedBand) {
    grid->SetFocus();
    grid->SetFocusedRow(0);
    grid->SetFocusedColumn(colValor);
    Application::ProcessMessages();
    const QRect valor = grid->ColumnRect(colValor);
    // ColumnRect is clipped to what shows, so the full 200 pixels prove that no part of the column
    // lies under a band.
    EXPECT_EQ(valor.width(), 200) << "the focused column is scrolled into the room between the bands";
    grid->SetFocusedColumn(colSituacao);
    Application::ProcessMessages();
    EXPECT_EQ(grid->ColumnRect(colSituacao).width(), 200);
    EXPECT_GE(grid->ColumnRect(colSituacao).left(), grid->ColumnRect(colId).right() + 1);
}

// On a selected row the tick of a check column is drawn dark inside its white box.
TEST_F(GridFixedTest, ATickOnASelectedRowCanBeSeen) {
    grid->SetFocusedRow(2);  // IMPRIME = '1', the row selected in navy
    Application::ProcessMessages();
    const QRect imprime = grid->ColumnRect(colImprime);
    const QImage shot = grid->grab().toImage();
    bool dark = false;
    // Searches only the third row's cell: rows are 20 high, so it spans 40 to 60 below the top,
    // less two pixels at each end to stay off the grid lines.
    for (int x = imprime.left(); x < imprime.right() && !dark; ++x)
        for (int y = imprime.top() + 2 * 20 + 2; y < imprime.top() + 3 * 20 - 2 && !dark; ++y) {
            const QColor c(shot.pixel(x, y));
            dark = c.red() < 80 && c.green() < 80 && c.blue() < 80;  // not the navy of the row
        }
    EXPECT_TRUE(dark) << "the tick is as light as its box";
}

// A footer sum without a mask of its own, and a detail sum, read like the figures above them.
TEST_F(GridTest, SumsWithoutAMaskTakeTheColumnsFormat) {
    // With no footer mask the sum falls back on the column's DisplayFormat, ",0.00". The count
    // below stays a plain "4" without decimals.
    colValor->FooterFormat.clear();
    EXPECT_EQ(grid->FooterValue(colValor), "1.945,75");
    colId->FooterKind = SummaryKind::Count;
    EXPECT_EQ(grid->FooterValue(colId), "4");
}

// Every data-aware control shows a field through one routine: an edit, a label and a grid column
// agree on the figure, negatives and empty values included.
TEST_F(GridTest, ControlsAndColumnsShowAFieldAlike) {
    query->FieldByName("VALOR").DisplayFormat = "#,###,###,##0.00";
    // With the column's mask empty the format comes from the field, the same source the DBText
    // uses.
    colValor->DisplayFormat.clear();
    auto* text = new DBText(form, form, "DBText1");
    text->SetDataSource(DS_MainTable);
    text->SetDataField("VALOR");
    query->First();
    EXPECT_EQ(text->Caption(), "1.500,50");
    EXPECT_EQ(grid->CellText(0, colValor), "1.500,50");
    // The text is read with a decimal comma. EditCell also makes row 1 the current record, so the
    // DBText follows it and shows the pending value before any Post.
    grid->EditCell(1, colValor, "-61273,95");
    EXPECT_EQ(text->Caption(), "-61.273,95");
    EXPECT_EQ(grid->CellText(1, colValor), "-61.273,95");
    query->FieldByName("VALOR").Clear();
    // A cleared field shows as empty text in both places, not as "0,00".
    EXPECT_EQ(text->Caption(), "");
    EXPECT_EQ(grid->CellText(1, colValor), "");
    query->Cancel();
}

}  // namespace
