#include "framework/U_Login_Confirmacao.h"

#include "frame/U_ORVEK.h"
#include "framework/LoginConnection.h"
#include "platform/ui/Dialogs.h"

TF_Login_Confirmacao* F_Login_Confirmacao = nullptr;

namespace {

constexpr const char* Q_PermiteClienteDevRomaneio =
    R"(SELECT PERMITE_CLIENTE_DEV_ROMANEIO FROM ORVEK_RH.FUNCIONARIO WHERE USERNAME = :USUARIO)";

}  // namespace

TF_Login_Confirmacao::TF_Login_Confirmacao(ui::Component* owner, std::string name) : TFilter(owner, std::move(name)) {
    SetCaption("Login");
    SetClientSize(300, 150);
    Label1 = new ui::Label(this, this, "Label1", "Digite o nome do usuário e a senha");
    Label1->SetBounds(12, 46, 270, 16);
    Label2 = new ui::Label(this, this, "Label2", "Usuário");
    Label2->SetBounds(12, 72, 60, 16);
    Usuario = new ui::Edit(this, this, "Usuario");
    Usuario->SetBounds(80, 70, 200, 22);
    Usuario->SetCharCase(ui::CharCase::Upper);
    Label3 = new ui::Label(this, this, "Label3", "Senha");
    Label3->SetBounds(12, 102, 60, 16);
    Senha = new ui::Edit(this, this, "Senha");
    Senha->SetBounds(80, 100, 200, 22);
    Senha->SetCharCase(ui::CharCase::Lower);
    Senha->SetPasswordChar(u'*');
    PopupMenu1 = new ui::PopupMenu(this, "PopupMenu1");
    BitBtn1 = new ui::MenuItem(PopupMenu1, "BitBtn1", "Ok", ui::TextToShortCut("Enter"));
    BitBtn2 = new ui::MenuItem(PopupMenu1, "BitBtn2", "Cancel", ui::TextToShortCut("Esc"));
    // Not the form's menu: its "Ok" item (Enter, no action) would swallow the Enter that the
    // password field turns into OK; Escape is the edits' own.
    Query1.SQL().add("SELECT /*PRG #4760*/ * FROM DUAL");
    Database_Login = std::make_unique<db::Database>("Database_Senha");

    OnShow = [this] { FormShow(); };
    OnActivate = [this] { FormActivate(); };
    OnKeyPress = [this](char16_t& key) { FormKeyPress(key); };
    OnClose = [this](ui::CloseAction& action) { FormClose(action); };
    Usuario->OnExit = [this] { UsuarioExit(); };
    Usuario->OnKeyDown = [this](ui::Word& key, ui::ShiftState shift) { UsuarioKeyDown(key, shift); };
    Senha->OnKeyDown = [this](ui::Word& key, ui::ShiftState shift) { SenhaKeyDown(key, shift); };
    B_OK->OnClick = [this] { B_OKClick(); };
    B_Cancela->OnClick = [this] { B_CancelaClick(); };
    BitBtn2->OnClick = [this] { BitBtn2Click(); };
}

TF_Login_Confirmacao::~TF_Login_Confirmacao() = default;

void TF_Login_Confirmacao::FormShow() { Query1.Open(); }

void TF_Login_Confirmacao::FormActivate() { Usuario->SetText(RetornaUsuario()); }

void TF_Login_Confirmacao::UsuarioExit() { Usuario->SetText(Usuario->Text()); }

void TF_Login_Confirmacao::UsuarioKeyDown(ui::Word& key, ui::ShiftState) {
    if (key == ui::VK_ESCAPE) B_Cancela->Click();
}

void TF_Login_Confirmacao::SenhaKeyDown(ui::Word& key, ui::ShiftState) {
    if (key == ui::VK_RETURN) B_OK->Click();
    if (key == ui::VK_ESCAPE) B_Cancela->Click();
}

void TF_Login_Confirmacao::FormKeyPress(char16_t&) {}

void TF_Login_Confirmacao::B_OKClick() {
    bool ok = false;
    try {
        Query1.Close();
        Query1.Open();
        ok = framework::TryLogin(*Database_Login, Usuario->Text(), Senha->Text());
    } catch (const std::exception&) {
        ok = false;  // told to the user below, like any failed login
    }
    if (ok) {
        current_user = Usuario->Text();
        conectou = true;
        Close();
        return;
    }
    conectou = false;
    ui::MessageDlg("Senha e usuário não combinam !", ui::MsgDlgType::Error, ui::mbOK);
    if (Senha->CanFocus()) Senha->SetFocus();
}

void TF_Login_Confirmacao::B_CancelaClick() {
    conectou = false;
    Close();
}

void TF_Login_Confirmacao::BitBtn2Click() { B_CancelaClick(); }

void TF_Login_Confirmacao::FormClose(ui::CloseAction&) { Database_Login->Close(); }

bool TF_Login_Confirmacao::permiteClienteDevRomaneio() const {
    if (current_user.empty()) return false;
    db::Query q("Data_Base");
    q.SQL().add(Q_PermiteClienteDevRomaneio);
    q.ParamByName("USUARIO").SetAsString(current_user);
    q.Open();
    return !q.IsEmpty() && q.Fields(0).AsInteger() == 1;
}
