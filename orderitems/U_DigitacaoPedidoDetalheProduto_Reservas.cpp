// The item editor's box and pallet reservations.
#include "orderitems/U_DigitacaoPedidoDetalheProduto.h"

#include "orders/U_DigitacaoPedidoDetalhe.h"

using Reservas = TF_DigitacaoPedidoDetalheProduto;

void Reservas::PreparaReservas() {}
void Reservas::AtualizaDadosReserva() {}
void Reservas::btnReservaPalletClick() {}
void Reservas::btnExcluiReservaPalletClick() {}
void Reservas::btnReservaCaixaClick() {}
void Reservas::btnExcluiReservaCaixaClick() {}
