// The white tool strip that the framework's forms share: a panel along the top with its buttons
// laid out left to right (70 by 26 pixels), hidden buttons taking no room.
#pragma once
#include <string>

#include "platform/ui/StdCtrls.h"

namespace framework {

struct ToolStrip {
    ui::Panel* panel = nullptr;     // `Panel_ToolBar`
    ui::Panel* topStrip = nullptr;  // `Panel_TopToolBar`
    ui::Panel* bevel = nullptr;     // `Bevel_Panel`
    ui::Panel* bar = nullptr;       // `ToolBar1`
};

// Builds the strip on `form` (owner and parent).
ToolStrip MakeToolStrip(ui::Control* form);

// A speed button on the bar, with caption, hint and the framework's bold navy font.
ui::SpeedButton* AddToolButton(ui::Control* form, ui::Panel* bar, const std::string& name,
                               const std::string& caption, const std::string& hint = {});

// Widens a button whose caption does not fit its 70 pixels to the caption's width; narrower
// captions keep the common width.
void FitToolButton(ui::SpeedButton* button);

// Places the bar's visible children left to right.
void ArrangeToolBar(ui::Panel* bar);

}  // namespace framework
