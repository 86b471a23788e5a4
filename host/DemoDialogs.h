// The dialogs of an offscreen run: nobody is there to answer, so the host answers for the user.
// A modal screen is shown, pictured, walked one step further where the host knows a next screen
// (the order editor opens its current item), and closed with Cancel; a message is printed and
// answered with its most cautious button (No, else Cancel, else OK); file, printer and input
// dialogs are cancelled.
#pragma once
#include <functional>
#include <map>
#include <string>

class QWidget;

#include "platform/ui/Dialogs.h"

namespace host {

class DemoDialogs : public ui::DialogService {
public:
    // `fotografa(janela)` pictures a screen.
    explicit DemoDialogs(std::function<void(QWidget*)> fotografa);
    ~DemoDialogs() override;

    int Message(const ui::MessageRequest& request) override;
    int RunModal(ui::Form& form) override;
    bool ChooseFile(ui::FileRequest&) override { return false; }
    bool ChoosePrinter(std::string&) override { return false; }
    bool Input(ui::InputRequest&) override { return false; }

private:
    std::function<void(QWidget*)> fotografa_;
    // The button a modal screen's next screen opens with, by form name.
    std::map<std::string, std::string> proximo_;
    int profundidade_ = 0;
    ui::ScopedDialogService install_;
};

}  // namespace host
