// Stand-in bodies of the functions the price-release screens call: which companies the user may
// work on (ORVEK.PERMISSAO_EMPRESA) and the minimum price of a product under a price table
// (ORVEK_VEN.PKG_TABELA_PRECO.PRECO_MINIMO). Each keeps the contract its callers rely on.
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

// PERMISSAO_EMPRESA(company): 1 when the session's user may work on the company, else 0.
Variant permissaoEmpresa(Engine& e, Args& a) {
    return e.value("SELECT COUNT(*) FROM ORVEK.EMPRESAS_PERMITIDAS WHERE USERNAME = USER AND CODIGO_EMPRESA = :E", Binds{{"E", a[0]}});
}

// PRECO_MINIMO(table, product, company, client, condition, date, line, region, agent): the
// table's minimum price of the product (its price when the table gives no minimum), 0 when the
// table does not sell it. Company, client, condition, date, line, region and agent do not
// change the stand-in's answer.
Variant precoMinimo(Engine& e, Args& a) {
    const Variant preco = e.value(
        "SELECT NVL(MAX(NVL(PRECO_MINIMO, PRECO)), 0) FROM ORVEK_VEN.ITEM_PRECO"
        " WHERE SEQUENCIAL_TABELA_PRECO = :T AND SEQUENCIAL_PRODUTO = :P",
        Binds{{"T", a[0]}, {"P", a[1]}});
    return Variant(preco.toDouble());  // a price, even when whole
}

}  // namespace

void InstallPackagesLiberacao() {
    AddRoutine("ORVEK.PERMISSAO_EMPRESA", RoutineKind::Function, 1, 1, permissaoEmpresa);
    AddRoutine("ORVEK_VEN.PKG_TABELA_PRECO.PRECO_MINIMO", RoutineKind::Function, 9, 9, precoMinimo);
}

}  // namespace server
