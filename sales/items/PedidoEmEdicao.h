// What the item editor reads of the order it edits and sets in it: the order row, the item rows
// and their data source, the order's price lookup, a few of the order's settings, and the focus
// given back when the item editor closes. The order editor `TF_DigitacaoPedidoDetalhe`
// implements it; the settings are plain fields the order editor holds here, under the names it
// has always used.
#pragma once
#include <string>

namespace db {
class Query;
}
namespace ui {
class DataSource;
}
class ListaDoPedido;

class PedidoEmEdicao {
public:
    // The order list the order is on.
    virtual ListaDoPedido& Lista() = 0;
    // The order's header row (the list's current row) and its item rows with their data source.
    virtual db::Query& Pedido() = 0;
    virtual db::Query& ItensDoPedido() = 0;
    virtual ui::DataSource* FonteDosItens() = 0;
    // The price lookup of one product for the order, and its statement for a kind of table.
    virtual db::Query& PrecoDoProduto() = 0;
    virtual std::string alimentaSqlTabelaPreco(const std::string& pTipo) = 0;
    // Whether the order may still be changed.
    virtual bool alterarPedido() = 0;
    // Whether the return-invoice panel shows (a return order).
    virtual bool NotaDevolucaoVisivel() = 0;
    // The item editor closed: the order editor takes the focus back.
    virtual void FocaAposEditorItens() = 0;

    // What the item editor reads and writes here: the product line and product of the item last
    // chosen, whether an item editor was closed, the category's auxiliary-quantity and
    // customer-order switches and whether the sales quota stands in for the commercial stock.
    int sequencial_linha = 0;
    double old_sequencial_produto = 0;
    bool inseriu = false;
    int vExigeInfQtdeAuxiliar = 0;
    int vExigeInfPedidoCompraXML = 0;
    bool vValidarCotaEstoqueComercial = false;

protected:
    ~PedidoEmEdicao() = default;
};
