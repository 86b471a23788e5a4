/*
 * Stands in for the user by registering itself as the dialog service for as long as the object
 * lives. A click made in RunModal can open another modal screen, which comes back into RunModal;
 * profundidade_ counts this nesting.
 */
#include "host/DemoDialogs.h"

#include <QAbstractButton>
#include <algorithm>
#include <QApplication>
#include <iostream>

#include "platform/ui/Form.h"

namespace host {

// install_ is the last member declared, so the service is registered after the callback and the
// map exist, and is released before they are destroyed.
DemoDialogs::DemoDialogs(std::function<void(QWidget*)> fotografa)
    : fotografa_(std::move(fotografa)),
      proximo_{{"F_DigitacaoPedidoDetalhe", "B_Altera"}},
      install_(*this) {}

DemoDialogs::~DemoDialogs() = default;

int DemoDialogs::Message(const ui::MessageRequest& r) {
    std::cout << "Mensagem: " << r.text << "\n";
    auto has = [&](int result) {
        return std::any_of(r.buttons.begin(), r.buttons.end(), [&](const ui::DialogButton& b) { return b.result == result; });
    };
    for (int cautious : {ui::mrNo, ui::mrCancel, ui::mrOk})
        if (has(cautious)) return cautious;
    // With none of the three, the first button decides: a lone Yes is answered with Yes.
    return r.buttons.empty() ? ui::mrOk : r.buttons.front().result;
}

int DemoDialogs::RunModal(ui::Form& form) {
    form.BeginModal();
    QApplication::processEvents();
    ++profundidade_;
    try {
        fotografa_(form.Widget());
        // One step further, never deeper than a screen opened from a screen.
        auto next = proximo_.find(form.Name());
        if (next != proximo_.end() && profundidade_ == 1) {
            auto* button = form.Widget()->findChild<QAbstractButton*>(QString::fromStdString(next->second));
            if (button && button->isVisible() && button->isEnabled()) {
                button->click();
                QApplication::processEvents();
            }
        }
    } catch (const std::exception& e) {
        std::cout << "Erro na tela " << form.Name() << ": " << e.what() << "\n";
    }
    --profundidade_;
    // A result set by the click above is kept; only an undecided screen becomes Cancel.
    if (form.ModalResult() == ui::mrNone) form.SetModalResult(ui::mrCancel);
    const int result = form.ModalResult();
    if (!form.EndModal()) std::cout << "A tela " << form.Name() << " não quis fechar.\n";
    return result;
}

}  // namespace host
