/*
 * Exercises the ordinary controls on one form and checks two things about each: the state it ends
 * up in and which events it raised. The fixture builds an application, then a form owned by it.
 * Each test gives its controls that form as owner and leaves them to the form's release in
 * TearDown. Several tests collect events in a log, because what they compare is a change made from
 * code with the same change made by the user. The last test needs no form and builds its own
 * application to follow a busy operation from start to cancel.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QThread>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/net/Waiting.h"
#include "platform/ui/Application.h"
#include "platform/ui/Busy.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/FileDialogs.h"
#include "support/DialogScript.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StdCtrls.h"

namespace {

using namespace ui;

struct ControlsTest : ::testing::Test {
    // Members are built in declaration order, so the application exists before CreateForm receives
    // its address. TearDown runs before members are destroyed, so the form is freed while its
    // owner is still there.
    Application app{"Teste"};
    Form* f = CreateForm<Form>(&app, "F_Controles");
    void TearDown() override { f->Free(); }
};

TEST_F(ControlsTest, TheWaitCursorComesBackOnEveryPath) {
    EXPECT_FALSE(IsWaitCursor());
    {
        WaitCursor wait;
        EXPECT_TRUE(IsWaitCursor());
    }
    EXPECT_FALSE(IsWaitCursor());
    try {
        WaitCursor wait;
        // Unwinding destroys the WaitCursor before the catch block is entered, so the check after
        // it shows the destructor restoring the cursor without any normal exit from the scope.
        throw core::Exception("falhou");
    } catch (const core::Exception&) {
    }
    EXPECT_FALSE(IsWaitCursor());
}

TEST_F(ControlsTest, ClipboardAndBeep) {
    ClipboardSetText("ORA-20001: Pedido bloqueado");
    EXPECT_EQ(ClipboardText(), "ORA-20001: Pedido bloqueado");
    bool beeped = false;
    SetBeepHandler([&] { beeped = true; });
    Beep();
    // The handler holds a reference to a local variable. Removing it before the test returns keeps
    // a later Beep from writing to a dead stack slot.
    SetBeepHandler(nullptr);
    EXPECT_TRUE(beeped);
}

TEST_F(ControlsTest, StateSetFromCodeRunsTheClickHandlersAsTheOriginalDid) {
    struct Log {
        std::vector<std::string> v;
    } log;
    auto* cb = new CheckBox(f, f, "cbSituacoes", " &Todas Situações ");
    // to_string has no bool overload, so Checked() is promoted to int and a ticked box logs "check
    // 1".
    cb->OnClick = [&] { log.v.push_back("check " + std::to_string(cb->Checked())); };
    auto* rg = new RadioGroup(f, f, "RG_BaseEstoque", "Exibir detalhes com base em");
    rg->SetItems({"Estoque Físico", "Cota de Estoque"});
    rg->OnClick = [&] { log.v.push_back("radio " + std::to_string(rg->ItemIndex())); };
    auto* combo = new ComboBox(f, f, "ComboPeriodo", ComboStyle::DropDownList);
    combo->SetItems({"Hoje", "Ontem"});
    combo->OnChange = [&] { log.v.push_back("combo " + combo->Text()); };

    cb->SetChecked(true);
    cb->SetChecked(true);  // no change, no click
    rg->SetItemIndex(1);
    // Index 1 is "Ontem", yet the expected log has no "combo Ontem". Only the Select below reaches
    // OnChange, and it logs "combo Hoje".
    combo->SetItemIndex(1);  // from code: no event
    combo->Select(0);        // the user's pick
    EXPECT_EQ(log.v, (std::vector<std::string>{"check 1", "radio 1", "combo Hoje"}));
}

TEST_F(ControlsTest, PageControlAsksBeforeChangingAndTellsAfter) {
    auto* pc = new PageControl(f, f, "PageControl1");
    auto* t1 = new TabSheet(f, pc, "TabDados", "Dados");
    auto* t2 = new TabSheet(f, pc, "TabItens", "Itens");
    std::vector<std::string> log;
    bool allow = false;
    // The handler answers through its reference parameter. It reads allow at the time of the call,
    // so one handler refuses the first SelectTab and accepts the second.
    pc->OnChanging = [&](bool& a) {
        log.push_back("changing");
        a = allow;
    };
    // Reading ActivePage here also checks the order: "change Itens" can only be logged if the new
    // page is already active when the event runs.
    pc->OnChange = [&] { log.push_back("change " + pc->ActivePage()->Caption()); };
    pc->SelectTab(1);
    EXPECT_EQ(pc->ActivePage(), t1) << "refused";
    allow = true;
    pc->SelectTab(1);
    EXPECT_EQ(pc->ActivePage(), t2);
    pc->SetActivePage(t1);  // from code: no events
    // Two SelectTab calls give two "changing" entries, but only the accepted one adds a "change".
    // The later SetActivePage adds nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"changing", "changing", "change Itens"}));
    EXPECT_EQ(t2->PageIndex(), 1);
    t2->SetTabVisible(false);
    // The index passed here is the PageIndex of t2 confirmed above, so this asks about the tab
    // that was just hidden.
    EXPECT_FALSE(pc->isTabVisible(1));
}

TEST_F(ControlsTest, AlignedPanelsShareTheParentAndTheSplitterResizesItsNeighbour) {
    f->SetClientSize(400, 300);
    auto* top = new Panel(f, f, "Panel_ToolBar");
    top->SetHeight(37);
    top->SetAlign(Align::Top);
    auto* grid = new Panel(f, f, "Panel_Grid");
    grid->SetHeight(100);
    grid->SetAlign(Align::Top);
    // The top-aligned controls stack in creation order: toolbar 0 to 37, grid panel 37 to 137,
    // splitter 137 to 141. The client panel takes the remaining 159 of the 300 pixels.
    auto* split = new Splitter(f, f, "Splitter", Align::Top);
    auto* rest = new Panel(f, f, "Panel_Detalhe");
    rest->SetAlign(Align::Client);
    EXPECT_EQ(top->Top(), 0);
    EXPECT_EQ(top->Width(), 400);
    EXPECT_EQ(grid->Top(), 37);
    EXPECT_EQ(split->Top(), 137);
    EXPECT_EQ(rest->Top(), 141);
    EXPECT_EQ(rest->Height(), 300 - 141);
    // The 40 pixels go to the panel above the splitter, 100 to 140, and the client panel starts 40
    // lower, 141 to 181.
    split->DragBy(40);
    EXPECT_EQ(grid->Height(), 140);
    EXPECT_EQ(rest->Top(), 181);
    // A hidden control gives up its space: the grid panel moves up by the toolbar's 37 pixels.
    top->Hide();
    EXPECT_EQ(grid->Top(), 0);
}

TEST_F(ControlsTest, MemoLinesAndWrapping) {
    auto* m = new Memo(f, f, "Memo1");
    m->SetLines({"101", "102"});
    m->AddLine("103");
    EXPECT_EQ(m->Lines(), (std::vector<std::string>{"101", "102", "103"}));
    m->SetWrapColumn(20);
    EXPECT_EQ(m->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    m->Clear();
    EXPECT_TRUE(m->Lines().empty());
}

TEST_F(ControlsTest, TimersRunTheirHandler) {
    auto* t = new Timer(f, "TimerAtualiacaoAuto");
    t->SetEnabled(false);
    // Disabled and with a long interval, the timer cannot tick by itself here, so the first count
    // comes from Fire alone. It also shows that Fire works on a disabled timer.
    t->SetInterval(45000);
    int fired = 0;
    t->OnTimer = [&] { ++fired; };
    t->Fire();
    EXPECT_EQ(fired, 1);
    t->SetInterval(1);
    t->SetEnabled(true);
    // A timer event is delivered only when messages are processed, so the loop pumps them by hand.
    // It stops at the second count and gives up after 2000 rounds of at least 1 ms, so a timer
    // that stays silent fails the test instead of hanging it.
    for (int i = 0; i < 2000 && fired < 2; ++i) {
        QThread::msleep(1);
        Application::ProcessMessages();
    }
    EXPECT_EQ(fired, 2) << "the interval elapsed once the loop ran";
    t->SetEnabled(false);
}

TEST_F(ControlsTest, DatesTimesPicturesAndScrolling) {
    auto* d = new DateEdit(f, f, "Data");
    d->SetDate(core::EncodeDate(2026, 12, 17));
    EXPECT_EQ(d->Caption(), "17/12/2026");
    EXPECT_EQ(d->Date(), core::EncodeDate(2026, 12, 17));
    auto* t = new TimeEdit(f, f, "Hora");
    t->SetTime(core::EncodeTime(14, 30, 0));
    // The caption shows hours and minutes only; the seconds passed to EncodeTime do not appear.
    EXPECT_EQ(t->Caption(), "14:30");
    auto* img = new Image(f, f, "Image1");
    EXPECT_THROW(img->LoadFromFile("/nao/existe.png"), core::Exception);
    auto* box = new ScrollBox(f, f, "ScrollBox1");
    box->SetBounds(0, 0, 100, 100);
    auto* far = new Label(f, box, "Label_Longe", "longe");
    far->SetBounds(10, 400, 50, 20);
    box->UpdateRange();
    // The label ends at 400 + 20 = 420, well below the 100 pixel box, so the scrolled area must be
    // at least that high for it to be reached.
    EXPECT_GE(box->ClientWidget()->height(), 420);
}

TEST_F(ControlsTest, SaveDialogsRunThroughTheDialogService) {
    testsupport::DialogScript script;
    // The path is queued before Execute runs and comes back as the chosen name. No file has to
    // exist there.
    script.File("/tmp/pedidos.xlsx");
    SaveDialog dlg(f, "SaveDialog1");
    dlg.Title = "Exportar";
    dlg.Filter = "Excel 2007 (*.xlsx)|*.xlsx";
    ASSERT_TRUE(dlg.Execute());
    EXPECT_EQ(dlg.FileName, "/tmp/pedidos.xlsx");
    EXPECT_EQ(script.Last().text, "Exportar");
}

TEST_F(ControlsTest, ColourNumbersReadBlueGreenRed) {
    // Red is the lowest byte: 16762052 is 255 * 65536 + 196 * 256 + 196. Red and green are equal
    // here, so the next case, with three different bytes, is the one that pins the order.
    EXPECT_EQ(ColorFromNumber(16762052), QColor(196, 196, 255));
    EXPECT_EQ(ColorFromNumber(12937777), QColor(49, 106, 197));
}

TEST_F(ControlsTest, ShortcutTexts) {
    struct Case {
        const char* text;
        ShortCut expected;
    };
    // Each pair is checked in both directions, so the text must be the exact spelling that
    // ShortCutToText produces, such as "Del" and not a longer form.
    const Case cases[] = {
        {"Esc", {VK_ESCAPE, 0}},      {"Ins", {VK_INSERT, 0}},          {"Ctrl+S", {'S', ssCtrl}},
        {"Alt+F4", {VK_F4, ssAlt}},   {"Ctrl+Del", {VK_DELETE, ssCtrl}}, {"Enter", {VK_RETURN, 0}},
        {"F3", {VK_F3, 0}},           {"Alt+Enter", {VK_RETURN, ssAlt}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextToShortCut(c.text), c.expected) << c.text;
        EXPECT_EQ(ShortCutToText(c.expected), c.text);
    }
    // A modifier with no key after it is an error, not an empty shortcut.
    EXPECT_THROW(TextToShortCut("Ctrl+"), core::Exception);
}

}  // namespace

namespace {

// A long outside call names itself while it runs; its cancel button stops the call through
// the network layer's wait hook.
TEST(BusyOperation, NamesTheOperationAndLetsTheUserCancel) {
    ui::Application app{"Teste"};
    EXPECT_EQ(ui::BusyOperation::Current(), "");
    EXPECT_FALSE(net::Waiting());
    {
        ui::BusyOperation busy("Consultando o cartão", true);
        EXPECT_EQ(ui::BusyOperation::Current(), "Consultando o cartão");
        EXPECT_TRUE(ui::IsWaitCursor());
        EXPECT_FALSE(net::Waiting()) << "waiting goes on until the user cancels";
        busy.Cancel();
        // The hook answers true to stop the wait, not to continue it: false while the operation
        // runs, true once Cancel was called. Leaving the scope sets it back to false, so a cancel
        // does not carry over to the next call.
        EXPECT_TRUE(net::Waiting());
    }
    EXPECT_EQ(ui::BusyOperation::Current(), "");
    EXPECT_FALSE(net::Waiting());
    EXPECT_FALSE(ui::IsWaitCursor());
}

}  // namespace
