/*
 * Sets up an empty, centred dialog with a fixed border and keeps the four parts of its tool strip
 * for descendants.
 */
#include "framework/C_Global_Form5.h"

TF_Global_Form5::TF_Global_Form5(ui::Component* owner, std::string name)
    : ui::Form(owner, std::move(name)) {
    SetCaption("<Inserir um Título>");
    SetBorderStyle(ui::BorderStyle::Single);
    Position = ui::Position::ScreenCenter;
    framework::ToolStrip strip = framework::MakeToolStrip(this);
    Panel_ToolBar = strip.panel;
    Bevel_Panel = strip.bevel;
    Panel_TopToolBar = strip.topStrip;
    ToolBar1 = strip.bar;
}
