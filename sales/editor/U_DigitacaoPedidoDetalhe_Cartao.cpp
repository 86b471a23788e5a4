// The card payment link of an order charged by card, and the history of its transactions.
#include "platform/core/Exceptions.h"
#include "platform/ui/Busy.h"
#include "platform/ui/Dialogs.h"
#include "sales/editor/U_DigitacaoPedidoDetalhe.h"
#include "sales/editor/U_HistoricoTransacaoPagamento.h"
#include "sales/rules/U_ServicosPedido.h"

namespace {

constexpr const char* kQ_EspecieCobranca =
    "SELECT /*PRG# 0263*/ ID_ESPECIE_COBRANCA, TIPO, TIPO_INTEGRACAO_API FROM ORVEK_FIN.ESPECIE_COBRANCA"
    " WHERE ID_ESPECIE_COBRANCA = :ID_ESPECIE_COBRANCA";

const std::string kErroCielo = "Erro ao comunicar com a Cielo \r";

}  // namespace

void TF_DigitacaoPedidoDetalhe::GeraSuperLinkCartao() {
    db::Query& p = Pedido();
    // The gateway client reads and updates the order on its own connection: what this editor
    // holds must be committed first, or its update would wait on our lock.
    if (editando()) GravaEEdita();
    Q_EspecieCobranca.Close();
    Q_EspecieCobranca.SQL().setText(kQ_EspecieCobranca);
    Q_EspecieCobranca.ParamByName("ID_ESPECIE_COBRANCA") = p.FieldByName("ID_ESPECIE_COBRANCA").Value();
    Q_EspecieCobranca.Open();
    if (Q_EspecieCobranca.IsEmpty() || Q_EspecieCobranca.FieldByName("TIPO").AsString() != "CT" ||
        Q_EspecieCobranca.FieldByName("TIPO_INTEGRACAO_API").AsInteger() != 1)
        return;
    const core::Variant chave = p.FieldByName("SEQUENCIAL_PEDIDO").Value();
    // One link per order: a second close after a reopen must not create another live link.
    db::Query link("Data_Base");
    link.SQL().setText("SELECT ID_LINK FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :P");
    link.ParamByName("P") = chave;
    link.Open();
    if (!link.IsEmpty() && !link.FieldByName("ID_LINK").AsString().empty()) return;
    // The close is validated before the link exists, so a refused close leaves no live link.
    db::Query valida("Data_Base");
    valida.SQL().setText("SELECT ORVEK_VEN.PKG_PEDIDO.VALIDAR_PEDIDO(:P) ERRO FROM DUAL");
    valida.ParamByName("P") = chave;
    valida.Open();
    const std::string erro = valida.FieldByName("ERRO").AsString();
    if (!erro.empty()) throw core::DatabaseError(20001, "ORA-20001: " + erro);
    std::string resultado;
    try {
        std::string json;
        // No cancel: a link the gateway made while we stopped listening would be a live link
        // the order does not know.
        ui::BusyOperation ocupado("Gerando o link de pagamento com a operadora do cartão");
        resultado = servicos_pedido::CriarLinkPagamento(chave.toString(), json);
    } catch (const std::exception& e) {
        throw core::Exception(kErroCielo + e.what());
    }
    if (resultado != "OK") throw core::Exception(kErroCielo + resultado);
}

bool TF_DigitacaoPedidoDetalhe::ExcluiSuperLinkCartao() {
    db::Query& p = Pedido();
    Q_EspecieCobranca.Close();
    Q_EspecieCobranca.SQL().setText(kQ_EspecieCobranca);
    Q_EspecieCobranca.ParamByName("ID_ESPECIE_COBRANCA") = p.FieldByName("ID_ESPECIE_COBRANCA").Value();
    Q_EspecieCobranca.Open();
    if (Q_EspecieCobranca.IsEmpty() || Q_EspecieCobranca.FieldByName("TIPO").AsString() != "CT") return false;
    db::Query q("Data_Base");
    q.SQL().setText("SELECT ORDER_NUMBER_LINK FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :P");
    q.ParamByName("P") = p.FieldByName("SEQUENCIAL_PEDIDO").Value();
    q.Open();
    if (!q.IsEmpty() && !q.FieldByName("ORDER_NUMBER_LINK").AsString().empty())
        throw core::Exception(
            "Operação não permitida! Não é permitido Reabrir e/ou Alterar um Pedido que possui Pagamento por meio de Cartão de Crédito, "
            "porque já foi enviado Requisição de Pré-Autorização para a Operadora do Cartão!");
    if (Q_EspecieCobranca.FieldByName("TIPO_INTEGRACAO_API").AsInteger() != 1) return false;
    std::string resposta, resultado;
    try {
        ui::BusyOperation ocupado("Excluindo o link de pagamento na operadora do cartão");
        servicos_pedido::ExcluirLinkPagamento(p.FieldByName("SEQUENCIAL_PEDIDO").AsString(), resposta, resultado);
    } catch (const std::exception& e) {
        throw core::Exception(kErroCielo + e.what());
    }
    if (resultado != "OK") throw core::Exception(kErroCielo + resultado);
    return false;
}

void TF_DigitacaoPedidoDetalhe::btnSituacaoPagamentoClick() {
    auto* dialogo = ui::CreateForm<TF_HistoricoTransacaoPagamento>(this);
    F_HistoricoTransacaoPagamento = dialogo;
    try {
        dialogo->SetSequencialPedido(Pedido().FieldByName("SEQUENCIAL_PEDIDO").AsFloat());
        dialogo->ShowModal();
    } catch (...) {
        F_HistoricoTransacaoPagamento = nullptr;
        dialogo->Free();
        throw;
    }
    F_HistoricoTransacaoPagamento = nullptr;
    dialogo->Free();
}
