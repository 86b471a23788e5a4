// `TF_Single_Form5`: the plain dialog. "&Sair" closes it, Escape clicks "&Sair" (so it runs
// whatever a descendant bound to that button) and Enter moves to the next control.
#pragma once
#include "framework/C_Global_Form5.h"
#include "platform/ui/Menus.h"

class TF_Single_Form5 : public TF_Global_Form5 {
public:
    TF_Single_Form5(ui::Component* owner, std::string name = "F_Single_Form5");
    std::string ClassName() const override { return "TF_Single_Form5"; }

    ui::SpeedButton* B_Sair;
    ui::PopupMenu* PopupMenu3;
    ui::MenuItem* Sair1;

    void FormCreate();
    void FormShow();
    void FormDestroy();
    void FormKeyPress(char16_t& key);
    void B_SairClick();
    void Sair1Click();
};
