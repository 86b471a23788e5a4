#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTest>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/Input.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/core/Exceptions.h"

namespace {

using namespace ui;

// A dialog of the shape of the framework's plain dialog: key preview, Enter-as-Tab, Escape on
// the form's menu clicking B_Sair.
class Dialog : public Form {
public:
    explicit Dialog(Component* owner) : Form(owner, "F_Dialog") {
        KeyPreview = true;
        SetClientSize(300, 200);
        E_Um = new Edit(this, this, "E_Um");
        E_Um->SetBounds(10, 10, 100, 22);
        E_Dois = new Edit(this, this, "E_Dois");
        E_Dois->SetBounds(10, 40, 100, 22);
        M_Obs = new Memo(this, this, "M_Obs");
        M_Obs->SetBounds(10, 70, 200, 60);
        B_Sair = new SpeedButton(this, this, "B_Sair", "&Sair");
        B_Sair->SetBounds(220, 10, 60, 22);
        PopupMenu3 = new PopupMenu(this, "PopupMenu3");
        Sair1 = new MenuItem(PopupMenu3, "Sair1", "&Sair", TextToShortCut("Esc"));
        SetPopupMenu(this, PopupMenu3);
        OnKeyPress = [this](char16_t& key) { FormKeyPress(key); };
        B_Sair->OnClick = [this] { B_SairClick(); };
        Sair1->OnClick = [this] { Sair1Click(); };
    }
    void FormKeyPress(char16_t& key) { EnterAsTab(key); }
    void B_SairClick() {
        ++sairClicks;
        Close();
    }
    void Sair1Click() { B_Sair->Click(); }

    Edit* E_Um;
    Edit* E_Dois;
    Memo* M_Obs;
    SpeedButton* B_Sair;
    PopupMenu* PopupMenu3;
    MenuItem* Sair1;
    int sairClicks = 0;
};

struct KeysTest : ::testing::Test {
    Application app{"Teste"};
    Dialog* f = CreateForm<Dialog>(&app);
    void SetUp() override { f->Show(); }
    void TearDown() override { f->Free(); }
    QWidget* focus() { return QApplication::focusWidget(); }
};

TEST_F(KeysTest, EnterInAnEditMovesToTheNextControlAndWrapsAround) {
    f->E_Um->SetFocus();
    PressKey(f, VK_RETURN);
    EXPECT_EQ(f->ActiveControl(), f->E_Dois);
    EXPECT_EQ(f->E_Um->Text(), "");
    PressKey(f, VK_RETURN);
    EXPECT_EQ(f->ActiveControl(), f->M_Obs);
    // In the memo Enter is a new line and the focus stays.
    TypeText(f, "linha1");
    PressKey(f, VK_RETURN);
    TypeText(f, "linha2");
    EXPECT_EQ(f->ActiveControl(), f->M_Obs);
    EXPECT_EQ(f->M_Obs->Lines(), (std::vector<std::string>{"linha1", "linha2"}));
    // From the last focusable control Enter in an edit wraps to the first one.
    f->M_Obs->Hide();
    f->E_Dois->SetFocus();
    PressKey(f, VK_RETURN);
    EXPECT_EQ(f->ActiveControl(), f->E_Um);
}

TEST_F(KeysTest, EscapeOnTheFormsMenuClicksSair) {
    f->E_Um->SetFocus();
    PressKey(f, VK_ESCAPE);
    EXPECT_EQ(f->sairClicks, 1);
    EXPECT_FALSE(f->Visible());
}

TEST_F(KeysTest, ADisabledMenuItemsShortcutDoesNothing) {
    f->Sair1->SetEnabled(false);
    f->E_Um->SetFocus();
    PressKey(f, VK_ESCAPE);
    EXPECT_EQ(f->sairClicks, 0);
}

// As the window system delivers Alt with a letter: the letter's text comes along, and the
// screen's shortcuts get the key first.
void AltKey(QWidget* target, Qt::Key key) {
    target->window()->activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QGuiApplication::focusWindow(), target->window()->windowHandle());
    QTest::keyClick(target, key, Qt::AltModifier);
}

TEST_F(KeysTest, AltWithALetterThatIsNoShortcutTypesNothing) {
    f->E_Um->SetFocus();
    TypeText(f, "1");
    AltKey(focus(), Qt::Key_A);
    TypeText(f, "00");
    AltKey(focus(), Qt::Key_G);
    EXPECT_EQ(f->E_Um->Text(), "100");
    f->M_Obs->SetFocus();
    AltKey(focus(), Qt::Key_X);
    EXPECT_EQ(f->M_Obs->Lines(), std::vector<std::string>{});
    EXPECT_EQ(f->sairClicks, 0);
}

TEST_F(KeysTest, AltWithTheLetterOfAButtonStillClicksIt) {
    f->E_Um->SetFocus();
    TypeText(f, "12");
    AltKey(focus(), Qt::Key_S);
    // A button's shortcut shows the button pressed a moment before it clicks.
    for (int i = 0; i < 100 && f->sairClicks == 0; ++i) QTest::qWait(20);
    EXPECT_EQ(f->sairClicks, 1);
    EXPECT_EQ(f->E_Um->Text(), "12");
}

TEST_F(KeysTest, KeyPreviewSeesKeysBeforeTheControlAndCanChangeThem) {
    std::vector<std::string> order;
    f->OnKeyDown = [&](Word& key, ShiftState) {
        order.push_back("form down " + std::to_string(key));
        if (key == VK_F3) key = 0;  // consumed: the edit never sees it
    };
    f->E_Um->OnKeyDown = [&](Word& key, ShiftState) { order.push_back("edit down " + std::to_string(key)); };
    f->OnKeyPress = [&](char16_t& key) {
        order.push_back("form press");
        if (key == u'a') key = u'A';
    };
    f->E_Um->SetFocus();
    PressKey(f, VK_F3);
    PressKey(f, 'A');
    EXPECT_EQ(order, (std::vector<std::string>{"form down 114", "form down 65", "edit down 65", "form press"}));
    EXPECT_EQ(f->E_Um->Text(), "A");
}

TEST_F(KeysTest, EnterAndExitFollowTheFocus) {
    std::vector<std::string> log;
    f->E_Dois->SetFocus();
    f->E_Um->OnEnter = [&] { log.push_back("enter um"); };
    f->E_Um->OnExit = [&] { log.push_back("exit um"); };
    f->E_Dois->OnEnter = [&] { log.push_back("enter dois"); };
    f->E_Um->SetFocus();
    PressKey(f, VK_RETURN);
    EXPECT_EQ(log, (std::vector<std::string>{"enter um", "exit um", "enter dois"}));
}

TEST_F(KeysTest, AFailingExitKeepsTheFocus) {
    std::vector<std::string> handled;
    app.OnException = [&](const std::exception& e) { handled.push_back(e.what()); };
    f->E_Um->OnExit = [] { throw core::Exception("Código inválido"); };
    f->E_Um->SetFocus();
    PressKey(f, VK_RETURN);  // the user's move: the error goes to the application
    EXPECT_EQ(f->ActiveControl(), f->E_Um);
    EXPECT_EQ(handled, (std::vector<std::string>{"Código inválido"}));
    EXPECT_THROW(f->E_Dois->SetFocus(), core::Exception) << "a move from code raises to its caller";
    EXPECT_EQ(f->ActiveControl(), f->E_Um);
}

// The record editor's pending-exit step: detach the focused edit's exit handler, take the
// focus away (nothing runs), run the handler once, attach it again.
TEST_F(KeysTest, AnExitHandlerCanBeDetachedAndReattached) {
    int exits = 0;
    f->E_Um->OnExit = [&] { ++exits; };
    f->E_Um->SetFocus();

    Control* focused = f->ActiveControl();
    ASSERT_EQ(focused, f->E_Um);
    NotifyEvent handler = std::exchange(f->E_Um->OnExit, nullptr);
    f->SetActiveControl(nullptr);
    EXPECT_EQ(exits, 0) << "detached: taking the focus away runs nothing";
    EXPECT_EQ(f->ActiveControl(), nullptr);
    handler();
    f->E_Um->OnExit = handler;
    focused->SetFocus();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(f->ActiveControl(), f->E_Um);

    f->E_Dois->SetFocus();
    EXPECT_EQ(exits, 2) << "attached again: leaving runs it";
}

TEST_F(KeysTest, EnterAndEscapeClickTheDefaultAndCancelButtons) {
    f->KeyPreview = false;  // no Enter-as-Tab here
    f->Sair1->SetEnabled(false);
    auto* ok = new Button(f, f, "B_OK", "&OK");
    ok->SetBounds(10, 140, 75, 25);
    ok->Default = true;
    auto* cancel = new Button(f, f, "B_Cancela", "&Cancela");
    cancel->SetBounds(95, 140, 75, 25);
    cancel->Cancel = true;
    std::vector<std::string> clicks;
    ok->OnClick = [&] { clicks.push_back("ok"); };
    cancel->OnClick = [&] { clicks.push_back("cancel"); };
    f->E_Um->SetFocus();
    PressKey(f, VK_RETURN);
    f->M_Obs->SetFocus();
    PressKey(f, VK_RETURN);  // a memo keeps its Enter
    PressKey(f, VK_ESCAPE);
    EXPECT_EQ(clicks, (std::vector<std::string>{"ok", "cancel"}));
}

TEST_F(KeysTest, AnEditKeepsItsCharacterCaseAndLength) {
    f->E_Um->SetCharCase(CharCase::Upper);
    f->E_Um->SetMaxLength(4);
    f->E_Um->SetFocus();
    TypeText(f, "abcdef");
    EXPECT_EQ(f->E_Um->Text(), "ABCD");
}

}  // namespace

namespace {

// What a composing input method delivers for a dead key and its letter ("~" then "a").
void Compoe(const QString& text) {
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(QApplication::focusWidget(), &commit);
}

}  // namespace

TEST_F(KeysTest, ComposedAccentsReachTheKeyPressHandlersWhichMayChangeOrDropThem) {
    std::u16string vistos;
    f->OnKeyPress = [&](char16_t& key) {
        vistos += key;
        if (key == u'\u00E3') key = u'\u00C3';  // "ã" -> "Ã"
        if (key == u'\u00E9') key = 0;          // "é" refused
    };
    f->E_Um->SetFocus();
    TypeText(f, "S");
    Compoe(QStringLiteral("\u00E3"));
    TypeText(f, "o");
    Compoe(QStringLiteral("\u00E9"));
    Compoe(QStringLiteral("\u00E7"));
    EXPECT_EQ(f->E_Um->Text(), "SÃoç");
    EXPECT_EQ(vistos, u"S\u00E3o\u00E9\u00E7");
}

TEST_F(KeysTest, ACharacterWithoutAKeyCodeStillTypesAndReachesTheHandlers) {
    std::u16string vistos;
    std::vector<Word> teclas;
    f->OnKeyDown = [&](Word& key, ShiftState) { teclas.push_back(key); };
    f->OnKeyPress = [&](char16_t& key) { vistos += key; };
    f->E_Um->SetFocus();
    QKeyEvent euro(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\u20AC"));
    QApplication::sendEvent(QApplication::focusWidget(), &euro);
    TypeText(f, "10,50");
    EXPECT_EQ(f->E_Um->Text(), "€10,50");
    EXPECT_EQ(vistos, u"\u20AC10,50");
    EXPECT_EQ(teclas, (std::vector<Word>{'1', '0', VK_OEM_COMMA, '5', '0'})) << "the key-down handlers see only real key codes";
}

TEST_F(KeysTest, PressKeyTypesThePunctuationKeysAsTheAbnt2KeyboardDoes) {
    f->E_Um->SetFocus();
    PressKey(f, VK_OEM_MINUS);
    PressKey(f, VK_OEM_MINUS, ssShift);
    PressKey(f, VK_OEM_PERIOD);
    PressKey(f, VK_OEM_COMMA);
    PressKey(f, VK_ABNT_C1);
    PressKey(f, VK_OEM_1);
    PressKey(f, VK_OEM_1, ssShift);
    EXPECT_EQ(f->E_Um->Text(), "-_.,/çÇ");
}
