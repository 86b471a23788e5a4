// The application object of one plug-in (the original's per-library TApplication): it owns the
// library's long-lived objects and forms, and every exception that escapes an event handler
// reaches its exception handler. The process has a single QApplication, created by whichever
// side (host or library) needs it first.
#pragma once
#include <exception>
#include <functional>
#include <string>

#include "platform/ui/Component.h"
#include "platform/ui/GridLocalizer.h"

namespace ui {

class Application : public Component {
public:
    explicit Application(std::string title = {});
    ~Application() override;

    // Creates the process's QApplication when there is none yet; safe to call repeatedly.
    static void EnsureQApplication();

    std::string ClassName() const override { return "TApplication"; }

    const std::string& Title() const { return title_; }
    void SetTitle(std::string title) { title_ = std::move(title); }

    // Lets the pending events run (the original's ProcessMessages).
    static void ProcessMessages();

    // The library's handler (the error form's translator); without one the message is shown in
    // an error box. A silent abort reaches no handler.
    std::function<void(const std::exception&)> OnException;
    void HandleException(std::exception_ptr error);

    // Creates a form owned by this application and runs its OnCreate (defined in Form.h).
    template <class T, class... Args>
    T* CreateForm(Args&&... args);

    // The application object at the root of a component's owner chain, or nullptr.
    static Application* Of(const Component* c);

    // Runs an event handler on behalf of the event loop: what it throws goes to the owning
    // application's handler instead of unwinding through Qt. The owning application is the
    // current one while the handler runs.
    static void Dispatch(const Component* sender, const std::function<void()>& handler);

    // The library's interface language (1 Portuguese, 2 Spanish, 3 English; anything else is
    // Portuguese) and its grid localizer. Each plug-in has its own: what it owns follows them,
    // and they go with it. Until a language is set, the process's default applies. Setting it
    // re-applies the text tables.
    int Language() const;
    void SetLanguage(int language);
    GridLocalizer& Localizer() { return localizer_; }
    // No language of its own any more and the localizer emptied (the library exits).
    void ResetLanguage();

    // The application whose code runs now: the owner of the handler Dispatch runs, or the one a
    // Running guard names around an export's body; nullptr outside both.
    static Application* Current();
    class Running {
    public:
        explicit Running(Application* app);
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        Application* previous_;
    };

private:
    std::string title_;
    int language_ = 0;  // 0: none of its own
    GridLocalizer localizer_;
};

}  // namespace ui
