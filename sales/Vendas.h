// The sales module's public header: what the plug-ins use of the order screens. The order-entry
// export opens the order list; the stock inquiry opens an order of it in the order editor and
// releases both. Everything else under sales/ is the module's own (README, "Layout").
#pragma once
#include "sales/editor/U_DigitacaoPedidoDetalhe.h"  // TF_DigitacaoPedidoDetalhe, F_DigitacaoPedidoDetalhe
#include "sales/list/U_DigitacaoPedido.h"           // TF_DigitacaoPedido, F_DigitacaoPedido
