// The server packages of subsystem 1 as the embedded engine serves them:
//   ORVEK.PKG_ORVEK          current company per session (GET_EMPRESA/SET_EMPRESA) and the
//                            session's record rights (GET_NO_INSERT/UPDATE/DELETE, 1 forbids)
//   ORVEK.PKG_ERRO           MENSAGEM_ERRO: a server message in the user's words
//   ORVEK.SET_NLS_PARAMETERS the session's Brazilian NLS settings
//   ORVEK.SO_NUMERO          the digits of a text
//   ORVEK.PKG_RPL            replication mode on/off for direct bookkeeping updates
//   ORVEK_FIS.PKG_INCONSISTENCIA_CONTABIL  recording and clearing accounting inconsistencies
#pragma once
#include <functional>
#include "platform/core/Variant.h"
#include "platform/db/oracle/Routines.h"

namespace server {

// Registers one package routine with the engine (every package file registers through it).
void AddRoutine(const char* name, db::oracle::RoutineKind kind, int minArgs, int maxArgs,
                std::function<core::Variant(db::oracle::Engine&, db::oracle::Args&)> call);

// Registers the packages with the engine; idempotent. Connections opened afterwards serve them.
void InstallPackages();
// ORVEK_VEN.PKG_PEDIDO's card payment routines (PackagesCartao.cpp); called by InstallPackages.
void InstallCardPaymentPackages();

// The functions of the certificate prints (ORVEK_VEN.PKG_NOTA_SAIDA, ORVEK_FRO); InstallPackages
// runs it.
void InstallPackagesCertificado();

// The order packages (PKG_PEDIDO, PKG_ITEM_PRECO, PKG_ITEM_PEDIDO, PKG_CLIENTE,
// PKG_ESPECIE_COBRANCA, PKG_FINANCEIRO): called by InstallPackages.
void InstallPackagesPedido();
// The order editor's close and reopen routines (PKG_PEDIDO.VALIDAR_PEDIDO and the network
// distribution).
void InstallPackagesEditorPedido();
// The client credit-situation functions of ORVEK_FIN.PKG_CLIENTE (PackagesLimiteCredito.cpp).
void InstallPackagesLimiteCredito();

// The item functions of the order editor's posting rules (PackagesItens.cpp).
void InstallPackagesItens();

// The load-list routines (PKG_PEDIDO's loading-order moves, CALCULA_PESO_ITENS_PEDIDO):
// called by InstallPackages.
void InstallPackagesRomaneio();
// ORVEK_VEN.PKG_TABELA_PRECO.PPL_TABELA_PRECO, the prices of one product for an order
// (PackagesTabelaPreco.cpp).
void InstallPackagesTabelaPreco();
// The stock and quota routines of the item editor's panels (PackagesItemEditor.cpp).
void InstallPackagesItemEditor();

}  // namespace server
