// The item editor's shipping criteria, sales order, slaughter destination and indirect export.
#include "orderitems/U_DigitacaoPedidoDetalheProduto.h"

#include "orders/U_DigitacaoPedidoDetalhe.h"

using Criterios = TF_DigitacaoPedidoDetalheProduto;

void Criterios::PreparaCriterios() {}
void Criterios::validaQuantidadeExpIndireta() {}
void Criterios::AtualizaCriterioExpedicao() {}
void Criterios::ConfiguraCriterioFIFO() {}
void Criterios::ConfiguraColunasCriterio() {}
void Criterios::ConfiguraAbaExportacao() {}
void Criterios::CriteriosAoMostrar() {}
void Criterios::HabilitaCriteriosPorExpedido() {}
void Criterios::CriaDialogoExportacao() {}
void Criterios::LiberaDialogoExportacao() {}
void Criterios::b_adicionaClick() {}
void Criterios::b_alteraClick() {}
void Criterios::B_ExcluiClick() {}
void Criterios::DBGrid1DblClick() {}
void Criterios::RBDataProducaoClick() {}
void Criterios::RbDataValidadeClick() {}
void Criterios::Q_CriterioExpedicaoAfterInsert() {}
void Criterios::Q_CriterioExpedicaoBeforePost() {}
void Criterios::Q_CriterioExpedicaoAfterPost() {}
void Criterios::Q_CriterioExpedicaoAfterDelete() {}
void Criterios::Q_CriterioExpedicaoAfterOpen() {}
void Criterios::b_OrdemVendaClick() {}
void Criterios::DBEdit9Exit() {}
void Criterios::DBEdit9KeyDown(ui::Word&, ui::ShiftState) {}
void Criterios::DBCheckBox2Click() {}
void Criterios::btnDestinoAbateClick() {}
void Criterios::dbedtDestinoAbateExit() {}
void Criterios::dbedtDestinoAbateKeyDown(ui::Word&, ui::ShiftState) {}
void Criterios::btnincluiNEEXPClick() {}
void Criterios::btnAlteraItemExpClick() {}
void Criterios::btnexcluiItemExpClick() {}
void Criterios::Q_ItemPedidoExportacaoAfterInsert() {}
void Criterios::Q_ItemPedidoExportacaoAfterOpen() {}
void Criterios::Q_ItemPedidoExportacaoBeforePost() {}
void Criterios::PageControl1Change() {}
