/*
 * Checks the life cycle of forms: creation, showing, closing, modal runs and freeing, and where an
 * exception thrown by a handler ends up. Two small form classes bind their event handlers to
 * methods that append a word to a shared log, so a test can compare the order of events with an
 * expected list. CreateForm builds a form under an owner, the test drives it through Show, Close,
 * ShowModal or a button click, and Free ends it. Close first asks OnCloseQuery, then lets OnClose
 * choose the action.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "support/DialogScript.h"

namespace {

using namespace ui;

// A base form with handlers, and a descendant that binds its own and calls the base ones, the
// way the system's screens do.
class BaseForm : public Form {
public:
    // The handlers are bound in this constructor body, so the "create" entry can only be logged by
    // an OnCreate fired after it. The form keeps just the pointer to the log and writes to it up
    // to OnDestroy, so the vector must outlive the form.
    BaseForm(Component* owner, std::string name, std::vector<std::string>* log) : Form(owner, std::move(name)), log_(log) {
        B_Sair = new SpeedButton(this, this, "B_Sair", "&Sair");
        B_Sair->SetBounds(120, 40, 60, 22);
        E_Codigo = new Edit(this, this, "E_Codigo");
        E_Codigo->SetBounds(10, 40, 100, 22);
        OnCreate = [this] { FormCreate(); };
        OnShow = [this] { FormShow(); };
        OnActivate = [this] { log_->push_back("activate"); };
        OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
        OnClose = [this](CloseAction& action) { FormClose(action); };
        OnHide = [this] { log_->push_back("hide"); };
        OnDestroy = [this] { log_->push_back("destroy"); };
        B_Sair->OnClick = [this] { B_SairClick(); };
    }
    void FormCreate() { log_->push_back("create"); }
    void FormShow() { log_->push_back("show"); }
    void FormCloseQuery(bool& canClose) {
        log_->push_back("closequery");
        canClose = allowClose;
    }
    void FormClose(CloseAction& action) {
        log_->push_back("close");
        action = closeAction;
    }
    // Goes through Close rather than hiding the form directly, so a click also runs the
    // close-query and close handlers.
    void B_SairClick() { Close(); }

    SpeedButton* B_Sair;
    Edit* E_Codigo;
    bool allowClose = true;
    CloseAction closeAction = CloseAction::Hide;

protected:
    std::vector<std::string>* log_;
};

// Assigning OnShow again replaces the base binding. FormShow is not virtual: without the new
// binding the base lambda would go on calling BaseForm::FormShow and "derived show" would never be
// logged.
class DerivedForm : public BaseForm {
public:
    DerivedForm(Component* owner, std::vector<std::string>* log) : BaseForm(owner, "F_Derived", log) {
        OnShow = [this] { FormShow(); };
    }
    void FormShow() {
        BaseForm::FormShow();  // inherited first
        log_->push_back("derived show");
    }
};

struct FormTest : ::testing::Test {
    Application app{"Teste"};
    // Members are destroyed in reverse order, so the log goes before app. A form still owned by
    // app at that point would log "destroy" into a dead vector, which is why the tests free their
    // forms before they end.
    std::vector<std::string> log;
};

TEST_F(FormTest, FreeingAnOwnerFreesWhatItOwnsAndClearsFormVariables) {
    DerivedForm* F_Derived = CreateForm<DerivedForm>(&app, &log);
    // Registers the variable itself, not just the form, so that Free can set it to null.
    F_Derived->ClearOnFree(F_Derived);
    auto* child = CreateForm<BaseForm>(F_Derived, "F_Child", &log);
    bool childGone = false;
    child->FreeNotification([&] { childGone = true; });
    auto* timer = new Timer(child, "Timer1");
    (void)timer;

    // The count covers direct ownership only: the child belongs to F_Derived and the timer to the
    // child, so app counts one component.
    ASSERT_EQ(app.ComponentCount(), 1);
    F_Derived->Free();

    EXPECT_EQ(F_Derived, nullptr);
    EXPECT_TRUE(childGone);
    EXPECT_EQ(app.ComponentCount(), 0);
    // Both forms ran OnDestroy, the owner's before the one it owned.
    EXPECT_EQ(std::count(log.begin(), log.end(), "destroy"), 2);
}

TEST_F(FormTest, TheApplicationFreesItsFormsWhenItGoes) {
    bool gone = false;
    {
        Application library{"Biblioteca"};
        auto* f = CreateForm<BaseForm>(&library, "F_Lib", &log);
        f->FreeNotification([&] { gone = true; });
    }
    EXPECT_TRUE(gone);
}

TEST_F(FormTest, ComponentsAreFoundByNameAndWalkedInOrder) {
    auto* f = CreateForm<BaseForm>(&app, "F_Walk", &log);
    auto* panel = new Panel(f, f, "Panel_ToolBar");
    // The label is owned by the form but parented by the panel. It is therefore listed among the
    // form's four components, yet not among its three child controls.
    auto* inner = new Label(f, panel, "Label1", "Código");
    EXPECT_EQ(f->FindComponent("b_sair"), f->B_Sair) << "names compare without regard to case";
    EXPECT_EQ(f->Find<Label>("Label1"), inner);
    EXPECT_EQ(f->FindComponent("Nada"), nullptr);

    std::vector<std::string> names;
    for (int i = 0; i < f->ComponentCount(); ++i) names.push_back(f->Components(i)->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"B_Sair", "E_Codigo", "Panel_ToolBar", "Label1"}));

    std::vector<std::string> children;
    for (int i = 0; i < f->ControlCount(); ++i) children.push_back(f->Controls(i)->Name());
    EXPECT_EQ(children, (std::vector<std::string>{"B_Sair", "E_Codigo", "Panel_ToolBar"}));
    EXPECT_EQ(panel->ControlCount(), 1);
    EXPECT_EQ(inner->Parent(), panel);
    EXPECT_EQ(inner->ParentForm(), f);
    f->Free();
}

TEST_F(FormTest, ShowAndCloseRunTheEventsInOrder) {
    auto* f = CreateForm<DerivedForm>(&app, &log);
    f->Show();
    EXPECT_TRUE(f->Visible());
    // Click reaches B_SairClick and so Close, which gives "closequery", "close" and "hide".
    // "destroy" comes only with the Free below.
    f->B_Sair->Click();
    EXPECT_FALSE(f->Visible());
    f->Free();
    EXPECT_EQ(log, (std::vector<std::string>{"create", "show", "derived show", "activate", "closequery",
                                             "close", "hide", "destroy"}));
}

TEST_F(FormTest, CloseQueryCanRefuseAndCloseActionDecides) {
    struct Case {
        bool allow;
        CloseAction action;
        bool visibleAfter;
        bool freedAfter;
        const char* why;
    };
    const Case cases[] = {
        {false, CloseAction::Hide, true, false, "close-query refuses: the form stays"},
        {true, CloseAction::None, true, false, "action none keeps the form open"},
        {true, CloseAction::Hide, false, false, "action hide hides it"},
        {true, CloseAction::Free, false, true, "action free frees it once the event is done"},
    };
    for (const Case& c : cases) {
        auto* f = CreateForm<BaseForm>(&app, "F_Close", &log);
        bool freed = false;
        f->FreeNotification([&] { freed = true; });
        f->allowClose = c.allow;
        f->closeAction = c.action;
        f->Show();
        f->Close();
        // The Free action is carried out later than Close itself, so pending messages must run
        // before the flag is read.
        Application::ProcessMessages();
        EXPECT_EQ(freed, c.freedAfter) << c.why;
        // Once freed, f dangles and must not be touched. A surviving form is freed within the same
        // pass, while the flag its notification writes to still exists.
        if (!freed) {
            EXPECT_EQ(f->Visible(), c.visibleAfter) << c.why;
            f->Free();
        }
    }
}

TEST_F(FormTest, ExceptionsOfHandlersRunFromTheEventLoopReachTheApplicationsHandler) {
    std::vector<std::string> handled;
    app.OnException = [&](const std::exception& e) { handled.push_back(e.what()); };
    auto* f = CreateForm<BaseForm>(&app, "F_Err", &log);
    f->B_Sair->OnClick = [] { throw core::Exception("Pedido bloqueado"); };
    f->B_Sair->OnDblClick = [] { throw core::Abort(); };
    // The lower-case click takes the event loop's route, where the exception ends in
    // app.OnException. Click, used further down, calls the handler directly and lets the exception
    // through to the caller.
    f->B_Sair->click();  // as the mouse would
    Application::Dispatch(f->B_Sair, f->B_Sair->OnDblClick);
    EXPECT_EQ(handled, (std::vector<std::string>{"Pedido bloqueado"})) << "a silent abort reaches nobody";
    EXPECT_THROW(f->B_Sair->Click(), core::Exception) << "a click from code raises to its caller";
    f->Free();
}

TEST_F(FormTest, WithoutAHandlerTheErrorIsShownInAnErrorBox) {
    testsupport::DialogScript script;
    // The scripted answer stands in for the user and is matched to the box by its message text.
    // OnException is left unset here, which is what leads to the box.
    script.Answer("ORA-20001: Pedido bloqueado", mrOk);
    auto* f = CreateForm<BaseForm>(&app, "F_Err", &log);
    f->B_Sair->OnClick = [] { throw core::DatabaseError(20001, "ORA-20001: Pedido bloqueado"); };
    f->B_Sair->click();
    EXPECT_EQ(script.Last().title, "Erro");
    EXPECT_EQ(script.Last().type, MsgDlgType::Error);
    f->Free();
}

TEST_F(FormTest, ShowModalReturnsTheModalResultAndOnlyClosesWhenAllowed) {
    testsupport::DialogScript script;
    auto* f = CreateForm<BaseForm>(&app, "F_Modal", &log);
    auto* ok = new Button(f, f, "B_OK", "&OK");
    ok->ModalResult = mrOk;
    script.Modal("F_Modal", [&](Form& form) {
        EXPECT_TRUE(form.IsModal());
        EXPECT_TRUE(form.Visible());
        ok->Click();
        // The callback returns mrNone, so the mrOk that ShowModal gives back must come from the
        // button's ModalResult.
        return mrNone;
    });
    EXPECT_EQ(f->ShowModal(), mrOk);
    EXPECT_FALSE(f->Visible());
    EXPECT_FALSE(f->IsModal());

    // Sair closes a modal form with Cancel.
    script.Modal("F_Modal", [&](Form&) {
        f->B_Sair->Click();
        return mrNone;
    });
    EXPECT_EQ(f->ShowModal(), mrCancel);
    f->Free();
}

TEST_F(FormTest, ARealModalLoopEndsWhenAButtonSetsTheResult) {
    auto* f = CreateForm<BaseForm>(&app, "F_Loop", &log);
    auto* ok = new Button(f, f, "B_OK", "&OK");
    ok->ModalResult = mrOk;
    int refusals = 1;
    f->OnCloseQuery = [&](bool& canClose) {
        // Decided before the counter drops: with refusals at 1 the first query gives false and
        // lowers it to 0, and the second gives true. Decrementing first would accept the first
        // click and never test a refusal.
        canClose = refusals == 0;
        if (refusals > 0) {
            --refusals;
            QTimer::singleShot(0, [ok] { ok->click(); });  // the user tries again
        }
    };
    // Queued before ShowModal because that call blocks until the loop ends; the click has to come
    // from inside the loop.
    QTimer::singleShot(0, [ok] { ok->click(); });
    EXPECT_EQ(f->ShowModal(), mrOk);
    EXPECT_EQ(refusals, 0) << "the first close was refused and the loop went on";
    f->Free();
}

}  // namespace
