#include "sales/editor/U_HistoricoTransacaoPagamento.h"

TF_HistoricoTransacaoPagamento* F_HistoricoTransacaoPagamento = nullptr;

namespace {

constexpr const char* kQ_Historico = R"SQL(SELECT /*PRG# 0263*/ H.ID_HISTORICO_TRANSACAO_CARTAO,
       DECODE(H.OPERACAO, 'A', 'Pré-Autorização Crédito', 'C', 'Cancelamento', 'P', 'Consulta Pré-Autorização',
              'F', 'Consulta Faturamento', 'V', 'Captura de Valor', NULL) OPERACAO,
       H.DATA,
       H.DATA_EVENTO,
       H.VIGENCIA_AUTORIZACAO,
       H.VALOR,
       DECODE(H.STATUS, 1, 'Pendente', 2, 'Pago', 3, 'Negado', 4, 'Expirado', 5, 'Cancelado', 6, 'Não Finalizado',
              7, 'Autorizado', 'Chargeback') STATUS,
       M.SIGNIFICADO MOTIVO
  FROM ORVEK_VEN.HISTORICO_TRANSACAO_CARTAO H
  LEFT JOIN ORVEK_VEN.MOTIVO_AUTORIZACAO_PAGAMENTO M ON M.CODIGO_RESPOSTA = H.MOTIVO
 WHERE H.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
 ORDER BY H.DATA, H.DATA_EVENTO)SQL";

}  // namespace

TF_HistoricoTransacaoPagamento::TF_HistoricoTransacaoPagamento(ui::Component* owner)
    : TF_Single_Form5(owner, "F_HistoricoTransacaoPagamento") {
    SetCaption("Histórico Transação Pagamento");
    SetClientSize(860, 360);
    Q_HistoricoTransacaoPagamento.Name = "Q_HistoricoTransacaoPagamento";
    Q_HistoricoTransacaoPagamento.SQL().setText(kQ_Historico);
    DS_HistoricoTransacaoPagamento = new ui::DataSource(this, "DS_HistoricoTransacaoPagamento", &Q_HistoricoTransacaoPagamento);
    cxGridHistorico = new ui::Grid(this, this, "cxGridHistorico");
    cxGridHistorico->SetAlign(ui::Align::Client);
    cxGridHistorico->SetReadOnly(true);
    cxGridHistorico->AddColumn("colOperacao", "OPERACAO", "Operação", 160);
    cxGridHistorico->AddColumn("colData", "DATA", "Data", 110);
    cxGridHistorico->AddColumn("colDataEvento", "DATA_EVENTO", "Data Evento", 110);
    cxGridHistorico->AddColumn("colVigencia", "VIGENCIA_AUTORIZACAO", "Vigência", 90);
    cxGridHistorico->AddColumn("colValor", "VALOR", "Valor", 90);
    cxGridHistorico->AddColumn("colStatus", "STATUS", "Status", 100);
    cxGridHistorico->AddColumn("colMotivo", "MOTIVO", "Motivo", 200);
    cxGridHistorico->SetDataSource(DS_HistoricoTransacaoPagamento);
    Q_HistoricoTransacaoPagamento.AfterOpen = [this](db::DataSet&) { Q_HistoricoTransacaoPagamentoAfterOpen(); };
    ui::InheritedFirst(OnShow, [this] { FormShow(); });
}

void TF_HistoricoTransacaoPagamento::FormShow() {
    Q_HistoricoTransacaoPagamento.Close();
    Q_HistoricoTransacaoPagamento.ParamByName("SEQUENCIAL_PEDIDO") = core::Variant(VSequencialPedido);
    Q_HistoricoTransacaoPagamento.Open();
}

void TF_HistoricoTransacaoPagamento::Q_HistoricoTransacaoPagamentoAfterOpen() {
    Q_HistoricoTransacaoPagamento.FieldByName("VALOR").DisplayFormat = ",0.00";
}
