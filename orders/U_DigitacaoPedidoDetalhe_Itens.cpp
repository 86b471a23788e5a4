// The order editor's items: the price lookup of one product and the item grid's helpers.
#include "orders/U_DigitacaoPedidoDetalhe.h"

void TF_DigitacaoPedidoDetalhe::AbrePrecoTabela(const core::Variant&, const core::Variant&, const core::Variant&,
                                                const core::Variant&, const core::Variant&, const core::Variant&,
                                                const core::Variant&, const core::Variant&, const core::Variant&,
                                                const core::Variant&, const core::Variant&, const core::Variant&,
                                                const core::Variant&, const core::Variant&, const core::Variant&) {}
void TF_DigitacaoPedidoDetalhe::CarregaPrecoMinimoGrid() {}
void TF_DigitacaoPedidoDetalhe::Q_Item_PedidoAfterScroll() {}
