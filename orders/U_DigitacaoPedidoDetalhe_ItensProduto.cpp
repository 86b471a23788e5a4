// The order editor's seam to the item editor; until the item editor is linked in, there is none.
#include "orders/U_DigitacaoPedidoDetalhe_ItensProduto.h"

namespace itens_produto {

TF_DetailGrid5* Cria(TF_DigitacaoPedidoDetalhe&) { return nullptr; }
void Libera() {}
TF_DetailGrid5* Editor() { return nullptr; }
bool Existe() { return false; }
bool Visivel() { return false; }
double MediaQuantidade() { return 0; }
double MediaPeso() { return 0; }
double xPeso() { return 0; }
double Quantidade() { return 0; }
int vVisualizaCriterioFat() { return 0; }
std::string vUnidadeMedida() { return {}; }
void FocaEditAposMensagem() {}
void Foca(const std::string&) {}
void validaTabelaPrecoItem() {}
void VerificaExpedicao() {}
bool ValidaPermissaoUsuario(double) { return true; }
db::Query* Q_Estoque_venda() { return nullptr; }

}  // namespace itens_produto
