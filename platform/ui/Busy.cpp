/*
 * Keeps a small modal window alive on the screen during a long call by pumping Qt events from the
 * network layer's wait hook. The constructor shows the window and installs the hook; Cancel only
 * sets a flag, which the hook returns to the waiting call the next time it runs. Nested operations
 * form a stack through gCurrent and the saved previous hook, so they must be destroyed in reverse
 * order of creation.
 */
#include "platform/ui/Busy.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/net/Waiting.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"

namespace ui {

namespace {
BusyOperation* gCurrent = nullptr;
}  // namespace

struct BusyOperation::Window {
    QWidget frame;
    QLabel* text = nullptr;
    QPushButton* cancel = nullptr;
    bool cancelled = false;
    std::string operation;
    net::WaitHook previousHook;
    BusyOperation* previous = nullptr;
    WaitCursor cursor;
    QElapsedTimer sincePaint;
};

BusyOperation::BusyOperation(const std::string& operation, bool cancellable) {
    Application::EnsureQApplication();
    window_ = std::make_unique<Window>();
    Window& w = *window_;
    w.operation = operation;
    w.frame.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Modal: while the call waits, the only thing a user can do is wait or cancel.
    w.frame.setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(&w.frame);
    w.text = new QLabel(QString::fromStdString(operation + "..."), &w.frame);
    layout->addWidget(w.text);
    if (cancellable) {
        w.cancel = new QPushButton(QStringLiteral("Cancelar"), &w.frame);
        QObject::connect(w.cancel, &QPushButton::clicked, [this] { Cancel(); });
        layout->addWidget(w.cancel);
    }
    w.frame.adjustSize();
    if (QWidget* over = QApplication::activeWindow())
        w.frame.move(over->frameGeometry().center() - QPoint(w.frame.width() / 2, w.frame.height() / 2));
    w.frame.show();
    // This first pass only gets the window painted before the call blocks, so user input stays
    // queued until the hook runs.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    w.sincePaint.start();
    // The outer operation is saved here, and its hook just below, for the destructor to put back;
    // Current() therefore names the innermost operation.
    w.previous = std::exchange(gCurrent, this);
    w.previousHook = net::SetWaitHook([this] {
        Window& x = *window_;
        // Painting and the cancel button, a few times a second: the rest of the screens are
        // behind the modal window.
        if (x.sincePaint.elapsed() >= 50) {
            // The 20 caps one round of events at 20 ms, so the waiting call soon gets control
            // back.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            x.sincePaint.restart();
        }
        return x.cancelled;
    });
}

BusyOperation::~BusyOperation() {
    net::SetWaitHook(std::move(window_->previousHook));
    gCurrent = window_->previous;
    window_->frame.hide();
}

void BusyOperation::Cancel() { window_->cancelled = true; }

bool BusyOperation::Cancelled() const { return window_->cancelled; }

std::string BusyOperation::Current() { return gCurrent ? gCurrent->window_->operation : std::string(); }

}  // namespace ui
