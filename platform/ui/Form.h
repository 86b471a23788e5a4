// The form base (the original's TForm): a top-level window that owns its components, with the
// events create, show, activate, close-query, close and destroy, key preview, Enter-as-Tab,
// and modal (ShowModal with a modal result) or modeless showing. A modal run goes through the
// dialog service, so tests answer it like a message box.
//
// Create forms through CreateForm<T>(owner, ...) (or Application::CreateForm): it runs OnCreate
// once the derived constructor has built and bound everything. Free them with Free() or through
// their owner, which runs OnDestroy while the form is whole.
#pragma once
#include <QWidget>

class QEventLoop;
namespace ui {
class Button;
}
class QKeyEvent;
class QInputMethodEvent;
#include <functional>
#include <string>

#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/Dialogs.h"

namespace ui {

enum class CloseAction { None, Hide, Free, Minimize };
enum class Position { Designed, ScreenCenter, OwnerFormCenter };
enum class BorderStyle { Sizeable, Single, Dialog, None };

class Form : public QWidget, public Control {
    Q_OBJECT
public:
    Form(Component* owner, std::string name);
    ~Form() override;
    std::string ClassName() const override { return "TForm"; }

    std::string Caption() const override;
    void SetCaption(const std::string& caption) override;
    void SetClientSize(int width, int height);
    ui::Position Position = ui::Position::ScreenCenter;
    void SetBorderStyle(ui::BorderStyle style);

    // Keys reach the form's OnKeyDown/OnKeyPress before the focused control.
    bool KeyPreview = false;

    // Showing.
    void SetVisible(bool v) override;
    void Show();
    void Hide();
    void Close();
    // Runs the form modally through the dialog service and returns its modal result.
    int ShowModal();
    // Frees the form once the current event is done (the original's Release).
    void Release();

    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result);
    bool IsModal() const { return modal_; }

    // The control that holds (or will hold, when the form is shown) the focus.
    Control* ActiveControl() const;
    // Moves the focus; nullptr takes it away from every control (their exit handlers run).
    void SetActiveControl(Control* control);
    // Moves the focus to the next (or previous) control in tab order, wrapping around.
    void SelectNext(bool forward = true);

    // Enter-as-Tab for a key-press handler: in a grid the focused column moves right (wrapping
    // to the first) and the key passes on; in a memo the key is left alone (a new line); in any
    // other control the key is consumed and the focus moves to the next control.
    void EnterAsTab(char16_t& key);

    // Events.
    NotifyEvent OnCreate;
    NotifyEvent OnShow;
    // A modal run's form has shown and activated: what it wrote until now is its opening.
    NotifyEvent OnOpened;
    NotifyEvent OnActivate;
    NotifyEvent OnDeactivate;
    NotifyEvent OnHide;
    std::function<void(bool& canClose)> OnCloseQuery;
    std::function<void(CloseAction& action)> OnClose;
    NotifyEvent OnDestroy;

    // Runs OnCreate; CreateForm calls it once construction is complete.
    void DoCreate();

    // The steps of a modal run, for dialog services: show and activate; wait for a modal
    // result; close (false when close-query or OnClose kept the form open).
    void BeginModal();
    bool EndModal();
    int RunModalLoop();

    // Dispatches a key event the way the original's forms did (shortcuts of popup menus, key
    // preview, then the control); returns true when the key was consumed.
    bool RouteKeyPress(QWidget* target, QKeyEvent* event);
    bool RouteInputMethod(QWidget* target, QInputMethodEvent* event);

protected:
    void BeforeDestruction() override;
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    Button* DialogButton(bool isDefault) const;
    bool CloseQuery();
    bool DoCloseQueryAndClose(bool modal);
    void Activate();
    void place();

    int modalResult_ = mrNone;
    bool modal_ = false;
    bool active_ = false;
    bool placed_ = false;
    QEventLoop* loop_ = nullptr;
    Control* pendingFocus_ = nullptr;
};

// Creates a form and runs its OnCreate. The owner frees it (nullptr: the caller does).
template <class T, class... Args>
T* CreateForm(Component* owner, Args&&... args) {
    T* form = new T(owner, std::forward<Args>(args)...);
    form->DoCreate();
    return form;
}

// Binds a descendant's handler to an event that may already hold the inherited one: the
// inherited handler runs first, as create and show handlers do.
template <class Event, class Handler>
void InheritedFirst(Event& event, Handler handler) {
    event = [inherited = event, handler = std::move(handler)](auto&&... args) {
        if (inherited) inherited(args...);
        handler(args...);
    };
}

template <class T, class... Args>
T* Application::CreateForm(Args&&... args) {
    return ui::CreateForm<T>(this, std::forward<Args>(args)...);
}

}  // namespace ui
