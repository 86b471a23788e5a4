// The visual control (the original's TControl/TWinControl): a component that is also a Qt
// widget. Owner and parent are separate, as in the original: the owner frees the control, the
// parent shows it. Handlers are plain callables bound by the form that builds the control:
//     B_Grava->OnClick = [this] { B_GravaClick(); };
#pragma once
#include <QColor>
#include <functional>
#include <string>

#include "platform/ui/Component.h"
#include "platform/ui/Keys.h"

class QWidget;

namespace ui {

class Form;
class PopupMenu;

using NotifyEvent = std::function<void()>;
using KeyEvent = std::function<void(Word& key, ShiftState shift)>;
using KeyPressEvent = std::function<void(char16_t& key)>;

enum class Align { None, Top, Bottom, Left, Right, Client };

class Control : public Component {
public:
    Control(Component* owner, QWidget* self, std::string name);
    ~Control() override;

    QWidget* Widget() const { return self_; }
    // Where child controls go (a scroll box's or page's inner area).
    virtual QWidget* ClientWidget() const { return self_; }
    static QWidget* ParentWidget(Control* parent) { return parent ? parent->ClientWidget() : nullptr; }
    // The control whose Qt widget contains a widget (itself or an inner part), or nullptr.
    static Control* Of(QWidget* widget);

    Control* Parent() const;
    Form* ParentForm() const;
    // Child controls in creation (tab) order.
    int ControlCount() const;
    Control* Controls(int index) const;

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetBounds(int left, int top, int width, int height);
    void SetLeft(int v);
    void SetTop(int v);
    void SetWidth(int v);
    void SetHeight(int v);
    Align GetAlign() const { return align_; }
    void SetAlign(Align a);

    bool Visible() const;
    virtual void SetVisible(bool v);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Enabled() const;
    void SetEnabled(bool v);
    std::string Hint() const;
    void SetHint(const std::string& hint);
    void SetColor(const QColor& c);
    QColor Color() const;
    void SetFontColor(const QColor& c);
    void SetFontBold(bool bold);
    void SetFont(const std::string& family, int pointSize);

    // The text a user reads on the control: a caption or an edit's text.
    virtual std::string Caption() const { return {}; }
    virtual void SetCaption(const std::string&) {}

    // Focus. SetFocus runs the exit of the focused control and the entry of this one; what
    // they throw reaches the caller and the focus stays where it was.
    bool CanFocus() const;
    bool Focused() const;
    void SetFocus();

    // The popup menu (the original's PopupMenu property); set it with SetPopupMenu.
    ui::PopupMenu* ContextMenu = nullptr;

    NotifyEvent OnEnter;
    NotifyEvent OnExit;
    NotifyEvent OnClick;
    NotifyEvent OnDblClick;
    KeyEvent OnKeyDown;
    KeyEvent OnKeyUp;
    KeyPressEvent OnKeyPress;

    // Entry and exit as the focus moves; data-aware controls write their field on exit first.
    virtual void DoEnter();
    virtual void DoExit();
    // A click as the user would make it (runs OnClick).
    virtual void Click();
    // Whether a mouse release over the control is a click (buttons raise theirs themselves).
    virtual bool ClicksOnMouseRelease() const { return true; }
    // Enter-as-Tab in this control: true when the control dealt with Enter itself (a memo keeps
    // it for a new line, a grid moves its column); false lets the form move the focus.
    virtual bool EnterAsTab() { return false; }
    // Whether Enter belongs to the control rather than to the form's default button.
    virtual bool WantsReturn() const { return false; }

private:
    QWidget* self_;
    Align align_ = Align::None;
};

// Arranges the aligned children of a widget (top, bottom, left, right, then client).
void RealignChildren(QWidget* parent);

}  // namespace ui
