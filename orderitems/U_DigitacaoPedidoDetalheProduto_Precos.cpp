// The item editor's price table, unit price and its origin, commission and billing tab.
#include "orderitems/U_DigitacaoPedidoDetalheProduto.h"

#include "orders/U_DigitacaoPedidoDetalhe.h"

using Precos = TF_DigitacaoPedidoDetalheProduto;

void Precos::PreparaPrecos() {}
double Precos::RetornaPrecoItem(const std::string&) { return 0; }
double Precos::ArredondaValor(int casas, double valor) { return ::ArredondaValor(casas, valor); }
bool Precos::PermiteAlterarPreco(double) { return true; }
bool Precos::validaTabelaPrecoItem() { return true; }
bool Precos::ValidaPermissaoUsuario(double) { return true; }
void Precos::CalculaValorFaturamento() {}
void Precos::ConfiguraTabelaPrecoItem() {
    vSequencialTabelaPreco = Pedido().FieldByName("SEQUENCIAL_TABELA_PRECO").AsFloat();
}
void Precos::DefineAlteraPreco() {}
void Precos::ConfiguraComissaoAoMostrar() {}
void Precos::ConfiguraFaturamentoAoMostrar() {}
void Precos::HabilitaDesconto() {}
void Precos::PrecoComissaoSaidaProduto() {}
void Precos::PrecoSaidaQuantidade() {}
void Precos::DBEdit3Exit() {}
void Precos::DBEdit3KeyDown(ui::Word&, ui::ShiftState) {}
void Precos::DBEdit5Exit() {}
void Precos::DBEdit5KeyDown(ui::Word&, ui::ShiftState) {}
void Precos::DBEdit1Exit() {}
void Precos::cmbTabelaPrecoCloseUp() {}
void Precos::cmbTabelaPrecoExit() {}
void Precos::DBEdit4Exit() {}
void Precos::DBEdit4KeyDown(ui::Word&, ui::ShiftState) {}
void Precos::DBEdit6Exit() {}
void Precos::DBEdit6KeyDown(ui::Word&, ui::ShiftState) {}
void Precos::DBEdit7Exit() {}
void Precos::DBEdit8Exit() {}
void Precos::b_DescFaturamentoClick() {}
void Precos::btnUnidadeClick() {}
void Precos::Q_CondicaoDescontoBeforeOpen() {}
