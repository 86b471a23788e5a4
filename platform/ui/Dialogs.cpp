#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/QtTranslations.h"
#include "platform/ui/Translation.h"

namespace ui {
namespace {

// Framework titles by message type, in the order of MsgDlgType.
const Texts kTitles[] = {
    {"Advertência", "Advertencia", "Warning"},
    {"Erro", "Error", "Error"},
    {"Informação", "Información", "Information"},
    {"Confirmação", "Confirmación", "Confirmation"},
    {"", "", ""},
};

struct ButtonText {
    MsgDlgBtn button;
    int result;
    Texts caption;
};

// Display order is the order of this table.
const ButtonText kButtons[] = {
    {mbYes, mrYes, {"&Sim", "&Sí", "&Yes"}},
    {mbNo, mrNo, {"&Não", "&No", "&No"}},
    {mbOK, mrOk, {"&OK", "&Aceptar", "&OK"}},
    {mbCancel, mrCancel, {"Cancela", "Cancelar", "Cancel"}},
    {mbAbort, mrAbort, {"&Abortar", "&Abortar", "&Abort"}},
    {mbRetry, mrRetry, {"&Repetir", "&Reintentar", "&Retry"}},
    {mbIgnore, mrIgnore, {"&Ignorar", "&Ignorar", "&Ignore"}},
    {mbAll, mrAll, {"&Todos", "&Todos", "&All"}},
    {mbNoToAll, mrNoToAll, {"N&ão para todos", "N&o a todos", "N&o to All"}},
    {mbYesToAll, mrYesToAll, {"Sim para &todos", "Sí a &todos", "Yes to &All"}},
    {mbHelp, mrHelp, {"A&juda", "A&yuda", "&Help"}},
    {mbClose, mrClose, {"&Fechar", "&Cerrar", "&Close"}},
};

std::string ApplicationTitle() {
    Application::EnsureQApplication();
    return QCoreApplication::applicationName().toStdString();
}

// The on-screen service.
class ScreenDialogs final : public DialogService {
public:
    int Message(const MessageRequest& r) override {
        if (Headless()) NobodyToAnswer("message \"" + r.title + "\": " + r.text);
        UseQtTranslations(ActiveLanguage());
        QMessageBox box(IconOf(r.type), QString::fromStdString(r.title),
                        QString::fromStdString(r.text), QMessageBox::NoButton,
                        QApplication::activeWindow());
        std::vector<std::pair<QAbstractButton*, int>> map;
        for (const DialogButton& b : r.buttons) {
            QPushButton* pb = box.addButton(QString::fromStdString(b.caption), RoleOf(b.result));
            map.emplace_back(pb, b.result);
            if (b.result == r.defaultResult) box.setDefaultButton(pb);
            if (b.result == mrCancel || (b.result == mrNo && !HasCancel(r))) box.setEscapeButton(pb);
        }
        box.exec();
        for (auto& [button, result] : map)
            if (box.clickedButton() == button) return result;
        return HasCancel(r) ? mrCancel : mrNone;
    }

    int RunModal(Form& form) override { return form.RunModalLoop(); }

    bool ChooseFile(FileRequest& r) override {
        if (Headless()) NobodyToAnswer("file dialog \"" + r.title + "\"");
        UseQtTranslations(ActiveLanguage());
        QString filter = QString::fromStdString(QtFilter(r.filter));
        QString start = QString::fromStdString(r.initialDir.empty() ? r.fileName
                                                                    : r.initialDir + "/" + r.fileName);
        QString chosen = r.save ? QFileDialog::getSaveFileName(QApplication::activeWindow(),
                                                               QString::fromStdString(r.title), start, filter)
                                : QFileDialog::getOpenFileName(QApplication::activeWindow(),
                                                               QString::fromStdString(r.title), start, filter);
        if (chosen.isEmpty()) return false;
        r.fileName = chosen.toStdString();
        if (!r.defaultExt.empty() && r.fileName.find('.', r.fileName.find_last_of('/') + 1) == std::string::npos)
            r.fileName += "." + r.defaultExt;
        return true;
    }

    bool ChoosePrinter(std::string& printerName) override {
        if (Headless()) NobodyToAnswer("printer dialog");
        UseQtTranslations(ActiveLanguage());
        QPrinter printer;
        if (!printerName.empty()) printer.setPrinterName(QString::fromStdString(printerName));
        QPrintDialog dialog(&printer, QApplication::activeWindow());
        if (dialog.exec() != QDialog::Accepted) return false;
        printerName = printer.printerName().toStdString();
        return true;
    }

    bool ChoosePrint(PrintRequest& r) override {
        if (Headless()) NobodyToAnswer("print dialog \"" + r.title + "\"");
        QPrinter printer(QPrinter::HighResolution);
        if (!r.printer.empty()) printer.setPrinterName(QString::fromStdString(r.printer));
        if (r.toFile) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(r.fileName));
        }
        if (!r.paper.empty()) {
            for (const QPageSize& size : QPrinterInfo(printer).supportedPageSizes())
                if (size.key() == QString::fromStdString(r.paper) || size.name() == QString::fromStdString(r.paper))
                    printer.setPageSize(size);
        }
        printer.setCopyCount(std::max(1, r.copies));
        printer.setFromTo(r.fromPage, r.toPage);
        if (r.fromPage > 0) printer.setPrintRange(QPrinter::PageRange);
        QPrintDialog dialog(&printer, QApplication::activeWindow());
        dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        if (r.pageCount > 0) dialog.setMinMax(1, r.pageCount);
        if (dialog.exec() != QDialog::Accepted) return false;
        r.toFile = printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
        r.fileName = r.toFile ? printer.outputFileName().toStdString() : std::string();
        r.printer = printer.printerName().toStdString();
        r.copies = printer.copyCount();
        r.fromPage = printer.printRange() == QPrinter::PageRange ? printer.fromPage() : 0;
        r.toPage = printer.printRange() == QPrinter::PageRange ? printer.toPage() : 0;
        r.paper = printer.pageLayout().pageSize().key().toStdString();
        return true;
    }

    bool Input(InputRequest& r) override {
        if (Headless()) NobodyToAnswer("input \"" + r.title + "\": " + r.prompt);
        UseQtTranslations(ActiveLanguage());
        bool ok = false;
        QString text = QInputDialog::getText(QApplication::activeWindow(), QString::fromStdString(r.title),
                                             QString::fromStdString(r.prompt), QLineEdit::Normal,
                                             QString::fromStdString(r.value), &ok);
        if (ok) r.value = text.toStdString();
        return ok;
    }

private:
    static bool HasCancel(const MessageRequest& r) {
        for (const auto& b : r.buttons)
            if (b.result == mrCancel) return true;
        return false;
    }
    static QMessageBox::Icon IconOf(MsgDlgType t) {
        switch (t) {
            case MsgDlgType::Warning: return QMessageBox::Warning;
            case MsgDlgType::Error: return QMessageBox::Critical;
            case MsgDlgType::Information: return QMessageBox::Information;
            case MsgDlgType::Confirmation: return QMessageBox::Question;
            case MsgDlgType::Custom: break;
        }
        return QMessageBox::NoIcon;
    }
    static QMessageBox::ButtonRole RoleOf(int result) {
        switch (result) {
            case mrOk: case mrYes: case mrYesToAll: case mrAll: return QMessageBox::AcceptRole;
            case mrNo: case mrNoToAll: return QMessageBox::NoRole;
            case mrCancel: case mrAbort: case mrClose: return QMessageBox::RejectRole;
            case mrHelp: return QMessageBox::HelpRole;
            default: return QMessageBox::ActionRole;
        }
    }
    // "Excel (*.xlsx)|*.xlsx|PDF (*.pdf)|*.pdf" -> "Excel (*.xlsx);;PDF (*.pdf)"
    static std::string QtFilter(const std::string& filter) {
        std::string out;
        size_t pos = 0;
        bool description = true;
        while (pos <= filter.size()) {
            size_t bar = filter.find('|', pos);
            std::string part = filter.substr(pos, bar == std::string::npos ? std::string::npos : bar - pos);
            if (description) {
                if (!out.empty()) out += ";;";
                out += part;
            }
            description = !description;
            if (bar == std::string::npos) break;
            pos = bar + 1;
        }
        return out;
    }
};

DialogService*& Current() {
    static ScreenDialogs screen;
    static DialogService* current = &screen;
    return current;
}

int Run(MessageRequest request) { return Dialogs().Message(request); }

}  // namespace

DialogService& Dialogs() { return *Current(); }

bool Headless() {
    Application::EnsureQApplication();
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

void NobodyToAnswer(const std::string& what) {
    // Waiting would hang the run for ever; an exception could be swallowed on its way out.
    std::fprintf(stderr, "No display and no dialog service to answer: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

void RequireDisplay(const std::string& what) {
    if (Headless()) NobodyToAnswer(what);
}

ScopedDialogService::ScopedDialogService(DialogService& service) : previous_(Current()) {
    Current() = &service;
}
ScopedDialogService::~ScopedDialogService() { Current() = previous_; }

std::string DialogTitle(MsgDlgType type) {
    if (type == MsgDlgType::Custom) return ApplicationTitle();
    return Pick(kTitles[static_cast<int>(type)]);
}

std::vector<DialogButton> DialogButtons(MsgDlgButtons buttons) {
    std::vector<DialogButton> out;
    for (const ButtonText& b : kButtons)
        if (buttons & b.button) out.push_back({b.button, b.result, Pick(b.caption)});
    return out;
}

int MessageDlg(const std::string& text, MsgDlgType type, MsgDlgButtons buttons, int helpContext) {
    MsgDlgBtn def = (buttons & mbOK) ? mbOK : (buttons & mbYes) ? mbYes : static_cast<MsgDlgBtn>(0);
    return MessageDlg(text, type, buttons, helpContext, def);
}

int MessageDlg(const std::string& text, MsgDlgType type, MsgDlgButtons buttons, int /*helpContext*/,
               MsgDlgBtn defaultButton) {
    MessageRequest r{text, DialogTitle(type), type, DialogButtons(buttons), mrNone};
    for (const auto& b : r.buttons)
        if (b.button == defaultButton) r.defaultResult = b.result;
    if (r.defaultResult == mrNone && !r.buttons.empty()) r.defaultResult = r.buttons.front().result;
    return Run(std::move(r));
}

int MessageBox(const std::string& text, const std::string& title, unsigned flags) {
    static const MsgDlgButtons kSets[] = {mbOK, mbOKCancel, mbAbortRetryIgnore, mbYesNoCancel, mbYesNo,
                                          mbRetry | mbCancel};
    unsigned set = flags & 0xF;
    MsgDlgButtons buttons = set < std::size(kSets) ? kSets[set] : mbOK;
    MsgDlgType type = MsgDlgType::Custom;
    switch (flags & 0xF0) {
        case MB_ICONERROR: type = MsgDlgType::Error; break;
        case MB_ICONQUESTION: type = MsgDlgType::Confirmation; break;
        case MB_ICONWARNING: type = MsgDlgType::Warning; break;
        case MB_ICONINFORMATION: type = MsgDlgType::Information; break;
        default: break;
    }
    MessageRequest r{text, title, type, DialogButtons(buttons), mrNone};
    // Windows orders these sets its own way: OK before Cancel, Abort/Retry/Ignore, Retry/Cancel.
    size_t defIndex = (flags & 0xF00) >> 8;
    if (defIndex >= r.buttons.size()) defIndex = 0;
    if (!r.buttons.empty()) r.defaultResult = r.buttons[defIndex].result;
    return Run(std::move(r));
}

void ShowMessage(const std::string& text) {
    Run({text, ApplicationTitle(), MsgDlgType::Custom, DialogButtons(mbOK), mrOk});
}

void ShowException(const std::string& text) {
    Run({text, DialogTitle(MsgDlgType::Error), MsgDlgType::Error, DialogButtons(mbOK), mrOk});
}

bool InputQuery(const std::string& title, const std::string& prompt, std::string& value) {
    InputRequest r{title, prompt, value};
    if (!Dialogs().Input(r)) return false;
    value = r.value;
    return true;
}

std::string InputBox(const std::string& title, const std::string& prompt, const std::string& value) {
    std::string v = value;
    return InputQuery(title, prompt, v) ? v : value;
}

bool PrinterSetup(std::string& printerName) { return Dialogs().ChoosePrinter(printerName); }

bool PrintSetup(PrintRequest& request) { return Dialogs().ChoosePrint(request); }

}  // namespace ui
