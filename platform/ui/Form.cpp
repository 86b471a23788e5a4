/*
 * Runs a top-level window through showing, activation, closing and modal runs, and routes its keys
 * to handlers before the widgets see them. A modal run is BeginModal, a local event loop that
 * SetModalResult ends, then EndModal, which may refuse and send the run back to waiting. The flag
 * active_ is shared by Show, Hide and the window events, so that OnActivate runs once per
 * activation. Focus asked for while the form is hidden waits in pendingFocus_ until Show.
 */
#include "platform/ui/Form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include "platform/db/UserAction.h"
#include "platform/ui/Application.h"
#include "platform/ui/Input.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

namespace ui {

Form::Form(Component* owner, std::string name) : QWidget(nullptr), Control(owner, this, std::move(name)) {
    // Closing must not delete the form: Close decides whether to hide or free it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    QWidget::hide();
}

Form::~Form() = default;

void Form::BeforeDestruction() {
    // A form freed while visible would be hidden by the Qt base destructor, when this class's
    // hideEvent can no longer be reached, so the observer is told here.
    if (isVisible()) NotifyLayoutObserver(*this);
    if (OnDestroy) OnDestroy();
}

void Form::DoCreate() {
    if (OnCreate) OnCreate();
}

std::string Form::Caption() const { return windowTitle().toStdString(); }
void Form::SetCaption(const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); }
void Form::SetClientSize(int width, int height) { resize(width, height); }

void Form::SetBorderStyle(ui::BorderStyle style) {
    Qt::WindowFlags f = Qt::Window;
    switch (style) {
        case BorderStyle::Sizeable: f |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint; break;
        case BorderStyle::Single: f |= Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint; break;
        // Replaces Qt::Window instead of adding to it, unlike the other styles.
        case BorderStyle::Dialog: f = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint; break;
        case BorderStyle::None: f |= Qt::FramelessWindowHint; break;
    }
    // Qt hides a window whose flags change, so a form already on screen has to be shown again.
    setWindowFlags(f);
}

void Form::place() {
    // Places the form on its first showing only, so that later ones keep the position the user
    // gave it.
    if (placed_) return;
    placed_ = true;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || Position == ui::Position::Designed) return;
    QRect area = screen->availableGeometry();
    if (Position == ui::Position::OwnerFormCenter)
        if (auto* ownerForm = dynamic_cast<Form*>(Owner()); ownerForm && ownerForm->isVisible())
            area = ownerForm->frameGeometry();
    // Integer centring: an area of 1920x1040 at the origin has its centre at (959, 519), so a form
    // of 800x600 goes to (559, 219).
    move(area.center() - QPoint(width() / 2, height() / 2));
}

void Form::SetVisible(bool v) { v ? Show() : Hide(); }

void Form::Show() {
    // Read before showing, so that OnShow runs only when the form really was hidden; Show on a
    // visible form just raises and activates it.
    bool wasHidden = isHidden();
    place();
    QWidget::show();
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) raise();
    if (wasHidden && OnShow) OnShow();
    if (pendingFocus_) {
        // Cleared before SetFocus, because ActiveControl returns the pending control for as long
        // as there is one. A control that cannot take the focus is dropped.
        Control* c = std::exchange(pendingFocus_, nullptr);
        if (c->CanFocus()) c->SetFocus();
    }
    Activate();
}

void Form::Activate() {
    activateWindow();
    if (QApplication::activeWindow() != this) QApplication::setActiveWindow(this);
    // activateWindow may already have delivered WindowActivate, in which case event() has set the
    // flag and run OnActivate.
    if (active_) return;
    active_ = true;
    if (OnActivate) OnActivate();
}

void Form::Hide() {
    if (isHidden()) return;
    QWidget::hide();
    // Lets the next Show run OnActivate again.
    active_ = false;
    if (OnHide) OnHide();
}

bool Form::event(QEvent* e) {
    switch (e->type()) {
        case QEvent::WindowActivate:
            if (!active_ && isVisible()) {
                active_ = true;
                Application::Dispatch(this, OnActivate);
            }
            break;
        case QEvent::WindowDeactivate:
            if (active_) {
                active_ = false;
                Application::Dispatch(this, OnDeactivate);
            }
            break;
        default: break;
    }
    return QWidget::event(e);
}

void Form::closeEvent(QCloseEvent* e) {
    // The window's own close button: the form decides through Close.
    e->ignore();
    Application::Dispatch(this, [this] { Close(); });
}

void Form::showEvent(QShowEvent* e) { QWidget::showEvent(e); }
void Form::hideEvent(QHideEvent* e) {
    NotifyLayoutObserver(*this);
    QWidget::hideEvent(e);
}

bool Form::CloseQuery() {
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(canClose);
    return canClose;
}

void Form::Close() {
    // Only the result is set here; OnCloseQuery and OnClose run later in EndModal, so they are not
    // asked twice.
    if (modal_) {
        SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery()) return;
    // Without an OnClose handler the form is hidden, not freed.
    CloseAction action = CloseAction::Hide;
    if (OnClose) OnClose(action);
    switch (action) {
        case CloseAction::None: return;
        case CloseAction::Hide: Hide(); return;
        case CloseAction::Minimize: showMinimized(); return;
        case CloseAction::Free: Hide(); Release(); return;
    }
}

void Form::Release() {
    // The form's own handlers may still be on the stack, so freeing waits for the event loop. The
    // guarded pointer covers a form that was freed by other means meanwhile.
    QPointer<Form> self(this);
    QTimer::singleShot(0, qApp, [self] {
        if (self) self->Free();
    });
}

void Form::SetModalResult(int result) {
    modalResult_ = result;
    // A result set before the loop exists, for instance in OnShow, is only stored; RunModalLoop
    // then skips waiting.
    if (loop_ && result != mrNone) loop_->quit();
}

int Form::ShowModal() {
    // The action that opens the form is not the form's user's: only the form's own events are.
    db::UserAction::Suspend opening;
    return Dialogs().RunModal(*this);
}

void Form::BeginModal() {
    // Clears the result of an earlier run, which would otherwise end this one at once.
    modalResult_ = mrNone;
    modal_ = true;
    // Must come before Show, as Qt applies a window's modality when it is shown.
    setWindowModality(Qt::ApplicationModal);
    try {
        Show();
    } catch (...) {
        // A failed opening is undone with the plain Qt hide, so OnHide does not run, and the
        // exception goes on to the caller.
        modal_ = false;
        QWidget::hide();
        setWindowModality(Qt::NonModal);
        active_ = false;
        throw;
    }
    if (OnOpened) OnOpened();
}

bool Form::EndModal() {
    CloseAction action = CloseAction::Hide;
    try {
        if (!CloseQuery()) {
            // Back to mrNone, so that RunModalLoop waits for a new result instead of trying to
            // close again straight away.
            modalResult_ = mrNone;
            return false;
        }
        if (OnClose) OnClose(action);
    } catch (...) {
        // As the original's modal close: the failure is reported and the form stays open.
        modalResult_ = mrNone;
        // Rethrows the exception being handled inside Dispatch, so it is reported like one from an
        // event handler. This works only within the catch block.
        Application::Dispatch(this, [] { throw; });
        return false;
    }
    if (action == CloseAction::None) {
        modalResult_ = mrNone;
        return false;
    }
    modal_ = false;
    // Hide while still modal: Qt takes the window off its modal list only then.
    Hide();
    setWindowModality(Qt::NonModal);
    // Release defers the deletion, so RunModalLoop can still read modalResult_ after this returns.
    if (action == CloseAction::Free) Release();
    return true;
}

int Form::RunModalLoop() {
    BeginModal();
    QPointer<Form> self(this);
    for (;;) {
        if (modalResult_ == mrNone) {
            QEventLoop loop;
            loop_ = &loop;
            loop.exec(QEventLoop::DialogExec);
            // The form was freed while the loop ran, so no member may be touched, loop_ included.
            if (!self) return mrCancel;
            loop_ = nullptr;
        }
        // Close, for example, sets mrCancel and ends the loop; if OnCloseQuery then refuses, the
        // result is mrNone again and the next round waits in a new loop.
        if (EndModal()) return modalResult_;
    }
}

Control* Form::ActiveControl() const {
    if (pendingFocus_) return pendingFocus_;
    return Input::EnteredIn(this);
}

void Form::SetActiveControl(Control* control) {
    if (!control) {
        pendingFocus_ = nullptr;
        Input::ClearFocus(this);
        return;
    }
    // A hidden form only remembers the control; Show gives it the focus.
    if (!isVisible()) {
        pendingFocus_ = control;
        return;
    }
    control->SetFocus();
}

void Form::SelectNext(bool forward) { focusNextPrevChild(forward); }

void Form::EnterAsTab(char16_t& key) {
    if (key != u'\r') return;
    Control* c = ActiveControl();
    if (c && c->EnterAsTab()) return;
    // The zero also stops RouteKeyPress before its default-button step, so Enter moves the focus
    // without clicking a button.
    key = 0;
    SelectNext(true);
}

Button* Form::DialogButton(bool isDefault) const {
    for (QPushButton* pb : findChildren<QPushButton*>()) {
        auto* b = dynamic_cast<Button*>(pb);
        if (!b) continue;
        bool wanted = isDefault ? b->Default : b->Cancel;
        // The first match in child order wins. Visibility is judged relative to the form, so a
        // button inside a hidden container is passed over.
        if (wanted && b->isVisibleTo(this) && b->isEnabled()) return b;
    }
    return nullptr;
}

bool Form::RouteKeyPress(QWidget* target, QKeyEvent* event) {
    Word key = VirtualKeyOf(event->key(), event->modifiers());
    ShiftState shift = 0;
    if (event->modifiers() & Qt::ShiftModifier) shift |= ssShift;
    if (event->modifiers() & Qt::ControlModifier) shift |= ssCtrl;
    if (event->modifiers() & Qt::AltModifier) shift |= ssAlt;
    Control* control = Control::Of(target);
    // With the form itself as target, its handlers would otherwise run twice, once as preview and
    // once as the control's.
    if (control == this) control = nullptr;

    // Shortcuts of the popup menus from the focused control out to the form come first.
    for (Control* c = control ? control : this; c; c = c->Parent()) {
        if (c->ContextMenu) {
            // The innermost menu wins when two hold the same shortcut.
            if (MenuItem* item = c->ContextMenu->FindShortCut({key, shift})) {
                Application::Dispatch(item, [item] { item->Click(); });
                return true;
            }
        }
    }

    // A handler that throws consumes the key; its exception goes to the application.
    bool consumed = true;
    Application::Dispatch(this, [&] {
        // A character without a key code of its own still types, and reaches the key-press
        // handlers; only a handler that set the key to 0 consumes it.
        const bool hasCode = key != 0;
        if (KeyPreview && OnKeyDown && key) OnKeyDown(key, shift);
        if (key && control && control->OnKeyDown) control->OnKeyDown(key, shift);
        if (hasCode && key == 0) return;
        QString text = event->text();
        // Keys such as arrows have no text: they skip the key-press handlers and go on to the
        // widget.
        if (text.size() != 1) {
            consumed = false;
            return;
        }
        // Alt with a letter is a command: when no shortcut of the screen took it, nothing is
        // typed ("1a" for a missed "&Altera"). Ctrl+Alt stays, as some keyboards type with it.
        if ((shift & ssAlt) && !(shift & ssCtrl) && text.at(0).isPrint()) return;
        char16_t ch = text.at(0).unicode();
        const char16_t typed = ch;
        if (KeyPreview && OnKeyPress) OnKeyPress(ch);
        if (ch && control && control->OnKeyPress) control->OnKeyPress(ch);
        if (ch == 0) return;
        // A handler that turns '.' into ',' gets here: Reroute takes the new character, and the
        // original key counts as consumed.
        if (ch != typed) {
            Reroute(target, *event, ch);
            return;
        }
        // Enter looks for the default button unless the control wants it for itself; Escape, 27,
        // looks for the cancel button. With no such button the key goes on to the widget.
        if ((ch == u'\r' && !(control && control->WantsReturn())) || ch == 27) {
            if (Button* b = DialogButton(ch == u'\r')) {
                b->Click();
                return;
            }
        }
        consumed = false;
    });
    return consumed;
}

bool Form::RouteInputMethod(QWidget* target, QInputMethodEvent* event) {
    // What an input method commits (a dead key's accent composed with its letter) is typed
    // text: the key-press handlers see each character, as they would a key.
    const QString committed = event->commitString();
    // Nothing is committed while the user is still composing, so the event passes untouched.
    if (committed.isEmpty()) return false;
    Control* control = Control::Of(target);
    if (control == this) control = nullptr;
    QString kept;
    Application::Dispatch(this, [&] {
        for (QChar c : committed) {
            char16_t ch = c.unicode();
            if (KeyPreview && OnKeyPress) OnKeyPress(ch);
            if (ch && control && control->OnKeyPress) control->OnKeyPress(ch);
            if (ch) kept += QChar(ch);
        }
    });
    if (kept == committed) return false;
    // Every character was refused and no composition is left to show, so the widget need not see
    // the event.
    if (kept.isEmpty() && event->preeditString().isEmpty()) return true;
    // If the handlers zero the b of "ab", the widget receives "a" over the same replacement range.
    event->setCommitString(kept, event->replacementStart(), event->replacementLength());
    return false;
}

}  // namespace ui
