// `TF_Global_Form5`: the visual base of the plain dialogs, a white tool strip along the top and
// a placeholder title. It adds no behaviour.
#pragma once
#include <string>

#include "framework/ToolBar.h"
#include "platform/ui/Form.h"

class TF_Global_Form5 : public ui::Form {
public:
    TF_Global_Form5(ui::Component* owner, std::string name = "F_Global_Form5");
    std::string ClassName() const override { return "TF_Global_Form5"; }

    ui::Panel* Panel_ToolBar;
    ui::Panel* Bevel_Panel;
    ui::Panel* Panel_TopToolBar;
    ui::Panel* ToolBar1;
};
