// `TF_DigitacaoPedidoDetalheReservaCaixa` ("Detalhe - Seleção de Caixas"): the boxes of the
// item's product that may still be reserved; the user ticks some and "&Reservar" reserves them
// for the item. The marks live only in memory.
#pragma once
#include <string>
#include <vector>

#include "sales/items/ReservaSelecao.h"

class TF_DigitacaoPedidoDetalheReservaCaixa : public TF_ReservaSelecao {
public:
    TF_DigitacaoPedidoDetalheReservaCaixa(ui::Component* owner, reserva_item::Item item);
    std::string ClassName() const override { return "TF_DigitacaoPedidoDetalheReservaCaixa"; }

    void B_GravaClick();

    // The boxes selected but reserved by someone else meanwhile, by the last "&Reservar".
    std::vector<std::string> CaixasRecusadas;
};

extern TF_DigitacaoPedidoDetalheReservaCaixa* F_DigitacaoPedidoDetalheReservaCaixa;

// Creates the dialog owned by `owner` (it lives as long as its owner), lists the boxes of the
// item's product and shows it modally.
void AbreReservaCaixa(ui::Component* owner, const reserva_item::Item& item);
