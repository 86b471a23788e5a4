// The dialog service: message boxes, file and printer choices, the input of one value and the
// modal run of every form go through one replaceable service, so that a test answers each in
// turn (ScriptedDialogs) and reads what was shown. Texts of the framework's titles and buttons
// follow the active language (Translation.h).
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace ui {

class Form;

enum class MsgDlgType { Warning, Error, Information, Confirmation, Custom };

enum MsgDlgBtn : unsigned {
    mbYes = 1u << 0, mbNo = 1u << 1, mbOK = 1u << 2, mbCancel = 1u << 3, mbAbort = 1u << 4,
    mbRetry = 1u << 5, mbIgnore = 1u << 6, mbAll = 1u << 7, mbNoToAll = 1u << 8,
    mbYesToAll = 1u << 9, mbHelp = 1u << 10, mbClose = 1u << 11
};
using MsgDlgButtons = unsigned;
inline constexpr MsgDlgButtons mbYesNo = mbYes | mbNo;
inline constexpr MsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
inline constexpr MsgDlgButtons mbOKCancel = mbOK | mbCancel;
inline constexpr MsgDlgButtons mbAbortRetryIgnore = mbAbort | mbRetry | mbIgnore;

// Modal results (also the answers of MessageBox: IDOK = 1 ... IDNO = 7).
enum ModalResult : int {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6,
    mrNo = 7, mrClose = 8, mrHelp = 9, mrAll = 12, mrNoToAll = 13, mrYesToAll = 14
};

// Flags of the Windows-style MessageBox.
enum : unsigned {
    MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5, MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40, MB_DEFBUTTON1 = 0x000, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

struct DialogButton {
    MsgDlgBtn button;
    int result;           // the modal result the button returns
    std::string caption;  // in the active language, with its & accelerator
};

// What a message box shows; built by the functions below, handed to the service.
struct MessageRequest {
    std::string text;
    std::string title;
    MsgDlgType type = MsgDlgType::Information;
    std::vector<DialogButton> buttons;  // in display order
    int defaultResult = mrNone;         // result of the default button
};

struct FileRequest {
    bool save = false;
    std::string title;
    std::string filter;      // "Excel (*.xlsx)|*.xlsx|PDF (*.pdf)|*.pdf"
    std::string defaultExt;  // without the dot
    std::string initialDir;
    std::string fileName;    // in: proposed name; out: chosen path
};

struct InputRequest {
    std::string title;
    std::string prompt;
    std::string value;  // in: proposed value; out: typed value
};

// The print dialog: where a document goes and how. The caller proposes; the dialog answers.
struct PrintRequest {
    std::string title;                  // the document's
    std::string printer;                // in: the queue offered first; out: the chosen queue
    std::vector<std::string> printers;  // the queues there are, the system's default first
    bool toFile = false;                // "Print to File (PDF)"
    std::string fileName;               // the file when printing to a file
    int copies = 1;
    int fromPage = 0, toPage = 0;       // pages from 1; 0 and 0: every page
    int pageCount = 0;
    std::string paper;                  // in: the paper proposed; out: the chosen one (media name)
};

class DialogService {
public:
    virtual ~DialogService() = default;
    virtual int Message(const MessageRequest& request) = 0;
    virtual int RunModal(Form& form) = 0;
    virtual bool ChooseFile(FileRequest& request) = 0;
    virtual bool ChoosePrinter(std::string& printerName) = 0;
    // The print dialog; a service that knows only the printer choice answers with it.
    virtual bool ChoosePrint(PrintRequest& request) { return ChoosePrinter(request.printer); }
    virtual bool Input(InputRequest& request) = 0;
};

// The service in use (the on-screen one unless a test installed another). Without a display
// (the offscreen and minimal platforms) the on-screen service never waits for an answer nobody
// can give: a message, file, printer or input dialog ends the program with its text on stderr.
// Programs that run without a display install a service that answers.
DialogService& Dialogs();

// True when the application runs without a display (offscreen or minimal platform).
bool Headless();
// Ends the program loudly: a dialog was asked for where nobody can answer it.
[[noreturn]] void NobodyToAnswer(const std::string& what);
// For the few dialogs opened outside the service (print preview, printer choice of a print
// job): ends the program loudly when there is no display.
void RequireDisplay(const std::string& what);
// Installs a service for as long as the guard lives.
class ScopedDialogService {
public:
    explicit ScopedDialogService(DialogService& service);
    ~ScopedDialogService();
    ScopedDialogService(const ScopedDialogService&) = delete;
    ScopedDialogService& operator=(const ScopedDialogService&) = delete;

private:
    DialogService* previous_;
};

// The framework title of a message type in the active language ("Confirmação").
std::string DialogTitle(MsgDlgType type);
// Buttons in display order with their captions in the active language.
std::vector<DialogButton> DialogButtons(MsgDlgButtons buttons);

// The original's MessageDlg: framework title by type; default button OK, else Yes, else the first.
int MessageDlg(const std::string& text, MsgDlgType type, MsgDlgButtons buttons, int helpContext = 0);
int MessageDlg(const std::string& text, MsgDlgType type, MsgDlgButtons buttons, int helpContext,
               MsgDlgBtn defaultButton);
// The Windows-style message box with a caller's title and MB_ flags; returns IDOK ... IDNO.
int MessageBox(const std::string& text, const std::string& title, unsigned flags);
// A plain box with the application's title and an OK button.
void ShowMessage(const std::string& text);
// The default presentation of an exception's text (error icon, OK).
void ShowException(const std::string& text);
// One value typed by the user; false when cancelled (value unchanged).
bool InputQuery(const std::string& title, const std::string& prompt, std::string& value);
std::string InputBox(const std::string& title, const std::string& prompt, const std::string& value);
// The printer dialog; false when cancelled.
bool PrinterSetup(std::string& printerName);
// The print dialog (printer or file, copies, pages, paper); false when cancelled.
bool PrintSetup(PrintRequest& request);

}  // namespace ui
