// TFilter: the OK/Cancel dialog base (the login confirmations derive from it): Enter as Tab,
// both buttons only close the form. A caller that needs to know which one closed it reads a
// field the descendant sets.
#pragma once
#include <string>

#include "platform/ui/Form.h"
#include "platform/ui/StdCtrls.h"

class TFilter : public ui::Form {
public:
    TFilter(ui::Component* owner, std::string name = "Filter");
    std::string ClassName() const override { return "TFilter"; }

    ui::Panel* Panel_ToolBar;
    ui::Panel* ToolBar1;
    ui::SpeedButton* B_OK;
    ui::SpeedButton* B_Cancela;

    void B_OKClick();
    void B_CancelaClick();
    void FormKeyPress(char16_t& key);
};
