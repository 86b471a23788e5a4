// What the screens below the order list read of it and set in it: the order editor and the item
// editor edit the list's current header row, follow the list's settings and call two of its
// registry rules. The order list `TF_DigitacaoPedido` implements it; the settings are plain
// fields the list holds here, under the names the list has always used.
#pragma once
#include <string>

namespace db {
class Query;
}
namespace ui {
class DataSource;
}
struct TEditorCabecalho;

class ListaDoPedido {
public:
    // The header rows (the list's MainTable) and the data source the editors' controls bind to.
    virtual db::Query& Pedidos() = 0;
    virtual ui::DataSource* FontePedidos() = 0;
    // The chosen company, its sales parameters, the order observations and the user's rights.
    virtual db::Query& Empresa() = 0;
    virtual db::Query& Parametros() = 0;
    virtual db::Query& Observacoes() = 0;
    virtual db::Query& PermissaoUsuario() = 0;
    // The registry rules of the list the order editor shows: whether the category asks for the
    // registry check, and the release of an order held by it.
    virtual bool ativaConsultaSEFAZ(double categoria) = 0;
    virtual void btnHabilitaPedidoClick(TEditorCabecalho& editor) = 0;

    // Who opened the list (`origem`) and the settings it read.
    std::string origem;
    std::string vCalculoFaturamento;
    int novo = 0, altera = 0;
    int ProcessoSimplificadoExpedicaoManual = 0;
    int vExibirQtdeNegociadaMixProduto = 0, vQtdeNegociadaPorItem = 0;
    // The open order editor's state; nullptr while no editor is open.
    TEditorCabecalho* F_DigitacaoPedidoDetalhe = nullptr;

protected:
    ~ListaDoPedido() = default;
};
