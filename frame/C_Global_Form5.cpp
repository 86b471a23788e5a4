/*
 * Lays out the tool bar strip that the plain dialogs share and hands out its buttons from left to
 * right. Panel_ToolBar holds the bottom line, a top margin and ToolBar1, which in turn holds the
 * separator and the buttons. Descendants call AddToolBarButton in the order in which the buttons
 * should appear.
 */
#include "frame/C_Global_Form5.h"

#include <QColor>

TF_Global_Form5::TF_Global_Form5(ui::Component* owner, std::string name) : ui::Form(owner, std::move(name)) {
    SetCaption("<Inserir um Título>");
    SetBorderStyle(ui::BorderStyle::Single);
    Position = ui::Position::ScreenCenter;

    Panel_ToolBar = new ui::Panel(this, this, "Panel_ToolBar");
    Panel_ToolBar->SetAlign(ui::Align::Top);
    Panel_ToolBar->SetHeight(37);
    Panel_ToolBar->SetColor(Qt::white);
    Panel_ToolBar->SetBevelOuter(ui::Bevel::None);

    Bevel_Panel = new ui::Panel(this, Panel_ToolBar, "Bevel_Panel");
    Bevel_Panel->SetAlign(ui::Align::Bottom);
    Bevel_Panel->SetHeight(1);
    Bevel_Panel->SetColor(QColor(160, 160, 160));
    Bevel_Panel->SetBevelOuter(ui::Bevel::None);

    Panel_TopToolBar = new ui::Panel(this, Panel_ToolBar, "Panel_TopToolBar");
    Panel_TopToolBar->SetAlign(ui::Align::Top);
    Panel_TopToolBar->SetHeight(5);
    Panel_TopToolBar->SetColor(Qt::white);
    Panel_TopToolBar->SetBevelOuter(ui::Bevel::None);

    // Takes what the other two panels leave: 37 less 1 and 5 is 31, enough for buttons 26 high.
    ToolBar1 = new ui::Panel(this, Panel_ToolBar, "ToolBar1");
    ToolBar1->SetAlign(ui::Align::Client);
    ToolBar1->SetColor(Qt::white);
    ToolBar1->SetBevelOuter(ui::Bevel::None);

    Panel_Separador = new ui::Panel(this, ToolBar1, "Panel_Separador");
    Panel_Separador->SetBounds(0, 0, 1, 26);
    Panel_Separador->SetColor(QColor(160, 160, 160));
    Panel_Separador->SetBevelOuter(ui::Bevel::None);
}

// The first button starts at 1, just past the separator, and the next ones at 71 and 141; the form
// owns them.
ui::SpeedButton* TF_Global_Form5::AddToolBarButton(const std::string& name, const std::string& caption) {
    auto* b = new ui::SpeedButton(this, ToolBar1, name, caption);
    b->SetBounds(nextButtonLeft_, 0, 70, 26);
    nextButtonLeft_ += 70;
    return b;
}
