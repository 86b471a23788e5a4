// TF_Preview: the preview window of reports: the page viewer, page buttons, the page-number
// field with its keys, the zoom choice, printing, and the status line.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include "framework/NumEdit.h"
#include "platform/print/Printing.h"
#include "platform/report/PreviewWidget.h"
#include "platform/report/Report.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

// The page viewer as a control of the form (the original's report viewer component).
class TppViewer : public report::PreviewWidget, public ui::Control {
public:
    TppViewer(ui::Component* owner, ui::Control* parent, std::string name);
    std::string ClassName() const override { return "TppViewer"; }
};

class TF_Preview : public ui::Form {
public:
    TF_Preview(ui::Component* owner, std::string name = "F_Preview");
    std::string ClassName() const override { return "TF_Preview"; }

    // Zoom choices, in the combo's order.
    static constexpr const char* kLarguraPagina = "Largura da Página";
    static constexpr const char* kPaginaInteira = "Página Inteira";
    static constexpr const char* kTamanhoNormal = "Tamanho Normal";

    ui::Panel* Panel_ToolBar;
    ui::SpeedButton* B_Sair;
    ui::SpeedButton* B_Imprime;
    ui::SpeedButton* B_Primeira;
    ui::SpeedButton* B_Anterior;
    ui::SpeedButton* B_Proxima;
    ui::SpeedButton* B_Ultima;
    ui::Label* L_Paginacao;
    TNumEdit* NumEdit1;
    ui::Label* L_Zoom;
    ui::ComboBox* AdrockComboBox1;
    ui::Label* L_Status;
    TppViewer* ppViewer1;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Imprime1;
    ui::MenuItem* IrParaPagina1;
    ui::MenuItem* Zoom1;
    ui::MenuItem* Sair1;

    bool Executed = false;
    // Runs after the print button's output succeeded (the printer took every page); what a
    // caller records as printed waits for it.
    std::function<void()> OnPrinted;
    // How the print button prints: the kind of print (its printer is offered first) and
    // whether the layout is reduced onto the paper in use.
    print::PrintSettings AjusteImpressao;

    // Shows the report modally; its pages are produced when the page field is first entered.
    void Execute(report::Report& report);

    void FormShow();
    void AdrockComboBox1Change();
    void NumEdit1Enter();
    void NumEdit1Exit();
    void NumEdit1KeyDown(ui::Word& key, ui::ShiftState shift);
    void ppViewer1PageChange(int page);
    void ppViewer1StatusChange(const std::string& text);
    void B_ImprimeClick();
    void B_PrimeiraClick();
    void B_AnteriorClick();
    void B_ProximaClick();
    void B_UltimaClick();
    void B_SairClick();
    void IrParaPagina1Click();
    void Zoom1Click();

private:
    void ProduzRelatorio();
    void IrParaPagina();

    report::Report* report_ = nullptr;
};

// The one preview of the library while it runs (the original's form variable).
extern TF_Preview* F_Preview;

// Creates a TF_Preview owned by `dono` into F_Preview, shows the report in it and releases it
// afterwards, also when showing fails. What list screens and report screens call.
void VisualizaRelatorio(report::Report& relatorio, ui::Component* dono);
