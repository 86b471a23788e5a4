#include "platform/ui/Application.h"

#include <QApplication>
#include <QFont>
#include <cstdio>

#include "platform/core/Exceptions.h"
#include "platform/db/UserAction.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/QtTranslations.h"
#include "platform/ui/Translation.h"

namespace ui {

Application::Application(std::string title) : Component(nullptr, "Application"), title_(std::move(title)) {
    EnsureQApplication();
}

namespace {
// Constant-initialised; the user-interface thread is the only one that runs handlers.
Application* gCurrent = nullptr;
}  // namespace

Application::~Application() {
    if (gCurrent == this) gCurrent = nullptr;
}

Application* Application::Current() { return gCurrent; }

Application::Running::Running(Application* app) : previous_(gCurrent) {
    if (app) gCurrent = app;
}

Application::Running::~Running() { gCurrent = previous_; }

void Application::SetLanguage(int language) {
    language_ = (language >= LangPortuguese && language <= LangEnglish) ? language : LangPortuguese;
    UseQtTranslations(language_);
    ApplyTextTables();
}

int Application::Language() const { return language_ ? language_ : ProcessLanguage(); }

void Application::ResetLanguage() {
    localizer_ = GridLocalizer();
    language_ = 0;
    ApplyTextTables();
}

namespace {
QFont UiFont() {
    // The screens' pixel positions were laid out for an 8-point UI font of 11-pixel glyphs;
    // Liberation Sans has the metrics of that font's sans-serif sibling. Pixels, not points:
    // the positions do not scale with the screen's resolution either.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}
}  // namespace

void Application::EnsureQApplication() {
    if (!QCoreApplication::instance()) {
        // Lives until the process ends: the host and every library share it, and deleting it
        // while a library still holds widgets would crash at unload.
        static int argc = 1;
        static char name[] = "corvanta";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    // Once, whoever made the application object (the host makes its own).
    static const bool fontSet = [] {
        if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::setFont(UiFont());
        return true;
    }();
    (void)fontSet;
}

void Application::ProcessMessages() {
    EnsureQApplication();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

namespace {
// The last resort of error reporting: a report that fails itself (a dialog refused by a test's
// script, say) must not unwind into the event loop.
void Report(const std::string& text) {
    try {
        ShowException(text);
    } catch (...) {
        fprintf(stderr, "%s\n", text.c_str());
    }
}
}  // namespace

void Application::HandleException(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const core::Abort&) {
        // silent by definition
    } catch (const std::exception& e) {
        if (!OnException) {
            Report(e.what());
            return;
        }
        try {
            OnException(e);
        } catch (const core::Abort&) {
        } catch (const std::exception& again) {
            // The handler itself failed: show the plain texts.
            Report(std::string(e.what()) + "\n" + again.what());
        } catch (...) {
            Report(e.what());
        }
    } catch (...) {
        Report("Erro desconhecido");
    }
}

Application* Application::Of(const Component* c) {
    while (c && c->Owner()) c = c->Owner();
    return dynamic_cast<Application*>(const_cast<Component*>(c));
}

void Application::Dispatch(const Component* sender, const std::function<void()>& handler) {
    if (!handler) return;
    Running running(Of(sender));
    // What the handler writes answers the user's key, click or move.
    db::UserAction::Scope byUser;
    try {
        handler();
    } catch (...) {
        if (Application* app = Of(sender)) {
            app->HandleException(std::current_exception());
            return;
        }
        try {
            throw;
        } catch (const core::Abort&) {
        } catch (const std::exception& e) {
            Report(e.what());
        } catch (...) {
            Report("Erro desconhecido");
        }
    }
}

}  // namespace ui
