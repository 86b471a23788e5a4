#include "framework/U_ExpedicaoLogin.h"

#include <QString>

#include "frame/U_ORVEK.h"
#include "framework/LoginConnection.h"
#include "platform/ui/Dialogs.h"

TF_ExpedicaoLogin* F_ExpedicaoLogin = nullptr;

TF_ExpedicaoLogin::TF_ExpedicaoLogin(ui::Component* owner, std::string name) : TFilter(owner, std::move(name)) {
    SetCaption("Login");
    SetClientSize(300, 150);
    KeyPreview = true;
    Label3 = new ui::Label(this, this, "Label3", "Digite o nome do usuário e a senha");
    Label3->SetBounds(12, 46, 270, 16);
    Label1 = new ui::Label(this, this, "Label1", "&Usuário");
    Label1->SetBounds(12, 72, 60, 16);
    Usuario = new ui::Edit(this, this, "Usuario");
    Usuario->SetBounds(80, 70, 200, 22);
    Usuario->SetCharCase(ui::CharCase::Upper);
    Label2 = new ui::Label(this, this, "Label2", "&Senha");
    Label2->SetBounds(12, 102, 60, 16);
    Senha = new ui::Edit(this, this, "Senha");
    Senha->SetBounds(80, 100, 200, 22);
    Senha->SetCharCase(ui::CharCase::Lower);
    Senha->SetPasswordChar(u'*');
    Label1->SetFocusControl(Usuario);
    Label2->SetFocusControl(Senha);
    Database_Login = std::make_unique<db::Database>("Database_Login");

    OnShow = [this] { FormShow(); };
    OnKeyDown = [this](ui::Word& key, ui::ShiftState shift) { FormKeyDown(key, shift); };
    Usuario->OnExit = [this] { UsuarioExit(); };
    Senha->OnExit = [this] { SenhaExit(); };
    B_OK->OnClick = [this] { B_OKClick(); };
}

TF_ExpedicaoLogin::~TF_ExpedicaoLogin() = default;

void TF_ExpedicaoLogin::FormShow() {
    Usuario->SetText(RetornaUsuario());
    if (Senha->CanFocus()) Senha->SetFocus();
    Conectou = false;
}

void TF_ExpedicaoLogin::UsuarioExit() {
    Usuario->SetText(QString::fromStdString(Usuario->Text()).toUpper().toStdString());
}

void TF_ExpedicaoLogin::SenhaExit() {
    if (!Senha->Text().empty()) B_OK->Click();
}

void TF_ExpedicaoLogin::FormKeyDown(ui::Word& key, ui::ShiftState) {
    if (key == ui::VK_ESCAPE) B_Cancela->Click();
}

void TF_ExpedicaoLogin::B_OKClick() {
    if (framework::TryLogin(*Database_Login, Usuario->Text(), Senha->Text())) {
        Conectou = true;
        // The user whose password was proved, not the session's.
        Current_User = Usuario->Text();
        Codigo_User = framework::LoginUserId(*Database_Login);
        Close();
        return;
    }
    Conectou = false;
    ui::MessageDlg("Senha e usuário não combinam !", ui::MsgDlgType::Error, ui::mbOK);
    Current_User.clear();
    if (Senha->CanFocus()) Senha->SetFocus();
}

void TF_ExpedicaoLogin::BitBtn21Click() { Close(); }
