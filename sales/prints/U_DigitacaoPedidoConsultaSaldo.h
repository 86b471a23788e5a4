// `TF_DigitacaoPedidoConsultaSaldo`: the sales availability inquiry ("Consulta Saldo Estoque"):
// for one company and day, what each product was allotted to the salesperson's sales region
// or sales team, what is sold and what is left; previewed as a report.
#pragma once
#include <string>

#include "frame/C_Form5.h"
#include "platform/core/DateTime.h"
#include "platform/db/Query.h"
#include "platform/report/DataSetRowSource.h"
#include "platform/report/Report.h"
#include "platform/ui/DataLink.h"
#include "platform/ui/Grid.h"
#include "platform/ui/StdCtrls.h"

namespace consulta_saldo_sql {
extern const char* const Q_ConsultaEstoqueR;
extern const char* const Q_ConsultaEstoqueE;
}  // namespace consulta_saldo_sql

class TF_DigitacaoPedidoConsultaSaldo : public TF_Single_Form5 {
public:
    explicit TF_DigitacaoPedidoConsultaSaldo(ui::Component* owner);
    std::string ClassName() const override { return "TF_DigitacaoPedidoConsultaSaldo"; }

    db::Query Q_ConsultaEstoqueR{"Data_Base"};
    db::Query Q_ConsultaEstoqueE{"Data_Base"};
    ui::DataSource* DS_ConsultaEstoqueR;
    ui::DataSource* DS_ConsultaEstoqueE;
    ui::SpeedButton* SpeedButton1;  // "&Imprime"
    ui::Grid* Grid;
    report::Report RB_RelatorioR;
    report::Report RB_RelatorioE;

    // What the order list gives: its company, its date and its search box's region and team
    // ("0" when the box holds neither).
    double CodigoEmpresa = 0;
    core::DateTime Data;
    std::string RegVenda = "0";
    std::string EqpVenda = "0";

    std::string vFiltro_digitacao_pedido;

    void FormShow();
    void SpeedButton1Click();

private:
    void MontaRelatorio(report::Report& r, db::Query& q, const std::string& rotulo, const std::string& campo);

    report::DataSetRowSource linhasR_{Q_ConsultaEstoqueR};
    report::DataSetRowSource linhasE_{Q_ConsultaEstoqueE};
    bool logoCarregado_ = false;
};

extern TF_DigitacaoPedidoConsultaSaldo* F_DigitacaoPedidoConsultaSaldo;
