/*
 * Makes the user give a reason or cancel: the buttons decide `ok`, and the close handler they both
 * reach decides whether the window may go.
 */
#include "services/U_MotivoSintegra.h"

#include "platform/ui/Dialogs.h"

TF_MotivoSintegra* F_MotivoSintegra = nullptr;

TF_MotivoSintegra::TF_MotivoSintegra(ui::Component* owner, std::string name) : TF_Single_Form5(owner, std::move(name)) {
    SetCaption("Motivo para Liberação do Pedido");
    SetClientSize(420, 220);
    B_Sair->SetCaption("&Ok");
    B_Sair->SetHint("Ok e Fechar a tela");
    SpeedButton1 = AddToolBarButton("SpeedButton1", "&Cancelar");
    SpeedButton1->SetHint("Cancelar");
    Memo1 = new ui::Memo(this, this, "Memo1");
    Memo1->SetBounds(8, 48, 404, 164);

    OnShow = [this] { FormShow(); };
    OnClose = [this](ui::CloseAction& action) { FormClose(action); };
    B_Sair->OnClick = [this] { B_SairClick(); };
    SpeedButton1->OnClick = [this] { SpeedButton1Click(); };
}

// Clears a confirmation left from an earlier showing, so closing without Ok does not count as one.
void TF_MotivoSintegra::FormShow() {
    TF_Single_Form5::FormShow();
    ok = false;
}

void TF_MotivoSintegra::B_SairClick() {
    TF_Single_Form5::B_SairClick();
    // Must precede Close(), since FormClose tells Ok from Cancel by this flag.
    ok = true;
    Close();
}

void TF_MotivoSintegra::SpeedButton1Click() { Close(); }

void TF_MotivoSintegra::FormClose(ui::CloseAction& action) {
    // A reason of blanks only counts as given.
    if (Memo1->Text().empty() && ok) {
        ui::MessageDlg("Informe um Motivo!", ui::MsgDlgType::Warning, ui::mbOK);
        // Withdraws the confirmation, so that Cancel can then close with the memo still empty.
        ok = false;
        action = ui::CloseAction::None;
    }
}
