// Stock reserved for an order item: whole pallets (with the quantity taken from each) or single
// boxes. The statements of the item editor's reservation group, the candidate lots both
// selection dialogs list, and the inserts that reserve a pallet or a box only while nobody
// else holds it.
#pragma once
#include <functional>
#include <string>

#include "platform/db/DataSet.h"

namespace reserva_item {

// The item editor's queries, each for :sequencial_item_pedido.
extern const char* const Q_ReservaPallet;
extern const char* const Q_ReservaCaixa;
extern const char* const Q_Reserva;  // TOTAL_RESERVA: reserved pallet quantity + one per box

// What the selection dialogs read of the item being edited.
struct Item {
    db::DataSet* item = nullptr;     // the order item (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE)
    db::DataSet* reserva = nullptr;  // Q_Reserva of the item (TOTAL_RESERVA)
    std::function<void()> atualiza;  // refreshes the item editor's reservation group
};

// Each reserves for the item unless another reservation of that box (or of its pallet), or of
// that pallet, exists by then; true when it reserved. One statement on the host session, no
// commit: two sessions can never both hold the same box or pallet. `banco`: the session.
bool ReservaCaixa(double sequencialItemPedido, double idLoteEntrada, const std::string& banco = "Data_Base");
bool ReservaPallet(double sequencialItemPedido, double idPallet, double quantidadeReservada,
                   const std::string& banco = "Data_Base");

// A quantity as a whole number, ties to even.
long long Inteiro(double valor);
// "Faltam:" (0 below one, else two digits at least) and "Total do Ítem:".
std::string TextoFaltam(double quantidadeItem, double totalReserva);
std::string TextoTotalItem(double quantidadeItem);

}  // namespace reserva_item
