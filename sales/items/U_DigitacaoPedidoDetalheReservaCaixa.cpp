#include "sales/items/U_DigitacaoPedidoDetalheReservaCaixa.h"

#include "platform/ui/Dialogs.h"

TF_DigitacaoPedidoDetalheReservaCaixa* F_DigitacaoPedidoDetalheReservaCaixa = nullptr;

namespace {

// The boxes of :sequencial_produto that may be sold and are reserved by nobody.
constexpr const char* Q_SelecaoCaixa = R"SQL(SELECT T.* FROM (
SELECT /*PRG# 271*/ 0 SELECIONADO, L.ID_LOTE_ENTRADA, L.NUMERO_CAIXA, PR.SEQUENCIAL_PRODUTO, PR.CODIGO_PRODUTO,
       PR.DESCRICAO DESCRICAO_PRODUTO, NVL(L.DATA_IMPRESSA, NVL(L.DATA_ETIQUETA, L.DATA_PRODUCAO)) DATA_PRODUCAO,
       L.DATA_VALIDADE, C.CODIGO_CAMARA, C.ID_CAMARA, C.DESCRICAO CAMARA_DESCRICAO, E.DESCRICAO ENDERECO_DESCRICAO,
       NVL(P.ID_PALLET, L.ID_PALLET) ID_PALLET,
       NVL(P.ID_ENDERECO_ALMOXARIFADO, L.ID_ENDERECO_ALMOXARIFADO) ID_ENDERECO_ALMOXARIFADO,
       CAST(NULL AS NUMBER) ID_ROMANEIO_SEPARACAO, CAST(NULL AS NUMBER) SEQUENCIAL_ROMANEIO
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
   AND NOT EXISTS (SELECT 1 FROM ORVEK_VEN.ITEM_RESERVA_CAIXA RC WHERE RC.ID_LOTE_ENTRADA = L.ID_LOTE_ENTRADA)
) T)SQL";

constexpr TF_ReservaSelecao::Coluna Colunas[] = {
    {"view_SelecaoSELECIONADO", "SELECIONADO", "", 30},
    {"view_SelecaoNUMERO_CAIXA", "NUMERO_CAIXA", "Caixa", 110},
    {"view_SelecaoID_PALLET", "ID_PALLET", "Pallet", 80},
    {"view_SelecaoCAMARA_DESCRICAO", "CAMARA_DESCRICAO", "Câmara", 180},
    {"view_SelecaoENDERECO_DESCRICAO", "ENDERECO_DESCRICAO", "Endereço", 180},
    {"view_SelecaoDATA_PRODUCAO", "DATA_PRODUCAO", "Data Produção", 110},
    {"view_SelecaoDATA_VALIDADE", "DATA_VALIDADE", " Data Validade", 110},
    {"view_SelecaoID_ROMANEIO_SEPARACAO", "ID_ROMANEIO_SEPARACAO", "ID_ROMANEIO_SEPARACAO", 60},
    {"view_SelecaoSEQUENCIAL_ROMANEIO", "SEQUENCIAL_ROMANEIO", "SEQUENCIAL_ROMANEIO", 60},
};

}  // namespace

TF_DigitacaoPedidoDetalheReservaCaixa::TF_DigitacaoPedidoDetalheReservaCaixa(ui::Component* owner,
                                                                             reserva_item::Item item)
    : TF_ReservaSelecao(owner, "F_DigitacaoPedidoDetalheReservaCaixa", std::move(item),
                        {"Detalhe - Seleção de Caixas", Q_SelecaoCaixa, "&Pesquisar Caixa", "ID_LOTE_ENTRADA",
                         " WHERE T.NUMERO_CAIXA LIKE :word_search", Colunas}) {
    B_Grava->OnClick = [this] { B_GravaClick(); };
}

void TF_DigitacaoPedidoDetalheReservaCaixa::B_GravaClick() {
    if (ui::MessageDlg("Deseja incluir as Caixas selecionados na reserva?", ui::MsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes)
        return;
    CaixasRecusadas.clear();
    const double item = item_.item->FieldByName("SEQUENCIAL_ITEM_PEDIDO").AsFloat();
    Q_Selecao.First();
    while (!Q_Selecao.Eof()) {
        if (Q_Selecao.FieldByName("SELECIONADO").AsInteger() == 1 &&
            !reserva_item::ReservaCaixa(item, Q_Selecao.FieldByName("ID_LOTE_ENTRADA").AsFloat()))
            CaixasRecusadas.push_back(Q_Selecao.FieldByName("NUMERO_CAIXA").AsString());
        Q_Selecao.Next();
    }
    Conclui(CaixasRecusadas, "As caixas a seguir foram reservadas por outro usuário e não entraram nesta reserva: ");
}

void AbreReservaCaixa(ui::Component* owner, const reserva_item::Item& item) {
    AbreReservaSelecao(owner, item, F_DigitacaoPedidoDetalheReservaCaixa);
}
