// The order editor's discounts.
#include "orders/U_DigitacaoPedidoDetalhe.h"

void TF_DigitacaoPedidoDetalhe::Visualiza_Descontos() {}
