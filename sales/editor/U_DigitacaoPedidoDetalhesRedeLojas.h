// `TF_DigitacaoPedidoDetalhesRedeLojas` ("Redes Lojas"): the stores of the order client's network
// with a tick for each store the order is distributed to (at most 50, blocked stores refused);
// confirming writes the choice into the order's distribution rows.
#pragma once
#include "frame/C_Form5.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/DataLink.h"
#include "platform/ui/Grid.h"
#include "platform/ui/StdCtrls.h"

class TF_DigitacaoPedidoDetalhesRedeLojas : public TF_Single_Form5 {
public:
    explicit TF_DigitacaoPedidoDetalhesRedeLojas(ui::Component* owner);
    std::string ClassName() const override { return "TF_DigitacaoPedidoDetalhesRedeLojas"; }

    db::Query Q_RedesLojas{"Data_Base"};
    db::UpdateSql UPD_RedesLojas;  // no statements: the ticks are written by the confirm step
    ui::DataSource* DS_RedesLojas;
    ui::Grid* cxGridRedesLojas;
    ui::SpeedButton* B_Adicionar;
    int qtdeAdicionada = 0;

    void FormShow();
    void B_AdicionarClick();
    // The tick of the current row changed to `valor` (0 or 1); refuses a blocked store and a 51st.
    void cxGridRedesLojasDBTVSELECIONADOPropertiesChange(int valor);
    void cxGridRedesLojasDBTVCustomDrawCell(ui::GridCell& cell);
    void GravaLojasSelecionadas();
};

extern TF_DigitacaoPedidoDetalhesRedeLojas* F_DigitacaoPedidoDetalhesRedeLojas;
