// TF_ProcessarContabilizacaoInconsistencia: the list of accounting inconsistencies that the
// error form shows after a failed online accounting ("CTB_ONLINE"), with its print.
#pragma once
#include <string>

#include "frame/C_Form5.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/report/DataSetRowSource.h"
#include "platform/report/Report.h"
#include "platform/ui/Grid.h"

class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
public:
    TF_ProcessarContabilizacaoInconsistencia(ui::Component* owner,
                                             std::string name = "F_ProcessarContabilizacaoInconsistencia");
    ~TF_ProcessarContabilizacaoInconsistencia() override;
    std::string ClassName() const override { return "TF_ProcessarContabilizacaoInconsistencia"; }

    db::Query* Q_Inconsistencia;
    db::DataSource* DS_Inconsistencia;
    ui::Grid* cxGrid1;
    ui::SpeedButton* B_Imprime;
    // The printed list over the same rows (pipeline Q_Relatorio on the grid's data source).
    report::Report Relatorio;
    report::Label* pplbEmpresa;
    report::Label* pplbPeriodo;

    // Texts of the report's header labels "Empresa:" and "Período:".
    std::string sEmpresaContabil;
    std::string sPeriodoContabil;

    void FormCreate();
    void FormShow();
    void B_ImprimeClick();
    void RelatorioBeforePrint();

private:
    std::unique_ptr<db::Query> q_;
    std::unique_ptr<db::DataSource> ds_;
    std::unique_ptr<report::DataSetRowSource> Q_Relatorio;
    void MontaRelatorio();
};

extern TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia;
