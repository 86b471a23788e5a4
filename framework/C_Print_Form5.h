// TF_Print_Form5: the base of report screens: "&Visualiza" and "&Imprime" whose descendant
// handlers run guarded against a second click, printer setup, the preview of a report, and the
// export of a report's data or of the report itself to a spreadsheet or a PDF file.
#pragma once
#include <string>
#include "platform/db/DataSet.h"
#include "platform/report/Report.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Translation.h"

class TF_Preview;

class TF_Print_Form5 : public ui::Form {
public:
    TF_Print_Form5(ui::Component* owner, std::string name = "F_Print_Form5");
    std::string ClassName() const override { return "TF_Print_Form5"; }

    ui::Panel* Panel_ToolBar;
    ui::SpeedButton* B_Visualiza;
    ui::SpeedButton* B_Imprime;
    ui::SpeedButton* B_Exportar;
    ui::SpeedButton* B_Envia;
    ui::SpeedButton* B_Sair;
    ui::TextTable* siLang_F_Print_Form5;

    // The descendant's click handlers of the two buttons, run by ChamaVisualiza/ChamaImprime.
    ui::NotifyEvent EventoVisualizaFilho;
    ui::NotifyEvent EventoImprimeFilho;
    // A guarded handler is running.
    bool BotaoClicado = false;

    // The printer chosen in the printer dialog (empty: the system's default).
    std::string Impressora;

    void FormCreate();
    void ChamaVisualiza();
    void ChamaImprime();
    void FormShow();
    void B_VisualizaClick();
    void B_ImprimeClick();
    void FormKeyPress(char16_t& key);
    void B_ConfiguraClick();
    void B_SairClick();
    void ToolButton6Click();
    // Shows the report in a TF_Preview and releases it afterwards, also when it fails.
    void Preview(ui::Component* sender, report::Report& relatorio);

    // ---- exports ----
    // Every field of the query when numeroColunas is 0; cells typed by what their text reads as.
    void exportar_excel(db::DataSet& query, const std::string& arquivo, int numeroColunas);
    // Cells typed by the field's type; sheet "Relatório"; offers to open the file.
    void exportar_excel2(db::DataSet& query, const std::string& arquivo);
    void exportar_pdf(report::Report& relatorio, const std::string& arquivo);
    // Runs TF_RelatorioExportar for the query and the report.
    void exportar_relatorio(db::DataSet& query, report::Report& relatorio, int numeroColunas);
    // Opens the spreadsheet in the desktop's program, else in LibreOffice, else warns.
    void AbrePlanilha(const std::string& arquivo);
    bool AbreExcel(const std::string& arquivo);
    bool AbreOpenOffice(const std::string& arquivo);

    // The programs of the two roads of AbrePlanilha; each gets the file as its one argument
    // (never through a shell). Settings, so a site (or a test) can name others.
    static std::string ComandoAbrePlanilha;    // "xdg-open"
    static std::string ComandoAbreOpenOffice;  // "soffice"

private:
    // Yes when the file does not exist or the user agrees to overwrite it.
    bool PodeGravar(const std::string& arquivo);
    ui::SpeedButton* Botao(const char* nome, const std::string& caption, const std::string& hint);
    int proximoBotao_ = 1;
};

// The owner of the forms the framework creates for a moment (previews, dialogs): the library's
// application object, or the one the form belongs to before the library started.
ui::Component* DonoDosFormularios(const ui::Component* form);
