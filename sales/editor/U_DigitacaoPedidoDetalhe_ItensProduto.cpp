// The order editor's seam to the item editor.
#include "sales/editor/U_DigitacaoPedidoDetalhe_ItensProduto.h"

#include "platform/core/Exceptions.h"
#include "sales/editor/U_DigitacaoPedidoDetalhe.h"
#include "sales/items/U_DigitacaoPedidoDetalheProduto.h"

namespace itens_produto {
namespace {
TF_DigitacaoPedidoDetalheProduto* E() { return F_DigitacaoPedidoDetalheProduto; }
}  // namespace

TF_DetailGrid5* Cria(TF_DigitacaoPedidoDetalhe& dono) {
    Libera();
    return new TF_DigitacaoPedidoDetalheProduto(&dono);  // sets the global
}

void Libera() {
    delete F_DigitacaoPedidoDetalheProduto;
    F_DigitacaoPedidoDetalheProduto = nullptr;
}

TF_DetailGrid5* Editor() { return E(); }
bool Existe() { return E() != nullptr; }
bool Visivel() { return E() && E()->Visible(); }
double MediaQuantidade() { return E() ? E()->MediaQuantidade : 0; }
double Media() { return E() ? E()->vMedia : 0; }
double MediaPeso() { return E() ? E()->MediaPeso : 0; }
double xPeso() { return E() ? E()->xPeso : 0; }
double Quantidade() { return E() ? E()->Quantidade : 0; }
int vVisualizaCriterioFat() { return E() ? E()->vVisualizaCriterioFat : 0; }
std::string vUnidadeMedida() { return E() ? E()->vUnidadeMedida : std::string(); }

void FocaEditAposMensagem() {
    if (E()) E()->FocaEditAposMensagem();
}

void Foca(const std::string& controle) {
    if (!E()) return;
    ui::Control* c = nullptr;
    if (controle == "DBEdit3") c = E()->DBEdit3;
    else if (controle == "DBEdit6") c = E()->DBEdit6;
    else if (controle == "DBEdit10") c = E()->DBEdit10;
    else if (controle == "Codigo_Produto") c = E()->Codigo_Produto;
    else if (controle == "edtItemPedidoCliente") c = E()->edtItemPedidoCliente;
    else if (controle == "edtCodigoProdutoCliente") c = E()->edtCodigoProdutoCliente;
    if (c && c->CanFocus()) E()->SetActiveControl(c);
}

void validaTabelaPrecoItem() {
    if (E() && !E()->validaTabelaPrecoItem()) throw core::Abort();
}

void VerificaExpedicao() {
    if (E()) E()->VerificaExpedicao();
}

bool ValidaPermissaoUsuario(double comissao) { return !E() || E()->ValidaPermissaoUsuario(comissao); }

db::Query* Q_Estoque_venda() { return E() ? &E()->Q_Estoque_venda : nullptr; }

}  // namespace itens_produto
