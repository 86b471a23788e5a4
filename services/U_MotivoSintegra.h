// TF_MotivoSintegra ("Motivo para Liberação do Pedido"): the reason for releasing an order held
// by the registry check. It ends with `ok` true only when the user confirmed with a reason;
// Ok with an empty memo warns "Informe um Motivo!" and stays open.
#pragma once
#include "frame/C_Form5.h"
#include "platform/ui/StdCtrls.h"

class TF_MotivoSintegra : public TF_Single_Form5 {
public:
    TF_MotivoSintegra(ui::Component* owner, std::string name = "F_MotivoSintegra");
    std::string ClassName() const override { return "TF_MotivoSintegra"; }

    ui::Memo* Memo1;
    ui::SpeedButton* SpeedButton1;
    bool ok = false;

    void FormShow();
    void B_SairClick();
    void SpeedButton1Click();
    void FormClose(ui::CloseAction& action);
};

extern TF_MotivoSintegra* F_MotivoSintegra;
