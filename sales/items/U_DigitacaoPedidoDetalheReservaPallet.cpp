#include "sales/items/U_DigitacaoPedidoDetalheReservaPallet.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"

TF_DigitacaoPedidoDetalheReservaPallet* F_DigitacaoPedidoDetalheReservaPallet = nullptr;

namespace {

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

constexpr TF_ReservaSelecao::Coluna Colunas[] = {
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

}  // namespace

TF_DigitacaoPedidoDetalheReservaPallet::TF_DigitacaoPedidoDetalheReservaPallet(ui::Component* owner,
                                                                               reserva_item::Item item)
    : TF_ReservaSelecao(owner, "F_DigitacaoPedidoDetalheReservaPallet", std::move(item),
                        {"Detalhe - Seleção de Pallet", Q_SelecaoPallet, "&Pesquisar Pallet", "ID_PALLET",
                         " WHERE TO_CHAR(TMP.ID_PALLET) LIKE :word_search", Colunas}) {
    B_Grava->OnClick = [this] { B_GravaClick(); };
}

void TF_DigitacaoPedidoDetalheReservaPallet::edtPesquisaKeyDown(ui::Word& key, ui::ShiftState) {
    if (key == ui::VK_RETURN && B_Pesquisa->Enabled()) B_Pesquisa->Click();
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
    Conclui(PalletsRecusados, "Os pallets a seguir foram reservados por outro usuário e não entraram nesta reserva: ");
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
    AbreReservaSelecao(owner, item, F_DigitacaoPedidoDetalheReservaPallet);
}
