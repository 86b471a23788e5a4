// TCieloCheckout: the card payment link of a sales order at the checkout gateway, through the
// REST integration connection. Every operation takes the order key SEQUENCIAL_PEDIDO as text
// (text that is no number counts as 0), receives the gateway's answer text in AJsonRetorno and
// returns "OK" or the error text; none raises. Each runs on a fresh TCorvantaCheckoutConn, in
// auto-commit: what one step wrote (the pre-authorisation refresh, a renewed token, the log
// row) stays when a later step fails.
//
// Order entry calls CriarLinkPagamento, ConsultarPagamentoIDLink, CancelarTransacao,
// ExcluirLinkPagamento and getCamposJsonString; the others have no caller in the system.
#pragma once
#include <memory>
#include <string>

#include "services/CorvantaCheckout.API.Conn.h"

class TCieloCheckout {
public:
    TCieloCheckout();
    ~TCieloCheckout();

    // Posts the order as one product; stores ID_LINK, URL_LINK, SITUACAO 'E', CARTAO_SITUACAO
    // 'P' and a history row 'A'.
    std::string CriarLinkPagamento(const std::string& AIdPedido, std::string& AJsonRetorno);
    std::string AtualizarLinkPagamento(const std::string& AIdPedido, std::string& AJsonRetorno);
    std::string ConsultarLinkPagamento(const std::string& AIdPedido, std::string& AJsonRetorno);
    // Deletes the link; clears ID_LINK and URL_LINK, CARTAO_SITUACAO 'C', history row 'C'.
    // Without the resource configured it refuses ("... recurso não configurado ...") and
    // changes nothing: the link would stay live at the gateway.
    std::string ExcluirLinkPagamento(const std::string& AIdPedido, std::string& AJsonRetorno);
    // The payments made through the link; stores the order number, the card state and a row.
    std::string ConsultarPagamentoIDLink(const std::string& AIdPedido, std::string& AJsonRetorno);
    std::string ConsultarPagamentoCheckoutOrderNumber(const std::string& AIdPedido, std::string& AJsonRetorno);
    std::string CapturarTransacao(const std::string& AIdPedido, std::string& AJsonRetorno);
    // Voids the card transaction. CARTAO_SITUACAO 'C' and a void row only when the gateway's
    // status says the charge no longer stands (voided; denied or expired, nothing charged);
    // any other status returns an error text and changes nothing.
    std::string CancelarTransacao(const std::string& AIdPedido, std::string& AJsonRetorno);

    // The order's authorisation still holds (history rows 'A', latest VIGENCIA_AUTORIZACAO, else
    // DATA_ENTREGA, not before the server's now). Runs on the operation's connection.
    bool VigenciaAutorizacao(TCorvantaCheckoutConn& conn, double sequencialPedido);

    struct Operacao;

private:
    std::string Executa(const Operacao& op, const std::string& AIdPedido, std::string& AJsonRetorno);
};

// The status word of the gateway as its code: 1 pending, 2 paid, 3 denied, 4 expired,
// 5 cancelled/voided, 6 not finished, 7 authorised, 8 chargeback, 0 anything else.
int StatusCheckout(const std::string& palavra);
