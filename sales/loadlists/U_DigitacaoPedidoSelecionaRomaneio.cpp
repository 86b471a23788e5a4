#include "sales/loadlists/U_DigitacaoPedidoSelecionaRomaneio.h"

#include <cstdio>

#include "framework/C_PesquisaGlobal5.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "sales/loadlists/U_AdicionaPedidoRomaneio.h"

namespace {

constexpr const char* Q_RomaneiosEquipe = R"SQL(select /*PRG# 0274*/ distinct R.SEQUENCIAL_ROMANEIO "Romaneio", R.DATA "Data", EV.DESCRICAO "Equipe de Venda"
  from ORVEK_VEN.ROMANEIO R
  join ORVEK_VEN.PEDIDO P on P.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO
  join ORVEK_VEN.EQUIPE_VENDA EV on EV.ID_EQUIPE_VENDA = P.ID_EQUIPE_VENDA
  join ORVEK_VEN.EQUIPE_VENDA_USUARIO EU on EU.ID_EQUIPE_VENDA = EV.ID_EQUIPE_VENDA and EU.USERNAME = R.USUARIO_VISTO
 where R.NUMERO_LACRE is null
   and TRUNC(R.DATA) >= TRUNC(SYSDATE) - 90)SQL";

constexpr const char* Q_RomaneiosRegiao = R"SQL(select /*PRG# 0274*/ distinct R.SEQUENCIAL_ROMANEIO "Romaneio", R.DATA "Data", RV.NOME "Região de Venda"
  from ORVEK_VEN.ROMANEIO R
  join ORVEK_FIN.REGIAO_VENDA RV on RV.SEQUENCIAL_REGIAO_VENDA = R.SEQUENCIAL_REGIAO_VENDA
  join ORVEK_FIN.REGIAO_USUARIO RU on RU.SEQUENCIAL_REGIAO_VENDA = RV.SEQUENCIAL_REGIAO_VENDA and RU.USUARIO = R.USUARIO_VISTO
 where R.NUMERO_LACRE is null
   and TRUNC(R.DATA) >= TRUNC(SYSDATE) - 90)SQL";

}  // namespace

TF_DigitacaoPedidoSelecionaRomaneio::TF_DigitacaoPedidoSelecionaRomaneio(ui::Component* owner, std::string name)
    : TF_Single_Form5(owner, std::move(name)) {
    SetCaption("Selecione o Romaneio");
    SetClientSize(300, 110);
    B_Sair->SetCaption("&Ok");
    SpeedButton3 = AddToolBarButton("SpeedButton3", "&Cancel");
    SpeedButton3->SetHint("Sair do programa");
    Sair1->SetCaption("C&onfirma");
    Sair1->SetShortCut(ui::TextToShortCut("Enter"));
    Label1 = new ui::Label(this, this, "Label1", "Romaneio");
    Label1->SetBounds(12, 60, 70, 18);
    NumEdit1 = new TNumEdit(this, this, "NumEdit1");
    NumEdit1->SetAlignment(ui::Alignment::Right);
    NumEdit1->SetDecimals(0);
    NumEdit1->SetShowSeparator(true);
    NumEdit1->SetBounds(84, 56, 150, 22);
    SpeedButton1 = new ui::SpeedButton(this, this, "SpeedButton1", "...");
    SpeedButton1->SetBounds(238, 56, 24, 22);
    ui::InheritedFirst(OnCreate, [this] { FormCreate(); });
    ui::InheritedFirst(OnShow, [this] { FormShow(); });
    B_Sair->OnClick = [this] { B_SairClick(); };
    SpeedButton1->OnClick = [this] { SpeedButton1Click(); };
    SpeedButton3->OnClick = [this] { SpeedButton3Click(); };
}

void TF_DigitacaoPedidoSelecionaRomaneio::FormCreate() { vFiltroDigitacaoPedido = "R"; }

// Until a number is confirmed, leaving the dialog in any way is a Cancel.
void TF_DigitacaoPedidoSelecionaRomaneio::FormShow() { cancela = true; }

std::string TF_DigitacaoPedidoSelecionaRomaneio::SqlRomaneios() const {
    return vFiltroDigitacaoPedido == "R" ? Q_RomaneiosRegiao : Q_RomaneiosEquipe;
}

void TF_DigitacaoPedidoSelecionaRomaneio::SpeedButton1Click() {
    if (NumEdit1->CanFocus()) NumEdit1->SetFocus();
    core::Variant numero;
    F_PesquisaGlobal5->Open(SqlRomaneios(), 1, numero, "", pgWordSearch, 3, 2);
    if (!numero.isNullOrEmpty()) NumEdit1->SetValue(numero.toDouble());
}

void TF_DigitacaoPedidoSelecionaRomaneio::B_SairClick() {
    db::Query q("Data_Base");
    q.SQL().setText(SqlRomaneios() + "\n   and R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO");
    q.ParamByName("SEQUENCIAL_ROMANEIO") = core::Variant(NumEdit1->Value());
    q.Open();
    if (q.IsEmpty()) {
        ui::MessageDlg("Atenção! Romaneio não encontrado.", ui::MsgDlgType::Information, ui::mbOK);
        throw core::Abort();
    }
    if (destino) {
        char texto[32];
        std::snprintf(texto, sizeof texto, "%.0f", NumEdit1->Value());
        destino->sequencial_romaneio = texto;
        destino->existe_romaneio = true;
    }
    cancela = false;
    TF_Single_Form5::B_SairClick();
}

void TF_DigitacaoPedidoSelecionaRomaneio::SpeedButton3Click() {
    cancela = true;
    Close();
}
