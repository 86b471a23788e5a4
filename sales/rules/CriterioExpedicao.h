// The statements and checks behind an order item's shipping criteria and indirect-export
// lines: what the item editor's queries read and write, the item's quantity in units, and the
// two quantity checks (criteria against the item's units, exported against the item's quantity).
#pragma once
#include <string>

#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"

namespace criterio_expedicao {

// Q_CriterioExpedicao for :sequencial_item_pedido, cached, with its update statements.
void PreparaCriterios(db::Query& query, db::UpdateSql& update);
// Q_ItemPedidoExportacao for :sequencial_item_pedido, cached, with its update statements.
void PreparaExportacao(db::Query& query, db::UpdateSql& update);
// Q_Peso: the item's quantity in units (times each component's quantity for a kit).
extern const char* const Q_Peso;
double QuantidadeUnidades(double sequencialItemPedido);

// The stored criteria's quantity of a unit item ('U'); 0 for any other item.
double SomaCriterios(double sequencialItemPedido);
// The criteria of a unit item may add up to the item's units at most; otherwise the warning
// (numbers in the general format) and a silent abort. `pesoAnterior` is the changed
// criterion's former quantity when `situacaoAlteracao` is 1.
void ValidaQuantidadeCriterio(double somaGravada, int situacaoAlteracao, int pesoAnterior, double quantidadeInformada,
                              double quantidadePedido);

// ROUND(SUM(QUANTIDADE_EXPORTADA), 3) of the item's stored export lines (0 without lines).
double QuantidadeExportada(double sequencialItemPedido);
// Empty when the exported quantity matches the item's quantity once both are rounded to three
// decimals; otherwise the error text with "maior" or "menor".
std::string MensagemExportacao(double exportado, double quantidadeItem);

}  // namespace criterio_expedicao
