// The item editor's box and pallet reservations.
#include "frame/U_ORVEK.h"
#include "platform/ui/Dialogs.h"
#include "sales/items/U_DigitacaoPedidoDetalheProduto.h"
#include "sales/items/U_DigitacaoPedidoDetalheReservaCaixa.h"
#include "sales/items/U_DigitacaoPedidoDetalheReservaPallet.h"
#include "sales/rules/ReservaItemPedido.h"

using Reservas = TF_DigitacaoPedidoDetalheProduto;

namespace {

constexpr const char* kExcluiReservaCaixa = "delete ORVEK_VEN.item_reserva_caixa where ID_ITEM_RESERVA_CAIXA = :ID_ITEM_RESERVA_CAIXA";
constexpr const char* kExcluiReservaPallet =
    "delete ORVEK_VEN.item_reserva_pallet where ID_ITEM_RESERVA_PALLET = :ID_ITEM_RESERVA_PALLET";

void Reabre(db::Query& q, const core::Variant& item) {
    q.Close();
    q.ParamByName("sequencial_item_pedido") = item;
    q.Open();
}

}  // namespace

void Reservas::PreparaReservas() {
    Q_ReservaPallet.Name = "Q_ReservaPallet";
    Q_ReservaPallet.SQL().setText(reserva_item::Q_ReservaPallet);
    Q_ReservaCaixa.Name = "Q_ReservaCaixa";
    Q_ReservaCaixa.SQL().setText(reserva_item::Q_ReservaCaixa);
    Q_Reserva.Name = "Q_Reserva";
    Q_Reserva.SQL().setText(reserva_item::Q_Reserva);
}

void Reservas::AtualizaDadosReserva() {
    const core::Variant item = Item().FieldByName("SEQUENCIAL_ITEM_PEDIDO").Value();
    Reabre(Q_ReservaPallet, item);
    Reabre(Q_ReservaCaixa, item);
    Reabre(Q_Reserva, item);
    const double quantidade = Item().FieldByName("QUANTIDADE").AsFloat();
    const double reservado = Q_Reserva.IsEmpty() ? 0 : Q_Reserva.FieldByName("TOTAL_RESERVA").AsFloat();
    lblFaltamValor->SetCaption(reserva_item::TextoFaltam(quantidade, reservado));
    lblTotalDoITemValor->SetCaption(reserva_item::TextoTotalItem(quantidade));
}

void Reservas::btnReservaCaixaClick() {
    AbreReservaCaixa(this, {&Item(), &Q_Reserva, [this] { AtualizaDadosReserva(); }});
}

void Reservas::btnReservaPalletClick() {
    AbreReservaPallet(this, {&Item(), &Q_Reserva, [this] { AtualizaDadosReserva(); }});
}

void Reservas::btnExcluiReservaCaixaClick() {
    if (!Q_ReservaCaixa.Active() || Q_ReservaCaixa.IsEmpty()) return;
    if (ui::MessageDlg("Deseja excluir a Caixa da reserva?", ui::MsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes) return;
    ExecutaComando(kExcluiReservaCaixa, {{"ID_ITEM_RESERVA_CAIXA", Q_ReservaCaixa.FieldByName("ID_ITEM_RESERVA_CAIXA").Value()}});
    AtualizaDadosReserva();
}

void Reservas::btnExcluiReservaPalletClick() {
    if (!Q_ReservaPallet.Active() || Q_ReservaPallet.IsEmpty()) return;
    if (ui::MessageDlg("Deseja excluir o Pallet da reserva?", ui::MsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes) return;
    ExecutaComando(kExcluiReservaPallet,
                   {{"ID_ITEM_RESERVA_PALLET", Q_ReservaPallet.FieldByName("ID_ITEM_RESERVA_PALLET").Value()}});
    AtualizaDadosReserva();
}
