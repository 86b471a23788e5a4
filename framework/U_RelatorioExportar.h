// TF_RelatorioExportar: asks for a format (spreadsheet or PDF) and a path, and exports a query's
// rows or a report there through a hidden TF_Print_Form5.
#pragma once
#include <string>
#include "framework/C_Consult_Form5.h"
#include "platform/db/DataSet.h"
#include "platform/report/Report.h"

class TF_Print_Form5;

class TF_RelatorioExportar : public TF_Consult_Form5 {
public:
    TF_RelatorioExportar(ui::Component* owner, std::string name = "F_RelatorioExportar");
    std::string ClassName() const override { return "TF_RelatorioExportar"; }

    ui::Label* Label_Caminho;
    ui::Edit* caminho;
    ui::SpeedButton* b_arquivo;
    ui::Label* Label_Formato;
    ui::ComboBox* cxComboFormaExportar;

    // What to export (not owned).
    db::DataSet* Q_Registro = nullptr;
    report::Report* ppRelatorio = nullptr;
    int NumeroTotalColunas = 0;

    void FormCreate();
    void FormShow();
    void FormDestroy();
    void b_arquivoClick();
    void B_LocalizaClick();
};

extern TF_RelatorioExportar* F_RelatorioExportar;
extern TF_Print_Form5* F_Print_Form5;
