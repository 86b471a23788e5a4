// `TF_DigitacaoPedidoDetalheReservaPallet` ("Detalhe - Seleção de Pallet"): the pallets holding
// boxes of the item's product that may still be reserved, with what each holds; "&Reservar"
// reserves the ticked pallets, in the list's order, until the item's quantity is covered (the
// last one partially).
#pragma once
#include <string>
#include <vector>

#include "sales/items/ReservaSelecao.h"

class TF_DigitacaoPedidoDetalheReservaPallet : public TF_ReservaSelecao {
public:
    TF_DigitacaoPedidoDetalheReservaPallet(ui::Component* owner, reserva_item::Item item);
    std::string ClassName() const override { return "TF_DigitacaoPedidoDetalheReservaPallet"; }

    void edtPesquisaKeyDown(ui::Word& key, ui::ShiftState shift);  // bound to no control
    void B_GravaClick();

    // The pallets selected but reserved by someone else meanwhile, by the last "&Reservar".
    std::vector<std::string> PalletsRecusados;

private:
    void Reserva();
};

extern TF_DigitacaoPedidoDetalheReservaPallet* F_DigitacaoPedidoDetalheReservaPallet;

// Creates the dialog owned by `owner` (it lives as long as its owner), lists the pallets of
// the item's product and shows it modally.
void AbreReservaPallet(ui::Component* owner, const reserva_item::Item& item);
