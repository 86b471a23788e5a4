// Stand-in bodies of the load-list routines the load-list builders call. Each keeps the
// contract its callers rely on; what the real server does beyond that is not imitated.
#include "platform/db/oracle/Engine.h"
#include "platform/db/oracle/OraError.h"
#include "platform/db/oracle/Routines.h"
#include "server/Packages.h"

namespace server {
namespace {

using core::Variant;
using db::oracle::Args;
using db::oracle::Binds;
using db::oracle::Engine;
using db::oracle::Routine;
using db::oracle::RoutineKind;

// Swaps the loading order of an order with its neighbour in the load list's sequence (the one
// just before it when `passo` is -1, just after it when +1). Nothing happens at either end or
// for an order that is not on the load list. The caller's block commits.
void trocaVizinho(Engine& e, const Variant& romaneio, const Variant& pedido, int passo) {
    Binds b{{"P", pedido}, {"R", romaneio}};
    auto atual = e.run("SELECT ORDEM_CARREGAMENTO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :P AND SEQUENCIAL_ROMANEIO = :R", b);
    if (atual.rows.empty()) return;
    const Variant ordem = atual.rows[0][0];
    const char* vizinho = passo < 0
        ? "SELECT SEQUENCIAL_PEDIDO, ORDEM_CARREGAMENTO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = :R"
          " AND NVL(ORDEM_CARREGAMENTO, 0) < NVL(:O, 0) AND SEQUENCIAL_PEDIDO <> :P ORDER BY ORDEM_CARREGAMENTO DESC, SEQUENCIAL_PEDIDO DESC"
        : "SELECT SEQUENCIAL_PEDIDO, ORDEM_CARREGAMENTO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = :R"
          " AND NVL(ORDEM_CARREGAMENTO, 0) > NVL(:O, 0) AND SEQUENCIAL_PEDIDO <> :P ORDER BY ORDEM_CARREGAMENTO, SEQUENCIAL_PEDIDO";
    Binds v{{"R", romaneio}, {"O", ordem}, {"P", pedido}};
    auto outro = e.run(vizinho, v);
    if (outro.rows.empty()) return;
    Binds u1{{"O", outro.rows[0][1]}, {"P", pedido}};
    e.run("UPDATE ORVEK_VEN.PEDIDO SET ORDEM_CARREGAMENTO = :O WHERE SEQUENCIAL_PEDIDO = :P", u1);
    Binds u2{{"O", ordem}, {"P", outro.rows[0][0]}};
    e.run("UPDATE ORVEK_VEN.PEDIDO SET ORDEM_CARREGAMENTO = :O WHERE SEQUENCIAL_PEDIDO = :P", u2);
}

// CALCULA_PESO_ITENS_PEDIDO(order): the order's gross weight: items sold by weight ('P') count
// their quantity, the others their quantity times the product's gross weight; nulls count 0.
Variant calculaPesoItensPedido(Engine& e, Args& a) {
    return e.value("SELECT NVL(SUM(CASE WHEN IT.TIPO_UNIDADE_MEDIDA = 'P' THEN NVL(IT.QUANTIDADE, 0)"
                   " ELSE NVL(IT.QUANTIDADE, 0) * NVL(PR.PESO_BRUTO, 0) END), 0)"
                   " FROM ORVEK_VEN.ITEM_PEDIDO IT JOIN ORVEK_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO"
                   " WHERE IT.SEQUENCIAL_PEDIDO = :P",
                   {{"P", a[0]}});
}

}  // namespace

void InstallPackagesRomaneio() {
    AddRoutine("ORVEK_VEN.PKG_PEDIDO.ADIANTA_ORDEM_CARREGAMENTO", RoutineKind::Procedure, 2, 2, [](Engine& e, Args& a) {
        trocaVizinho(e, a[0], a[1], -1);
        return Variant();
    });
    AddRoutine("ORVEK_VEN.PKG_PEDIDO.RETARDA_ORDEM_CARREGAMENTO", RoutineKind::Procedure, 2, 2, [](Engine& e, Args& a) {
        trocaVizinho(e, a[0], a[1], +1);
        return Variant();
    });
    AddRoutine("ORVEK_VEN.CALCULA_PESO_ITENS_PEDIDO", RoutineKind::Function, 1, 1, calculaPesoItensPedido);
}

}  // namespace server
