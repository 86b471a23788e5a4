// TF_Erro: the library's error dialog, and through Translate the exception handler of the
// library's application object (installed by DBSync). A message is shown in the words the
// database's error package gives for it, the raw text kept for support; a message carrying
// "CTB_ONLINE" records, lists and clears the accounting inconsistencies instead.
#pragma once
#include <exception>
#include <string>

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

class TF_Erro : public ui::Form {
public:
    TF_Erro(ui::Component* owner, std::string name = "F_Erro");
    std::string ClassName() const override { return "TF_Erro"; }

    ui::Image* Image1;
    ui::Image* Image2;
    ui::Memo* Memo1;
    ui::SpeedButton* SpeedButton1;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Copiarinformaestcnicas1;
    ui::MenuItem* Fechar1;

    // The raw text of the last exception shown.
    std::string sMensagemTecnica;

    void Translate(ui::Component* Sender, const std::exception& E);
    void SpeedButton1Click();
    void Copiarinformaestcnicas1Click();

    // What the copy command puts on the clipboard.
    std::string InformacoesTecnicas() const;

private:
    void MostraMensagem(const std::string& mensagem);
    void ProcessaContabilizacao(const std::string& mensagem);
};

extern TF_Erro* F_Erro;
