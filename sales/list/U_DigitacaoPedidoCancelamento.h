// `TF_DigitacaoPedidoCancelamento` ("Motivo Cancelamento Pedido"): asks the cancellation reason,
// undoes the card payment of an order paid through a payment link, and cancels the order.
#pragma once
#include <string>
#include <vector>
#include "frame/C_Form5.h"
#include "platform/db/Query.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"

class TF_DigitacaoPedidoCancelamento : public TF_Single_Form5 {
public:
    explicit TF_DigitacaoPedidoCancelamento(ui::Component* owner);
    std::string ClassName() const override { return "TF_DigitacaoPedidoCancelamento"; }

    double pedido = 0;
    db::Query Q_Motivo{"Data_Base"};
    db::Query Q_Pedido{"Data_Base"};
    ui::DataSource* dsMotivo;
    ui::LookupComboBox* cmbMotivo;
    ui::SpeedButton* btnConfirmar;

    void FormShow();
    void btnConfirmarClick();
    // True when the order may be cancelled now (no card payment left at the gateway).
    bool CancelaPagamentoCartao(const std::string& pedidoTexto);

private:
    // What the gateway answered to a void or a link deletion it did not do, in order.
    std::vector<std::string> recusasCartao_;
};
