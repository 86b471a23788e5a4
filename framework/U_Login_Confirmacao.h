// `TF_Login_Confirmacao`: a second login that proves a user's password on a connection of its
// own (the host's session is not touched). The order screens read `conectou`, `current_user`
// and that user's right to put overdue customers on a load list.
#pragma once
#include <memory>
#include <string>

#include "frame/C_Filter.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/Menus.h"

class TF_Login_Confirmacao : public TFilter {
public:
    TF_Login_Confirmacao(ui::Component* owner, std::string name = "F_Login_Confirmacao");
    ~TF_Login_Confirmacao() override;
    std::string ClassName() const override { return "TF_Login_Confirmacao"; }

    ui::Label* Label1;
    ui::Label* Label2;
    ui::Label* Label3;
    ui::Edit* Usuario;
    ui::Edit* Senha;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* BitBtn1;  // "Ok"
    ui::MenuItem* BitBtn2;  // "Cancel"
    db::Query Query1{"Data_Base"};
    std::unique_ptr<db::Database> Database_Login;

    // Results
    bool conectou = false;
    std::string current_user;

    void FormShow();
    void FormActivate();
    void UsuarioExit();
    void UsuarioKeyDown(ui::Word& key, ui::ShiftState shift);
    void SenhaKeyDown(ui::Word& key, ui::ShiftState shift);
    void FormKeyPress(char16_t& key);
    void B_OKClick();
    void B_CancelaClick();
    void BitBtn2Click();
    void FormClose(ui::CloseAction& action);

    // PERMITE_CLIENTE_DEV_ROMANEIO of the confirmed user (`current_user`); false without one.
    bool permiteClienteDevRomaneio() const;
};

extern TF_Login_Confirmacao* F_Login_Confirmacao;
