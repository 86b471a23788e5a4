#include "platform/ui/Screen.h"

#include <QApplication>
#include <QClipboard>
#include <QPixmap>
#include <QWidget>

#include "platform/core/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"

namespace ui {
namespace {
std::function<void()>& BeepHandler() {
    static std::function<void()> handler;
    return handler;
}
}  // namespace

WaitCursor::WaitCursor() {
    Application::EnsureQApplication();
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

bool IsWaitCursor() {
    const QCursor* c = QApplication::overrideCursor();
    return c && c->shape() == Qt::WaitCursor;
}

void ClipboardSetText(const std::string& text) {
    Application::EnsureQApplication();
    QApplication::clipboard()->setText(QString::fromStdString(text));
}

std::string ClipboardText() {
    Application::EnsureQApplication();
    return QApplication::clipboard()->text().toStdString();
}

void Beep() {
    if (BeepHandler()) {
        BeepHandler()();
        return;
    }
    QApplication::beep();
}

void SetBeepHandler(std::function<void()> handler) { BeepHandler() = std::move(handler); }

void RenderToPng(Control& control, const std::string& path) {
    QWidget* w = control.Widget();
    bool hidden = w->isWindow() && w->isHidden();
    if (hidden) {
        w->setAttribute(Qt::WA_DontShowOnScreen, true);
        w->show();
    }
    QCoreApplication::processEvents();
    QPixmap picture = w->grab();
    if (hidden) {
        w->hide();
        w->setAttribute(Qt::WA_DontShowOnScreen, false);
    }
    if (!picture.save(QString::fromStdString(path), "PNG"))
        throw core::Exception("Não foi possível gravar a imagem " + path);
}

}  // namespace ui
