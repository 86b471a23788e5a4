// The delivery date of the order and the customer's order number, which an order generated from
// another one may still receive while that order's invoice is not authorised.
#include "frame/U_ORVEK.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Dialogs.h"
#include "sales/editor/U_DigitacaoPedidoDetalhe.h"

namespace {

// A key typed as text: the number it holds, or Null when it holds none (letters are no key).
core::Variant Chave(db::Field& f) {
    try {
        return f.IsNull() ? core::Variant() : core::Variant(f.AsFloat());
    } catch (const std::exception&) {
        return core::Variant();
    }
}

void Escreve(db::Query& p, std::initializer_list<const char*> campos, const core::Variant& valor) {
    for (const char* c : campos)
        if (db::Field* f = p.FindField(c)) *f = valor;
}

}  // namespace

void TEditDataEntrega::DoExit() {
    core::DateTime data;
    const std::string texto = Text();
    if (!texto.empty() && !core::TryStrToDate(texto, data)) {
        ui::MessageDlg("Data de Entrega inválida: " + texto + "! Informe uma data existente no formato dd/mm/aaaa.", ui::MsgDlgType::Warning,
                       ui::mbOK);
        throw core::Abort();
    }
    ui::DBEdit::DoExit();
}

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
    AdrockDBDateTimeEdit1PropertiesChange();
}

// The edit hands its date to the row when it is left, so the change is seen there.
void TF_DigitacaoPedidoDetalhe::AdrockDBDateTimeEdit1PropertiesChange() {
    db::Query& p = Pedido();
    if (p.FieldByName("SEQUENCIAL_PEDIDO_ORIGEM").IsNull() || B_FecharPedido->Enabled()) return;
    if (p.State() == db::DataSetState::Edit && RegistroAlterado(&p)) GravaEEdita();
}

// Until an outgoing invoice (document type 1) of the order is authorised.
bool TF_DigitacaoPedidoDetalhe::PermiteGravarPedidoCliente() {
    db::Query& p = Pedido();
    if (p.FieldByName("SEQUENCIAL_PEDIDO_ORIGEM").IsNull()) return false;
    db::Query q("Data_Base");
    q.SQL().setText(
        "SELECT /*PRG#270*/ COUNT(*) FROM ORVEK_NFE.NOTA_FISCAL NF"
        " WHERE NF.SEQUENCIAL_NOTA IN (SELECT NS.SEQUENCIAL_NOTA_SAIDA FROM ORVEK_MAT.NOTA_SAIDA NS WHERE NS.SEQUENCIAL_PEDIDO = :P)"
        "   AND NF.TIPO_DOCUMENTO = 1"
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

// An unknown port leaves the description empty, without a message.
void TF_DigitacaoPedidoDetalhe::DBEdit14Exit() {
    db::Query& p = Pedido();
    if (p.FieldByName("SEQUENCIAL_PORTO").AsString().empty()) return;
    db::Query q("Data_Base");
    q.SQL().setText("SELECT /*PRG#270*/ DESCRICAO FROM ORVEK_VEN.PORTO WHERE SEQUENCIAL_PORTO = :SEQUENCIAL_PORTO");
    q.ParamByName("SEQUENCIAL_PORTO") = Chave(p.FieldByName("SEQUENCIAL_PORTO"));
    q.Open();
    Escreve(p, {"DESCRICAO_PORTO"}, q.IsEmpty() ? core::Variant() : q.Fields(0).Value());
    txtDescricaoPorto->SetCaption(q.IsEmpty() ? std::string() : q.Fields(0).AsString());
}

// A customer without an active link to the order's representative is cleared; the exit goes on.
void TF_DigitacaoPedidoDetalhe::DBEdit15Exit() {
    db::Query& p = Pedido();
    if (p.FieldByName("CODIGO_CLIENTE_REMESSA").IsNull()) return;
    const core::Variant cliente = Chave(p.FieldByName("CODIGO_CLIENTE_REMESSA"));
    db::Query q("Data_Base");
    q.SQL().setText(
        "SELECT /*PRG#270*/ E.NOME FROM ORVEK_FIN.CLIENTE C"
        "  JOIN ORVEK_VEN.ENTIDADE E ON E.ID_ENTIDADE = C.ID_ENTIDADE"
        "  JOIN ORVEK_FIN.CLIENTE_REPRESENTANTE CR ON CR.CODIGO_CLIENTE = C.CODIGO_CLIENTE"
        " WHERE C.CODIGO_CLIENTE = :CODIGO_CLIENTE AND CR.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE"
        "   AND CR.DATA_EXCLUSAO IS NULL AND CR.USUARIO_EXCLUSAO IS NULL");
    q.ParamByName("CODIGO_CLIENTE") = cliente;
    q.ParamByName("CODIGO_REPRESENTANTE") = p.FieldByName("CODIGO_REPRESENTANTE").Value();
    q.Open();
    if (!cliente.isNull() && !q.IsEmpty()) {
        Escreve(p, {"RAZAO_CLIENTE_REMESSA", "RAZAO_SOCIAL_CLIENTE_REMESSA"}, q.Fields(0).Value());
        txtRazaoClienteRemessa->SetCaption(q.Fields(0).AsString());
        return;
    }
    ui::MessageDlg("Cliente não Encontrado", ui::MsgDlgType::Error, ui::mbOK);
    txtRazaoClienteRemessa->SetCaption("");
    Escreve(p, {"RAZAO_CLIENTE_REMESSA", "RAZAO_SOCIAL_CLIENTE_REMESSA", "CODIGO_CLIENTE_REMESSA"}, core::Variant(core::Null));
}

void TF_DigitacaoPedidoDetalhe::dblkModalidadeFreteCloseUp() {
    db::Query& p = Pedido();
    const auto s = p.State();
    const bool editando = s == db::DataSetState::Edit || s == db::DataSetState::Insert;
    const int modalidade = p.FieldByName("CODIGO_MODALIDADE_FRETE").AsInteger();
    if (modalidade != 0 && modalidade != 3) {
        if (editando && p.FieldByName("COBRAR_FRETE_VENDA").AsInteger() != 0) p.FieldByName("COBRAR_FRETE_VENDA") = core::Variant(0);
        chkCobrarFrete->SetEnabled(false);
    } else if (p.FieldByName("FECHADO").AsInteger() == 0) {
        chkCobrarFrete->SetEnabled(true);
    }
    cxDBCheckBox1PropertiesChange();
}

void TF_DigitacaoPedidoDetalhe::cxDBCheckBox1PropertiesChange() {
    db::Query& p = Pedido();
    const auto s = p.State();
    const bool editando = s == db::DataSetState::Edit || s == db::DataSetState::Insert;
    if (p.FieldByName("COBRAR_FRETE_VENDA").AsInteger() != 1) {
        edtValorFrete->SetReadOnly(true);
        edtValorFrete->SetColor(QColor(0xF0, 0xF0, 0xF0));
        if (editando && p.FieldByName("VALOR_FRETE").AsFloat() > 0) p.FieldByName("VALOR_FRETE") = core::Variant(0.0);
    } else if (p.FieldByName("FECHADO").AsInteger() == 0) {
        edtValorFrete->SetReadOnly(false);
        edtValorFrete->SetColor(QColor(Qt::white));
    }
}
