/*
 * Lets the user build a list's criteria, one row of an in-memory dataset per criterion, and
 * applies them to the list's query. The caller fills `Q_Criterio`, calls Filtro and then reads
 * `OK`, which is true only if the filter was applied. Filtro shows the dialog, turns the rows into
 * criteria and leaves checking and SQL changes to CriteriaFilter. Dataset events supply defaults
 * for new rows and clear values the chosen operator does not use.
 */
#include "framework/C_FiltroGlobal2.h"

#include "platform/core/Exceptions.h"
#include "platform/ui/Dialogs.h"

// TF_EntryGrid5::B_FiltroClick sets this when it creates the dialog and clears it on release; this
// file never assigns it again.
TF_FiltroGlobal2* F_FiltroGlobal2 = nullptr;

namespace {

// The condition 1 = 0 makes the result empty; the statement serves only to give the columns their
// names and widths, which match the field sizes added in PreparaCriterios.
constexpr const char* Q_Criterio_SQL = R"(SELECT RPAD(' ', 2) CONECTOR, RPAD(' ', 30) CAMPO, RPAD(' ', 15) OPERADOR, RPAD(' ', 40) VALOR1, RPAD(' ', 40) VALOR2 FROM DUAL where 1 = 0)";

// Removes spaces only, not tabs or line breaks. For "  E " the first other character is at 2 and
// the last at 2, so the length is 2 - 2 + 1 = 1 and "E" remains; a text of spaces gives an empty
// string.
std::string Trim(std::string s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

void PreparaCriterios(db::Query& criterios, db::UpdateSql& upd) {
    criterios.SQL().setText(Q_Criterio_SQL);
    criterios.CachedUpdates = true;
    criterios.UpdateObject = &upd;
    // These statements are bare SQL comments: they let rows be changed, inserted and deleted in
    // the cache, but would store nothing in the database.
    upd.ModifySQL.setText("/* inserido para permitir alterar */");
    upd.InsertSQL.setText("/* inserido para permitir inserir */");
    upd.DeleteSQL.setText("/* inserido para permitir excluir */");
    // Fields are added once, so a second call does not double them. Having them before the query
    // opens is what lets the dialog's constructor attach a handler to `OPERADOR`.
    if (criterios.FieldCount() == 0) {
        criterios.AddField("CONECTOR", db::FieldType::String, db::FieldKind::Data, 2);
        criterios.AddField("CAMPO", db::FieldType::String, db::FieldKind::Data, 30);
        criterios.AddField("OPERADOR", db::FieldType::String, db::FieldKind::Data, 15);
        criterios.AddField("VALOR1", db::FieldType::String, db::FieldKind::Data, 40);
        criterios.AddField("VALOR2", db::FieldType::String, db::FieldKind::Data, 40);
    }
}

// The two datasets must be different, because the target is closed before the source is read. The
// source's cursor ends up past its last row.
void CopiaCriterios(db::DataSet& origem, db::DataSet& destino) {
    // Closing and opening empties the target, as its query returns no rows. This happens before
    // the source is tested, so an inactive source leaves an empty target.
    destino.Close();
    destino.Open();
    if (!origem.Active()) return;
    for (origem.First(); !origem.Eof(); origem.Next()) {
        destino.Append();
        // Column order matters when the dialog is the target: Append fills in defaults and setting
        // `OPERADOR` can clear the values. As `VALOR1` and `VALOR2` come later, a row such as E,
        // CODIGO, ENTRE, 10, 20 arrives whole.
        for (int i = 0; i < origem.FieldCount() && i < destino.FieldCount(); ++i)
            destino.Fields(i).SetValue(origem.Fields(i).Value());
        destino.Post();
    }
}

TF_FiltroGlobal2::TF_FiltroGlobal2(ui::Component* owner, std::string name) : ui::Form(owner, std::move(name)) {
    SetCaption("Filtro");
    SetClientSize(620, 360);
    Position = ui::Position::ScreenCenter;
    PreparaCriterios(Q_Criterio, Upd_Criterio);
    Q_Criterio.Name = "Q_Criterio";
    Q_Criterio.AfterInsert = [this](db::DataSet&) { Q_CriterioAfterInsert(); };
    DS_Criterio = new ui::DataSource(this, "DS_Criterio", &Q_Criterio);
    QryTeste.Name = "QryTeste";

    framework::ToolStrip strip = framework::MakeToolStrip(this);
    Panel_ToolBar = strip.panel;
    ToolBar1 = strip.bar;
    B_OK = framework::AddToolButton(this, ToolBar1, "B_OK", "&OK");
    B_Cancela = framework::AddToolButton(this, ToolBar1, "B_Cancela", "&Cancela");

    Panel_Criterio = new ui::Panel(this, this, "Panel_Criterio");
    Panel_Criterio->SetBevelOuter(ui::Bevel::None);
    Panel_Criterio->SetHeight(86);
    Panel_Criterio->SetAlign(ui::Align::Bottom);
    Label2 = new ui::Label(this, Panel_Criterio, "Label2", "Campo");
    Label2->SetBounds(64, 6, 150, 14);
    Label3 = new ui::Label(this, Panel_Criterio, "Label3", "Operador");
    Label3->SetBounds(220, 6, 110, 14);
    Label4 = new ui::Label(this, Panel_Criterio, "Label4", "Valor");
    Label4->SetBounds(336, 6, 200, 14);
    DBComboBox3 = new ui::DBComboBox(this, Panel_Criterio, "DBComboBox3");
    DBComboBox3->SetBounds(8, 22, 50, 22);
    DBComboBox3->SetItems({"E", "OU"});
    DBComboBox1 = new ui::DBComboBox(this, Panel_Criterio, "DBComboBox1");
    DBComboBox1->SetBounds(64, 22, 150, 22);
    DBComboBox2 = new ui::DBComboBox(this, Panel_Criterio, "DBComboBox2");
    DBComboBox2->SetBounds(220, 22, 110, 22);
    // The operators come from the filter framework, while the handlers below compare against the
    // literal names NULO and ENTRE; a renamed operator must be changed in both places.
    DBComboBox2->SetItems(framework::FilterComparisons());
    DBEdit1 = new ui::DBEdit(this, Panel_Criterio, "DBEdit1");
    DBEdit1->SetBounds(336, 22, 130, 22);
    DBEdit2 = new ui::DBEdit(this, Panel_Criterio, "DBEdit2");
    DBEdit2->SetBounds(472, 22, 130, 22);
    DBComboBox3->SetDataSource(DS_Criterio);
    DBComboBox3->SetDataField("CONECTOR");
    DBComboBox1->SetDataSource(DS_Criterio);
    DBComboBox1->SetDataField("CAMPO");
    DBComboBox2->SetDataSource(DS_Criterio);
    DBComboBox2->SetDataField("OPERADOR");
    DBEdit1->SetDataSource(DS_Criterio);
    DBEdit1->SetDataField("VALOR1");
    DBEdit2->SetDataSource(DS_Criterio);
    DBEdit2->SetDataField("VALOR2");

    DBNavigator1 = new ui::Panel(this, Panel_Criterio, "DBNavigator1");
    DBNavigator1->SetBevelOuter(ui::Bevel::None);
    DBNavigator1->SetBounds(8, 52, 120, 26);
    NavAdiciona = new ui::SpeedButton(this, DBNavigator1, "NavAdiciona", "+");
    NavAdiciona->SetBounds(0, 0, 28, 26);
    NavExclui = new ui::SpeedButton(this, DBNavigator1, "NavExclui", "-");
    NavExclui->SetBounds(30, 0, 28, 26);
    NavAnterior = new ui::SpeedButton(this, DBNavigator1, "NavAnterior", "<");
    NavAnterior->SetBounds(60, 0, 28, 26);
    NavProximo = new ui::SpeedButton(this, DBNavigator1, "NavProximo", ">");
    NavProximo->SetBounds(90, 0, 28, 26);
    // Append raises AfterInsert, so a new row starts with its connector and operator filled in.
    NavAdiciona->OnClick = [this] { Q_Criterio.Append(); };
    NavExclui->OnClick = [this] {
        // Deleting needs a current row, which an empty dataset does not have.
        if (!Q_Criterio.IsEmpty()) Q_Criterio.Delete();
    };
    NavAnterior->OnClick = [this] { Q_Criterio.Prior(); };
    NavProximo->OnClick = [this] { Q_Criterio.Next(); };

    Label1 = new ui::Label(this, this, "Label1", "Critério de Seleção");
    Label1->SetHeight(18);
    Label1->SetAlign(ui::Align::Top);
    DBCtrlGrid1 = new ui::Grid(this, this, "DBCtrlGrid1", ui::GridKind::TableView);
    DBCtrlGrid1->SetAlign(ui::Align::Client);
    // The grid only shows the rows; the current one is edited in the controls of the panel below
    // it.
    DBCtrlGrid1->SetReadOnly(true);
    DBCtrlGrid1->AddColumn("colConector", "CONECTOR", "", 40);
    DBCtrlGrid1->AddColumn("colCampo", "CAMPO", "Campo", 150);
    DBCtrlGrid1->AddColumn("colOperador", "OPERADOR", "Operador", 110);
    DBCtrlGrid1->AddColumn("colValor1", "VALOR1", "Valor", 140);
    DBCtrlGrid1->AddColumn("colValor2", "VALOR2", "", 140);
    DBCtrlGrid1->SetDataSource(DS_Criterio);

    B_OK->OnClick = [this] { B_OK1Click(); };
    B_Cancela->OnClick = [this] { B_Cancela1Click(); };
    // The read-only state is worked out at each click and entry, because the operator may have
    // changed, or another row become current, since the last visit.
    DBEdit1->OnClick = [this] { DBEdit1Click(); };
    DBEdit1->OnEnter = [this] { DBEdit1Click(); };
    DBEdit2->OnClick = [this] { DBEdit2Click(); };
    DBEdit2->OnDblClick = [this] { DBEdit2Click(); };
    DBEdit2->OnEnter = [this] { DBEdit2Click(); };
    // The combo writes OPERADOR as the user picks; the values follow the stored choice.
    Q_Criterio.FieldByName("OPERADOR").OnChange = [this](db::Field&) { DBComboBox2Change(); };
}

// The field names offered are those of the list's query, so it must already have its fields. The
// query must also outlive later calls of TestaCriterio, since its address is kept.
void TF_FiltroGlobal2::Filtro(db::Query& lista) {
    lista_ = &lista;
    std::vector<std::string> campos;
    for (int i = 0; i < lista.FieldCount(); ++i) campos.push_back(lista.Fields(i).FieldName());
    DBComboBox1->SetItems(campos);
    CampoDefault = campos.empty() ? std::string() : campos.front();
    ParametersValues = framework::KeptParams(lista.Params());

    // Rows the caller copied in beforehand are kept; only a dataset that is still closed is
    // opened, and then it is empty.
    if (!Q_Criterio.Active()) Q_Criterio.Open();
    Q_Criterio.First();
    // Reset before showing, so that every way out except an applied filter reports false.
    OK = false;
    const int resposta = ShowModal();
    // Settles a row still being inserted or edited, so that the last criterion typed is in the
    // dataset when the rows are read.
    Q_Criterio.CheckBrowseMode();
    // Anything but mrOk counts as a cancel and leaves the list's query untouched.
    if (resposta != ui::mrOk) {
        ParametersValues.Clear();
        return;
    }

    // `QryTeste` is a separate query for trying the criteria. KeepParameters is called before
    // Apply, just as TestaCriterio calls it before its own test.
    framework::CriteriaFilter filtro(lista, QryTeste);
    filtro.KeepParameters();
    const framework::FilterOutcome outcome = filtro.Apply(Criterios());
    ParametersValues.Clear();
    switch (outcome) {
        case framework::FilterOutcome::Applied:
            OK = true;
            return;
        case framework::FilterOutcome::InvalidDate:
            ui::MessageDlg("Data Inválida!\n\rFormato válido : DD/MM/AAAA", ui::MsgDlgType::Error, ui::mbOK);
            // An invalid date leaves by exception, whereas a bad criterion returns normally after
            // its message. `OK` is false in both cases, so the caller keeps its earlier criteria.
            throw core::Abort();
        case framework::FilterOutcome::BadCriterion:
            ui::MessageDlg("Erro no Critério de Seleção!", ui::MsgDlgType::Error, ui::mbOK);
            return;
    }
}

bool TF_FiltroGlobal2::TestaCriterio(db::Query& query, const framework::SqlLines& linhas,
                                     const std::vector<framework::BoundValue>& valores) {
    // Before the first call of Filtro there is no list, and the given query then serves as both
    // the list and the test query. The last argument of the test tells whether there are criteria
    // rows at all.
    framework::CriteriaFilter filtro(lista_ ? *lista_ : query, query);
    filtro.KeepParameters();
    return filtro.TestaCriterio(linhas, valores, Q_Criterio.Active() && !Q_Criterio.IsEmpty());
}

// Gives one entry per row in dataset order, trimmed so that padding does not spoil later
// comparisons. A closed dataset gives an empty result, and the walk leaves the cursor after the
// last row.
std::vector<framework::Criterion> TF_FiltroGlobal2::Criterios() {
    std::vector<framework::Criterion> out;
    if (!Q_Criterio.Active()) return out;
    for (Q_Criterio.First(); !Q_Criterio.Eof(); Q_Criterio.Next()) {
        out.push_back({Trim(Q_Criterio.FieldByName("CONECTOR").AsString()),
                       Trim(Q_Criterio.FieldByName("CAMPO").AsString()),
                       Trim(Q_Criterio.FieldByName("OPERADOR").AsString()),
                       Trim(Q_Criterio.FieldByName("VALOR1").AsString()),
                       Trim(Q_Criterio.FieldByName("VALOR2").AsString())});
    }
    return out;
}

void TF_FiltroGlobal2::B_OK1Click() { SetModalResult(ui::mrOk); }

void TF_FiltroGlobal2::B_Cancela1Click() { SetModalResult(ui::mrCancel); }

// Writing the operator also runs DBComboBox2Change. CopiaCriterios overwrites these defaults when
// it fills the dialog, so they last only in rows the user adds.
void TF_FiltroGlobal2::Q_CriterioAfterInsert() {
    Q_Criterio.FieldByName("CONECTOR").SetAsString("E");
    Q_Criterio.FieldByName("OPERADOR").SetAsString("IGUAL");
    // The default is the list's first field, and it is empty until Filtro has run.
    if (DBComboBox1->ItemIndex() < 0) Q_Criterio.FieldByName("CAMPO").SetAsString(CampoDefault);
}

// A test for null takes no value, so NULO locks the first edit; the forbidden cursor shows it.
void TF_FiltroGlobal2::DBEdit1Click() {
    const bool nulo = Trim(Q_Criterio.FieldByName("OPERADOR").AsString()) == "NULO";
    DBEdit1->SetReadOnly(nulo);
    DBEdit1->setCursor(nulo ? Qt::ForbiddenCursor : Qt::IBeamCursor);
}

// Only ENTRE needs an upper bound, so the second edit is locked for every other operator.
void TF_FiltroGlobal2::DBEdit2Click() {
    const bool entre = Trim(Q_Criterio.FieldByName("OPERADOR").AsString()) == "ENTRE";
    DBEdit2->SetReadOnly(!entre);
    DBEdit2->setCursor(entre ? Qt::IBeamCursor : Qt::ForbiddenCursor);
}

// Removes values that would otherwise stay behind in a locked edit. With 10 and 20 under ENTRE, a
// change to IGUAL keeps 10 and clears 20; a change to NULO clears both.
void TF_FiltroGlobal2::DBComboBox2Change() {
    const std::string operador = Trim(Q_Criterio.FieldByName("OPERADOR").AsString());
    if (operador == "ENTRE") return;
    if (operador == "NULO") Q_Criterio.FieldByName("VALOR1").Clear();
    Q_Criterio.FieldByName("VALOR2").Clear();
}
