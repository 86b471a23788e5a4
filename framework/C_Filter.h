// `TFilter`: the OK/Cancel dialog base; Enter moves to the next control. Neither button sets a
// modal result: a descendant that needs to know sets a field of its own.
#pragma once
#include <string>

#include "framework/ToolBar.h"
#include "platform/ui/Form.h"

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
