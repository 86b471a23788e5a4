// The screens the order list opens that are built elsewhere, one entry each: the order editor,
// the load-list builders, the order print dialog and the sales availability inquiry. Until a
// screen exists here, its entry tells the user so and returns; nothing is changed.
#pragma once

class TF_DigitacaoPedido;

// The order editor on the list's current row (`novo`: on a new row, after the list inserted it).
// Returns when the editor closed.
void AbreEditorPedido(TF_DigitacaoPedido& lista, bool novo);
// The load-list builder (with loading order when `ordemCarregamento`); the orders are under
// key 2 of ORVEK.CLAUSULA_IN when `filtrarPedidos`.
void AbreMontagemRomaneio(TF_DigitacaoPedido& lista, bool ordemCarregamento, bool filtrarPedidos);
// The load-list builders live in sales/loadlists, a layer above the list, and register their
// entry here when the library loads.
using EntradaMontagemRomaneio = void (*)(TF_DigitacaoPedido& lista, bool ordemCarregamento, bool filtrarPedidos);
void RegistraMontagemRomaneio(EntradaMontagemRomaneio entrada);
// The order print dialog over the orders under key 2 of ORVEK.CLAUSULA_IN.
void AbreImpressaoPedidos(TF_DigitacaoPedido& lista);
// The sales availability inquiry.
void AbreConsultaSaldo(TF_DigitacaoPedido& lista);
