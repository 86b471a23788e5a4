// The order editor's category, price table, payment condition and charge species.
#include "orders/U_DigitacaoPedidoDetalhe.h"

void TF_DigitacaoPedidoDetalhe::HabilitaCondicaoPagamento() {}
