/*
 * Builds a small dialog and wires its events in the constructor: a white strip on top holds the
 * two buttons, and the form's key handler turns Enter into Tab. The handlers are non-virtual
 * members reached through lambdas, so a descendant changes what a button does by assigning a new
 * OnClick after this constructor has run.
 */
#include "frame/C_Filter.h"

#include <QColor>

TFilter::TFilter(ui::Component* owner, std::string name) : ui::Form(owner, std::move(name)) {
    SetCaption("Filter");
    SetBorderStyle(ui::BorderStyle::Single);
    Position = ui::Position::ScreenCenter;
    KeyPreview = true;

    Panel_ToolBar = new ui::Panel(this, this, "Panel_ToolBar");
    Panel_ToolBar->SetAlign(ui::Align::Top);
    Panel_ToolBar->SetHeight(37);
    Panel_ToolBar->SetColor(Qt::white);
    Panel_ToolBar->SetBevelOuter(ui::Bevel::None);
    ToolBar1 = new ui::Panel(this, Panel_ToolBar, "ToolBar1");
    ToolBar1->SetAlign(ui::Align::Client);
    ToolBar1->SetColor(Qt::white);
    ToolBar1->SetBevelOuter(ui::Bevel::None);

    B_OK = new ui::SpeedButton(this, ToolBar1, "B_OK", "&OK");
    B_OK->SetBounds(1, 5, 70, 26);
    B_Cancela = new ui::SpeedButton(this, ToolBar1, "B_Cancela", "&Cancela");
    // Left edge 71 is B_OK's 1 plus its width of 70, so the two touch.
    B_Cancela->SetBounds(71, 5, 70, 26);

    B_OK->OnClick = [this] { B_OKClick(); };
    B_Cancela->OnClick = [this] { B_CancelaClick(); };
    OnKeyPress = [this](char16_t& key) { FormKeyPress(key); };
}

void TFilter::B_OKClick() { Close(); }

void TFilter::B_CancelaClick() { Close(); }

void TFilter::FormKeyPress(char16_t& key) {
    if (key == u'\r') EnterAsTab(key);
}
