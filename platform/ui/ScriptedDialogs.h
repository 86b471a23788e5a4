// A dialog service for tests: it answers each message box, modal form, file, printer and input
// dialog in turn from a script, records what was shown, and fails clearly on a dialog that the
// script did not expect (or that differs from what it expected):
//
//     ui::ScriptedDialogs script;                 // installed while it lives
//     script.Answer("Fechar o pedido?", ui::mrYes)
//           .Modal("F_Editor", [](ui::Form& f) { ...; return ui::mrOk; });
//
// A problem is recorded (Problems(), OnProblem) and the dialog's caller is unwound with
// UnexpectedDialog, a silent abort, so nothing else shows it; later surprises answer Cancel.
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/ui/Dialogs.h"

namespace ui {

class UnexpectedDialog : public core::Abort {
public:
    explicit UnexpectedDialog(std::string what) : what_(std::move(what)) {}
    const char* what() const noexcept override { return what_.c_str(); }

private:
    std::string what_;
};

enum class DialogKind { Message, Modal, File, Printer, Input };

struct ShownDialog {
    DialogKind kind;
    std::string text;   // message text, input prompt, file dialog title
    std::string title;  // box title; the form's name for a modal run
    MsgDlgType type = MsgDlgType::Custom;
    std::vector<std::string> buttons;  // captions as shown
    int answer = mrNone;
};

class ScriptedDialogs : public DialogService {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // The next message box, whatever it says / when its text contains `textPart`.
    ScriptedDialogs& Answer(int result);
    ScriptedDialogs& Answer(const std::string& textPart, int result);
    // The next modal run, of the form with this name (or class name). The script may work the
    // form (type, click) and returns its modal result (mrNone: keep the one the form set).
    ScriptedDialogs& Modal(const std::string& formName, std::function<int(Form&)> run);
    ScriptedDialogs& Modal(const std::string& formName, int result);
    // The next file dialog chooses this path ("" = cancel).
    ScriptedDialogs& File(const std::string& path);
    // The next printer dialog chooses this printer ("" = cancel); a print dialog answered so
    // keeps every other choice it proposed.
    ScriptedDialogs& Printer(const std::string& name);
    // The next print dialog: the script reads what it proposes, changes what the user would
    // change and returns false to cancel.
    ScriptedDialogs& Print(std::function<bool(PrintRequest&)> answer);
    // The next print dialog prints to this PDF file ("Print to File (PDF)").
    ScriptedDialogs& PrintToFile(const std::string& path);
    // The next input dialog returns this value; CancelInput cancels it.
    ScriptedDialogs& Input(const std::string& value);
    ScriptedDialogs& CancelInput();

    const std::vector<ShownDialog>& Shown() const { return shown_; }
    const ShownDialog& Last() const;
    const std::vector<std::string>& Problems() const { return problems_; }
    // Descriptions of expectations that no dialog used yet.
    std::vector<std::string> Pending() const;
    std::function<void(const std::string&)> OnProblem;

    int Message(const MessageRequest& request) override;
    int RunModal(Form& form) override;
    bool ChooseFile(FileRequest& request) override;
    bool ChoosePrinter(std::string& printerName) override;
    bool ChoosePrint(PrintRequest& request) override;
    bool Input(InputRequest& request) override;

private:
    struct Step {
        DialogKind kind;
        std::string match;  // message text part or form name
        int result = mrNone;
        std::string value;
        bool cancel = false;
        std::function<int(Form&)> run;
        std::function<bool(PrintRequest&)> print;
    };
    // The next step, which must be of this kind; records a problem otherwise.
    bool take(DialogKind kind, const std::string& shown, Step& step);
    // Records the dialog and takes its step. When the step does not fit, the run's first problem
    // unwinds the caller; later ones let it go on with a cancel.
    bool expect(ShownDialog shown, const std::string& match, Step& step);
    // A file, printer or input dialog: the step's value, or false when it cancels.
    bool answerValue(ShownDialog shown, const std::string& match, std::string& value);
    void problem(const std::string& text);
    static std::string describe(const Step& s);

    std::deque<Step> steps_;
    std::vector<ShownDialog> shown_;
    std::vector<std::string> problems_;
    ScopedDialogService install_;
};

}  // namespace ui
