/*
 * Runs the program's dialogs against queued answers instead of windows and checks what the user
 * would have seen. A script built in a test takes over the dialog service. Each message box, modal
 * form, file or input request then takes the next answer and is recorded, and a request that does
 * not match the queue throws UnexpectedDialog. Titles, buttons and bound captions depend on a
 * language that is global to the process unless an application sets its own, so the fixture
 * restores Portuguese after each test. The last group uses no script and expects the process to
 * end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/GridLocalizer.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Translation.h"
#include "support/DialogScript.h"
#include "support/TempDir.h"

namespace {

using namespace ui;

// The reset sits in a destructor so that it also happens when a failed ASSERT leaves the test
// early. Otherwise the language would carry over into the next test.
struct LanguageGuard {
    ~LanguageGuard() { SetActiveLanguage(LangPortuguese); }
};

struct DialogsTest : ::testing::Test {
    Application app{"Teste"};
    // Declared after app, so it is destroyed first and the language changes back while the
    // application still exists.
    LanguageGuard language;
};

TEST_F(DialogsTest, AScriptAnswersMessageBoxesInTurnAndRecordsWhatWasShown) {
    testsupport::DialogScript script;
    // The first answer is tied to a text and fits only that question. The second names none and
    // accepts whichever message box comes next.
    script.Answer("Fechar o pedido?", mrYes).Answer(mrCancel);

    EXPECT_EQ(MessageDlg("Fechar o pedido?", MsgDlgType::Confirmation, mbYesNo), mrYes);
    EXPECT_EQ(MessageDlg("Dados alterados. Deseja gravar o registro?", MsgDlgType::Confirmation, mbYesNoCancel),
              mrCancel);

    // An ASSERT, because the lines below index the list and would read past its end if a dialog
    // were absent.
    ASSERT_EQ(script.Shown().size(), 2u);
    const ShownDialog& first = script.Shown()[0];
    EXPECT_EQ(first.title, "Confirmação");
    EXPECT_EQ(first.type, MsgDlgType::Confirmation);
    EXPECT_EQ(first.buttons, (std::vector<std::string>{"&Sim", "&Não"}));
    EXPECT_EQ(script.Last().buttons, (std::vector<std::string>{"&Sim", "&Não", "Cancela"}));
}

TEST_F(DialogsTest, AnUnexpectedDialogFailsClearlyAndUnwindsItsCaller) {
    ScriptedDialogs script;  // the bare service: its problems are read here, not reported
    script.Answer("Fechar o pedido?", mrYes);
    bool after = false;
    // The exception leaves MessageDlg before any result is returned, so the assignment cannot run.
    // A caller never carries on with an invented answer.
    auto saving = [&] {
        if (MessageDlg("Pedido sem itens!", MsgDlgType::Warning, mbOK) == mrOk) after = true;
    };
    EXPECT_THROW(saving(), UnexpectedDialog);
    EXPECT_FALSE(after);
    ASSERT_EQ(script.Problems().size(), 1u);
    EXPECT_EQ(script.Problems()[0],
              "unexpected message box 'Pedido sem itens!': the script expected message box 'Fechar o pedido?'");
    // The wrong dialog did not use up the queued answer, so it is still reported as pending.
    EXPECT_EQ(script.Pending(), (std::vector<std::string>{"expected message box 'Fechar o pedido?' was never shown"}));

    // The newest service receives the calls: this one is built while script is still alive, and
    // the problem is recorded here.
    ScriptedDialogs empty;
    EXPECT_THROW(ShowMessage("Olá"), UnexpectedDialog);
    EXPECT_EQ(empty.Problems()[0], "unexpected message box 'Olá': the script expected nothing more");
}

// A modal form with no handlers of its own: each button closes it through its ModalResult. The
// pointers are public so that a script can press them.
class Confirma : public Form {
public:
    explicit Confirma(Component* owner) : Form(owner, "F_Confirma") {
        SetCaption("Confirma");
        B_OK = new Button(this, this, "B_OK", "&OK");
        B_OK->ModalResult = mrOk;
        B_Cancela = new Button(this, this, "B_Cancela", "&Cancela");
        B_Cancela->ModalResult = mrCancel;
    }
    Button* B_OK;
    Button* B_Cancela;
};

TEST_F(DialogsTest, AScriptRunsModalFormsByNameOrClass) {
    testsupport::DialogScript script;
    // The callback returns mrNone, so the mrOk below comes from the button's ModalResult and not
    // from the script. The cast holds because the form shown under this name is a Confirma.
    script.Modal("F_Confirma", [](Form& f) {
              static_cast<Confirma&>(f).B_OK->Click();
              return mrNone;
          })
        .Modal("f_confirma", mrCancel);
    auto* f = CreateForm<Confirma>(&app);
    EXPECT_EQ(f->ShowModal(), mrOk);
    // The second entry is spelled in lower case and still matches, so names are compared without
    // regard to case. It supplies the result directly, with no button pressed, and shows that a
    // form can be run again.
    EXPECT_EQ(f->ShowModal(), mrCancel);
    EXPECT_EQ(script.Shown()[0].kind, DialogKind::Modal);
    // For a modal form the record holds the form's name as title and its caption as text, unlike a
    // message box, where the title is the window's heading.
    EXPECT_EQ(script.Shown()[0].title, "F_Confirma");
    EXPECT_EQ(script.Shown()[0].text, "Confirma");
    f->Free();
}

TEST_F(DialogsTest, AModalFormThatTheScriptDoesNotExpectFails) {
    ScriptedDialogs script;
    // An untied answer fits message boxes only, so the modal form cannot take it.
    script.Answer(mrYes);
    auto* f = CreateForm<Confirma>(&app);
    EXPECT_THROW(f->ShowModal(), UnexpectedDialog);
    // The failed call must leave the form hidden again, not stuck half open.
    EXPECT_FALSE(f->Visible());
    EXPECT_EQ(script.Problems().size(), 1u);
    f->Free();
}

TEST_F(DialogsTest, TitlesAndButtonsFollowTheActiveLanguage) {
    struct Case {
        int language;
        MsgDlgType type;
        std::string title;
        std::vector<std::string> buttons;
    };
    const Case cases[] = {
        {LangPortuguese, MsgDlgType::Confirmation, "Confirmação", {"&Sim", "&Não", "Cancela"}},
        {LangPortuguese, MsgDlgType::Error, "Erro", {"&Sim", "&Não", "Cancela"}},
        {LangPortuguese, MsgDlgType::Information, "Informação", {"&Sim", "&Não", "Cancela"}},
        {LangPortuguese, MsgDlgType::Warning, "Advertência", {"&Sim", "&Não", "Cancela"}},
        {LangSpanish, MsgDlgType::Confirmation, "Confirmación", {"&Sí", "&No", "Cancelar"}},
        {LangSpanish, MsgDlgType::Warning, "Advertencia", {"&Sí", "&No", "Cancelar"}},
        {LangEnglish, MsgDlgType::Confirmation, "Confirmation", {"&Yes", "&No", "Cancel"}},
        {LangEnglish, MsgDlgType::Error, "Error", {"&Yes", "&No", "Cancel"}},
        {7, MsgDlgType::Warning, "Advertência", {"&Sim", "&Não", "Cancela"}},  // unknown: Portuguese
    };
    for (const Case& c : cases) {
        // A fresh script for each case means that its single answer belongs to this case and
        // Last() cannot return an earlier dialog.
        testsupport::DialogScript script;
        script.Answer(mrNo);
        // The language has to be set before the box is raised, since title and buttons are put
        // together at the time of the call.
        SetActiveLanguage(c.language);
        MessageDlg("Texto", c.type, mbYesNoCancel);
        EXPECT_EQ(script.Last().title, c.title) << "language " << c.language;
        EXPECT_EQ(script.Last().buttons, c.buttons) << "language " << c.language;
    }
}

TEST_F(DialogsTest, AHandlerSpeaksItsApplicationsLanguage) {
    // Two plug-ins' application objects side by side, each with a component of its own.
    Application outra("Outra");
    // The components are declared after both applications, so they are destroyed before their
    // owners.
    Component daqui(&app, "Daqui");
    Component dali(&outra, "Dali");
    app.SetLanguage(LangEnglish);
    outra.SetLanguage(LangSpanish);
    testsupport::DialogScript script;
    script.Answer(mrNo).Answer(mrNo).Answer(mrNo);
    // Dispatch runs the call on behalf of a component, and the language is that of the application
    // owning it: English through daqui, Spanish through dali. The last call, made outside
    // Dispatch, falls back to the process language.
    Application::Dispatch(&daqui, [] { MessageDlg("Texto", MsgDlgType::Confirmation, mbYesNo); });
    EXPECT_EQ(script.Last().title, "Confirmation");
    Application::Dispatch(&dali, [] { MessageDlg("Texto", MsgDlgType::Confirmation, mbYesNo); });
    EXPECT_EQ(script.Last().title, "Confirmación");
    MessageDlg("Texto", MsgDlgType::Confirmation, mbYesNo);
    EXPECT_EQ(script.Last().title, "Confirmação") << "outside both, the process's default";
}

TEST_F(DialogsTest, MessageBoxTakesTheCallersTitleAndWindowsFlags) {
    testsupport::DialogScript script;
    script.Answer(IDOK).Answer(IDNO);
    // The flags join a button set and an icon, and the icon alone decides the type. The type is
    // therefore Information although the caller's title reads "Advertência", and the title is
    // passed on untouched.
    EXPECT_EQ(MessageBox("Pedido gravado.", ".:: Advertência ::.", MB_OK | MB_ICONINFORMATION), IDOK);
    EXPECT_EQ(script.Last().title, ".:: Advertência ::.");
    EXPECT_EQ(script.Last().type, MsgDlgType::Information);
    EXPECT_EQ(MessageBox("Continua?", ".:: Atenção ::.", MB_YESNO | MB_ICONWARNING), IDNO);
    EXPECT_EQ(script.Last().buttons, (std::vector<std::string>{"&Sim", "&Não"}));
}

TEST_F(DialogsTest, FileInputAndPrinterDialogsAreScriptedToo) {
    testsupport::DialogScript script;
    // The answers are taken in this order by the calls below, so adding a call means adding its
    // answer at the same place. An empty file name stands for a cancelled file dialog.
    script.File("/tmp/x.xlsx").File("").Input("42").CancelInput().Printer("Zebra");
    FileRequest r{true, "Exportar", "Excel (*.xlsx)|*.xlsx", "xlsx", "", "pedidos"};
    EXPECT_TRUE(Dialogs().ChooseFile(r));
    EXPECT_EQ(r.fileName, "/tmp/x.xlsx");
    EXPECT_FALSE(Dialogs().ChooseFile(r));
    std::string value = "1";
    EXPECT_TRUE(InputQuery("Quantidade", "Informe a quantidade", value));
    EXPECT_EQ(value, "42");
    // This call meets CancelInput, and InputBox has no way to report a cancel: it returns the
    // default "7", just as if the user had accepted it.
    EXPECT_EQ(InputBox("Quantidade", "Informe a quantidade", "7"), "7");
    std::string printer;
    EXPECT_TRUE(PrinterSetup(printer));
    EXPECT_EQ(printer, "Zebra");
}

TEST_F(DialogsTest, TextTablesKeepCaptionsInTheActiveLanguage) {
    auto* f = CreateForm<Confirma>(&app);
    auto* siLang = new TextTable(f, "siLang_F_Confirma");
    // Texts are listed as Portuguese, Spanish, English, and the active language picks one by
    // position.
    siLang->Add("IDS_0", {"Deseja excluir registro?", "Desea borrar el registro?", "Do you delete record?"});
    // Binding writes the caption at once, replacing the "&OK" set by the form. Later language
    // changes update it with no further call.
    siLang->Bind(f->B_OK, {"&Novo", "&Nuevo", "&New"});
    EXPECT_EQ(f->B_OK->Caption(), "&Novo");
    SetActiveLanguage(LangEnglish);
    EXPECT_EQ(f->B_OK->Caption(), "&New");
    EXPECT_EQ(siLang->Text("IDS_0"), "Do you delete record?");
    SetActiveLanguage(LangSpanish);
    EXPECT_EQ(f->B_OK->Caption(), "&Nuevo");
    // An unknown key is an error and not an empty text, so a mistyped name shows up at once.
    EXPECT_THROW(siLang->Text("IDS_9"), core::Exception);
    f->Free();
    SetActiveLanguage(LangPortuguese);  // the freed table is no longer called
}

TEST_F(DialogsTest, AnApplicationWithALanguageOfItsOwnKeepsIt) {
    auto* f = CreateForm<Confirma>(&app);
    auto* siLang = new TextTable(f, "siLang_F_Confirma");
    siLang->Bind(f->B_OK, {"&Novo", "&Nuevo", "&New"});
    app.SetLanguage(LangEnglish);
    EXPECT_EQ(f->B_OK->Caption(), "&New");
    SetActiveLanguage(LangSpanish);  // the process's default, outside every application
    EXPECT_EQ(f->B_OK->Caption(), "&New") << "the application's own language stands";
    // Dropping the application's language updates the caption immediately: it goes from "&New" to
    // the Spanish text that was set while the application was still overriding it.
    app.ResetLanguage();
    EXPECT_EQ(f->B_OK->Caption(), "&Nuevo") << "without one, the default applies again";
    f->Free();
}

TEST_F(DialogsTest, TheGridLocalizerReadsItsFileWhenThereIsOne) {
    testsupport::TempDir dir("ui-test");
    GridLocalizer loc;
    EXPECT_FALSE(loc.LoadFromFile(dir.file("traducaodevexpress.ini"))) << "missing: no error";
    EXPECT_FALSE(loc.Active());
    // Text returns its second argument when it has no translation, so callers can use it whether
    // or not a file was loaded.
    EXPECT_EQ(loc.Text("GridNoData", "<No data>"), "<No data>");

    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // LoadFromFile opens the file.
    std::ofstream(dir.file("traducaodevexpress.ini"))
        << "; textos da grade\n[English]\nGridNoData=<No data to display>\n[Português]\nGridNoData=<Não há dados para exibir>\n";
    ASSERT_TRUE(loc.LoadFromFile(dir.file("traducaodevexpress.ini")));
    // Languages are numbered from zero in file order: 0 is [English] and 1 is [Português].
    loc.SelectLanguage(1);
    loc.Activate();
    EXPECT_EQ(loc.Text("GridNoData", "x"), "<Não há dados para exibir>");
    EXPECT_EQ(loc.Text("Outro", "built in"), "built in");
    loc.SelectLanguage(5);  // fewer languages than asked: the last one
    EXPECT_EQ(loc.Languages().back(), "Português");

    std::filesystem::create_directory(dir.file("pasta.ini"));
    // A path that exists but cannot be read throws, while one that does not exist only returns
    // false. The directory gives the first case without depending on file permissions.
    EXPECT_THROW(loc.LoadFromFile(dir.file("pasta.ini")), core::Exception) << "unreadable";
    // This holds three kinds of broken line: a pair before any section, a line without an equals
    // sign and one with an empty key. Only the GridNoData line under [A] is kept.
    std::ofstream(dir.file("solta.ini")) << "antes de toda seção=x\n[A]\nsem igual\n=sem chave\nGridNoData=<Nada>\n";
    ASSERT_TRUE(loc.LoadFromFile(dir.file("solta.ini"))) << "lines without a key and text are skipped";
    loc.Activate();
    // A new load replaces the earlier languages instead of adding to them, so English and
    // Português are gone.
    EXPECT_EQ(loc.Languages(), std::vector<std::string>{"A"});
    EXPECT_EQ(loc.Text("GridNoData", "x"), "<Nada>");
}

}  // namespace

namespace {

// Without a display and without a service of the program's own, a question nobody can answer
// ends the run with its text instead of waiting for ever.
struct NobodyToAnswerCase {
    // The name becomes part of the test's name, so it must be unique and use only letters, digits
    // and underscores.
    const char* name;
    void (*ask)();
    // Matched as a regular expression, so special characters in a dialog's text need escaping, as
    // the question mark in the first case does.
    const char* shown;
};

const NobodyToAnswerCase kNobodyToAnswer[] = {
    {"Message", [] { ui::MessageDlg("Fechar o pedido?", ui::MsgDlgType::Confirmation, ui::mbYesNo); }, "Fechar o pedido\\?"},
    {"ShowMessage", [] { ui::ShowMessage("Pedido gravado"); }, "Pedido gravado"},
    {"Input", [] { std::string v; ui::InputQuery("Senha", "Informe o motivo", v); }, "Informe o motivo"},
    {"Printer", [] { std::string p; ui::PrinterSetup(p); }, "printer dialog"},
    {"File",
     [] {
         ui::FileRequest r;
         r.title = "Exportar";
         ui::Dialogs().ChooseFile(r);
     },
     "Exportar"},
};

class HeadlessDialogsTest : public ::testing::TestWithParam<NobodyToAnswerCase> {};

TEST_P(HeadlessDialogsTest, TheScreenServiceEndsTheRunInsteadOfWaiting) {
    // The threadsafe style starts the test program again for the child instead of continuing in a
    // forked copy, which matters once an application object may have started threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ui::Application app{"Teste"};
    // With a display, the dialog would open and wait for somebody, so the test stops here instead
    // of hanging.
    ASSERT_TRUE(ui::Headless());
    // The call runs in a child process, so its end does not stop the other tests. The pattern
    // requires the general message followed by the dialog's own text, which tells the reader of a
    // log which question was open.
    EXPECT_DEATH(GetParam().ask(), std::string("No display and no dialog service to answer: .*") + GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(EveryDialog, HeadlessDialogsTest, ::testing::ValuesIn(kNobodyToAnswer),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
