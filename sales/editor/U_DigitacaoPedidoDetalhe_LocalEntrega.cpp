// The order editor's delivery address (the customer's main address or one of his delivery
// places), the commercial section with its price table, and the layout of the header panels
// and of the customer's situation box.
#include <algorithm>

#include "frame/U_ORVEK.h"
#include "framework/C_PesquisaGlobal5.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "sales/editor/U_DigitacaoPedidoDetalhe.h"
#include "sales/editor/U_DigitacaoPedidoDetalhe_Apoio.h"

using detalhe_apoio::Numero;

// ---- Delivery address

void TF_DigitacaoPedidoDetalhe::AbreLocalEntrega(const core::Variant& local, int localEntrega) {
    Q_LocalEntrega.Close();
    Q_LocalEntrega.ParamByName("CODIGO_CLIENTE") = Pedido().FieldByName("CODIGO_CLIENTE").Value();
    Q_LocalEntrega.ParamByName("SEQUENCIAL_LOCAL_ENTREGA") = local.isNull() ? core::Variant(0) : local;
    Q_LocalEntrega.ParamByName("LOCAL_ENTREGA") = core::Variant(localEntrega);
    Q_LocalEntrega.Open();
    DBLookupComboBox2->Reload();
    auto texto = [&](const char* c) { return Q_LocalEntrega.IsEmpty() ? std::string() : Q_LocalEntrega.FieldByName(c).AsString(); };
    lb_endereco_cliente->SetCaption(texto("ENDERECO_CLIENTE"));
    lb_bairro_cliente->SetCaption(texto("BAIRRO_CLIENTE"));
    lb_cidade_cliente->SetCaption(texto("CIDADE_CLIENTE"));
    lb_cep_cliente->SetCaption(texto("CEP_CLIENTE"));
    lb_uf_cliente->SetCaption(texto("UF_CLIENTE"));
}

// The four labels show the place the combo is on; nothing without a place.
void TF_DigitacaoPedidoDetalhe::MostraLocalEntrega() {
    const core::Variant chave = Pedido().FieldByName("SEQUENCIAL_LOCAL_ENTREGA").Value();
    const bool achou = !chave.isNullOrEmpty() && Q_LocalEntrega.Active() && !Q_LocalEntrega.IsEmpty() &&
                       Q_LocalEntrega.Locate("SEQUENCIAL_LOCAL_ENTREGA", {chave});
    auto texto = [&](const char* c) { return achou ? Q_LocalEntrega.FieldByName(c).AsString() : std::string(); };
    lb_bairro_local_entrega->SetCaption(texto("BAIRRO_LOCAL_ENTREGA"));
    lb_cidade_local_entrega->SetCaption(texto("CIDADE_LOCAL_ENTREGA"));
    lb_cep_local_entrega->SetCaption(texto("CEP_LOCAL_ENTREGA"));
    lb_uf_local_entrega->SetCaption(texto("UF_LOCAL_ENTREGA"));
}

void TF_DigitacaoPedidoDetalhe::check_enderecoprincipalClick() {
    // Each box sets the other; the other's handler must not answer back.
    if (marcandoEndereco_) return;
    marcandoEndereco_ = true;
    const bool principal = check_enderecoprincipal->Checked();
    check_outro->SetEnabled(!principal);
    check_outro->SetChecked(!principal);
    B_Local_Entrega->SetEnabled(!principal);
    DBLookupComboBox2->SetEnabled(!principal);
    if (principal && editando()) Pedido().FieldByName("SEQUENCIAL_LOCAL_ENTREGA") = core::Variant(core::Null);
    marcandoEndereco_ = false;
    AbreLocalEntrega(core::Variant(0), principal ? 0 : 1);
    MostraLocalEntrega();
}

void TF_DigitacaoPedidoDetalhe::check_outroClick() {
    if (marcandoEndereco_) return;
    marcandoEndereco_ = true;
    const bool outro = check_outro->Checked();
    DBLookupComboBox2->SetEnabled(outro);
    B_Local_Entrega->SetEnabled(outro);
    check_enderecoprincipal->SetEnabled(!outro);
    check_enderecoprincipal->SetChecked(!outro);
    if (!outro && editando()) Pedido().FieldByName("SEQUENCIAL_LOCAL_ENTREGA") = core::Variant(core::Null);
    marcandoEndereco_ = false;
    AbreLocalEntrega(core::Variant(0), outro ? 1 : 0);
    MostraLocalEntrega();
}

void TF_DigitacaoPedidoDetalhe::DBLookupComboBox2CloseUp() { MostraLocalEntrega(); }

void TF_DigitacaoPedidoDetalhe::DBLookupComboBox2Exit() { MostraLocalEntrega(); }

void TF_DigitacaoPedidoDetalhe::B_Local_EntregaClick() {
    db::Query& p = Pedido();
    if (p.FieldByName("CODIGO_CLIENTE").IsNull()) {
        ui::MessageDlg("É necessário informar o Cliente!", ui::MsgDlgType::Warning, ui::mbOK);
        if (DBEdit4->CanFocus()) SetActiveControl(DBEdit4);
        throw core::Abort();
    }
    if (DBLookupComboBox2->CanFocus()) SetActiveControl(DBLookupComboBox2);
    core::Variant local;
    F_PesquisaGlobal5->Open(
        "SELECT /*PRG#270*/ L.SEQUENCIAL_LOCAL_ENTREGA \"Local\", L.ENDERECO \"Endereço\", L.NUMERO \"Número\", L.BAIRRO \"Bairro\","
        " L.CIDADE \"Cidade\"\n"
        "  FROM ORVEK_FIN.LOCAL_ENTREGA L\n"
        " WHERE L.CODIGO_CLIENTE = :CODIGO_CLIENTE",
        {{"CODIGO_CLIENTE", core::Variant(Numero(p.FieldByName("CODIGO_CLIENTE").Value()))}}, 1, local, "", pgWordSearch, 3, 1);
    if (local.isNullOrEmpty()) return;
    if (!editando()) Altera();
    p.FieldByName("SEQUENCIAL_LOCAL_ENTREGA").SetValueByUser(local);
    AbreLocalEntrega(local, local.isNull() ? 0 : 1);
    DBLookupComboBox2Exit();
}

// ---- Commercial section

void TF_DigitacaoPedidoDetalhe::b_secaoClick() {
    if (DBEdit9->CanFocus()) SetActiveControl(DBEdit9);
    db::Query& p = Pedido();
    core::Variant secao;
    F_PesquisaGlobal5->Open(
        "SELECT /*PRG#270*/ S.DESCRICAO \"Descrição\", S.ID_SECAO_COMERCIAL \"Código\"\n"
        "  FROM ORVEK_VEN.SECAO_COMERCIAL S\n"
        " WHERE EXISTS (SELECT 1 FROM ORVEK_VEN.SECAO_COMERCIAL_CLIENTE SC WHERE SC.ID_SECAO_COMERCIAL = S.ID_SECAO_COMERCIAL"
        " AND SC.CODIGO_CLIENTE = :CODIGO_CLIENTE)",
        {{"CODIGO_CLIENTE", core::Variant(Numero(p.FieldByName("CODIGO_CLIENTE").Value()))}}, 2, secao, "", pgWordSearch, 3, 1);
    if (secao.isNullOrEmpty()) return;
    if (!editando()) Altera();
    p.FieldByName("ID_SECAO_COMERCIAL").SetValueByUser(secao);
    DBEdit9Exit();
}

void TF_DigitacaoPedidoDetalhe::DBEdit9Exit() {
    db::Query& p = Pedido();
    if (p.FieldByName("ID_SECAO_COMERCIAL").IsNull() || !RegistroAlterado(&p)) return;
    core::Variant secao;
    try {
        secao = core::Variant(p.FieldByName("ID_SECAO_COMERCIAL").AsFloat());
    } catch (const std::exception&) {
        return;  // letters are no section: nothing changes
    }
    db::Query q("Data_Base");
    q.SQL().setText(
        "SELECT /*PRG#270*/ S.DESCRICAO, T.NUMERO_TABELA, T.DESCRICAO DESCRICAO_TABELA\n"
        "  FROM ORVEK_VEN.SECAO_COMERCIAL_CLIENTE SC\n"
        "  JOIN ORVEK_VEN.SECAO_COMERCIAL S ON S.ID_SECAO_COMERCIAL = SC.ID_SECAO_COMERCIAL\n"
        "  LEFT JOIN ORVEK_VEN.TABELA_PRECO T ON T.SEQUENCIAL_TABELA_PRECO = SC.SEQUENCIAL_TABELA_PRECO\n"
        " WHERE SC.CODIGO_CLIENTE = :CODIGO_CLIENTE AND SC.ID_SECAO_COMERCIAL = :ID_SECAO_COMERCIAL");
    q.ParamByName("CODIGO_CLIENTE") = p.FieldByName("CODIGO_CLIENTE").Value();
    q.ParamByName("ID_SECAO_COMERCIAL") = secao;
    q.Open();
    if (q.IsEmpty()) return;
    p.FieldByName("DESCRICAO_SECAO_COMERCIAL") = q.FieldByName("DESCRICAO").Value();
    p.FieldByName("NUMERO_TABELA") = q.FieldByName("NUMERO_TABELA").Value();
    p.FieldByName("DESCRICAO_TABELA_PRECO") = q.FieldByName("DESCRICAO_TABELA").Value();
    Secao_OK = true;
    TabelaPreco_OK = true;
    txtDescricaoSecao->SetCaption(q.FieldByName("DESCRICAO").AsString());
    AtualizaDescricoes();
}

// ---- Layout

void TF_DigitacaoPedidoDetalhe::AjustaPainelSituacaoCliente() {
    const int pagamento = pnlSituacaoPagamento->isVisibleTo(this) ? pnlSituacaoPagamento->height() : 0;
    // The box holds every row it may show (the due dates, the refresh and request buttons, which
    // the customer's credit shows or hides after this runs).
    int fundo = 0;
    for (QObject* o : gbSituacaoCliente->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow())
            fundo = std::max(fundo, w->y() + w->height() + 6);
    gbSituacaoCliente->SetHeight(std::max(168 + pagamento, fundo));
    // The registry box goes under the situation box when that one shows in the header's width.
    if (gbSituacaoCliente->x() + gbSituacaoCliente->width() <= pnlCabecalho->width())
        gbConsultaSefaz->SetBounds(gbSituacaoCliente->x(), gbSituacaoCliente->y() + gbSituacaoCliente->height(), gbSituacaoCliente->width(),
                                   gbConsultaSefaz->height());
    // The header is never shorter than the boxes it holds.
    int fundoCaixas = gbSituacaoCliente->y() + gbSituacaoCliente->height();
    if (gbConsultaSefaz->isVisibleTo(pnlCabecalho)) fundoCaixas = std::max(fundoCaixas, gbConsultaSefaz->y() + gbConsultaSefaz->height());
    if (fundoCaixas + 6 > pnlCabecalho->height()) pnlCabecalho->SetHeight(fundoCaixas + 6);
}

// The header grows to hold what is visible in it; the registry box needs at least 170.
void TF_DigitacaoPedidoDetalhe::AjustaPaineisCabecalho() {
    int fundo = 0;
    for (ui::Control* c : {static_cast<ui::Control*>(pnlNotaDevolucao), static_cast<ui::Control*>(pnlSituacaoPagamento),
                           static_cast<ui::Control*>(pnlNumeroReservado), static_cast<ui::Control*>(gbConsultaSefaz),
                           static_cast<ui::Control*>(gbSituacaoCliente)}) {
        auto* w = dynamic_cast<QWidget*>(c);
        if (w && w->isVisibleTo(pnlCabecalho)) fundo = std::max(fundo, w->y() + w->height() + 6);
    }
    int altura = std::max(140, fundo);
    if (gbConsultaSefaz->isVisibleTo(pnlCabecalho)) altura = std::max(altura, 170);
    pnlCabecalho->SetHeight(altura);
    ui::Application::ProcessMessages();
}
