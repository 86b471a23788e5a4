// `TF_DigitacaoPedidoDetalheProdutoExportacao` ("Detalhe Itens Exportação"): one export line of
// an indirect-export item, on the current row of the item editor's export query: the entry
// invoice whose goods are exported, the exported quantity and the export registration ("R.E.").
#pragma once
#include <string>

#include "framework/C_DetailGrid5.h"
#include "platform/db/DataSet.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"

class TF_DigitacaoPedidoDetalheProdutoExportacao : public TF_DetailGrid5 {
public:
    // `fonte`: the item editor's DS_ItemPedidoExportacao; `item`: the order item (CODIGO_PRODUTO,
    // SEQUENCIAL_ITEM_PEDIDO) whose entry invoices the search offers.
    TF_DigitacaoPedidoDetalheProdutoExportacao(ui::Component* owner, db::DataSource* fonte, db::DataSet* item);
    std::string ClassName() const override { return "TF_DigitacaoPedidoDetalheProdutoExportacao"; }

    ui::DBEdit* DBEditRE;     // NUMERO_RE
    ui::DBEdit* DBEditnota;   // SEQUENCIAL_NOTA_ENTRADA
    ui::SpeedButton* btnNE;
    ui::DBText* DBTextNota;        // NOTA_ENTRADA
    ui::DBText* DBTextSerie;       // SERIE
    ui::DBText* DBTextDataEntrada; // DATA_ENTRADA
    ui::DBText* DBTextFornecedor;  // FORNECEDOR
    ui::DBEdit* DBEditqtd;    // QUANTIDADE_EXPORTADA

    void btnNEClick();
    void DBEditnotaExit();
    void DBEditnotaKeyDown(ui::Word& key, ui::ShiftState shift);

private:
    db::DataSource* fonte_;
    db::DataSet* item_;
};

extern TF_DigitacaoPedidoDetalheProdutoExportacao* F_DigitacaoPedidoDetalheProdutoExportacao;
