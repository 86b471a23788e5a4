// TF_Global_Form5: the visual base of the plain dialogs: a white tool bar strip with a bottom
// line and a placeholder title. No behaviour of its own.
#pragma once
#include <string>

#include "platform/ui/Form.h"
#include "platform/ui/StdCtrls.h"

class TF_Global_Form5 : public ui::Form {
public:
    TF_Global_Form5(ui::Component* owner, std::string name = "F_Global_Form5");
    std::string ClassName() const override { return "TF_Global_Form5"; }

    ui::Panel* Panel_ToolBar;
    ui::Panel* Panel_TopToolBar;
    ui::Panel* Bevel_Panel;
    ui::Panel* ToolBar1;
    ui::Panel* Panel_Separador;  // the 1-pixel separator ahead of the buttons

protected:
    // A speed button of the tool bar (70 by 26), placed after the ones already there.
    ui::SpeedButton* AddToolBarButton(const std::string& name, const std::string& caption);

private:
    int nextButtonLeft_ = 1;
};
