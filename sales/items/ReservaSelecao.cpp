#include "sales/items/ReservaSelecao.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"

namespace {

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

}  // namespace

TF_ReservaSelecao::TF_ReservaSelecao(ui::Component* owner, const std::string& name, reserva_item::Item item,
                                     const Lista& lista)
    : TF_DetailGrid5(owner, name), item_(std::move(item)), chave_(lista.chave), filtro_(lista.filtro) {
    SetCaption(lista.titulo);
    SetClientSize(900, 480);
    B_Novo->SetVisible(false);
    B_Grava->SetCaption("&Reservar");

    Q_Selecao.Name = "Q_Selecao";
    Q_Selecao.SQL().setText(lista.sql);
    Q_Selecao.CachedUpdates = true;
    Q_Selecao.UpdateObject = &Upd_Selecao;
    DS_Selecao = new ui::DataSource(this, "DS_Selecao", &Q_Selecao);

    auto* painel = new ui::Panel(this, this, "pnlPesquisa");
    painel->SetBounds(0, 44, 900, 36);
    b_DesmarcarTodos = new ui::SpeedButton(this, painel, "b_DesmarcarTodos", "☐");
    b_DesmarcarTodos->SetHint("Desmarcar Todos");
    b_DesmarcarTodos->SetBounds(8, 6, 26, 24);
    b_SelecionarTodos = new ui::SpeedButton(this, painel, "b_SelecionarTodos", "☑");
    b_SelecionarTodos->SetHint("Selecionar Todos");
    b_SelecionarTodos->SetBounds(36, 6, 26, 24);
    Word_Search = new ui::Edit(this, painel, "Word_Search");
    Word_Search->SetBounds(74, 6, 200, 24);
    B_Pesquisa = new ui::SpeedButton(this, painel, "B_Pesquisa", lista.pesquisa);
    B_Pesquisa->SetBounds(280, 6, 120, 24);

    view_Selecao = new ui::Grid(this, this, "view_Selecao", ui::GridKind::TableView);
    view_Selecao->SetBounds(0, 82, 900, 398);
    view_Selecao->SetDataSource(DS_Selecao);
    view_Selecao->KeyFieldNames = chave_;
    for (const Coluna& c : lista.colunas) {
        ui::GridColumn* col = view_Selecao->AddColumn(c.nome, c.campo, c.titulo, c.largura);
        col->ReadOnly = true;
    }
    ui::GridColumn* marca = view_Selecao->ColumnByFieldName("SELECIONADO");
    marca->ReadOnly = false;
    marca->SetCheckBox("1", "0", true);
    view_Selecao->ColumnByFieldName("DATA_PRODUCAO")->DisplayFormat = "dd/mm/yyyy";
    view_Selecao->ColumnByFieldName("DATA_VALIDADE")->DisplayFormat = "dd/mm/yyyy";
    view_Selecao->ColumnByFieldName("DATA_PRODUCAO")->SetSortOrder(ui::SortOrder::Ascending);
    view_Selecao->ColumnByFieldName("ENDERECO_DESCRICAO")->SetSortOrder(ui::SortOrder::Ascending);
    view_Selecao->ColumnByFieldName("ID_ROMANEIO_SEPARACAO")->SetVisible(false);
    view_Selecao->ColumnByFieldName("SEQUENCIAL_ROMANEIO")->SetVisible(false);

    ui::InheritedFirst(OnCreate, [this] { FormCreate(); });
    OnKeyPress = [this](char16_t& key) { FormKeyPress(key); };
    B_Pesquisa->OnClick = [this] { B_PesquisaClick(); };
    Word_Search->OnKeyDown = [this](ui::Word& key, ui::ShiftState shift) { Word_SearchKeyDown(key, shift); };
    b_SelecionarTodos->OnClick = [this] { b_SelecionarTodosClick(); };
    b_DesmarcarTodos->OnClick = [this] { b_DesmarcarTodosClick(); };
}

void TF_ReservaSelecao::FormCreate() { SQL_Original = Q_Selecao.SQL().text(); }

// Enter does not move between the controls of this dialog.
void TF_ReservaSelecao::FormKeyPress(char16_t&) {}

void TF_ReservaSelecao::B_PesquisaClick() {
    Q_Selecao.Close();
    Q_Selecao.SQL().setText(SQL_Original);
    const std::string texto = Trim(Word_Search->Text());
    // The typed text is a bound value: quotes and wildcards of its own cannot change the statement.
    if (!texto.empty()) {
        Q_Selecao.SQL().add(filtro_);
        Q_Selecao.ParamByName("word_search") = core::Variant("%" + texto + "%");
    }
    Q_Selecao.ParamByName("sequencial_produto") = core::Variant(item_.item->FieldByName("SEQUENCIAL_PRODUTO").AsFloat());
    Q_Selecao.Open();
}

void TF_ReservaSelecao::Word_SearchKeyDown(ui::Word& key, ui::ShiftState) {
    if (key == ui::VK_RETURN) B_Pesquisa->Click();
}

void TF_ReservaSelecao::b_SelecionarTodosClick() { MarcaSelecao(1); }

void TF_ReservaSelecao::b_DesmarcarTodosClick() { MarcaSelecao(0); }

void TF_ReservaSelecao::MarcaSelecao(int marca) {
    if (!Q_Selecao.Active()) return;
    Q_Selecao.First();
    // The rows the grid shows after the user's filtering, in the grid's order.
    std::vector<core::Variant> chaves;
    for (int registro : view_Selecao->ShownRecords()) chaves.push_back(view_Selecao->Value(registro, chave_));
    for (const core::Variant& chave : chaves) {
        if (!Q_Selecao.Locate(chave_, chave)) continue;
        Q_Selecao.Edit();
        Q_Selecao.FieldByName("SELECIONADO") = core::Variant(static_cast<std::int64_t>(marca));
        Q_Selecao.Post();
    }
}

void TF_ReservaSelecao::AbreSelecao() {
    Q_Selecao.Close();
    Q_Selecao.ParamByName("sequencial_produto") = core::Variant(item_.item->FieldByName("SEQUENCIAL_PRODUTO").AsFloat());
    Q_Selecao.Open();
}

void TF_ReservaSelecao::Conclui(const std::vector<std::string>& recusados, const std::string& aviso) {
    if (item_.atualiza) item_.atualiza();
    if (!recusados.empty()) {
        std::string lista;
        for (const std::string& r : recusados) lista += (lista.empty() ? "" : ", ") + r;
        ui::MessageDlg(aviso + lista + ".", ui::MsgDlgType::Warning, ui::mbOK);
    }
    Close();
}
