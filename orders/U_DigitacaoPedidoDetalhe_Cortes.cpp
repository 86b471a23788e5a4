// The order editor's cut permission for one item.
#include "frame/U_ORVEK.h"
#include "orders/U_DigitacaoPedidoDetalhe.h"
#include "platform/ui/Dialogs.h"

namespace {

constexpr const char* kQ_ValidaCorteItem = R"SQL(SELECT /*PRG#270*/ IP.EXPEDIDO,
       P.CODIGO_PRODUTO || ' - ' || P.DESCRICAO DESCRICAO,
       COUNT(IPL.ID_ITEM_PEDIDO_LOTE) TEM_ITEM_LOTE
  FROM ORVEK_VEN.ITEM_PEDIDO IP
  JOIN ORVEK_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = IP.SEQUENCIAL_PRODUTO
  LEFT JOIN ORVEK_VEN.ITEM_PEDIDO_LOTE IPL ON IPL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO
 WHERE IP.SEQUENCIAL_ITEM_PEDIDO = :SEQUENCIAL_ITEM_PEDIDO
 GROUP BY P.CODIGO_PRODUTO || ' - ' || P.DESCRICAO, IP.EXPEDIDO)SQL";

}  // namespace

bool TF_DigitacaoPedidoDetalhe::ValidaCorteItem(const core::Variant& sequencialItemPedido) {
    db::Query q("Data_Base");
    q.SQL().setText(kQ_ValidaCorteItem);
    q.ParamByName("SEQUENCIAL_ITEM_PEDIDO") = sequencialItemPedido;
    q.Open();
    if (q.IsEmpty() || q.FieldByName("TEM_ITEM_LOTE").AsInteger() <= 0) return true;
    ui::MessageDlg("ATENÇÃO: O produto " + q.FieldByName("DESCRICAO").AsString() +
                       " encontra-se em expedição! Não será possível realizar o corte de produtos.",
                   ui::MsgDlgType::Information, ui::mbOK);
    return false;
}
