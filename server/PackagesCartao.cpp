// ORVEK_VEN.PKG_PEDIDO as the card payment client calls it:
//   BUSCA_VALOR_PRE_AUTORIZACAO    the amount to pre-authorise: the items' value plus the
//                                  charge species' pre-authorisation surcharge
//   ATUALIZA_PERC_PRE_AUTORIZACAO  the surcharge is read live from the species here, so there
//                                  is nothing to refresh
//   INSERIR_NOTIFICACAO_LINK_PGTO  queues the notification that a payment link was made
#include "server/Packages.h"

#include "platform/db/oracle/Engine.h"
#include "platform/db/oracle/Routines.h"

namespace server {
namespace {

using core::Variant;
using db::oracle::Args;
using db::oracle::Engine;
using db::oracle::Routine;
using db::oracle::RoutineKind;

constexpr const char* Q_ValorPreAutorizacao = R"(SELECT ROUND(NVL(SUM(I.VALOR_UNITARIO * I.QUANTIDADE), 0)
       * (1 + NVL(MAX(E.PREC_ACRESC_PRE_AUTORIZADO), 0) / 100), 2)
  FROM ORVEK_VEN.PEDIDO P
  JOIN ORVEK_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO
  LEFT JOIN ORVEK_FIN.ESPECIE_COBRANCA E ON E.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA
 WHERE P.SEQUENCIAL_PEDIDO = :P)";

void add(const char* name, RoutineKind kind, int args, std::function<Variant(Engine&, Args&)> call) {
    AddRoutine(name, kind, args, args, std::move(call));
}

}  // namespace

void InstallCardPaymentPackages() {
    add("ORVEK_VEN.PKG_PEDIDO.BUSCA_VALOR_PRE_AUTORIZACAO", RoutineKind::Function, 1,
        [](Engine& e, Args& a) { return e.value(Q_ValorPreAutorizacao, {{"P", a[0]}}); });
    add("ORVEK_VEN.PKG_PEDIDO.ATUALIZA_PERC_PRE_AUTORIZACAO", RoutineKind::Procedure, 1,
        [](Engine&, Args&) { return Variant(); });
    add("ORVEK_VEN.PKG_PEDIDO.INSERIR_NOTIFICACAO_LINK_PGTO", RoutineKind::Procedure, 1, [](Engine& e, Args& a) {
        db::oracle::Binds b{{"P", a[0]}};
        e.run("INSERT INTO ORVEK_VEN.NOTIFICACAO_LINK_PGTO (SEQUENCIAL_PEDIDO) VALUES (:P)", b);
        return Variant();
    });
}

}  // namespace server
