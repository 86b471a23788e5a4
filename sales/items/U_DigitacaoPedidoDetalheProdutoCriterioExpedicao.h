// `TF_DigitacaoPedidoDetalheProdutoCriterioExpedicao` ("Detalhes Critério Expedição"): one
// shipping criterion of the item, on the current row of the item editor's criteria query: a
// range of production or validity dates, or a production lot, with a quantity.
#pragma once
#include <functional>
#include <string>

#include "framework/C_DetailGrid5.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"

class TF_DigitacaoPedidoDetalheProdutoCriterioExpedicao : public TF_DetailGrid5 {
public:
    // `fonte`: the item editor's DS_CriterioExpedicao. `criterioPorData`: whether one of the
    // item editor's date criteria ("Data de Produção", "Data de Validade") is chosen.
    TF_DigitacaoPedidoDetalheProdutoCriterioExpedicao(ui::Component* owner, db::DataSource* fonte,
                                                      std::function<bool()> criterioPorData);
    std::string ClassName() const override { return "TF_DigitacaoPedidoDetalheProdutoCriterioExpedicao"; }

    ui::Panel* pnlData;
    ui::DBEdit* AdrockDBDateTimeEdit1;  // DATA_INICIAL
    ui::DBEdit* AdrockDBDateTimeEdit2;  // DATA_FINAL
    ui::Panel* pnlNumeroLote;
    ui::DBEdit* DBEdit1;  // NUMERO_LOTE
    ui::Panel* pnlQuantidade;
    ui::DBEdit* DBEdit4;  // QUANTIDADE

    void FormShow();
    void B_GravaClick();
    // The dates the two edits show, written into the criterion (the criterion's posting).
    void TransfereDatas();

private:
    std::function<bool()> criterioPorData_;
};

extern TF_DigitacaoPedidoDetalheProdutoCriterioExpedicao* F_DigitacaoPedidoDetalheProdutoCriterioExpedicao;
