// Stand-in bodies of the item functions the order editor's posting rules call.
#include "platform/db/oracle/Engine.h"
#include "server/Packages.h"

namespace server {
namespace {

using core::Variant;
using db::oracle::Args;
using db::oracle::Engine;
using db::oracle::RoutineKind;

// PKG_TABELA_PRECO.valor_unitario_tabela(table, product, line, condition, client, region): the
// product's price in the table (null when the table does not hold the product). The stand-in's
// tables have one price per product, whatever the line, condition, client and region.
Variant valorUnitarioTabela(Engine& e, Args& a) {
    return e.value("SELECT PRECO FROM ORVEK_VEN.ITEM_PRECO WHERE SEQUENCIAL_TABELA_PRECO = :T AND SEQUENCIAL_PRODUTO = :P",
                   {{"T", a[0]}, {"P", a[1]}});
}

// peso_bruto_produto(product, quantity, weight, units): the gross weight of that many units of
// the product (its PESO_BRUTO per unit); without a gross weight, the quantity itself.
Variant pesoBrutoProduto(Engine& e, Args& a) {
    const Variant bruto = e.value("SELECT PESO_BRUTO FROM ORVEK_VEN.PRODUTO WHERE SEQUENCIAL_PRODUTO = :P", {{"P", a[0]}});
    if (bruto.isNull() || bruto.toDouble() <= 0) return a[1];
    return Variant(bruto.toDouble() * (a[3].isNull() ? 0.0 : a[3].toDouble()));
}

}  // namespace

void InstallPackagesItens() {
    AddRoutine("ORVEK_VEN.PKG_TABELA_PRECO.VALOR_UNITARIO_TABELA", RoutineKind::Function, 6, 6, valorUnitarioTabela);
    AddRoutine("ORVEK_VEN.PESO_BRUTO_PRODUTO", RoutineKind::Function, 4, 4, pesoBrutoProduto);
}

}  // namespace server
