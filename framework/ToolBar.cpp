#include "framework/ToolBar.h"

#include <QColor>
#include <QFontMetrics>
#include <algorithm>

namespace framework {

namespace {
constexpr int kButtonWidth = 70;
constexpr int kButtonHeight = 26;
}  // namespace

ToolStrip MakeToolStrip(ui::Control* form) {
    ToolStrip s;
    s.panel = new ui::Panel(form, form, "Panel_ToolBar");
    s.panel->SetBevelOuter(ui::Bevel::None);
    s.panel->SetColor(Qt::white);
    s.panel->SetHeight(37);
    s.panel->SetAlign(ui::Align::Top);
    s.topStrip = new ui::Panel(form, s.panel, "Panel_TopToolBar");
    s.topStrip->SetBevelOuter(ui::Bevel::None);
    s.topStrip->SetColor(Qt::white);
    s.topStrip->SetHeight(5);
    s.topStrip->SetAlign(ui::Align::Top);
    s.bevel = new ui::Panel(form, s.panel, "Bevel_Panel");
    s.bevel->SetBevelOuter(ui::Bevel::Lowered);
    s.bevel->SetHeight(2);
    s.bevel->SetAlign(ui::Align::Bottom);
    s.bar = new ui::Panel(form, s.panel, "ToolBar1");
    s.bar->SetBevelOuter(ui::Bevel::None);
    s.bar->SetColor(Qt::white);
    s.bar->SetAlign(ui::Align::Client);
    auto* separator = new ui::Panel(form, s.bar, "Panel_Separador");
    separator->SetBevelOuter(ui::Bevel::None);
    separator->SetBounds(0, 0, 1, kButtonHeight);
    return s;
}

ui::SpeedButton* AddToolButton(ui::Control* form, ui::Panel* bar, const std::string& name,
                               const std::string& caption, const std::string& hint) {
    auto* b = new ui::SpeedButton(form, bar, name, caption);
    b->SetHint(hint);
    b->SetFontBold(true);
    b->SetFontColor(QColor(0, 0, 128));
    b->SetLayout(ui::ButtonLayout::GlyphTop);
    b->SetFlat(true);
    // A longer caption widens its button rather than being cut.
    const QString shown = QString::fromStdString(caption).remove(QLatin1Char('&'));
    const int width = std::max(kButtonWidth, QFontMetrics(b->font()).horizontalAdvance(shown) + 10);
    b->SetBounds(0, 0, width, kButtonHeight);
    ArrangeToolBar(bar);
    return b;
}

void FitToolButton(ui::SpeedButton* button) {
    // The mnemonic's ampersand is not drawn; a doubled one is.
    QString caption = button->text();
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QChar(0x01), QLatin1Char('&'));
    constexpr int kMargins = 12;
    const int needed = QFontMetrics(button->font()).horizontalAdvance(caption) + kMargins;
    button->SetBounds(button->Left(), button->Top(), std::max(kButtonWidth, needed), kButtonHeight);
}

void ArrangeToolBar(ui::Panel* bar) {
    int left = 0;
    for (int i = 0; i < bar->ControlCount(); ++i) {
        ui::Control* c = bar->Controls(i);
        if (!c->Visible() && bar->Visible()) continue;
        c->SetBounds(left, 0, c->Width(), kButtonHeight);
        left += c->Width();
    }
}

}  // namespace framework
