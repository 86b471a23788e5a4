// TF_Single_Form5: the plain dialog base: an exit button "&Sair", Escape to leave (through the
// shortcut menu, so it runs whatever a descendant bound to B_Sair) and Enter as Tab.
// Descendants bind their own handlers and call these first (FormDestroy last).
#pragma once
#include "frame/C_Global_Form5.h"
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
