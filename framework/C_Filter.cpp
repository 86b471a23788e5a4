/*
 * Builds a centred dialog with a fixed border and two buttons that both just close it, and hands
 * key presses to EnterAsTab.
 */
#include "framework/C_Filter.h"

TFilter::TFilter(ui::Component* owner, std::string name) : ui::Form(owner, std::move(name)) {
    SetCaption("Filter");
    SetBorderStyle(ui::BorderStyle::Single);
    Position = ui::Position::ScreenCenter;
    // Lets the form receive key presses before the focused control, which FormKeyPress needs to
    // turn Enter into a move.
    KeyPreview = true;
    framework::ToolStrip strip = framework::MakeToolStrip(this);
    Panel_ToolBar = strip.panel;
    ToolBar1 = strip.bar;
    B_OK = framework::AddToolButton(this, ToolBar1, "B_OK", "&OK");
    B_Cancela = framework::AddToolButton(this, ToolBar1, "B_Cancela", "&Cancela");

    B_OK->OnClick = [this] { B_OKClick(); };
    B_Cancela->OnClick = [this] { B_CancelaClick(); };
    OnKeyPress = [this](char16_t& key) { FormKeyPress(key); };
}

void TFilter::B_OKClick() { Close(); }

void TFilter::B_CancelaClick() { Close(); }

void TFilter::FormKeyPress(char16_t& key) { EnterAsTab(key); }
