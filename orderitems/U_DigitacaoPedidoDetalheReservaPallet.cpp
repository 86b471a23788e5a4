#include "orderitems/U_DigitacaoPedidoDetalheReservaPallet.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Number.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"

TF_DigitacaoPedidoDetalheReservaPallet* F_DigitacaoPedidoDetalheReservaPallet = nullptr;

namespace {

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// The lots of :sequencial_produto that may be sold and are reserved by nobody, grouped by
// pallet: the earliest dates and what the pallet holds of the product (the lot's quantity for
// a product moved by quantity, one per lot otherwise).
constexpr const char* Q_SelecaoPallet = R"SQL(SELECT TMP.ID_PALLET, 0 SELECIONADO, TMP.SEQUENCIAL_PRODUTO, TMP.CODIGO_PRODUTO, TMP.DESCRICAO_PRODUTO,
       TMP.CODIGO_CAMARA, TMP.ID_CAMARA, TMP.CAMARA_DESCRICAO, TMP.ENDERECO_DESCRICAO, TMP.ID_PALLET CODIGO_PALLET,
       TMP.ID_ENDERECO_ALMOXARIFADO, TMP.DATA_PRODUCAO, TMP.DATA_VALIDADE, TMP.QUANTIDADE,
       CAST(NULL AS NUMBER) ID_ROMANEIO_SEPARACAO, CAST(NULL AS NUMBER) SEQUENCIAL_ROMANEIO
  FROM (
SELECT /*PRG# 271*/ ID_PALLET, SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO_PRODUTO, CODIGO_CAMARA, ID_CAMARA,
       CAMARA_DESCRICAO, ENDERECO_DESCRICAO, ID_ENDERECO_ALMOXARIFADO, MIN(DATA_PRODUCAO) DATA_PRODUCAO,
       MIN(DATA_VALIDADE) DATA_VALIDADE, SUM(QUANTIDADE_LOTE) QUANTIDADE
  FROM (SELECT L.ID_LOTE_ENTRADA, PR.SEQUENCIAL_PRODUTO, PR.CODIGO_PRODUTO, PR.DESCRICAO DESCRICAO_PRODUTO,
               NVL(L.DATA_IMPRESSA, NVL(L.DATA_ETIQUETA, L.DATA_PRODUCAO)) DATA_PRODUCAO, L.DATA_VALIDADE,
               C.CODIGO_CAMARA, C.ID_CAMARA, C.DESCRICAO CAMARA_DESCRICAO, E.DESCRICAO ENDERECO_DESCRICAO,
               NVL(P.ID_PALLET, L.ID_PALLET) ID_PALLET,
               NVL(P.ID_ENDERECO_ALMOXARIFADO, L.ID_ENDERECO_ALMOXARIFADO) ID_ENDERECO_ALMOXARIFADO,
               CASE WHEN PR.FORMA_MOVIMENTACAO = 'L' THEN NVL(L.QUANTIDADE, 0) ELSE 1 END QUANTIDADE_LOTE
          FROM ORVEK_PCP.LOTE_ENTRADA L
          JOIN ORVEK_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO
          JOIN ORVEK_PCP.PALLET P ON P.ID_PALLET = L.ID_PALLET
          JOIN ORVEK_MAT.ENDERECO_ALMOXARIFADO E
            ON E.ID_ENDERECO_ALMOXARIFADO = NVL(P.ID_ENDERECO_ALMOXARIFADO, L.ID_ENDERECO_ALMOXARIFADO)
          JOIN ORVEK_MAT.CAMARA C ON C.ID_CAMARA = E.ID_CAMARA
          LEFT JOIN ORVEK_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO
         WHERE L.SEQUENCIAL_PRODUTO = :sequencial_produto
           AND PR.PRINCIPAL = 1
           AND NVL(L.DATA_IMPRESSA, NVL(L.DATA_ETIQUETA, L.DATA_PRODUCAO)) <= SYSDATE - NVL(PR.TEMPO_INCUBACAO, 0) / 24
           AND P.SITUACAO IN ('C', 'I')
           AND L.EXPEDIDO = 0
           AND L.CANCELADO = 0
           AND NVL(C.NAO_DISPONIVEL_VENDA, 0) = 0
           AND NOT EXISTS (SELECT 1 FROM ORVEK_VEN.PARAMETROS PA
                            WHERE PA.CODIGO_EMPRESA = A.CODIGO_EMPRESA AND PA.ID_CAMARA_SEPARACAO = C.ID_CAMARA)
           AND NOT EXISTS (SELECT 1 FROM ORVEK_VEN.LOTE_SEPARACAO_OCORRENCIA O
                            WHERE O.ID_PALLET = L.ID_PALLET AND O.DATA_ESTORNO IS NULL)
           AND NOT EXISTS (SELECT 1 FROM ORVEK_VEN.ITEM_RESERVA_PALLET RP WHERE RP.ID_PALLET = L.ID_PALLET)
           AND NOT EXISTS (SELECT 1 FROM ORVEK_VEN.ITEM_RESERVA_CAIXA RC WHERE RC.ID_LOTE_ENTRADA = L.ID_LOTE_ENTRADA))
 GROUP BY ID_PALLET, SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO_PRODUTO, CODIGO_CAMARA, ID_CAMARA,
          CAMARA_DESCRICAO, ENDERECO_DESCRICAO, ID_ENDERECO_ALMOXARIFADO
) TMP)SQL";

}  // namespace

TF_DigitacaoPedidoDetalheReservaPallet::TF_DigitacaoPedidoDetalheReservaPallet(ui::Component* owner,
                                                                               reserva_item::Item item)
    : TF_DetailGrid5(owner, "F_DigitacaoPedidoDetalheReservaPallet"), item_(std::move(item)) {
    SetCaption("Detalhe - Seleção de Pallet");
    SetClientSize(900, 480);
    B_Novo->SetVisible(false);
    B_Grava->SetCaption("&Reservar");

    Q_Selecao.Name = "Q_Selecao";
    Q_Selecao.SQL().setText(Q_SelecaoPallet);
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
    B_Pesquisa = new ui::SpeedButton(this, painel, "B_Pesquisa", "&Pesquisar Pallet");
    B_Pesquisa->SetBounds(280, 6, 120, 24);

    view_Selecao = new ui::Grid(this, this, "view_Selecao", ui::GridKind::TableView);
    view_Selecao->SetBounds(0, 82, 900, 398);
    view_Selecao->SetDataSource(DS_Selecao);
    view_Selecao->KeyFieldNames = "ID_PALLET";
    struct Coluna {
        const char* nome;
        const char* campo;
        const char* titulo;
        int largura;
    };
    static constexpr Coluna colunas[] = {
        {"view_SelecaoSELECIONADO", "SELECIONADO", "", 30},
        {"view_SelecaoID_PALLET", "ID_PALLET", "Pallet", 80},
        {"view_SelecaoCAMARA_DESCRICAO", "CAMARA_DESCRICAO", "Câmara", 180},
        {"view_SelecaoENDERECO_DESCRICAO", "ENDERECO_DESCRICAO", "Endereço", 180},
        {"view_SelecaoDATA_PRODUCAO", "DATA_PRODUCAO", "Menor Data Produção", 150},
        {"view_SelecaoDATA_VALIDADE", "DATA_VALIDADE", "Menor Data Validade", 150},
        {"view_SelecaoQUANTIDADE", "QUANTIDADE", "Disponível", 90},
        {"view_SelecaoID_ROMANEIO_SEPARACAO", "ID_ROMANEIO_SEPARACAO", "ID_ROMANEIO_SEPARACAO", 60},
        {"view_SelecaoSEQUENCIAL_ROMANEIO", "SEQUENCIAL_ROMANEIO", "SEQUENCIAL_ROMANEIO", 60},
    };
    for (const Coluna& c : colunas) {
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
    B_Grava->OnClick = [this] { B_GravaClick(); };
    B_Pesquisa->OnClick = [this] { B_PesquisaClick(); };
    Word_Search->OnKeyDown = [this](ui::Word& key, ui::ShiftState shift) { Word_SearchKeyDown(key, shift); };
    b_SelecionarTodos->OnClick = [this] { b_SelecionarTodosClick(); };
    b_DesmarcarTodos->OnClick = [this] { b_DesmarcarTodosClick(); };
}

void TF_DigitacaoPedidoDetalheReservaPallet::FormCreate() { SQL_Original = Q_Selecao.SQL().text(); }

// Enter does not move between the controls of this dialog.
void TF_DigitacaoPedidoDetalheReservaPallet::FormKeyPress(char16_t&) {}

void TF_DigitacaoPedidoDetalheReservaPallet::B_PesquisaClick() {
    Q_Selecao.Close();
    Q_Selecao.SQL().setText(SQL_Original);
    const std::string texto = Trim(Word_Search->Text());
    // The typed text is a bound value: quotes and wildcards of its own cannot change the statement.
    if (!texto.empty()) {
        Q_Selecao.SQL().add(" WHERE TO_CHAR(TMP.ID_PALLET) LIKE :word_search");
        Q_Selecao.ParamByName("word_search") = core::Variant("%" + texto + "%");
    }
    Q_Selecao.ParamByName("sequencial_produto") = core::Variant(item_.item->FieldByName("SEQUENCIAL_PRODUTO").AsFloat());
    Q_Selecao.Open();
}

void TF_DigitacaoPedidoDetalheReservaPallet::Word_SearchKeyDown(ui::Word& key, ui::ShiftState) {
    if (key == ui::VK_RETURN) B_Pesquisa->Click();
}

void TF_DigitacaoPedidoDetalheReservaPallet::edtPesquisaKeyDown(ui::Word& key, ui::ShiftState) {
    if (key == ui::VK_RETURN && B_Pesquisa->Enabled()) B_Pesquisa->Click();
}

void TF_DigitacaoPedidoDetalheReservaPallet::b_SelecionarTodosClick() { MarcaSelecao(1); }

void TF_DigitacaoPedidoDetalheReservaPallet::b_DesmarcarTodosClick() { MarcaSelecao(0); }

void TF_DigitacaoPedidoDetalheReservaPallet::MarcaSelecao(int marca) {
    if (!Q_Selecao.Active()) return;
    Q_Selecao.First();
    // The rows the grid shows after the user's filtering, in the grid's order.
    std::vector<core::Variant> chaves;
    for (int registro : view_Selecao->ShownRecords()) chaves.push_back(view_Selecao->Value(registro, "ID_PALLET"));
    for (const core::Variant& chave : chaves) {
        if (!Q_Selecao.Locate("ID_PALLET", chave)) continue;
        Q_Selecao.Edit();
        Q_Selecao.FieldByName("SELECIONADO") = core::Variant(static_cast<std::int64_t>(marca));
        Q_Selecao.Post();
    }
}

void TF_DigitacaoPedidoDetalheReservaPallet::B_GravaClick() {
    if (ui::MessageDlg("Deseja incluir os Pallet's selecionados na reserva?", ui::MsgDlgType::Confirmation, ui::mbYesNo) !=
        ui::mrYes)
        return;
    PalletsRecusados.clear();
    // The group is refreshed and the dialog closes whatever happened.
    try {
        Reserva();
    } catch (...) {
        if (item_.atualiza) item_.atualiza();
        Close();
        throw;
    }
    if (item_.atualiza) item_.atualiza();
    if (!PalletsRecusados.empty()) {
        std::string lista;
        for (const std::string& p : PalletsRecusados) lista += (lista.empty() ? "" : ", ") + p;
        ui::MessageDlg("Os pallets a seguir foram reservados por outro usuário e não entraram nesta reserva: " + lista + ".",
                       ui::MsgDlgType::Warning, ui::mbOK);
    }
    Close();
}

void TF_DigitacaoPedidoDetalheReservaPallet::Reserva() {
    const double item = item_.item->FieldByName("SEQUENCIAL_ITEM_PEDIDO").AsFloat();
    long long restante = reserva_item::Inteiro(item_.item->FieldByName("QUANTIDADE").AsFloat());
    if (item_.reserva && item_.reserva->Active() && !item_.reserva->IsEmpty())
        restante -= reserva_item::Inteiro(item_.reserva->FieldByName("TOTAL_RESERVA").AsFloat());
    Q_Selecao.First();
    while (!Q_Selecao.Eof() && restante > 0) {
        if (Q_Selecao.FieldByName("SELECIONADO").AsInteger() == 1) {
            const double disponivel = Q_Selecao.FieldByName("QUANTIDADE").AsFloat();
            const double reservada = disponivel <= static_cast<double>(restante) ? disponivel : static_cast<double>(restante);
            // A pallet someone else took meanwhile covers nothing: the next one selected goes on.
            if (reserva_item::ReservaPallet(item, Q_Selecao.FieldByName("ID_PALLET").AsFloat(), reservada))
                restante -= reserva_item::Inteiro(disponivel);
            else
                PalletsRecusados.push_back(Q_Selecao.FieldByName("ID_PALLET").AsString());
        }
        Q_Selecao.Next();
    }
}

void AbreReservaPallet(ui::Component* owner, const reserva_item::Item& item) {
    F_DigitacaoPedidoDetalheReservaPallet = ui::CreateForm<TF_DigitacaoPedidoDetalheReservaPallet>(owner, item);
    F_DigitacaoPedidoDetalheReservaPallet->ClearOnFree(F_DigitacaoPedidoDetalheReservaPallet);
    TF_DigitacaoPedidoDetalheReservaPallet& f = *F_DigitacaoPedidoDetalheReservaPallet;
    f.Q_Selecao.Close();
    f.Q_Selecao.ParamByName("sequencial_produto") = core::Variant(item.item->FieldByName("SEQUENCIAL_PRODUTO").AsFloat());
    f.Q_Selecao.Open();
    f.ShowModal();
}
