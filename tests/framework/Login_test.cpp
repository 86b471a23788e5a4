/*
 * Drives two modal login dialogs the way a user would and checks which name and password pairs
 * each one accepts. A test creates a dialog, registers a script under the form's name and calls
 * ShowModal; the script types and clicks while the dialog is up, and the outcome is read from the
 * dialog's fields afterwards, before Free. Refusal messages need an answer registered before
 * ShowModal, because they appear while the dialog's script is still running. The session
 * underneath belongs to VENDAS01, so tests that prove somebody else type another name over the
 * proposed one.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QTest>
#include <tuple>

#include "FrameworkFixture.h"
#include "framework/U_ExpedicaoLogin.h"
#include "framework/U_Login_Confirmacao.h"
#include "platform/db/Driver.h"
#include "platform/db/oracle/EmbeddedDriver.h"
#include "platform/ui/Input.h"
#include "support/DialogScript.h"

using namespace frameworktest;

namespace {

// Adds the two helpers the dialog scripts share. The application, the session's database and the
// path of the database file come from the base fixture.
class LoginTest : public FrameworkTest {
protected:
    // Types into an edit as the user does (its case rule applies).
    static void typeInto(ui::Edit* edit, const std::string& text) {
        // Focus comes first and the whole text is selected, so the first typed key replaces what
        // the dialog proposed or an earlier try left behind.
        edit->SetFocus();
        edit->SelectAll();
        // An empty text sends no keys, so the selected text would stay in the field. Backspace
        // deletes it, which the case without a user name needs because the dialogs propose
        // VENDAS01.
        if (text.empty()) ui::PressKey(edit, ui::VK_BACK);
        ui::TypeText(edit, text);
    }
    // Looks for the presence of the PASSWORD entry, not at its text. The tests use it to show that
    // no password stays in the parameters after a try, whether the try failed or succeeded.
    static bool hasPassword(const db::Database& d) { return d.Params.value("PASSWORD").has_value(); }
};

}  // namespace

// The user typed differs from the session's on purpose: a dialog that only echoed the session
// would report VENDAS01 and that user's missing right.
TEST_F(LoginTest, ConfirmationProvesAnotherUsersPasswordAndReadsThatUsersRight) {
    auto* dialog = ui::CreateForm<TF_Login_Confirmacao>(&app);
    testsupport::DialogScript script;
    // The lambda runs inside ShowModal further down, not here, so what it captures by reference
    // has to live until that call returns.
    script.Modal("F_Login_Confirmacao", [&](ui::Form&) {
        EXPECT_EQ(dialog->Usuario->Text(), "VENDAS01") << "the session's user is proposed";
        typeInto(dialog->Usuario, "orvek");
        typeInto(dialog->Senha, "ORVEK");  // typed in capitals, sent in lower case
        EXPECT_EQ(dialog->Senha->Text(), "orvek");
        userClick(dialog->B_OK);
        // No result is forced from the script: the successful OK has already ended the dialog.
        return ui::mrNone;
    });
    dialog->ShowModal();
    // These fields are read between ShowModal and Free: before the first they are not set yet,
    // after the second the dialog is gone.
    EXPECT_TRUE(dialog->conectou);
    EXPECT_EQ(dialog->current_user, "ORVEK");
    EXPECT_TRUE(dialog->permiteClienteDevRomaneio()) << "ORVEK may, the session's VENDAS01 may not";
    EXPECT_FALSE(hasPassword(*dialog->Database_Login)) << "the password left the parameters";
    EXPECT_FALSE(dialog->Database_Login->Connected()) << "closing the dialog disconnects";
    EXPECT_EQ(database->Params.value("USER NAME").value(), "VENDAS01") << "the main session is untouched";
    dialog->Free();
}

// One script makes both tries, since a refusal must leave the same dialog open: "errada" is
// refused, then "vendas01" gets in without the user name being typed again.
TEST_F(LoginTest, WrongPasswordKeepsTheDialogOpenForAnotherTry) {
    auto* dialog = ui::CreateForm<TF_Login_Confirmacao>(&app);
    testsupport::DialogScript script;
    script.Modal("F_Login_Confirmacao", [&](ui::Form&) {
        // The user name stays the proposed VENDAS01, which is why "vendas01" is the password that
        // works further down.
        typeInto(dialog->Senha, "errada");
        userClick(dialog->B_OK);
        EXPECT_FALSE(dialog->conectou);
        EXPECT_EQ(dialog->ModalResult(), ui::mrNone) << "still open";
        EXPECT_FALSE(hasPassword(*dialog->Database_Login));
        typeInto(dialog->Senha, "vendas01");
        userClick(dialog->B_OK);
        return ui::mrNone;
    });
    // Registered before ShowModal because the click with the wrong password raises this message
    // inside the script above, and the click returns only once it is answered.
    script.Answer("Senha e usuário não combinam !", ui::mrOk);
    dialog->ShowModal();
    // Shown() lists the dialog itself first, at 0, so the refusal raised from within it is at 1.
    EXPECT_EQ(script.Shown().at(1).type, ui::MsgDlgType::Error);
    EXPECT_TRUE(dialog->conectou);
    // The counterpart of the first test: the proof succeeds here, yet VENDAS01 does not have the
    // right that ORVEK has.
    EXPECT_FALSE(dialog->permiteClienteDevRomaneio());
    dialog->Free();
}

// No answer is registered for the refusal message, so Escape has to leave each dialog without
// trying the name and password in it.
TEST_F(LoginTest, EscapeCancelsBothDialogs) {
    auto* confirmacao = ui::CreateForm<TF_Login_Confirmacao>(&app);
    auto* expedicao = ui::CreateForm<TF_ExpedicaoLogin>(&app);
    testsupport::DialogScript script;
    script.Modal("F_Login_Confirmacao", [&](ui::Form&) {
        // A password is already typed when Escape comes, to show that a filled field does not turn
        // the cancel into a login.
        typeInto(confirmacao->Senha, "orvek");
        ui::PressKey(confirmacao->Senha, ui::VK_ESCAPE);
        return ui::mrNone;
    });
    script.Modal("F_ExpedicaoLogin", [&](ui::Form&) {
        // Escape is pressed in the user name here and in the password above, so the cancel is seen
        // to work from either edit.
        ui::PressKey(expedicao->Usuario, ui::VK_ESCAPE);
        return ui::mrNone;
    });
    confirmacao->ShowModal();
    expedicao->ShowModal();
    EXPECT_FALSE(confirmacao->conectou);
    EXPECT_FALSE(expedicao->Conectou);
    confirmacao->Free();
    expedicao->Free();
}

// A failed try comes before the good one, so the test also shows that the reported user is filled
// in only by a proof and not by the typing.
TEST_F(LoginTest, ShippingLoginReportsTheUserItProved) {
    auto* dialog = ui::CreateForm<TF_ExpedicaoLogin>(&app);
    testsupport::DialogScript script;
    script.Modal("F_ExpedicaoLogin", [&](ui::Form&) {
        EXPECT_EQ(dialog->Usuario->Text(), "VENDAS01");
        // The name is already proposed, so the dialog starts in the password.
        EXPECT_TRUE(dialog->Senha->Focused());
        typeInto(dialog->Usuario, "consulta");
        typeInto(dialog->Senha, "nada");
        userClick(dialog->B_OK);
        EXPECT_FALSE(dialog->Conectou);
        EXPECT_TRUE(dialog->Current_User.empty());
        // Only the password is typed again; "consulta" is still in the user name after the
        // refusal. The capital C does no harm, since the field turns it into lower case.
        typeInto(dialog->Senha, "Consulta");
        userClick(dialog->B_OK);
        return ui::mrNone;
    });
    script.Answer("Senha e usuário não combinam !", ui::mrOk);
    dialog->ShowModal();
    EXPECT_TRUE(dialog->Conectou);
    EXPECT_EQ(dialog->Current_User, "CONSULTA");
    // The catalog is the file owner's to read.
    EXPECT_EQ(dialog->Codigo_User,
              db::oracle::EmbeddedConnection(path).engine().value("SELECT USER_ID FROM ORA_USER WHERE USERNAME = 'CONSULTA'").toInt())
        << "the proved user's id, not the session's";
    EXPECT_FALSE(hasPassword(*dialog->Database_Login));
    dialog->Free();
}

// Return in the password has to do what a click on OK does. The proposed VENDAS01 is left as it
// is, so the password is the only thing typed.
TEST_F(LoginTest, EnterInThePasswordTriesIt) {
    auto* dialog = ui::CreateForm<TF_Login_Confirmacao>(&app);
    testsupport::DialogScript script;
    script.Modal("F_Login_Confirmacao", [&](ui::Form&) {
        typeInto(dialog->Senha, "vendas01");
        ui::PressKey(dialog->Senha, ui::VK_RETURN);
        return ui::mrNone;
    });
    dialog->ShowModal();
    EXPECT_TRUE(dialog->conectou);
    dialog->Free();
}

// Runs every pair of the table through both dialogs and expects each to answer with the refusal
// message, not with a login or some other error.
TEST_F(LoginTest, BothDialogsRefuseWhatTheDatabaseCannotProve) {
    {
        // A database user that was never given a password (written by the file's owner).
        db::oracle::EmbeddedConnection dono(path);
        // The row is inserted directly and names no password column, which gives the SEMSENHA
        // cases their user. The surrounding braces end this connection before the dialogs open
        // theirs.
        dono.engine().run("INSERT INTO ORA_USER (USERNAME, USER_ID) VALUES ('SEMSENHA', 900)");
    }
    // Some passwords here are right for somebody: "orvek" logs ORVEK in and "vendas01" logs
    // VENDAS01 in. Their refusal shows that a password is checked against the name typed beside
    // it. The text in why only labels a failure.
    struct {
        const char* usuario;
        const char* senha;
        const char* why;
    } cases[] = {
        {"", "vendas01", "no user name"},
        {"NINGUEM", "", "an unknown user without a password"},
        {"NINGUEM", "vendas01", "an unknown user with someone's password"},
        {"SEMSENHA", "", "a user without a stored password"},
        {"SEMSENHA", "qualquer", "a user without a stored password, any password"},
        {"VENDAS01", "", "an empty password"},
        {"VENDAS01", "orvek", "another user's password"},
    };
    // Both dialogs and the script are made anew for each pair, so neither a connected flag nor a
    // shown message carries over from the pair before.
    for (const auto& c : cases) {
        auto* confirmacao = ui::CreateForm<TF_Login_Confirmacao>(&app);
        auto* expedicao = ui::CreateForm<TF_ExpedicaoLogin>(&app);
        testsupport::DialogScript script;
        // Each tuple holds a form's name and its three controls, so the same steps serve both
        // dialogs. The braced list needs one element type, so a control added here must have the
        // same type in both forms.
        for (auto [nome, usuario, senha, ok] :
             {std::tuple{"F_Login_Confirmacao", confirmacao->Usuario, confirmacao->Senha, confirmacao->B_OK},
              std::tuple{"F_ExpedicaoLogin", expedicao->Usuario, expedicao->Senha, expedicao->B_OK}}) {
            // The three controls are captured by copy because the script runs later, in ShowModal,
            // when this loop's variables are gone. The reference to c is still good then, as the
            // outer loop's element outlives both calls.
            script.Modal(nome, [&, usuario = usuario, senha = senha, ok = ok](ui::Form&) {
                typeInto(usuario, c.usuario);
                typeInto(senha, c.senha);
                userClick(ok);
                // The refusal leaves the dialog open, so the script has to close it or ShowModal
                // would not return.
                return ui::mrCancel;
            });
            // Registered once for each dialog, as each makes one try and shows one refusal.
            script.Answer("Senha e usuário não combinam !", ui::mrOk);
        }
        confirmacao->ShowModal();
        expedicao->ShowModal();
        EXPECT_FALSE(confirmacao->conectou) << c.why;
        EXPECT_FALSE(expedicao->Conectou) << c.why;
        // Two dialogs and two refusals make 4. With one refusal missing the count would be 3, even
        // though both connected flags were still false.
        EXPECT_EQ(script.Shown().size(), 4u) << c.why << ": each dialog showed the refusal";
        confirmacao->Free();
        expedicao->Free();
    }
}

TEST_F(LoginTest, TheConfirmationOpensTheHostsDatabaseFromTheParametersDBSyncLeft) {
    // "Data_Base" as DBSync leaves it: the host's connection adopted, its parameters being the
    // host's rows (the database file comes as SERVER NAME) and no driver named.
    database->DriverName.clear();
    // The path stands under SERVER NAME here, while the mixed case test hands it to the embedded
    // driver as DATABASE NAME. The parameters are put in place before the dialog is created, so it
    // finds them however early it reads them.
    database->Params.setText("LANGUAGE=1\nDEFAULT COMPANY=1\nSERVER NAME=" + path +
                             "\nUSER NAME=VENDAS01\nPASSWORD=vendas01");
    auto* dialog = ui::CreateForm<TF_Login_Confirmacao>(&app);
    testsupport::DialogScript script;
    script.Modal("F_Login_Confirmacao", [&](ui::Form&) {
        typeInto(dialog->Usuario, "consulta");
        typeInto(dialog->Senha, "errada");
        userClick(dialog->B_OK);
        EXPECT_FALSE(dialog->conectou) << "a wrong password on the host's database";
        // The refusal alone could also come from a database that was not found. The same dialog
        // accepting the right password next shows that it was reached.
        typeInto(dialog->Senha, "consulta");
        userClick(dialog->B_OK);
        return ui::mrNone;
    });
    script.Answer("Senha e usuário não combinam !", ui::mrOk);
    dialog->ShowModal();
    EXPECT_TRUE(dialog->conectou) << "the right one proves CONSULTA on the host's database";
    EXPECT_EQ(dialog->current_user, "CONSULTA");
    dialog->Free();
}

// A password set with capitals: the dialogs send it in lower case, the host's login as typed;
// both log in.
TEST_F(LoginTest, AMixedCasePasswordLogsInThroughEveryDialog) {
    {
        // The scope ends the owner's connection before the logins below open the same file.
        db::oracle::EmbeddedConnection owner(path);
        owner.engine().run("ALTER USER ORVEK IDENTIFIED BY OrVek9");
    }
    // Goes straight to the embedded driver, past the dialogs and their lower-casing, with the
    // password exactly as it was set. A failed login would throw here.
    EXPECT_NO_THROW(db::FindDriver("embedded")->connect({{"DATABASE NAME", path}, {"USER NAME", "ORVEK"}, {"PASSWORD", "OrVek9"}}));
    auto* confirmacao = ui::CreateForm<TF_Login_Confirmacao>(&app);
    auto* expedicao = ui::CreateForm<TF_ExpedicaoLogin>(&app);
    testsupport::DialogScript script;
    for (auto [nome, usuario, senha, ok] :
         {std::tuple{"F_Login_Confirmacao", confirmacao->Usuario, confirmacao->Senha, confirmacao->B_OK},
          std::tuple{"F_ExpedicaoLogin", expedicao->Usuario, expedicao->Senha, expedicao->B_OK}}) {
        // As in the refusal test, the controls are copied into the script because it runs after
        // this loop has ended.
        script.Modal(nome, [&, usuario = usuario, senha = senha, ok = ok](ui::Form&) {
            typeInto(usuario, "orvek");
            typeInto(senha, "OrVek9");
            // Shows that the field really changed the case: "OrVek9" was typed and "orvek9" is
            // what gets sent, so the login that follows succeeds with a text that differs from the
            // one set.
            EXPECT_EQ(senha->Text(), "orvek9");
            userClick(ok);
            return ui::mrNone;
        });
    }
    confirmacao->ShowModal();
    expedicao->ShowModal();
    EXPECT_TRUE(confirmacao->conectou);
    EXPECT_TRUE(expedicao->Conectou);
    // The two dialogs alone make 2, and a refusal would add one.
    EXPECT_TRUE(script.Shown().size() == 2u) << "no refusal shown";
    confirmacao->Free();
    expedicao->Free();
}

// "&Usuário" and "&Senha" are accelerators of labels bound to their edits: Alt with the letter
// moves to the edit, and the label shows the letter underlined, not the ampersand.
TEST_F(LoginTest, ShippingLoginsLabelsAreAcceleratorsOfTheirEdits) {
    auto* dialog = ui::CreateForm<TF_ExpedicaoLogin>(&app);
    testsupport::DialogScript script;
    script.Modal("F_ExpedicaoLogin", [&](ui::Form&) {
        // The caption keeps its ampersand as text; only the drawing leaves it out, which the width
        // below measures.
        EXPECT_EQ(dialog->Label1->Caption(), "&Usuário");
        EXPECT_EQ(dialog->Label1->FocusControl(), dialog->Usuario);
        EXPECT_EQ(dialog->Label2->FocusControl(), dialog->Senha);
        // QLabel treats the ampersand as a shortcut mark only when it has a buddy. FocusControl
        // alone would not show that Qt knows the link too.
        EXPECT_EQ(dialog->Label1->buddy(), dialog->Usuario);
        // Drawn as "Usuário": as wide as the text without the ampersand.
        const QFontMetrics fm(dialog->Label1->font());
        EXPECT_LT(dialog->Label1->sizeHint().width(), fm.horizontalAdvance(QStringLiteral("&Usuário")));
        // Qt acts on a shortcut only in the active window, so the activation is requested and its
        // events are handled before any key is sent.
        dialog->activateWindow();
        QApplication::processEvents();
        EXPECT_TRUE(dialog->Senha->Focused());
        // The key goes to whichever widget has the focus, as a real keyboard's would, and not to
        // the label or to the edit it should reach.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_U, Qt::AltModifier);
        EXPECT_TRUE(dialog->Usuario->Focused()) << "Alt+U goes to the user name";
        EXPECT_EQ(dialog->Usuario->Text(), "VENDAS01") << "nothing typed";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
        EXPECT_TRUE(dialog->Senha->Focused()) << "Alt+S goes to the password";
        EXPECT_EQ(dialog->Senha->Text(), "");
        return ui::mrCancel;
    });
    dialog->ShowModal();
    EXPECT_FALSE(dialog->Conectou);
    dialog->Free();
}
