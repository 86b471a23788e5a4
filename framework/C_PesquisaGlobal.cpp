/*
 * Shows the rows of a query prepared by the caller and hands back the row the user picks. Open
 * runs the form modally; FormShow starts the first search, which opens Query, and Query's
 * AfterOpen rebuilds the grid columns. Double click goes through the OK button, and the modal
 * result then tells Open whether to copy the current row. The caller must set the statement,
 * ResultField and WordSearch before Open, because FormShow reads them.
 */
#include "framework/C_PesquisaGlobal.h"

#include "framework/CriteriaFilter.h"
#include "framework/SearchCondition.h"
#include "framework/SqlMarkers.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

TF_PesquisaGlobal::TF_PesquisaGlobal(ui::Component* owner, std::string name) : ui::Form(owner, std::move(name)) {
    SetCaption("Pesquisa");
    SetClientSize(560, 380);
    Position = ui::Position::ScreenCenter;
    Query.Name = "Query";
    Query.AfterOpen = [this](db::DataSet&) { QueryAfterOpen(); };
    DataSource1 = new ui::DataSource(this, "DataSource1", &Query);

    framework::ToolStrip strip = framework::MakeToolStrip(this);
    Panel_ToolBar = strip.panel;
    ToolBar1 = strip.bar;
    B_OK = framework::AddToolButton(this, ToolBar1, "B_OK", "&OK");
    B_Cancela = framework::AddToolButton(this, ToolBar1, "B_Cancela", "&Cancela");
    B_Pesquisa = framework::AddToolButton(this, ToolBar1, "B_Pesquisa", "&Pesquisar");

    Panel1 = new ui::Panel(this, this, "Panel1");
    Panel1->SetBevelOuter(ui::Bevel::None);
    Panel1->SetHeight(34);
    Panel1->SetAlign(ui::Align::Top);
    Word_Search = new ui::Edit(this, Panel1, "Word_Search");
    Word_Search->SetBounds(8, 6, 200, 22);
    RadioConteudo = new ui::RadioButton(this, Panel1, "RadioConteudo", "Conteúdo");
    RadioConteudo->SetBounds(216, 8, 90, 18);
    RadioIniciado = new ui::RadioButton(this, Panel1, "RadioIniciado", "Iniciado por");
    RadioIniciado->SetBounds(308, 8, 100, 18);
    RadioFinalizado = new ui::RadioButton(this, Panel1, "RadioFinalizado", "Terminado por");
    RadioFinalizado->SetBounds(410, 8, 110, 18);
    RadioConteudo->SetChecked(true);

    DBGrid1 = new ui::Grid(this, this, "DBGrid1");
    DBGrid1->SetAlign(ui::Align::Client);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(DataSource1);

    OnShow = [this] { FormShow(); };
    B_OK->OnClick = [this] { B_OKClick(); };
    B_Cancela->OnClick = [this] { B_CancelaClick(); };
    B_Pesquisa->OnClick = [this] { B_PesquisaClick(); };
    DBGrid1->OnDblClick = [this] { DBGrid1DblClick(); };
    DBGrid1->OnTitleClick = [this](ui::GridColumn* c) { DBGrid1TitleClick(c); };
}

void TF_PesquisaGlobal::Open(core::Variant& result) {
    // Emptied first, so after a cancel GetResults answers Null instead of values from an earlier
    // choice.
    results_.clear();
    result = core::Null;
    if (ShowModal() == ui::mrOk && Query.Active() && !Query.IsEmpty()) {
        // The whole row is copied before Query closes below; GetResults reads this copy.
        for (int i = 0; i < Query.FieldCount(); ++i) results_.push_back(Query.Fields(i).Value());
        // ResultField counts from 1, so 1 reads Fields(0); it must lie between 1 and the field
        // count.
        result = Query.Fields(ResultField - 1).Value();
    }
    Query.Close();
}

core::Variant TF_PesquisaGlobal::GetResults(int index) const {
    // With three columns kept, 1 to 3 are valid, while 0 and 4 give Null.
    if (index < 1 || index > static_cast<int>(results_.size())) return core::Null;
    return results_[index - 1];
}

void TF_PesquisaGlobal::FormShow() {
    Word_Search->SetText("");
    Panel1->SetVisible(WordSearch);
    B_Pesquisa->SetVisible(WordSearch);
    framework::ArrangeToolBar(ToolBar1);
    // When WordSearch is false the search button is hidden, and this call is what fills the grid.
    B_PesquisaClick();
}

void TF_PesquisaGlobal::B_PesquisaClick() {
    ui::WaitCursor wait;
    Query.Close();
    if (WordSearch) {
        // 0 is content, 1 is starts with, and 2, ends with, is the remaining case.
        const int choice = RadioConteudo->Checked() ? 0 : RadioIniciado->Checked() ? 1 : 2;
        Query.ParamByName("WordSearch").SetAsString(framework::WordSearchValue(choice, Word_Search->Text()));
    }
    Query.Open();
}

void TF_PesquisaGlobal::B_OKClick() { SetModalResult(ui::mrOk); }

void TF_PesquisaGlobal::B_CancelaClick() { SetModalResult(ui::mrCancel); }

void TF_PesquisaGlobal::DBGrid1DblClick() { B_OK->Click(); }

void TF_PesquisaGlobal::DBGrid1TitleClick(ui::GridColumn* column) {
    ui::WaitCursor wait;
    const std::string previous = Query.SQL().text();
    // The values are held aside while the statement changes and put back before it opens, so the
    // current search word still applies. The column's name is read before opening, because
    // QueryAfterOpen frees the grid columns.
    framework::KeptParams kept(Query.Params());
    Query.SQL().setText(framework::ToggleOrderBy(Query.SQL().joined(), column->FieldName));
    kept.Restore(Query.Params());
    try {
        Query.Open();
    } catch (const std::exception&) {
        ui::MessageDlg("Erro no filtro!", ui::MsgDlgType::Error, ui::mbOK);
        // Goes back to the previous statement and its values and reopens, so the user has rows
        // again; Abort then ends the click after the message already shown.
        Query.SQL().setText(previous);
        kept.Restore(Query.Params());
        Query.Open();
        throw core::Abort();
    }
}

void TF_PesquisaGlobal::QueryAfterOpen() {
    while (DBGrid1->ColumnCount() > 0) DBGrid1->Columns(DBGrid1->ColumnCount() - 1)->Free();
    for (int i = 0; i < Query.FieldCount(); ++i) {
        const db::Field& f = Query.Fields(i);
        DBGrid1->AddColumn("Coluna" + std::to_string(i + 1), f.FieldName(), f.DisplayName(), 120);
    }
}
