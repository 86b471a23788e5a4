// `TNumEdit`: the entry field for numbers. Focused it shows the plain number for typing;
// unfocused it paints the number formatted (thousands separators, `Decimals` places). It takes
// only digits, one decimal separator and a sign, at most `Decimals` decimals, and keeps the
// focus while its value is outside [MinValue, MaxValue] (both 0: no range). It never scrolls
// sideways: the typed text cannot grow beyond the visible width.
#pragma once
#include <string>

#include "framework/NumEditRules.h"
#include "platform/ui/StdCtrls.h"

class TNumEdit : public ui::Edit {
public:
    TNumEdit(ui::Component* owner, ui::Control* parent, std::string name);
    std::string ClassName() const override { return "TNumEdit"; }

    ui::Alignment GetAlignment() const { return alignment_; }
    void SetAlignment(ui::Alignment a);
    int Decimals() const { return rules_.decimals; }
    void SetDecimals(int decimals);
    double MaxValue() const { return rules_.maxValue; }
    void SetMaxValue(double v) { rules_.maxValue = v; }
    double MinValue() const { return rules_.minValue; }
    void SetMinValue(double v) { rules_.minValue = v; }
    bool ShowSeparator() const { return rules_.showSeparator; }
    void SetShowSeparator(bool show);
    double Value() const;
    void SetValue(double value);

    ui::NotifyEvent OnOutOfRange;

    // What the control paints while it does not have the focus.
    std::string DisplayText() const { return rules_.DisplayText(Value()); }

    void DoEnter() override;
    void DoExit() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    // The key as the number rules let it through, before the width check.
    void FilteredKeyPress(QKeyEvent* e);
    // The width the text may take without scrolling, and whether a text fits in it.
    int VisibleTextWidth() const;
    bool TextFits(const QString& text) const;

    framework::NumEditRules rules_;
    ui::Alignment alignment_ = ui::Alignment::Right;
};
