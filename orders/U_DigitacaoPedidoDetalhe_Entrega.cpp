// The delivery date of the order and the customer's order number, which an order generated from
// another one may still receive while that order's invoice is not authorised.
#include "orders/U_DigitacaoPedidoDetalhe.h"
#include "platform/core/Exceptions.h"

void TF_DigitacaoPedidoDetalhe::HabilitaDataEntrega() {
    const bool marcada = CheckBox1->Checked();
    edtDataEntrega->SetEnabled(marcada);
    if (marcada) {
        edtDataEntrega->SetColor(QColor(Qt::white));
    } else {
        db::Query& p = Pedido();
        const auto s = p.State();
        if ((s == db::DataSetState::Edit || s == db::DataSetState::Insert) && !p.FieldByName("DATA_ENTREGA").IsNull())
            p.FieldByName("DATA_ENTREGA") = core::Variant(core::Null);
        edtDataEntrega->SetColor(QColor(0xF0, 0xF0, 0xF0));
    }
}

void TF_DigitacaoPedidoDetalhe::AdrockDBDateTimeEdit1Enter() {
    if (CheckBox1->Checked()) return;
    edtDataEntrega->SetEnabled(false);
    db::Query& p = Pedido();
    if ((p.State() == db::DataSetState::Edit || p.State() == db::DataSetState::Insert) && !p.FieldByName("DATA_ENTREGA").IsNull())
        p.FieldByName("DATA_ENTREGA") = core::Variant(core::Null);
}

void TF_DigitacaoPedidoDetalhe::AdrockDBDateTimeEdit1Exit() {
    CarregaCreditoCliente();
    DataEntrega_OK = !Pedido().FieldByName("DATA_ENTREGA").IsNull();
}

// The fiscal documents of this database are all outgoing invoices, keyed by the invoice.
bool TF_DigitacaoPedidoDetalhe::PermiteGravarPedidoCliente() {
    db::Query& p = Pedido();
    if (p.FieldByName("SEQUENCIAL_PEDIDO_ORIGEM").IsNull()) return false;
    db::Query q("Data_Base");
    q.SQL().setText(
        "SELECT /*PRG#270*/ COUNT(*) FROM ORVEK_NFE.NOTA_FISCAL NF"
        " WHERE NF.SEQUENCIAL_NOTA_SAIDA IN (SELECT NS.SEQUENCIAL_NOTA_SAIDA FROM ORVEK_MAT.NOTA_SAIDA NS WHERE NS.SEQUENCIAL_PEDIDO = :P)"
        "   AND NF.SITUACAO = 'A'");
    q.ParamByName("P") = p.FieldByName("SEQUENCIAL_PEDIDO").Value();
    q.Open();
    return q.Fields(0).AsInteger() == 0;
}

// Written at once, outside the editor's save; the commit is the caller's.
void TF_DigitacaoPedidoDetalhe::DBEdit12Exit() {
    db::Query& p = Pedido();
    if (!PermiteGravarPedidoCliente() || p.FieldByName("PEDIDO_CLIENTE").IsNull()) return;
    db::Query u("Data_Base");
    u.SQL().setText("UPDATE /*PRG#270*/ ORVEK_VEN.PEDIDO SET PEDIDO_CLIENTE = :PEDIDO_CLIENTE WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO");
    u.ParamByName("PEDIDO_CLIENTE") = core::Variant(p.FieldByName("PEDIDO_CLIENTE").AsString());
    u.ParamByName("SEQUENCIAL_PEDIDO") = p.FieldByName("SEQUENCIAL_PEDIDO").Value();
    u.ExecSQL();
}
