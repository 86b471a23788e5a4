// The order editor's redelivery history (tab "Histórico Reentrega"): the order's redelivery
// reports with their reason and the load list that delivered the goods again, newest first.
#include "sales/editor/U_DigitacaoPedidoDetalhe.h"

namespace {

constexpr const char* Q_HistoricoReentrega = R"SQL(SELECT C.SEQUENCIAL_ROMANEIO_REENTREGA ROMANEIO,
       B.ID_BOLETIM_OCORRENCIA_DEV BOLETIM,
       M.CODIGO_MOTIVO_DEVOLUCAO || ' - ' || M.DESCRICAO MOTIVO,
       B.OBSERVACAO,
       C.USUARIO,
       C.DATA
  FROM ORVEK_VEN.BOLETIM_OCORRENCIA_DEV B
  JOIN ORVEK_VEN.CONTROLE_PEDIDO_ENTREGAS C
    ON C.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO AND C.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV
  LEFT JOIN ORVEK_VEN.MOTIVO_DEVOLUCAO_VENDA M ON M.CODIGO_MOTIVO_DEVOLUCAO = B.CODIGO_MOTIVO_DEVOLUCAO
 WHERE B.OPERACAO = 'R'
   AND B.SEQUENCIAL_PEDIDO = :sequencial_pedido
 ORDER BY C.DATA DESC, B.ID_BOLETIM_OCORRENCIA_DEV)SQL";

}  // namespace

void TF_DigitacaoPedidoDetalhe::MontaHistoricoReentrega() {
    // A page of the delivery tab, beside the delivery place.
    tsHistoricoReentrega = new ui::TabSheet(this, pgcEntrega, "tsHistoricoReentrega", "Histórico Reentrega");
    tsHistoricoReentrega->SetTabVisible(false);
    Q_HistoricoReentrega.SQL().setText(::Q_HistoricoReentrega);
    Q_HistoricoReentrega.BeforeOpen = [this](db::DataSet&) {
        Q_HistoricoReentrega.ParamByName("sequencial_pedido") = Pedido().FieldByName("SEQUENCIAL_PEDIDO").Value();
    };
    DS_HistoricoReentrega = new ui::DataSource(this, "DS_HistoricoReentrega", &Q_HistoricoReentrega);
    cxGridHistoricoReentrega = new ui::Grid(this, tsHistoricoReentrega, "cxGridHistoricoReentrega");
    cxGridHistoricoReentrega->SetAlign(ui::Align::Client);
    cxGridHistoricoReentrega->SetReadOnly(true);
    const char* colunas[][3] = {{"ROMANEIO", "Romaneio", "90"}, {"BOLETIM", "Boletim Ocorrência", "120"},
                                {"MOTIVO", "Motivo", "220"},     {"OBSERVACAO", "Observação", "300"},
                                {"USUARIO", "Usuário", "100"},   {"DATA", "Data", "90"}};
    for (auto& c : colunas) cxGridHistoricoReentrega->AddColumn(std::string("col") + c[0], c[0], c[1], std::stoi(c[2]));
    cxGridHistoricoReentrega->SetDataSource(DS_HistoricoReentrega);
}

// The delivery place shows first; the history only for a redelivered order that has some.
void TF_DigitacaoPedidoDetalhe::AbreHistoricoReentrega() {
    db::Query& p = Pedido();
    Q_HistoricoReentrega.Close();
    pgcEntrega->SetActivePage(tabLocal);
    tsHistoricoReentrega->SetTabVisible(false);
    if (p.FieldByName("SEQUENCIAL_PEDIDO").IsNull()) return;
    if (!p.FindField("REENTREGA") || p.FieldByName("REENTREGA").AsInteger() != 1) return;
    Q_HistoricoReentrega.Open();
    if (Q_HistoricoReentrega.IsEmpty()) return;
    tsHistoricoReentrega->SetTabVisible(true);
    cxGridHistoricoReentrega->SetEnabled(true);
}
