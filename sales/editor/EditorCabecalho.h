// The order editor's state that the order list's header posting rules read and act on while
// the editor is open. Declared with the editor, which fills it; the list keeps a pointer to it.
#pragma once
#include <functional>
#include <string>

#include "platform/core/Variant.h"

// What the header posting rules read from and do to the order editor while it is open. The
// editor fills it; without an editor every panel counts as hidden and every maximum as 0.
struct TEditorCabecalho {
    double especie_pagamento_cliente = 0;
    double promocional_ate = 0, especial_ate = 0, financeiro_ate = 0;
    bool modifica_item = false;
    bool Categoria_OK = true;
    bool painelNumeroReservadoVisivel = false;
    bool painelNotaDevolucaoVisivel = false;
    bool abaExportacaoVisivel = false;
    bool botaoTabelaPrecoHabilitado = false;
    bool dataEntregaMarcada = false;
    bool temItens = false;
    core::Variant localEntrega;  // the delivery place chosen in the editor's lookup
    // The credit checks of the editor (limit of credit, limit per order); an error while
    // reading a limit passes on and aborts the save.
    std::function<bool()> UltrapassouLimiteCredito = [] { return false; };
    std::function<bool()> UltrapassouLimitePedido = [] { return false; };
    // The record editor's save (Grava), run by the release of an order held by the registry.
    std::function<void()> Grava;
    // What the rules show in the editor: the registry label and the release button.
    std::string txtSituacaoConsultaSefaz;
    bool btnHabilitaPedidoHabilitado = false;
    // The editor reads its controls into this record before the rules run (LeControles) and
    // shows the rules' results afterwards (MostraControles); after a post its price table
    // locks (AposGravar); a new row enables its agent code (NovoRegistro).
    std::function<void()> LeControles;
    std::function<void()> MostraControles;
    std::function<void()> AposGravar;
    std::function<void()> NovoRegistro;
};
