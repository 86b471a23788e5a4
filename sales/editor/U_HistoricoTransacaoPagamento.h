// `TF_HistoricoTransacaoPagamento` ("Histórico Transação Pagamento"): the card transactions the
// payment gateway recorded for one order, oldest first, read-only.
#pragma once
#include "frame/C_Form5.h"
#include "platform/db/Query.h"
#include "platform/ui/DataLink.h"
#include "platform/ui/Grid.h"

class TF_HistoricoTransacaoPagamento : public TF_Single_Form5 {
public:
    explicit TF_HistoricoTransacaoPagamento(ui::Component* owner);
    std::string ClassName() const override { return "TF_HistoricoTransacaoPagamento"; }

    db::Query Q_HistoricoTransacaoPagamento{"Data_Base"};
    ui::DataSource* DS_HistoricoTransacaoPagamento;
    ui::Grid* cxGridHistorico;
    double VSequencialPedido = 0;

    void SetSequencialPedido(double pedido) { VSequencialPedido = pedido; }
    void FormShow();
    void Q_HistoricoTransacaoPagamentoAfterOpen();
};

extern TF_HistoricoTransacaoPagamento* F_HistoricoTransacaoPagamento;
