/*
 * Maps geometry, alignment, colours, fonts and focus onto the Qt widget behind each control. The
 * Qt widget tree is the record of parents and children, so Parent and Controls search it instead
 * of keeping lists. Alignment travels as dynamic properties on the widgets, and one shared event
 * filter calls RealignChildren when a marked parent resizes or a child shows or hides. Focus goes
 * through Input, which the destructor tells both before and after the owned controls go.
 */
#include "platform/ui/Control.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QWidget>

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/Input.h"

namespace ui {
namespace {

// Re-aligns a parent's children when the parent resizes or an aligned child shows or hides.
class AlignWatcher : public QObject {
public:
    using QObject::QObject;
    // Returns false on every path, so the widget still handles the event itself. The same filter
    // sits on parents and on children: a resize matters only for a marked parent, a show or hide
    // concerns the widget's own parent.
    bool eventFilter(QObject* watched, QEvent* e) override {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w) return false;
        switch (e->type()) {
            case QEvent::Resize:
                if (w->property("ui_align_parent").toBool()) RealignChildren(w);
                break;
            case QEvent::ShowToParent:
            case QEvent::HideToParent:
                if (w->parentWidget()) RealignChildren(w->parentWidget());
                break;
            default: break;
        }
        return false;
    }
};

AlignWatcher* Watcher() {
    // Created on first use, when the QApplication that becomes its parent must already exist.
    // Installing it again on the same widget does not make it run twice per event.
    static AlignWatcher* w = new AlignWatcher(QCoreApplication::instance());
    return w;
}

}  // namespace

Control::Control(Component* owner, QWidget* self, std::string name)
    : Component(owner, std::move(name)), self_(self) {
    Application::EnsureQApplication();
    self_->setObjectName(QString::fromStdString(Name()));
    Input::Install();
    // Controls are visible unless hidden, also when made on a parent already on the screen
    // (Qt leaves those hidden). Only the Qt widget part exists yet, so no handler of ours runs.
    if (!self_->isWindow() && self_->parentWidget() && self_->parentWidget()->isVisible()) self_->show();
}

Control::~Control() {
    // While the owned controls go, focus moves inside this half-destroyed control must not
    // reach it as a live one.
    Input::Dying(this);
    // Component's destructor makes the same two calls, but only after this part of the object is
    // gone; here self_ is still usable while the owned controls leave.
    notifyFree();
    destroyComponents();
    Input::Forget(this);
}

// The cast goes sideways from QWidget to Control, which works because a control class inherits
// from both. Plain Qt widgets on the way up are passed over.
Control* Control::Of(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* c = dynamic_cast<Control*>(w)) return c;
    return nullptr;
}

Control* Control::Parent() const {
    // A window may have a Qt parent too, but it counts as a root here, so ParentForm does not
    // climb from one form into another.
    return self_->isWindow() ? nullptr : Of(self_->parentWidget());
}

Form* Control::ParentForm() const {
    for (const Control* c = this; c; c = c->Parent())
        if (auto* f = dynamic_cast<Form*>(const_cast<Control*>(c))) return f;
    return nullptr;
}

namespace {
// Lists direct children of the client widget only; a control inside a plain Qt widget is not
// found. The list is rebuilt on each call, so a loop over Controls(i) scans all the children at
// every step.
std::vector<Control*> ChildControls(const Control* c) {
    std::vector<Control*> out;
    for (QObject* o : c->ClientWidget()->children())
        if (auto* w = qobject_cast<QWidget*>(o))
            if (auto* child = dynamic_cast<Control*>(w)) out.push_back(child);
    return out;
}
}  // namespace

int Control::ControlCount() const { return static_cast<int>(ChildControls(this).size()); }
// An index outside 0 to ControlCount() - 1, negative ones included, throws std::out_of_range.
Control* Control::Controls(int index) const { return ChildControls(this).at(static_cast<size_t>(index)); }

int Control::Left() const { return self_->x(); }
int Control::Top() const { return self_->y(); }
int Control::Width() const { return self_->width(); }
int Control::Height() const { return self_->height(); }

void Control::SetBounds(int left, int top, int width, int height) {
    self_->setGeometry(left, top, width, height);
    // For a shown aligned control the parent's layout then overrides part of these bounds: Top and
    // Bottom keep the height, Left and Right the width, Client nothing.
    if (align_ != Align::None && self_->parentWidget()) RealignChildren(self_->parentWidget());
}
void Control::SetLeft(int v) { SetBounds(v, Top(), Width(), Height()); }
void Control::SetTop(int v) { SetBounds(Left(), v, Width(), Height()); }
void Control::SetWidth(int v) { SetBounds(Left(), Top(), v, Height()); }
void Control::SetHeight(int v) { SetBounds(Left(), Top(), Width(), v); }

void Control::SetAlign(Align a) {
    align_ = a;
    self_->setProperty("ui_align", static_cast<int>(a));
    QWidget* parent = self_->parentWidget();
    if (!parent) return;
    // The mark and the filters stay when the alignment goes back to None; RealignChildren then
    // simply passes the child over.
    parent->setProperty("ui_align_parent", true);
    parent->installEventFilter(Watcher());
    self_->installEventFilter(Watcher());
    RealignChildren(parent);
}

// Each side takes its strip from a shrinking rectangle, in child order, and Client gets the rest.
// In a 200 by 100 area, a Top child 20 high leaves 200 by 80; a Left child 50 wide then leaves the
// Client child 150 by 80 at (50, 20). Several Client children all get the same rectangle.
void RealignChildren(QWidget* parent) {
    QRect area = parent->contentsRect();
    const Align order[] = {Align::Top, Align::Bottom, Align::Left, Align::Right, Align::Client};
    for (Align a : order) {
        for (QObject* o : parent->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (!w || w->isWindow() || w->isHidden()) continue;
            QVariant v = w->property("ui_align");
            if (!v.isValid() || static_cast<Align>(v.toInt()) != a) continue;
            switch (a) {
                case Align::Top:
                    w->setGeometry(area.left(), area.top(), area.width(), w->height());
                    area.setTop(area.top() + w->height());
                    break;
                case Align::Bottom:
                    // QRect::bottom() is the last row inside the rectangle, hence the + 1: with
                    // rows 0 to 99 and a height of 20 the child starts at row 80 and the area then
                    // ends at row 79. The Right case does the same with columns.
                    w->setGeometry(area.left(), area.bottom() + 1 - w->height(), area.width(), w->height());
                    area.setBottom(area.bottom() - w->height());
                    break;
                case Align::Left:
                    w->setGeometry(area.left(), area.top(), w->width(), area.height());
                    area.setLeft(area.left() + w->width());
                    break;
                case Align::Right:
                    w->setGeometry(area.right() + 1 - w->width(), area.top(), w->width(), area.height());
                    area.setRight(area.right() - w->width());
                    break;
                case Align::Client:
                    w->setGeometry(area);
                    break;
                case Align::None: break;
            }
        }
    }
}

// Answers for the control's own state: one that was shown stays visible here while its parent is
// hidden.
bool Control::Visible() const { return !self_->isHidden(); }
void Control::SetVisible(bool v) { self_->setVisible(v); }
bool Control::Enabled() const { return self_->isEnabled(); }
void Control::SetEnabled(bool v) { self_->setEnabled(v); }
std::string Control::Hint() const { return self_->toolTip().toStdString(); }
void Control::SetHint(const std::string& hint) { self_->setToolTip(QString::fromStdString(hint)); }

namespace {
// A colour set from code holds for the enabled states only: a disabled control keeps the
// style's disabled look, so the user sees that it does not answer.
void SetEnabledColor(QPalette& p, QPalette::ColorRole role, const QColor& c) {
    p.setColor(QPalette::Active, role, c);
    p.setColor(QPalette::Inactive, role, c);
}
}  // namespace

void Control::SetColor(const QColor& c) {
    QPalette p = self_->palette();
    // Widgets paint their background from different roles, such as Base for an edit and Button for
    // a button, so all three are set; Color() reads back Window.
    SetEnabledColor(p, QPalette::Window, c);
    SetEnabledColor(p, QPalette::Base, c);
    SetEnabledColor(p, QPalette::Button, c);
    self_->setPalette(p);
    self_->setAutoFillBackground(true);
}
QColor Control::Color() const { return self_->palette().color(QPalette::Active, QPalette::Window); }

void Control::SetFontColor(const QColor& c) {
    QPalette p = self_->palette();
    SetEnabledColor(p, QPalette::WindowText, c);
    SetEnabledColor(p, QPalette::Text, c);
    SetEnabledColor(p, QPalette::ButtonText, c);
    self_->setPalette(p);
}

void Control::SetFontBold(bool bold) {
    QFont f = self_->font();
    f.setBold(bold);
    self_->setFont(f);
}

void Control::SetFont(const std::string& family, int pointSize) {
    QFont f = self_->font();
    f.setFamily(QString::fromStdString(family));
    f.setPointSize(pointSize);
    self_->setFont(f);
}

bool Control::CanFocus() const {
    // Visibility is measured up to the window, so a control on a form not yet shown can qualify,
    // while one inside a hidden page cannot.
    if (!self_->isEnabled() || !self_->isVisibleTo(self_->window())) return false;
    return self_->focusPolicy() != Qt::NoFocus || self_->focusProxy();
}

bool Control::Focused() const { return Input::Focused() == this; }

void Control::SetFocus() { Input::MoveFocus(this); }

void Control::DoEnter() {
    if (OnEnter) OnEnter();
}
void Control::DoExit() {
    if (OnExit) OnExit();
}
void Control::Click() {
    if (OnClick) OnClick();
}

}  // namespace ui
