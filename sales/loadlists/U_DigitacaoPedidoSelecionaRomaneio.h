// `TF_DigitacaoPedidoSelecionaRomaneio` ("Selecione o Romaneio"): the user chooses an existing
// load list (unsealed, of the last 90 days, of a team or region of its owner) to add orders to.
// "&Ok" (or Enter) writes the number into the builder that opened it; "&Cancel", and closing
// the window by its frame, leave `cancela` true and write nothing.
#pragma once
#include <string>

#include "frame/C_Form5.h"
#include "framework/NumEdit.h"
#include "platform/ui/StdCtrls.h"

class TF_AdicionaPedidoRomaneio;

class TF_DigitacaoPedidoSelecionaRomaneio : public TF_Single_Form5 {
public:
    TF_DigitacaoPedidoSelecionaRomaneio(ui::Component* owner, std::string name = "F_DigitacaoPedidoSelecionaRomaneio");
    std::string ClassName() const override { return "TF_DigitacaoPedidoSelecionaRomaneio"; }

    ui::Label* Label1;
    TNumEdit* NumEdit1;
    ui::SpeedButton* SpeedButton1;
    ui::SpeedButton* SpeedButton3;

    std::string vFiltroDigitacaoPedido;
    bool cancela = false;
    // The builder that receives the chosen number.
    TF_AdicionaPedidoRomaneio* destino = nullptr;

    void FormCreate();
    void FormShow();
    void SpeedButton1Click();
    void B_SairClick();
    void SpeedButton3Click();

    // The statement of the current variant (team or region).
    std::string SqlRomaneios() const;
};
