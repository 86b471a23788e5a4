// `TF_ExpedicaoLogin`: the shipping login. It proves a user's password on a connection of its
// own and reports the user it proved (`Current_User`, `Codigo_User`), which may differ from the
// session's user.
#pragma once
#include <memory>
#include <string>

#include "frame/C_Filter.h"
#include "platform/db/Database.h"

class TF_ExpedicaoLogin : public TFilter {
public:
    TF_ExpedicaoLogin(ui::Component* owner, std::string name = "F_ExpedicaoLogin");
    ~TF_ExpedicaoLogin() override;
    std::string ClassName() const override { return "TF_ExpedicaoLogin"; }

    ui::Label* Label1;
    ui::Label* Label2;
    ui::Label* Label3;
    ui::Edit* Usuario;
    ui::Edit* Senha;
    std::unique_ptr<db::Database> Database_Login;

    // Results
    bool Conectou = false;
    std::string Current_User;
    std::int64_t Codigo_User = 0;

    void FormShow();
    void UsuarioExit();
    void SenhaExit();
    void FormKeyDown(ui::Word& key, ui::ShiftState shift);
    void B_OKClick();
    void BitBtn21Click();
};

extern TF_ExpedicaoLogin* F_ExpedicaoLogin;
