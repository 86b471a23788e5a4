// Stand-in of the commission proposal the item editor asks for an item of an order:
// ORVEK_VEN.PKG_PEDIDO.COMISSAO(order, product, price table).
#include <string>

#include "platform/db/oracle/Engine.h"
#include "platform/db/oracle/Routines.h"
#include "server/Packages.h"

namespace server {
namespace {

using core::Variant;
using db::oracle::Args;
using db::oracle::Binds;
using db::oracle::Engine;
using db::oracle::RoutineKind;

// The percentage proposed for the product in the table (the order's table when none is given):
// null for an unknown order, a product the table does not price, or an agent without a
// commission of his own; 0 for an agent whose commission type passes the sale through ('R');
// otherwise the agent's COMISSAO.
Variant comissao(Engine& e, Args& a) {
    Binds b{{"P", a[0]}, {"T", a[2]}};
    auto r = e.run(
        "SELECT NVL(:T, P.SEQUENCIAL_TABELA_PRECO), R.COMISSAO, T.COMPOSICAO"
        "  FROM ORVEK_VEN.PEDIDO P"
        "  JOIN ORVEK_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE"
        "  LEFT JOIN ORVEK_FIN.TIPO_COMISSAO T ON T.ID_TIPO_COMISSAO = R.ID_TIPO_COMISSAO"
        " WHERE P.SEQUENCIAL_PEDIDO = :P",
        b);
    if (r.rows.empty()) return {};
    Binds i{{"T", r.rows[0][0]}, {"PR", a[1]}};
    if (e.value("SELECT COUNT(*) FROM ORVEK_VEN.ITEM_PRECO WHERE SEQUENCIAL_TABELA_PRECO = :T AND SEQUENCIAL_PRODUTO = :PR", i)
            .toInt64() == 0)
        return {};
    if (r.rows[0][2].toString() == "R") return Variant(0);
    return r.rows[0][1];
}

}  // namespace

void InstallPackagesPrecoItem() {
    AddRoutine("ORVEK_VEN.PKG_PEDIDO.COMISSAO", RoutineKind::Function, 3, 3, comissao);
}

}  // namespace server
