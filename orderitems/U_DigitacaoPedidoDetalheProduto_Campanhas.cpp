// The item editor's FIFO campaign, shipping form, auxiliary quantity and client references.
#include "orderitems/U_DigitacaoPedidoDetalheProduto.h"

#include "orders/U_DigitacaoPedidoDetalhe.h"

using Campanhas = TF_DigitacaoPedidoDetalheProduto;

void Campanhas::PreparaCampanhas() {}
bool Campanhas::CampanhaVigente(const std::string&) { return false; }
void Campanhas::HabilitaFormaExpedicao() {}
bool Campanhas::PermiteAlterarFormaExpedicao() { return true; }
int Campanhas::RetornaBloqueiaFormaExpedicao(double) { return 0; }
void Campanhas::FormaExpedicaoPadraoProduto(const std::string&, const std::string&) {}
void Campanhas::ReferenciaClienteECampanhaSaidaProduto() {}
void Campanhas::PaineisClienteQtdeAuxiliarAoMostrar() {}
void Campanhas::CampanhaAoMostrar() {}
void Campanhas::B_CampanhaClick() {}
void Campanhas::edtI_CamanhaFIFOKeyDown(ui::Word&, ui::ShiftState) {}
void Campanhas::edtI_CamanhaFIFOExit() {}
void Campanhas::AdrockDBRadioGroup2Click() {}
