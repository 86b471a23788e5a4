// What the cut dialogs read of the order they cut from and recover into: the order row, its item
// rows with their data source, its customer, the cut permission of an item and the credit
// checks. The order editor `TF_DigitacaoPedidoDetalhe` implements it.
#pragma once

namespace core {
class Variant;
}
namespace db {
class Query;
}
namespace ui {
class DataSource;
}

class PedidoDosCortes {
public:
    virtual db::Query& Pedido() = 0;
    virtual db::Query& ItensDoPedido() = 0;
    virtual ui::DataSource* FonteDosItens() = 0;
    // The order's customer (the editor's Q_Cliente, open on the customer once reread).
    virtual db::Query& ClienteDoPedido() = 0;
    // The item may be cut (shows why not).
    virtual bool ValidaCorteItem(const core::Variant& sequencialItemPedido) = 0;
    // Does a pending value take the customer over its credit, its limit per order or per day?
    virtual bool UltrapassouLimiteCredito(bool atualizaItem, double valorPendente) = 0;
    virtual bool UltrapassouLimitePedido(double valorPendente) = 0;
    virtual bool UltrapassouLimiteDia(double valorPendente) = 0;

protected:
    ~PedidoDosCortes() = default;
};
