// The server objects of the stock inquiry as the embedded engine serves them:
//   ORVEK_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_DISPONIVEL_VENDAS  balances per product and company
//                            of one material (pipelined)
//   ORVEK_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_DISPONIVEL  the same balances of one company
//   ORVEK_VEN.PKG_ITEM_PEDIDO.PESO_MEDIO, VOLUMETOTALEXPEDIDO  average weight, shipped amounts
//   ORVEK_PCP.PKG_CONTA_CORRENTE_LOTE.ATUALIZA_ESTOQUE_AUTOMATICO  the stock-update job's body
//   SYS.DBMS_IJOB.RUN        runs a job of DBA_JOBS at once and stamps its LAST_DATE
#pragma once

namespace server {

// Registers the routines above; idempotent. Called by InstallPackages.
void InstallPackagesEstoque();

}  // namespace server
