/*
 * Runs a modal search over a caller's SQL statement and gives back the text of one result column
 * for the chosen rows. The caller fills parametrosPesquisa and calls Open, which opens the
 * statement to learn its fields, fits the grid and combos to them and shows the form. Showing it
 * runs B_LocalizaClick, which rebuilds the SQL with the search and active-flag conditions and
 * reopens it. Marks live in field 0 of the open result, where Marca and a double-click write them
 * and Open reads them after OK. Open resets the parameters when it ends, so they must be filled
 * before each call.
 */
#include "stock/C_PesquisaGlobal5Report.h"

#include <QApplication>
#include <QString>
#include <algorithm>

#include "framework/SearchCondition.h"
#include "framework/ToolBar.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"

TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

namespace {

// Both markers go into the SQL as lines of their own. B_LocalizaClick finds this one by comparing
// whole lines, so it must stay on a single line; being SQL comments, they can remain in the
// statement that is run.
constexpr const char* kWhere = "/* Clausula WHERE */";
constexpr const char* kOrderBy = "/* Clausula ORDER BY */";
// Data columns take grid indexes 1 to 9, between the check column at 0 and grdAtivo at 10; fields
// that would fall beyond index 9 get no column.
constexpr int kColunasDados = 9;

// Goes through QString so that accented letters are raised too, which a byte-wise toupper would
// not do on UTF-8 text.
std::string Maiusculas(std::string s) { return QString::fromStdString(s).toUpper().toStdString(); }

}  // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(ui::Component* owner, std::string name) : ui::Form(owner, std::move(name)) {
    SetCaption("Pesquisa ");
    SetClientSize(640, 440);
    Position = ui::Position::ScreenCenter;
    Query.Name = "Query";
    Query.DatabaseName = "Data_Base";
    // Lets the SEL marks be posted into the open result; nothing in this class applies them to the
    // database.
    Query.CachedUpdates = true;
    Query.UpdateObject = &UPD_Query;
    DataSource1 = new ui::DataSource(this, "DataSource1", &Query);

    framework::ToolStrip strip = framework::MakeToolStrip(this);
    B_OK = framework::AddToolButton(this, strip.bar, "B_OK", "&OK");
    B_Cancela = framework::AddToolButton(this, strip.bar, "B_Cancela", "&Cancela");
    B_Localiza = framework::AddToolButton(this, strip.bar, "B_Localiza", "&Localizar", "Localiza um registro");
    B_Localiza->SetEnabled(false);

    auto* busca = new ui::Panel(this, this, "Panel1");
    busca->SetBevelOuter(ui::Bevel::None);
    busca->SetHeight(58);
    busca->SetAlign(ui::Align::Top);
    ComboBox1 = new ui::ComboBox(this, busca, "ComboBox1", ui::ComboStyle::DropDownList);
    ComboBox1->SetBounds(8, 20, 150, 22);
    ComboBox2 = new ui::ComboBox(this, busca, "ComboBox2", ui::ComboStyle::DropDownList);
    ComboBox2->SetBounds(164, 20, 100, 22);
    ComboBox2->SetItems(framework::SearchComparisons5());
    Word_Search = new ui::Edit(this, busca, "Word_Search");
    Word_Search->SetBounds(270, 20, 200, 22);
    RadioMaiuscula = new ui::RadioButton(this, busca, "RadioMaiuscula", "&Maiúsculas");
    RadioMaiuscula->SetBounds(478, 2, 150, 18);
    RadioMinuscula = new ui::RadioButton(this, busca, "RadioMinuscula", "Mi&núsculas");
    RadioMinuscula->SetBounds(478, 20, 150, 18);
    RadioIdentico = new ui::RadioButton(this, busca, "RadioIdentico", "&Idêntico");
    RadioIdentico->SetBounds(478, 38, 150, 18);
    RadioMaiuscula->SetChecked(true);

    pnlAtivo = new ui::Panel(this, this, "pnlAtivo");
    pnlAtivo->SetHeight(26);
    pnlAtivo->SetAlign(ui::Align::Top);
    chkAtivos = new ui::CheckBox(this, pnlAtivo, "chkAtivos", "Ativos");
    chkAtivos->SetBounds(8, 4, 80, 18);
    chkInativos = new ui::CheckBox(this, pnlAtivo, "chkInativos", "Inativos");
    chkInativos->SetBounds(96, 4, 80, 18);

    pnlMultiplasSelecao = new ui::Panel(this, this, "pnlMultiplasSelecao");
    pnlMultiplasSelecao->SetHeight(28);
    pnlMultiplasSelecao->SetAlign(ui::Align::Bottom);
    b_SelecionarTodos = new ui::SpeedButton(this, pnlMultiplasSelecao, "b_SelecionarTodos", "Selecionar Todos");
    b_SelecionarTodos->SetBounds(4, 2, 120, 24);
    b_DesmarcarTodos = new ui::SpeedButton(this, pnlMultiplasSelecao, "b_DesmarcarTodos", "Desmarcar Todos");
    b_DesmarcarTodos->SetBounds(128, 2, 120, 24);
    b_InverterSelecao = new ui::SpeedButton(this, pnlMultiplasSelecao, "b_InverterSelecao", "Inverter Seleção");
    b_InverterSelecao->SetBounds(252, 2, 120, 24);

    cxGrid1DBTableView1 = new ui::Grid(this, this, "cxGrid1DBTableView1", ui::GridKind::TableView);
    cxGrid1DBTableView1->SetAlign(ui::Align::Client);
    // Has to be the first column added, since Open addresses it as index 0 and counts the data
    // columns from 1.
    grdColunSelecionado = cxGrid1DBTableView1->AddColumn("grdColunSelecionado", "SEL", "", 30);
    grdColunSelecionado->SetCheckBox("1", "0", true);
    for (int i = 1; i <= kColunasDados; ++i)
        cxGrid1DBTableView1->AddColumn("cxGrid1DBTableView1Column" + std::to_string(i), "", "", 100)->ReadOnly = true;
    grdAtivo = cxGrid1DBTableView1->AddColumn("grdAtivo", "", "", 30);
    grdAtivo->SetVisible(false);
    cxGrid1DBTableView1->SetDataSource(DataSource1);

    auto* menu = new ui::PopupMenu(this, "PopupMenu1");
    auto* localizar = new ui::MenuItem(menu, "Localizar1", "&Localizar", ui::TextToShortCut("F3"));
    auto* ok = new ui::MenuItem(menu, "OK1", "OK", ui::TextToShortCut("Enter"));
    auto* cancela = new ui::MenuItem(menu, "Cancela1", "Cancela", ui::TextToShortCut("Esc"));
    ui::SetPopupMenu(this, menu);

    OnShow = [this] { FormShow(); };
    B_OK->OnClick = [this] { B_OKClick(); };
    ok->OnClick = [this] { B_OKClick(); };
    B_Cancela->OnClick = [this] { B_CancelaClick(); };
    cancela->OnClick = [this] { B_CancelaClick(); };
    B_Localiza->OnClick = [this] { B_LocalizaClick(); };
    localizar->OnClick = [this] { B_LocalizaClick(); };
    // The text governs just the button: F3 and the two status boxes call the search directly, even
    // with an empty text.
    Word_Search->OnChange = [this] { B_Localiza->SetEnabled(!Word_Search->Text().empty()); };
    chkAtivos->OnClick = [this] { if (Visible()) B_LocalizaClick(); };
    chkInativos->OnClick = [this] { if (Visible()) B_LocalizaClick(); };
    b_SelecionarTodos->OnClick = [this] { b_SelecionarTodosClick(); };
    b_DesmarcarTodos->OnClick = [this] { b_DesmarcarTodosClick(); };
    b_InverterSelecao->OnClick = [this] { b_InverterSelecaoClick(); };
    cxGrid1DBTableView1->OnDblClick = [this] { GridDblClick(); };
    cxGrid1DBTableView1->OnCustomDrawCell = [this](ui::GridCell& c) { GridCustomDraw(c); };
    LimpaParametros();
}

void TF_PesquisaGlobal5Report::LimpaParametros() { parametrosPesquisa = TParametrosPesquisa{}; }

// Wraps the caller's statement as a derived table, so that the conditions added later can name its
// output columns, aliases included. Leaves the query closed and free of the conditions of an
// earlier search.
void TF_PesquisaGlobal5Report::MontaConsulta() {
    Query.Close();
    Query.SQL().clear();
    Query.SQL().add("SELECT T.*  FROM (");
    Query.SQL().add(parametrosPesquisa.Sql);
    Query.SQL().add(") T ");
    Query.SQL().add(kWhere);
    Query.SQL().add(kOrderBy);
}

// Returns nullptr on cancel or failure, but an empty vector when OK is given with no row to
// return, so a caller must tell the two apart.
std::unique_ptr<std::vector<std::string>> TF_PesquisaGlobal5Report::Open() {
    std::unique_ptr<std::vector<std::string>> resultado;
    try {
        const bool multi = parametrosPesquisa.utilizaMultiplasSelecao;
        pnlMultiplasSelecao->SetVisible(multi);
        grdColunSelecionado->SetVisible(multi);
        campoAtivo_ = parametrosPesquisa.nomeCampoAtivo;
        // With no flag field named, a plain search for ATIVO in the statement's text switches the
        // filter on. Such a statement must then return a column ATIVO, because the filter and the
        // red colouring use it by that name.
        if (campoAtivo_.empty() && Maiusculas(parametrosPesquisa.Sql).find("ATIVO") != std::string::npos) campoAtivo_ = "ATIVO";
        pnlAtivo->SetVisible(!campoAtivo_.empty());

        MontaConsulta();
        // This first opening serves to read the field names; the rows the user sees come from the
        // search that FormShow starts.
        Query.Open();
        std::vector<std::string> nomes;
        for (int i = 0; i < Query.FieldCount(); ++i) nomes.push_back(Query.Fields(i).FieldName());
        for (int i = 0; i < static_cast<int>(nomes.size()); ++i) {
            // With marking, field 0 is SEL and belongs in the check column, so indexes match: SEL,
            // Código go to columns 0, 1. Without it the check column is hidden and everything
            // moves one up: Código, Descrição go to columns 1, 2.
            const int coluna = multi ? i : i + 1;
            if (coluna <= kColunasDados) {
                cxGrid1DBTableView1->Columns(coluna)->FieldName = nomes[static_cast<std::size_t>(i)];
                cxGrid1DBTableView1->Columns(coluna)->SetCaption(nomes[static_cast<std::size_t>(i)]);
                // An earlier call with fewer fields may have hidden this column.
                cxGrid1DBTableView1->Columns(coluna)->SetVisible(true);
            }
        }
        std::vector<std::string> combo = nomes;
        if (!campoAtivo_.empty()) {
            std::erase_if(combo, [this](const std::string& n) { return Maiusculas(n) == Maiusculas(campoAtivo_); });
            grdAtivo->FieldName = campoAtivo_;
        }
        // Hides the columns left over and the flag's own column, which requires the flag to be the
        // last field. With SEL, Código, Descrição, ATIVO the combo still holds three names, so
        // hiding starts at column 3, that of ATIVO. Without marking, Código, Descrição, ATIVO
        // leave two names and the added 1 gives column 3 again.
        for (int c = static_cast<int>(combo.size()) + (multi ? 0 : 1); c <= kColunasDados; ++c)
            cxGrid1DBTableView1->Columns(c)->SetVisible(false);
        if (multi) {
            grdColunSelecionado->FieldName = nomes.empty() ? "SEL" : nomes[0];
            grdColunSelecionado->SetCaption("");
            // SEL may leave the combo only now, as the loop above counted it.
            std::erase_if(combo, [](const std::string& n) { return Maiusculas(n) == "SEL"; });
        }
        cxGrid1DBTableView1->SetDataSource(nullptr);
        cxGrid1DBTableView1->SetDataSource(DataSource1);
        ComboBox1->SetItems(combo);
        // DefaultField counts from 1 over the names left in the combo, without SEL and the flag:
        // the default 2 becomes index 1, the second searchable field.
        ComboBox1->SetItemIndex(static_cast<int>(parametrosPesquisa.DefaultField.toInt64()) - 1);
        ComboBox2->SetItemIndex(static_cast<int>(parametrosPesquisa.DefaultOperator.toInt64()) - 1);
        // Tells FormShow to put the focus in the search text instead of the grid.
        abertoPorOpen_ = true;

        const int modal = ShowModal();
        abertoPorOpen_ = false;
        if (modal == ui::mrOk) {
            resultado = std::make_unique<std::vector<std::string>>();
            // With marking, the number is used as a zero-based index, SEL being 0; without marking
            // it counts from 1. The default 1 therefore means the first field after SEL in one
            // case and the first field in the other.
            const int campo = static_cast<int>(parametrosPesquisa.ResultField.toInt64());
            if (multi) {
                // A lone row is returned even unmarked, because a search with a single hit closes
                // the dialog before the user could mark it.
                if (Query.RecordCount() == 1) {
                    Query.First();
                    resultado->push_back(Query.Fields(campo).AsString());
                } else {
                    // Walks the rows of the last search only; each search reopens the query, and
                    // the marks start again from the statement's SEL values.
                    for (Query.First(); !Query.Eof(); Query.Next())
                        if (Query.Fields(0).AsString() == "1") resultado->push_back(Query.Fields(campo).AsString());
                }
            } else if (!Query.IsEmpty()) {
                resultado->push_back(Query.Fields(campo - 1).AsString());
            }
        }
        LimpaParametros();
        Query.Close();
    } catch (const std::exception&) {
        // The caller gets nothing; the dialog itself shows no message.
        abertoPorOpen_ = false;
        LimpaParametros();
        Query.Close();
        return nullptr;
    }
    return resultado;
}

// Every showing starts with active records only and runs a search at once. The boxes are set first
// because the search reads them.
void TF_PesquisaGlobal5Report::FormShow() {
    if (abertoPorOpen_)
        Word_Search->SetFocus();
    else
        cxGrid1DBTableView1->SetFocus();
    chkAtivos->SetChecked(true);
    chkInativos->SetChecked(false);
    B_LocalizaClick();
}

void TF_PesquisaGlobal5Report::B_LocalizaClick() {
    // With the status filter shown, at least one box must be ticked; otherwise the previous result
    // stays open and unchanged.
    if (pnlAtivo->Visible() && !chkAtivos->Checked() && !chkInativos->Checked()) {
        ui::MessageDlg("Informe uma das situações, \"Ativo\" ou \"Inativo\" !", ui::MsgDlgType::Information, ui::mbOK);
        return;
    }
    // Starts again from the bare statement, so conditions of successive searches do not pile up.
    MontaConsulta();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const framework::SearchCase caso = RadioMinuscula->isChecked() ? framework::SearchCase::Lower
                                           : RadioIdentico->isChecked() ? framework::SearchCase::Identical
                                                                       : framework::SearchCase::Upper;
        const std::string coluna = ComboBox1->Text();
        std::vector<std::string> linhas = Query.SQL().lines();
        // The lines up to the marker are the wrapped statement; everything after it is written
        // anew below.
        const auto where = std::find(linhas.begin(), linhas.end(), kWhere);
        std::vector<std::string> novas(linhas.begin(), where);
        novas.push_back(kWhere);
        std::string valor;
        if (!coluna.empty()) {
            framework::SearchCondition cond = framework::BuildSearchCondition(coluna, caso, ComboBox2->Text(), Word_Search->Text());
            novas.push_back(cond.line);
            valor = cond.value;
        } else {
            // Keeps a WHERE in place for the status condition, which starts with AND.
            novas.push_back("WHERE 1 = 1");
        }
        // Both boxes ticked means no restriction, so a condition is added just when they differ:
        // Ativos alone gives AND ATIVO = 1, Inativos alone gives AND ATIVO = 0.
        if (pnlAtivo->Visible() && chkAtivos->Checked() != chkInativos->Checked())
            novas.push_back(" AND " + campoAtivo_ + (chkAtivos->Checked() ? " = 1 " : " = 0 "));
        novas.push_back(kOrderBy);
        Query.SQL().clear();
        for (std::string& l : novas) Query.SQL().add(std::move(l));
        // The parameter exists only when a column condition was written, and only once the new
        // text is in the query.
        if (!coluna.empty()) Query.ParamByName(framework::kSearchParam) = valor;
        Query.Open();
    } catch (...) {
        // Qt stacks override cursors, so each exit path has to take off the one set above.
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    // A single hit is accepted at once, which ends ShowModal in Open with mrOk. A form shown
    // non-modally just displays the row.
    if (Query.RecordCount() == 1 && IsModal()) {
        B_OKClick();
        return;
    }
    Query.First();
}

void TF_PesquisaGlobal5Report::B_OKClick() { SetModalResult(ui::mrOk); }

void TF_PesquisaGlobal5Report::B_CancelaClick() { SetModalResult(ui::mrCancel); }

// Rewrites field 0 of each row of the current result, so the statement must put SEL first. Modes 1
// and 0 ignore the old mark; -1 turns 1 into 0 and anything else into 1.
void TF_PesquisaGlobal5Report::Marca(int modo) {
    if (!Query.Active() || Query.IsEmpty()) return;
    // The loop moves the cursor, so the user's row number is kept and set again at the end.
    const int atual = Query.RecNo();
    for (Query.First(); !Query.Eof(); Query.Next()) {
        db::Field& sel = Query.Fields(0);
        const bool marcado = sel.AsString() == "1";
        Query.Edit();
        sel = core::Variant(std::int64_t{modo == 1 ? 1 : modo == 0 ? 0 : (marcado ? 0 : 1)});
        Query.Post();
    }
    Query.SetRecNo(atual);
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick() { Marca(1); }
void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick() { Marca(0); }
void TF_PesquisaGlobal5Report::b_InverterSelecaoClick() { Marca(-1); }

void TF_PesquisaGlobal5Report::GridDblClick() {
    if (!Query.Active() || Query.IsEmpty()) return;
    // Open returns marked rows when several can be chosen, so the clicked row is marked before OK;
    // rows marked earlier are returned with it.
    if (parametrosPesquisa.utilizaMultiplasSelecao) {
        Query.Edit();
        Query.Fields(0) = core::Variant(std::int64_t{1});
        Query.Post();
    }
    B_OKClick();
}

void TF_PesquisaGlobal5Report::GridCustomDraw(ui::GridCell& cell) {
    // Selected cells leave here, so the selection colours win over the red of inactive records.
    if (cell.selected) {
        cell.background = QColor(10, 36, 106);
        cell.fontColor = Qt::white;
        return;
    }
    cell.fontColor = Qt::black;
    if (pnlAtivo->Visible() && !campoAtivo_.empty() && cell.row >= 0 &&
        cxGrid1DBTableView1->Value(cell.row, campoAtivo_).toString() != "1")
        cell.fontColor = Qt::red;
}
