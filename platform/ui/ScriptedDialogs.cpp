#include "platform/ui/ScriptedDialogs.h"

#include <strings.h>

#include "platform/ui/Form.h"

namespace ui {
namespace {
const char* KindName(DialogKind k) {
    switch (k) {
        case DialogKind::Message: return "message box";
        case DialogKind::Modal: return "modal form";
        case DialogKind::File: return "file dialog";
        case DialogKind::Printer: return "printer dialog";
        case DialogKind::Input: return "input dialog";
    }
    return "dialog";
}
}  // namespace

ScriptedDialogs::ScriptedDialogs() : install_(*this) {}
ScriptedDialogs::~ScriptedDialogs() = default;

ScriptedDialogs& ScriptedDialogs::Answer(int result) { return Answer(std::string(), result); }

ScriptedDialogs& ScriptedDialogs::Answer(const std::string& textPart, int result) {
    steps_.push_back({DialogKind::Message, textPart, result, {}, false, {}, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::Modal(const std::string& formName, std::function<int(Form&)> run) {
    steps_.push_back({DialogKind::Modal, formName, mrNone, {}, false, std::move(run), {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::Modal(const std::string& formName, int result) {
    return Modal(formName, [result](Form&) { return result; });
}

ScriptedDialogs& ScriptedDialogs::File(const std::string& path) {
    steps_.push_back({DialogKind::File, {}, mrNone, path, path.empty(), {}, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::Printer(const std::string& name) {
    steps_.push_back({DialogKind::Printer, {}, mrNone, name, name.empty(), {}, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::Print(std::function<bool(PrintRequest&)> answer) {
    steps_.push_back({DialogKind::Printer, {}, mrNone, {}, false, {}, std::move(answer)});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::PrintToFile(const std::string& path) {
    return Print([path](PrintRequest& r) {
        r.toFile = true;
        r.fileName = path;
        return true;
    });
}

ScriptedDialogs& ScriptedDialogs::Input(const std::string& value) {
    steps_.push_back({DialogKind::Input, {}, mrNone, value, false, {}, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::CancelInput() {
    steps_.push_back({DialogKind::Input, {}, mrNone, {}, true, {}, {}});
    return *this;
}

const ShownDialog& ScriptedDialogs::Last() const {
    if (shown_.empty()) throw core::Exception("no dialog was shown");
    return shown_.back();
}

std::string ScriptedDialogs::describe(const Step& s) {
    std::string d = KindName(s.kind);
    if (!s.match.empty()) d += " '" + s.match + "'";
    return d;
}

std::vector<std::string> ScriptedDialogs::Pending() const {
    std::vector<std::string> out;
    for (const Step& s : steps_) out.push_back("expected " + describe(s) + " was never shown");
    return out;
}

void ScriptedDialogs::problem(const std::string& text) {
    problems_.push_back(text);
    if (OnProblem) OnProblem(text);
}

bool ScriptedDialogs::take(DialogKind kind, const std::string& shown, Step& step) {
    std::string what = std::string(KindName(kind)) + " '" + shown + "'";
    if (steps_.empty()) {
        problem("unexpected " + what + ": the script expected nothing more");
        return false;
    }
    if (steps_.front().kind != kind) {
        problem("unexpected " + what + ": the script expected " + describe(steps_.front()));
        return false;
    }
    const std::string& m = steps_.front().match;
    bool matches = m.empty() || (kind == DialogKind::Modal ? strcasecmp(m.c_str(), shown.c_str()) == 0
                                                           : shown.find(m) != std::string::npos);
    if (!matches) {
        problem("unexpected " + what + ": the script expected " + describe(steps_.front()));
        return false;
    }
    step = std::move(steps_.front());
    steps_.pop_front();
    return true;
}

bool ScriptedDialogs::expect(ShownDialog shown, const std::string& match, Step& step) {
    const DialogKind kind = shown.kind;
    shown_.push_back(std::move(shown));
    const bool first = problems_.empty();
    if (take(kind, match, step)) return true;
    if (first) throw UnexpectedDialog(problems_.back());
    return false;
}

bool ScriptedDialogs::answerValue(ShownDialog shown, const std::string& match, std::string& value) {
    Step step;
    if (!expect(std::move(shown), match, step) || step.cancel) return false;
    value = step.value;
    shown_.back().answer = mrOk;
    return true;
}

int ScriptedDialogs::Message(const MessageRequest& r) {
    ShownDialog d{DialogKind::Message, r.text, r.title, r.type, {}, mrNone};
    for (const auto& b : r.buttons) d.buttons.push_back(b.caption);
    Step step;
    if (!expect(std::move(d), r.text, step)) return shown_.back().answer = mrCancel;
    bool offered = false;
    for (const auto& b : r.buttons) offered |= b.result == step.result;
    if (!offered) problem("message '" + r.text + "' has no button for the scripted answer " + std::to_string(step.result));
    return shown_.back().answer = step.result;
}

int ScriptedDialogs::RunModal(Form& form) {
    std::string name = form.Name();
    // The script may name the form or its class.
    std::string key = name;
    if (!steps_.empty() && steps_.front().kind == DialogKind::Modal &&
        strcasecmp(steps_.front().match.c_str(), form.ClassName().c_str()) == 0)
        key = form.ClassName();
    Step step;
    if (!expect({DialogKind::Modal, form.Caption(), name, MsgDlgType::Custom, {}, mrNone}, key, step))
        return shown_.back().answer = mrCancel;
    form.BeginModal();
    int result;
    try {
        result = step.run ? step.run(form) : mrNone;
    } catch (...) {
        form.SetModalResult(mrCancel);
        form.EndModal();
        throw;
    }
    if (form.ModalResult() == mrNone) form.SetModalResult(result);
    if (form.ModalResult() == mrNone) {
        problem("modal form '" + name + "' was left open by the script (no modal result)");
        form.SetModalResult(mrCancel);
    }
    int answer = form.ModalResult();
    if (!form.EndModal()) {
        problem("modal form '" + name + "' refused to close after the script's answer");
        throw UnexpectedDialog(problems_.back());
    }
    return shown_.back().answer = answer;
}

bool ScriptedDialogs::ChooseFile(FileRequest& r) {
    return answerValue({DialogKind::File, r.title, r.fileName, MsgDlgType::Custom, {}, mrNone}, r.title, r.fileName);
}

bool ScriptedDialogs::ChoosePrinter(std::string& printerName) {
    return answerValue({DialogKind::Printer, printerName, {}, MsgDlgType::Custom, {}, mrNone}, printerName,
                       printerName);
}

bool ScriptedDialogs::ChoosePrint(PrintRequest& r) {
    Step step;
    if (!expect({DialogKind::Printer, r.printer, r.title, MsgDlgType::Custom, {}, mrNone}, r.printer, step)) return false;
    bool ok = false;
    if (step.print) {
        ok = step.print(r);
    } else if (!step.cancel) {
        r.printer = step.value;
        ok = true;
    }
    shown_.back().answer = ok ? mrOk : mrCancel;
    return ok;
}

bool ScriptedDialogs::Input(InputRequest& r) {
    return answerValue({DialogKind::Input, r.prompt, r.title, MsgDlgType::Custom, {}, mrNone}, r.prompt, r.value);
}

}  // namespace ui
