/*
 * Takes a cancellation reason from the user, undoes the card payment at the gateway, and then
 * cancels the order in the database. The order key is read from `pedido` when Confirmar is
 * clicked, so it has to be set by then. The click handler checks the reason, calls
 * `CancelaPagamentoCartao`, and runs the cancelling block only when that returns true. Refusals by
 * the gateway are gathered in `recusasCartao_` along the way and shown once the database work is
 * done. A refusal lets the cancellation go on, while an exception from a gateway step stops it.
 */
#include "sales/list/U_DigitacaoPedidoCancelamento.h"

#include <cmath>

#include "frame/U_ORVEK.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Dialogs.h"
#include "sales/rules/U_ServicosPedido.h"

namespace {

// Reason 1 is never offered. The added row with key 0 and a blank description stands for "nothing
// chosen": `FormShow` selects it and `btnConfirmarClick` rejects it.
constexpr const char* kQ_Motivo = R"SQL(SELECT /*PRG# 0263*/ SEQUENCIAL_MOTIVO_CANCELAMENTO, DESCRICAO
  FROM ORVEK_VEN.MOTIVO_CANCELAMENTO
 WHERE SEQUENCIAL_MOTIVO_CANCELAMENTO <> 1
 UNION ALL
SELECT 0, ' ' FROM DUAL
 ORDER BY 1)SQL";

constexpr const char* kQ_Pedido = R"SQL(SELECT /*PRG# 0263*/ P.ID_LINK, P.ORDER_NUMBER_LINK, E.TIPO, E.TIPO_INTEGRACAO_API
  FROM ORVEK_VEN.PEDIDO P
  JOIN ORVEK_FIN.ESPECIE_COBRANCA E ON E.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA
 WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO)SQL";

// The block commits by itself, so the cancellation is final as soon as `ExecSQL` returns and
// nothing done later in the form can roll it back.
constexpr const char* kCancelar =
    " BEGIN /*PRG# 0263*/ \n"
    "   orvek_ven.pkg_pedido.cancelar(:sequencial_pedido, :data, :sequencial_motivo ); \n"
    "   COMMIT;  \n"
    " END;       ";

// Writes a whole key without decimals: 1234567.0 becomes "1234567", where `std::to_string` on the
// double would give "1234567.000000". A whole value must fit in a `long long`.
std::string Decimal(double v) {
    if (v == std::floor(v)) return std::to_string(static_cast<long long>(v));
    return core::Variant(v).toString();
}

// Runs one gateway step; an error raised out of it carries the step's name.
template <class F>
void Etapa(const std::string& prefixo, F&& chamada) {
    try {
        chamada();
    } catch (const core::Abort&) {
        // This handler has to stay ahead of the general one, so that an Abort passes through
        // unchanged and is not turned into an error with a prefix.
        throw;
    } catch (const std::exception& e) {
        throw core::Exception(prefixo + "\r" + e.what());
    }
}

}  // namespace

TF_DigitacaoPedidoCancelamento::TF_DigitacaoPedidoCancelamento(ui::Component* owner)
    : TF_Single_Form5(owner, "F_DigitacaoPedidoCancelamento") {
    SetCaption("Motivo Cancelamento Pedido");
    SetClientSize(420, 110);
    Q_Motivo.Name = "Q_Motivo";
    Q_Motivo.SQL().setText(kQ_Motivo);
    Q_Pedido.Name = "Q_Pedido";
    Q_Pedido.SQL().setText(kQ_Pedido);
    dsMotivo = new ui::DataSource(this, "dsMotivo", &Q_Motivo);
    btnConfirmar = AddToolBarButton("btnConfirmar", "&Confirmar");
    btnConfirmar->SetHint("Confirmar o Cancelamento");
    B_Sair->SetHint("Fechar tela");
    auto* rotulo = new ui::Label(this, this, "Label1", "Motivo");
    rotulo->SetBounds(8, 56, 50, 18);
    cmbMotivo = new ui::LookupComboBox(this, this, "cmbMotivo");
    cmbMotivo->KeyField = "SEQUENCIAL_MOTIVO_CANCELAMENTO";
    cmbMotivo->ListField = "DESCRICAO";
    cmbMotivo->SetListSource(dsMotivo);
    cmbMotivo->SetBounds(60, 52, 350, 22);
    ui::InheritedFirst(OnShow, [this] { FormShow(); });
    btnConfirmar->OnClick = [this] { btnConfirmarClick(); };
}

void TF_DigitacaoPedidoCancelamento::FormShow() {
    // "Confirmar" at the left edge, "Sair" right after it.
    btnConfirmar->SetLeft(1);
    B_Sair->SetLeft(btnConfirmar->Left() + btnConfirmar->Width());
    // Closing first makes the reasons be read again each time the form is shown; the combo is
    // reloaded only after the query is open.
    Q_Motivo.Close();
    Q_Motivo.Open();
    cmbMotivo->Reload();
    cmbMotivo->SetKeyValue(core::Variant(0));
}

void TF_DigitacaoPedidoCancelamento::btnConfirmarClick() {
    const core::Variant motivo = cmbMotivo->KeyValue();
    // Null, empty and 0 all mean that no reason was chosen. The Abort leaves before any gateway
    // call, and the form stays open for another try.
    if (motivo.isNullOrEmpty() || motivo.toDouble() == 0) {
        ui::MessageDlg("É Necessário Informar o Motivo de Cancelamento!", ui::MsgDlgType::Warning, ui::mbOK);
        throw core::Abort();
    }
    // An earlier click may have recorded a refused void and then failed on the link deletion.
    // Without this the old refusal would show up again in the next warning.
    recusasCartao_.clear();
    if (CancelaPagamentoCartao(Decimal(pedido))) {
        db::Query q("Data_Base");
        q.SQL().setText(kCancelar);
        q.ParamByName("sequencial_pedido") = core::Variant(pedido);
        q.ParamByName("data") = core::Variant(RetornaDataServidor());
        q.ParamByName("sequencial_motivo") = motivo;
        q.ExecSQL();
        if (!recusasCartao_.empty()) {
            std::string texto = "O pedido foi cancelado, mas a Cielo não confirmou o estorno do pagamento:";
            for (const std::string& r : recusasCartao_) texto += "\r" + r;
            texto += "\rCancele a transação do cartão manualmente.";
            ui::MessageDlg(texto, ui::MsgDlgType::Warning, ui::mbOK);
        }
    }
    B_SairClick();
}

// Returns false only for a card order whose integration type is not 1. True covers orders with
// nothing to undo as well as those where the gateway refused, so the caller must look at
// `recusasCartao_` too.
bool TF_DigitacaoPedidoCancelamento::CancelaPagamentoCartao(const std::string& pedidoTexto) {
    Q_Pedido.Close();
    Q_Pedido.ParamByName("SEQUENCIAL_PEDIDO") = core::Variant(pedidoTexto);
    Q_Pedido.Open();
    if (Q_Pedido.IsEmpty() || Q_Pedido.FieldByName("TIPO").AsString() != "CT") return true;
    // A card species the gateway client does not serve: say so instead of closing silently.
    if (Q_Pedido.FieldByName("TIPO_INTEGRACAO_API").AsInteger() != 1) {
        ui::MessageDlg("Espécie de Cobrança não configurada para Checkout Cielo, Verifique. O pedido não foi cancelado.",
                       ui::MsgDlgType::Warning, ui::mbOK);
        return false;
    }
    if (Q_Pedido.FieldByName("ID_LINK").AsString().empty()) return true;
    std::string numero = Q_Pedido.FieldByName("ORDER_NUMBER_LINK").AsString();
    // Without a stored order number the gateway is asked for it through the link. If the answer is
    // not "OK", `numero` stays empty, the void is skipped and only the link deletion is tried.
    if (numero.empty()) {
        Etapa("Erro cancelamento Cielo (ConsultarPagamentoIDLink) ", [&] {
            std::string resposta, resultado;
            servicos_pedido::ConsultarPagamentoIDLink(pedidoTexto, resposta, resultado);
            if (resultado == "OK") servicos_pedido::getCamposJsonString(resposta, "orderNumber", numero);
        });
    }
    // The gateway's refusal of the void or of the link deletion does not keep the order: a link
    // already gone could otherwise never be cancelled. The user is told, to void the card by hand.
    if (!numero.empty()) {
        std::string resultado;
        Etapa("Erro cancelamento Cielo (CancelarTransacao) ", [&] {
            std::string resposta;
            servicos_pedido::CancelarTransacao(pedidoTexto, resposta, resultado);
        });
        if (resultado != "OK") recusasCartao_.push_back("Cancelamento da transação: " + resultado);
    }
    // The deletion is tried even after a refused void, so one cancellation can record two
    // refusals.
    std::string resultado;
    Etapa("Erro cancelamento Cielo(ExcluirLinkPagamento) ", [&] {
        std::string resposta;
        servicos_pedido::ExcluirLinkPagamento(pedidoTexto, resposta, resultado);
    });
    if (resultado != "OK") recusasCartao_.push_back("Exclusão do link de pagamento: " + resultado);
    return true;
}
