// The item editor's product, quantity, unit of sale, average weight, item total and stock panels.
#include "orderitems/U_DigitacaoPedidoDetalheProduto.h"

#include "orders/U_DigitacaoPedidoDetalhe.h"

using Produto = TF_DigitacaoPedidoDetalheProduto;

void Produto::VerificaExpedicao() {}
void Produto::FocaEditAposMensagem() {}
double Produto::RetornaSequencialProduto(double) { return 0; }
void Produto::Estoque_Vendas(double) {}
void Produto::Valor_Total() {}
double Produto::Trunca(double vr) { return vr; }
double Produto::Truncar(double Valor) { return Valor; }
void Produto::CalculaMedia() {}
void Produto::Codigo_ProdutoEnter() {}
void Produto::Codigo_ProdutoExit() {}
void Produto::Codigo_ProdutoKeyDown(ui::Word&, ui::ShiftState) {}
void Produto::B_ProdutoClick() {}
void Produto::DBEdit2Enter() {}
void Produto::DBEdit2Exit() {}
void Produto::dbRgTipoUnidadeMedidaClick() {}
void Produto::dbRgTipoUnidadeMedidaExit() {}
void Produto::btnAtualizaEstoqueClick() {}
void Produto::SpeedButton1Click() {}
void Produto::Q_Estoque_vendaAfterOpen() {}
void Produto::Q_DisponibilidadeAfterOpen() {}
void Produto::Q_TotalPedidoAfterOpen(db::DataSet&) {}
void Produto::Q_Tipo_Unidade_ExpedicaoBeforeOpen() {}
void Produto::AbreDisponibilidade(const core::Variant&, const core::Variant&) {}
