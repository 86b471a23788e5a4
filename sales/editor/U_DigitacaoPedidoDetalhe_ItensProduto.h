// What the order editor's item area needs of the item editor `TF_DigitacaoPedidoDetalheProduto`,
// through one seam: the editor exists only while an add, alter or delete button runs (the global
// F_DigitacaoPedidoDetalheProduto), and every reader here checks for it first.
#pragma once
#include <string>

#include "platform/core/Variant.h"
#include "platform/db/Query.h"

class TF_DigitacaoPedidoDetalhe;
class TF_DetailGrid5;

namespace itens_produto {

// Creates the item editor, owned by the order editor, into the global; Libera frees it and
// clears the global (nothing when there is none).
TF_DetailGrid5* Cria(TF_DigitacaoPedidoDetalhe& dono);
void Libera();
// The item editor while it exists, else nullptr.
TF_DetailGrid5* Editor();
bool Existe();
bool Visivel();

// The editor's working values (0 / "" without an editor).
double MediaQuantidade();
// The average the editor shows in lbMedia, as a number.
double Media();
double MediaPeso();
double xPeso();
double Quantidade();  // the quantity when the editor opened (0 for a new item)
int vVisualizaCriterioFat();
std::string vUnidadeMedida();

// The editor's rules the posting rules call; each does nothing without an editor.
void FocaEditAposMensagem();
// Gives the named control of the editor the focus when it can take it.
void Foca(const std::string& controle);
void validaTabelaPrecoItem();
void VerificaExpedicao();
bool ValidaPermissaoUsuario(double comissao);
// The editor's stock query (nullptr without an editor).
db::Query* Q_Estoque_venda();

}  // namespace itens_produto
