// `TF_DigitacaoPedidoMover` ("Mover Pedido"): shows the list's current order and moves it to
// another company the user may work in (the server cancels it in its company and recreates it
// in the destination).
#pragma once
#include "frame/C_Form5.h"
#include "platform/db/Query.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"

class TF_DigitacaoPedidoMover : public TF_Single_Form5 {
public:
    explicit TF_DigitacaoPedidoMover(ui::Component* owner);
    std::string ClassName() const override { return "TF_DigitacaoPedidoMover"; }

    db::Query Q_Empresa{"Data_Base"};
    ui::DataSource* DsQ_Empresa;
    ui::GroupBox* gbPedidoOrigem;
    ui::Label *txtEmpresa, *txtPedido, *txtAgente, *txtCliente, *txtCategoria, *txtTotalPedido;
    ui::LookupComboBox* ComboEmpresa;
    ui::ToolButton* ToolButton1;  // the toolbar's separator
    ui::SpeedButton* B_Confirmar;

    void FormShow();
    void CarregaPedidoOrigem();
    void B_ConfirmarClick();
};
