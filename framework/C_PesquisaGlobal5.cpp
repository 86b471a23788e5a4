/*
 * Runs a modal search over a statement given by the caller and returns one value of the chosen
 * row. Both Open forms lead to RunOpen, which wraps and opens the statement, prepares the search
 * panel for the style and shows the form. While it is shown, a search or a title click edits the
 * same Query's SQL and reopens it, and AfterOpen rebuilds the grid columns each time. Menu items
 * and double click go through the buttons, so a button's handler is the one place that decides.
 * RunOpen reads the result from the current row before closing Query.
 */
#include "framework/C_PesquisaGlobal5.h"

#include <QString>

#include "framework/SqlMarkers.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Screen.h"

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

namespace {

// Ignores case, so "rowid" matches as well.
bool IsRowid(const std::string& name) { return QString::fromStdString(name).compare("ROWID", Qt::CaseInsensitive) == 0; }

}  // namespace

TF_PesquisaGlobal5::TF_PesquisaGlobal5(ui::Component* owner, std::string name)
    : TF_PesquisaGlobal5(owner, std::move(name), {&framework::SearchComparisons5(), false, true}, "B_Localiza",
                         "&Localizar") {}

TF_PesquisaGlobal5::TF_PesquisaGlobal5(ui::Component* owner, std::string name, Flavour variant,
                                       const char* searchButton, const char* searchCaption)
    : ui::Form(owner, std::move(name)), variant_(variant) {
    // variant_ has to be set before this call, since Build fills the comparison list from it.
    Build(searchButton, searchCaption);
}

void TF_PesquisaGlobal5::Build(const char* searchButton, const char* searchCaption) {
    SetCaption("Pesquisa ");
    SetClientSize(640, 420);
    Position = ui::Position::ScreenCenter;
    Query.Name = "Query";
    Query.AfterOpen = [this](db::DataSet&) { QueryAfterOpen(); };
    DataSource1 = new ui::DataSource(this, "DataSource1", &Query);

    framework::ToolStrip strip = framework::MakeToolStrip(this);
    Panel_ToolBar = strip.panel;
    ToolBar1 = strip.bar;
    B_OK = framework::AddToolButton(this, ToolBar1, "B_OK", "&OK");
    B_Cancela = framework::AddToolButton(this, ToolBar1, "B_Cancela", "&Cancela");
    B_Localiza = framework::AddToolButton(this, ToolBar1, searchButton, searchCaption, "Localiza um registro");
    // Stays disabled until Word_SearchChange sees some text.
    B_Localiza->SetEnabled(false);
    B_Tabela = framework::AddToolButton(this, ToolBar1, "B_Tabela", "&Tabela");
    B_Tabela->SetVisible(false);

    Panel1 = new ui::Panel(this, this, "Panel1");
    Panel1->SetBevelOuter(ui::Bevel::None);
    Panel1->SetHeight(58);
    Panel1->SetAlign(ui::Align::Top);
    Label1 = new ui::Label(this, Panel1, "Label1", "Coluna");
    Label1->SetBounds(8, 4, 150, 14);
    ComboBox1 = new ui::ComboBox(this, Panel1, "ComboBox1", ui::ComboStyle::DropDownList);
    ComboBox1->SetBounds(8, 20, 150, 22);
    Label2 = new ui::Label(this, Panel1, "Label2", "Comparação");
    Label2->SetBounds(164, 4, 100, 14);
    ComboBox2 = new ui::ComboBox(this, Panel1, "ComboBox2", ui::ComboStyle::DropDownList);
    ComboBox2->SetBounds(164, 20, 100, 22);
    ComboBox2->SetItems(*variant_.comparisons);
    Label3 = new ui::Label(this, Panel1, "Label3", "Pesquisar por");
    Label3->SetBounds(270, 4, 200, 14);
    Word_Search = new ui::Edit(this, Panel1, "Word_Search");
    Word_Search->SetBounds(270, 20, 200, 22);
    RadioMaiuscula = new ui::RadioButton(this, Panel1, "RadioMaiuscula", "&Maiúsculas");
    RadioMaiuscula->SetBounds(478, 2, 150, 18);
    RadioMinuscula = new ui::RadioButton(this, Panel1, "RadioMinuscula", "Mi&núsculas");
    RadioMinuscula->SetBounds(478, 20, 150, 18);
    RadioIdentico = new ui::RadioButton(this, Panel1, "RadioIdentico", "&Idêntico");
    RadioIdentico->SetBounds(478, 38, 150, 18);
    RadioMaiuscula->SetChecked(true);

    DBGrid1 = new ui::Grid(this, this, "DBGrid1");
    DBGrid1->SetAlign(ui::Align::Client);
    DBGrid1->SetReadOnly(true);
    // Two rows alike at the start ("Cupim bovino ...") are told apart by the rest of the text.
    DBGrid1->SetBestFit(true);
    DBGrid1->SetDataSource(DataSource1);

    PopupMenu1 = new ui::PopupMenu(this, "PopupMenu1");
    Pesquisar1 = new ui::MenuItem(PopupMenu1, "Pesquisar1", "&Localizar", ui::TextToShortCut("F3"));
    N1 = new ui::MenuItem(PopupMenu1, "N1", "-");
    OK1 = new ui::MenuItem(PopupMenu1, "OK1", "OK", ui::TextToShortCut("Enter"));
    Cancela1 = new ui::MenuItem(PopupMenu1, "Cancela1", "Cancela", ui::TextToShortCut("Esc"));
    ui::SetPopupMenu(this, PopupMenu1);
    PopupMenu2 = new ui::PopupMenu(this, "PopupMenu2");
    // Enter is bound twice: in the form's menu it means OK, in the search box's own menu it starts
    // the search.
    Localizar1 = new ui::MenuItem(PopupMenu2, "Localizar1", "Localizar", ui::TextToShortCut("Enter"));
    ui::SetPopupMenu(Word_Search, PopupMenu2);
    SetActiveControl(Word_Search);

    B_OK->OnClick = [this] { B_OKClick(); };
    B_Cancela->OnClick = [this] { B_CancelaClick(); };
    B_Localiza->OnClick = [this] { B_LocalizaClick(); };
    DBGrid1->OnDblClick = [this] { DBGrid1DblClick(); };
    DBGrid1->OnTitleClick = [this](ui::GridColumn* c) { DBGrid1TitleClick(c); };
    OK1->OnClick = [this] { OK1Click(); };
    Cancela1->OnClick = [this] { Cancela1Click(); };
    Pesquisar1->OnClick = [this] { Pesquisar1Click(); };
    Localizar1->OnClick = [this] { Localizar1Click(); };
    Word_Search->OnKeyDown = [this](ui::Word& key, ui::ShiftState shift) { Word_SearchKeyDown(key, shift); };
    Word_Search->OnChange = [this] { Word_SearchChange(); };
    OnShow = [this] { FormShow(); };
}

void TF_PesquisaGlobal5::Open(const std::string& sql, int resultColumn, core::Variant& result,
                              const std::string& orderColumn, pgStyle style, int defaultComparison,
                              int defaultColumn) {
    RunOpen(sql, resultColumn, result, orderColumn, style, defaultComparison, defaultColumn);
}

void TF_PesquisaGlobal5::Open(const std::string& sql, const Binds& binds, int resultColumn, core::Variant& result,
                              const std::string& orderColumn, pgStyle style, int defaultComparison,
                              int defaultColumn) {
    RunOpen(sql, resultColumn, result, orderColumn, style, defaultComparison, defaultColumn, binds);
}

void TF_PesquisaGlobal5::RunOpen(const std::string& sql, int resultColumn, core::Variant& result,
                                 const std::string& orderColumn, pgStyle style, int defaultComparison,
                                 int defaultColumn, const Binds& binds) {
    Query.Close();
    Query.SQL() = framework::WrapForSearch(sql, orderColumn);
    // Values are bound after the statement is set, because the parameters belong to it, and before
    // it opens.
    for (const auto& [name, value] : binds)
        if (Query.Params().FindParam(name)) Query.ParamByName(name) = value;
    // Opened before the panel is prepared, as the column names below come from the result's
    // fields.
    Query.Open();

    // The same instance serves every field: a text typed for another search is not this one's.
    const std::string search = std::to_string(defaultColumn) + '\n' + sql;
    if (search != lastSearch_) Word_Search->SetText("");
    lastSearch_ = search;

    if (style == pgWordSearch) {
        B_Localiza->SetVisible(true);
        Panel1->SetVisible(true);
        Pesquisar1->SetEnabled(true);
        std::vector<std::string> names;
        for (int i = 0; i < Query.FieldCount(); ++i) names.push_back(Query.Fields(i).FieldName());
        // The name is picked before ROWID is removed, because defaultColumn counts the statement's
        // own columns. With ROWID, NOME, CODIGO and defaultColumn 2 the choice is NOME, which then
        // sits at index 0 of the shortened list. A number out of range gives an empty name.
        const std::string chosen =
            defaultColumn >= 1 && defaultColumn <= static_cast<int>(names.size()) ? names[defaultColumn - 1] : "";
        if (!variant_.keepRowid) std::erase_if(names, IsRowid);
        ComboBox1->SetItems(names);
        // Stays -1, no column selected, when the name is not in the list, as when ROWID itself was
        // the default. If a name occurs twice, the last one wins.
        int at = -1;
        for (int i = 0; i < static_cast<int>(names.size()); ++i)
            if (names[i] == chosen) at = i;
        ComboBox1->SetItemIndex(at);
        // The caller counts from 1 and the list from 0, so 1 selects the first comparison.
        ComboBox2->SetItemIndex(defaultComparison - 1);
        // Tells FormShow where to put the focus, so it must be set before ShowModal.
        Tag = 1;
    } else {
        B_Localiza->SetVisible(false);
        Panel1->SetVisible(false);
        Pesquisar1->SetEnabled(false);
        Tag = 0;
    }
    framework::ArrangeToolBar(ToolBar1);

    // Set before the dialog runs, so the result is also Null when OK is pressed on an empty grid.
    result = core::Null;
    if (ShowModal() == ui::mrOk && Query.Active() && !Query.IsEmpty())
        result = Query.Fields(resultColumn - 1).Value();
    // Closing comes last, because the result is read from the open row.
    Query.Close();
}

// Upper is the fallback, so RadioMaiuscula itself is not asked.
framework::SearchCase TF_PesquisaGlobal5::Casing() const {
    if (RadioMinuscula->Checked()) return framework::SearchCase::Lower;
    if (RadioIdentico->Checked()) return framework::SearchCase::Identical;
    return framework::SearchCase::Upper;
}

// Turns the panel's choices into a condition line and a value. The line goes into the statement in
// place of the previous condition, and the value travels as a parameter, so the typed text does
// not become part of the SQL.
void TF_PesquisaGlobal5::B_LocalizaClick() {
    ui::WaitCursor wait;
    const std::string column = ComboBox1->Text();
    // Only a column of the result may be named in the statement.
    if (!Query.FindField(column)) throw core::Exception("Coluna inválida: " + column);
    framework::SearchCondition condition =
        framework::BuildSearchCondition(column, Casing(), ComboBox2->Text(), Word_Search->Text());
    framework::ReplaceSearchCondition(Query.SQL(), condition.line);
    Query.ParamByName(framework::kSearchParam).SetAsString(condition.value);
    Query.Open();
    // The click sets the modal result to OK, and RunOpen then returns the value from this one row.
    // With no hits the dialog stays open on an empty grid so the user can search again.
    if (Query.RecordCount() == 1 && variant_.closeOnSingleHit) {
        B_OK->Click();
        return;
    }
    if (Query.RecordCount() >= 2) Query.First();
}

void TF_PesquisaGlobal5::B_OKClick() { SetModalResult(ui::mrOk); }

void TF_PesquisaGlobal5::B_CancelaClick() { SetModalResult(ui::mrCancel); }

void TF_PesquisaGlobal5::DBGrid1DblClick() { B_OK->Click(); }

void TF_PesquisaGlobal5::DBGrid1TitleClick(ui::GridColumn* column) {
    ui::WaitCursor wait;
    // The name is read before Open, which frees the clicked column through QueryAfterOpen.
    framework::SearchOrderByTitle(Query.SQL(), column->FieldName);
    Query.Open();
}

void TF_PesquisaGlobal5::OK1Click() { B_OK->Click(); }

void TF_PesquisaGlobal5::Cancela1Click() { B_Cancela->Click(); }

void TF_PesquisaGlobal5::Pesquisar1Click() { B_Localiza->Click(); }

// After the search the focus moves to the grid, so the user can go straight on to choosing a row.
// If the search throws, the focus stays where it was.
void TF_PesquisaGlobal5::Localizar1Click() {
    B_Localiza->Click();
    if (DBGrid1->CanFocus()) DBGrid1->SetFocus();
}

// Enter arriving as a key event searches too, but here the focus is not moved to the grid.
void TF_PesquisaGlobal5::Word_SearchKeyDown(ui::Word& key, ui::ShiftState) {
    if (key == ui::VK_RETURN) B_Localiza->Click();
}

// Blanks count as text, so a single space enables the button.
void TF_PesquisaGlobal5::Word_SearchChange() { B_Localiza->SetEnabled(!Word_Search->Text().empty()); }

void TF_PesquisaGlobal5::FormShow() {
    if (Tag == 1) {
        SetActiveControl(Word_Search);
        // A text kept from the same search is selected, so typing replaces it.
        Word_Search->SelectAll();
    } else {
        // The search panel is hidden in this style, so the grid takes the focus.
        SetActiveControl(DBGrid1);
    }
}

// Runs after each opening, including searches and reordering, so changes made to the columns do
// not outlast the next one.
void TF_PesquisaGlobal5::QueryAfterOpen() {
    while (DBGrid1->ColumnCount() > 0) DBGrid1->Columns(DBGrid1->ColumnCount() - 1)->Free();
    for (int i = 0; i < Query.FieldCount(); ++i) {
        const db::Field& f = Query.Fields(i);
        ui::GridColumn* c = DBGrid1->AddColumn("Coluna" + std::to_string(i + 1), f.FieldName(), f.DisplayName(), 120);
        // ROWID is hidden, not left out, so column numbers match field positions: if it comes
        // first it is Coluna1 and the next field is still Coluna2.
        if (!variant_.keepRowid && IsRowid(f.FieldName())) c->SetVisible(false);
    }
}
