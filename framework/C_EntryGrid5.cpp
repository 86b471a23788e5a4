/*
 * Shows the rows of `MainTable` and keeps the buttons in step with them: the constructor ties the
 * query's open, post and delete events to one refresh method. FormShow reads the rights first and
 * opens the query after, because the refresh depends on both. The filter passes the kept criteria
 * through a modal dialog, while a title click rewrites the query's SQL and opens it again. Menu
 * items act through their buttons, so a descendant replaces an action by assigning the button's
 * OnClick.
 */
#include "framework/C_EntryGrid5.h"

#include "framework/RecordRights.h"
#include "framework/SqlMarkers.h"
#include "framework/U_Listagem5.h"
#include "framework/U_Preview.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"

namespace {

// A null grid, a grid without a dataset and a dataset that is not a query all end in the same
// exception, so callers use the reference without testing it.
db::Query& QueryOf(ui::Grid* grid) {
    db::DataSet* data = grid ? grid->DataSet() : nullptr;
    auto* query = dynamic_cast<db::Query*>(data);
    if (!query) throw core::Exception("A grade não está ligada a uma consulta");
    return *query;
}

}  // namespace

TF_EntryGrid5::TF_EntryGrid5(ui::Component* owner, std::string name) : ui::Form(owner, std::move(name)) {
    Position = ui::Position::ScreenCenter;
    SetClientSize(760, 460);
    MainTable.Name = "MainTable";
    // Posted changes stay in the cache until they are applied; `UPD_MainTable` supplies the
    // statements for that, so it is linked both ways before any descendant opens the query.
    MainTable.CachedUpdates = true;
    MainTable.UpdateObject = &UPD_MainTable;
    UPD_MainTable.SetDataSet(&MainTable);
    // Opening, posting and deleting can each turn an empty list into a filled one or the reverse,
    // which decides the buttons that need a current row.
    MainTable.AfterOpen = [this](db::DataSet&) { MainTableAfterOpen(); };
    MainTable.AfterPost = [this](db::DataSet&) { MainTableAfterPost(); };
    MainTable.AfterDelete = [this](db::DataSet&) { MainTableAfterDelete(); };
    DS_MainTable = new ui::DataSource(this, "DS_MainTable", &MainTable);
    Q_Criterio_Filtro2.Name = "Q_Criterio_Filtro2";
    // Gives the kept criteria the same five columns as the dialog's own dataset, since
    // CopiaCriterios copies by column position.
    PreparaCriterios(Q_Criterio_Filtro2, Upd_Criterio);

    framework::ToolStrip strip = framework::MakeToolStrip(this);
    Panel_ToolBar = strip.panel;
    ToolBar1 = strip.bar;
    B_Novo = framework::AddToolButton(this, ToolBar1, "B_Novo", "&Novo", "Cria um novo registro");
    B_Altera = framework::AddToolButton(this, ToolBar1, "B_Altera", "&Altera", "Altera o registro corrente");
    B_Exclui = framework::AddToolButton(this, ToolBar1, "B_Exclui", "&Exclui", "Exclui o registro corrente");
    B_Localiza = framework::AddToolButton(this, ToolBar1, "B_Localiza", "&Localiza", "Localiza um registro");
    B_Pesquisa_Principal = framework::AddToolButton(this, ToolBar1, "B_Pesquisa_Principal", "&Pesquisa");
    // Starts hidden and gets no handler here, so a descendant that shows it must also assign its
    // OnClick.
    B_Pesquisa_Principal->SetVisible(false);
    B_Filtro = framework::AddToolButton(this, ToolBar1, "B_Filtro", "&Filtro", "Filtra os dados");
    B_Print = framework::AddToolButton(this, ToolBar1, "B_Print", "&Imprime", "Imprime relatório de conferência");
    B_Sair = framework::AddToolButton(this, ToolBar1, "B_Sair", "&Sair", "Fechar a janela");

    PopupMenu1 = new ui::PopupMenu(this, "PopupMenu1");
    Novo1 = new ui::MenuItem(PopupMenu1, "Novo1", "&Novo", ui::TextToShortCut("Ins"));
    Altera1 = new ui::MenuItem(PopupMenu1, "Altera1", "&Altera", ui::TextToShortCut("Alt+Enter"));
    Exclui1 = new ui::MenuItem(PopupMenu1, "Exclui1", "&Exclui", ui::TextToShortCut("Ctrl+Del"));
    N1 = new ui::MenuItem(PopupMenu1, "N1", "-");
    Filtro1 = new ui::MenuItem(PopupMenu1, "Filtro1", "&Filtro", ui::TextToShortCut("Ctrl+F"));
    Imprime1 = new ui::MenuItem(PopupMenu1, "Imprime1", "&Imprime", ui::TextToShortCut("Ctrl+P"));
    N2 = new ui::MenuItem(PopupMenu1, "N2", "-");
    Sair1 = new ui::MenuItem(PopupMenu1, "Sair1", "&Sair", ui::TextToShortCut("Alt+F4"));
    ui::SetPopupMenu(this, PopupMenu1);

    siLang_F_EntryGrid5 = new ui::TextTable(this, "siLang_F_EntryGrid5");
    // The texts stand in the order Portuguese, Spanish, English. `IDS_0` is tied to no control:
    // B_PrintClick reads it for the report title.
    siLang_F_EntryGrid5->Add("IDS_0", {"Listagem ", "Listado", "Report"});
    siLang_F_EntryGrid5->Bind(B_Altera, {"&Altera", "&Edita", "&Edit"});
    siLang_F_EntryGrid5->Bind(B_Exclui, {"&Exclui", "&Borra", "&Delete"});
    siLang_F_EntryGrid5->Bind(B_Filtro, {"&Filtro", "&Filtro", "&Filter"});
    siLang_F_EntryGrid5->Bind(B_Localiza, {"&Localiza", "En&contra", "&Find"});
    siLang_F_EntryGrid5->Bind(B_Novo, {"&Novo", "&Nuevo", "&New"});
    siLang_F_EntryGrid5->Bind(B_Print, {"&Imprime", "&Imprime", "&Print"});
    siLang_F_EntryGrid5->Bind(B_Sair, {"&Sair", "&Salir", "E&xit"});

    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnClose = [this](ui::CloseAction& action) { FormClose(action); };
    OnDestroy = [this] { FormDestroy(); };
    OnKeyPress = [this](char16_t& key) { FormKeyPress(key); };
    // These lambdas call the methods of this class, which are not virtual. Declaring a method of
    // the same name in a descendant therefore changes nothing; the descendant must assign OnClick
    // itself. `B_Novo` gets no handler here at all.
    B_Altera->OnClick = [this] { B_AlteraClick(); };
    B_Exclui->OnClick = [this] { B_ExcluiClick(); };
    B_Localiza->OnClick = [this] { B_LocalizaClick(); };
    B_Filtro->OnClick = [this] { B_FiltroClick(); };
    B_Print->OnClick = [this] { B_PrintClick(); };
    B_Sair->OnClick = [this] { B_SairClick(); };
    Novo1->OnClick = [this] { Novo1Click(); };
    Altera1->OnClick = [this] { Altera1Click(); };
    Exclui1->OnClick = [this] { Exclui1Click(); };
    Filtro1->OnClick = [this] { Filtro1Click(); };
    Imprime1->OnClick = [this] { Imprime1Click(); };
    Sair1->OnClick = [this] { Sair1Click(); };
}

TF_EntryGrid5::~TF_EntryGrid5() {
    // Handlers must not reach a half-destroyed form.
    MainTable.AfterOpen = nullptr;
    MainTable.AfterPost = nullptr;
    MainTable.AfterDelete = nullptr;
}

// `NO_Update` takes no part here: without that right a row can still be opened, and the editor
// based on TF_DetailGrid5 shows it locked.
void TF_EntryGrid5::Ativa_Desativa_Botoes() {
    // Does not depend on a row, otherwise the first record of an empty list could never be
    // created.
    B_Novo->SetEnabled(!NO_Insert);
    // A closed query counts as having no row. With an open query of 0 rows, change, print and
    // delete go off; with 1 row they go on, delete only if `NO_Delete` is false.
    const bool hasRow = MainTable.Active() && !MainTable.IsEmpty();
    if (B_Altera->Visible()) B_Altera->SetEnabled(hasRow);
    if (B_Print->Visible()) B_Print->SetEnabled(hasRow);
    if (B_Exclui->Visible()) B_Exclui->SetEnabled(hasRow && !NO_Delete);
    // The menu items copy the final state of the buttons, so this block must come after the
    // buttons are set.
    Novo1->SetEnabled(B_Novo->Enabled());
    Altera1->SetEnabled(B_Altera->Enabled());
    Exclui1->SetEnabled(B_Exclui->Enabled());
    Imprime1->SetEnabled(B_Print->Enabled());
}

void TF_EntryGrid5::FormCreate() {}

void TF_EntryGrid5::FormShow() {
    framework::ArrangeToolBar(ToolBar1);
    // The criteria query returns no rows, so each showing starts with an empty set of kept
    // criteria.
    Q_Criterio_Filtro2.Open();
    ui::Application::ProcessMessages();
    // The rights must be in the fields before `MainTable` opens: its AfterOpen handler already
    // sets the buttons from them.
    framework::RecordRights r = framework::ReadRecordRights();
    NO_Insert = r.NO_Insert;
    NO_Update = r.NO_Update;
    NO_Delete = r.NO_Delete;
    MainTable.Open();
    Ativa_Desativa_Botoes();
}

// Only the criteria end with the closing; `MainTable` stays open until the form is destroyed.
void TF_EntryGrid5::FormClose(ui::CloseAction&) { Q_Criterio_Filtro2.Close(); }

void TF_EntryGrid5::FormDestroy() { MainTable.Close(); }

void TF_EntryGrid5::FormKeyPress(char16_t& key) { EnterAsTab(key); }

void TF_EntryGrid5::MainTableAfterOpen() { Ativa_Desativa_Botoes(); }

void TF_EntryGrid5::MainTableAfterPost() { Ativa_Desativa_Botoes(); }

void TF_EntryGrid5::MainTableAfterDelete() { Ativa_Desativa_Botoes(); }

void TF_EntryGrid5::B_AlteraClick() {}

void TF_EntryGrid5::B_ExcluiClick() {}

// Only takes the focus off the active control; the base carries out no search.
void TF_EntryGrid5::B_LocalizaClick() { SetActiveControl(nullptr); }

// The dialog works on a copy of the criteria. They are copied back only when the filter was
// applied, so after a cancel or a refused criterion the next opening shows the last set that
// worked.
void TF_EntryGrid5::B_FiltroClick() {
    F_FiltroGlobal2 = ui::CreateForm<TF_FiltroGlobal2>(this);
    TF_FiltroGlobal2* dialog = F_FiltroGlobal2;
    // Runs on both the normal and the error path. The global pointer is cleared only if it still
    // names this dialog, so one set meanwhile for another dialog survives.
    auto release = [&] {
        dialog->Free();
        if (F_FiltroGlobal2 == dialog) F_FiltroGlobal2 = nullptr;
    };
    try {
        if (!Q_Criterio_Filtro2.Active()) Q_Criterio_Filtro2.Open();
        // Must come before Filtro, which shows the dialog and keeps the rows it finds in the open
        // dataset.
        CopiaCriterios(Q_Criterio_Filtro2, dialog->Q_Criterio);
        dialog->Filtro(MainTable);
        if (dialog->OK) CopiaCriterios(dialog->Q_Criterio, Q_Criterio_Filtro2);
    } catch (...) {
        // An invalid date leaves Filtro as an exception, so the dialog has to be released here
        // before the error goes on.
        release();
        throw;
    }
    release();
}

void TF_EntryGrid5::B_PrintClick() {
    // The first grid set wins, in the order `Grid`, `cxGridTV`, `cxGridBandTV`; with none set,
    // printing does nothing.
    ui::Grid* grade = Grid ? Grid : cxGridTV ? cxGridTV : cxGridBandTV;
    if (!grade) return;
    TF_Listagem5 listagem;
    listagem.CriaRelatorio(*grade);
    listagem.QRLabel1->text = siLang_F_EntryGrid5->Text("IDS_0") + Caption();
    ui::Component* dono = ui::Application::Of(this);
    // The application owns the preview if there is one, otherwise this form does. It is still
    // freed explicitly on both paths below, and `listagem` lives until after Execute because it is
    // local to this method.
    auto* preview = ui::CreateForm<TF_Preview>(dono ? dono : this);
    try {
        preview->Execute(listagem);
    } catch (...) {
        preview->Free();
        throw;
    }
    preview->Free();
}

void TF_EntryGrid5::B_SairClick() { Close(); }

// Going through the button's Click runs whatever handler a descendant assigned to it, so menu and
// button cannot drift apart.
void TF_EntryGrid5::Novo1Click() { B_Novo->Click(); }

void TF_EntryGrid5::Altera1Click() { B_Altera->Click(); }

void TF_EntryGrid5::Exclui1Click() { B_Exclui->Click(); }

void TF_EntryGrid5::Filtro1Click() { B_Filtro->Click(); }

void TF_EntryGrid5::Imprime1Click() { B_Print->Click(); }

void TF_EntryGrid5::Sair1Click() { B_Sair->Click(); }

// Needs the ORDER BY marker in the SQL. The text is changed before Open so that the query runs
// with the new order.
void TF_EntryGrid5::CliqueTitulo(ui::Grid* grid, ui::GridColumn* column) {
    ui::WaitCursor wait;
    db::Query& query = QueryOf(grid);
    framework::OrderByTitle(query.SQL(), column->FieldName);
    query.Open();
}

void TF_EntryGrid5::CliqueTituloCxGrid(const std::string& viewName, ui::GridColumn* column) {
    ui::WaitCursor wait;
    // An unknown name, or a component that is not a grid, gives null. QueryOf then throws, which
    // is why `view` can be used below without a test.
    auto* view = FindComponent(viewName) ? dynamic_cast<ui::Grid*>(FindComponent(viewName)) : nullptr;
    db::Query& query = QueryOf(view);
    // The focused column takes precedence over the one passed in, which serves only when no column
    // has the focus. Any sort order other than Ascending is written as Descending.
    ui::GridColumn* focused = view->FocusedColumn() ? view->FocusedColumn() : column;
    framework::OrderByTitleSorted(query.SQL(), focused->FieldName,
                                  focused->SortOrder() == ui::SortOrder::Ascending ? framework::SortOrder::Ascending
                                                                                   : framework::SortOrder::Descending);
    query.Open();
}
