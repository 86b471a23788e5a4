#include "framework/U_RelatorioExportar.h"

#include "framework/C_Print_Form5.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Dialogs.h"

TF_RelatorioExportar* F_RelatorioExportar = nullptr;
TF_Print_Form5* F_Print_Form5 = nullptr;

TF_RelatorioExportar::TF_RelatorioExportar(ui::Component* owner, std::string name)
    : TF_Consult_Form5(owner, std::move(name)) {
    SetCaption("Exportar");
    SetClientSize(460, 140);
    B_Localiza->SetCaption("&Salvar");
    B_Localiza->SetHint("Salvar");
    b_detalhe->Hide();
    b_imprime->Hide();

    Label_Caminho = new ui::Label(this, this, "Label_Caminho", "Caminho");
    Label_Caminho->SetBounds(12, 52, 60, 16);
    caminho = new ui::Edit(this, this, "caminho");
    caminho->SetBounds(76, 48, 330, 22);
    b_arquivo = new ui::SpeedButton(this, this, "b_arquivo", "...");
    b_arquivo->SetBounds(410, 47, 26, 24);
    Label_Formato = new ui::Label(this, this, "Label_Formato", "Formato");
    Label_Formato->SetBounds(12, 88, 60, 16);
    cxComboFormaExportar = new ui::ComboBox(this, this, "cxComboFormaExportar", ui::ComboStyle::DropDownList);
    cxComboFormaExportar->SetBounds(76, 84, 120, 22);
    cxComboFormaExportar->SetItems({"Excel", "PDF"});

    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnDestroy = [this] { FormDestroy(); };
    b_arquivo->OnClick = [this] { b_arquivoClick(); };
    B_Localiza->OnClick = [this] { B_LocalizaClick(); };
}

void TF_RelatorioExportar::FormCreate() {
    TF_Consult_Form5::FormCreate();
    F_Print_Form5 = ui::CreateForm<TF_Print_Form5>(DonoDosFormularios(this));
}

void TF_RelatorioExportar::FormDestroy() {
    TF_Consult_Form5::FormDestroy();
    if (F_Print_Form5) {
        TF_Print_Form5* f = F_Print_Form5;
        F_Print_Form5 = nullptr;
        f->Free();
    }
}

void TF_RelatorioExportar::FormShow() {
    TF_Consult_Form5::FormShow();
    cxComboFormaExportar->SetText("Excel");
}

void TF_RelatorioExportar::b_arquivoClick() {
    ui::FileRequest pedido;
    pedido.save = true;
    pedido.defaultExt = "xlsx";
    pedido.fileName = caminho->Text();
    if (ui::Dialogs().ChooseFile(pedido)) caminho->SetText(pedido.fileName);
}

void TF_RelatorioExportar::B_LocalizaClick() {
    TF_Consult_Form5::B_LocalizaClick();
    if (caminho->Text().empty()) {
        ui::MessageDlg("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!",
                       ui::MsgDlgType::Information, ui::mbOK);
        caminho->SetFocus();
        return;
    }
    const std::string formato = cxComboFormaExportar->Text();
    if (formato == "PDF") {
        if (!ppRelatorio) throw core::Exception("Não há relatório para exportar");
        F_Print_Form5->exportar_pdf(*ppRelatorio, caminho->Text() + ".pdf");
    } else if (formato == "Excel") {
        if (!Q_Registro) throw core::Exception("Não há dados para exportar");
        F_Print_Form5->exportar_excel2(*Q_Registro, caminho->Text());
    }
}
