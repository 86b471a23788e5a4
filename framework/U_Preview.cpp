#include "framework/U_Preview.h"

#include "platform/core/Number.h"
#include "platform/print/Printing.h"
#include "platform/ui/Dialogs.h"

namespace {

// Page Up and Page Down move by this many scroll steps before turning the page.
constexpr int kPassosPagina = 10;

}  // namespace

TF_Preview* F_Preview = nullptr;

void VisualizaRelatorio(report::Report& relatorio, ui::Component* dono) {
    F_Preview = ui::CreateForm<TF_Preview>(dono);
    TF_Preview* preview = F_Preview;
    try {
        preview->Execute(relatorio);
    } catch (...) {
        F_Preview = nullptr;
        preview->Free();
        throw;
    }
    F_Preview = nullptr;
    preview->Free();
}

TppViewer::TppViewer(ui::Component* owner, ui::Control* parent, std::string name)
    : report::PreviewWidget(ParentWidget(parent)), ui::Control(owner, this, std::move(name)) {}

TF_Preview::TF_Preview(ui::Component* owner, std::string name) : ui::Form(owner, std::move(name)) {
    SetCaption("Visualização");
    SetClientSize(900, 650);
    setWindowState(Qt::WindowMaximized);

    Panel_ToolBar = new ui::Panel(this, this, "Panel_ToolBar");
    Panel_ToolBar->SetAlign(ui::Align::Top);
    Panel_ToolBar->SetHeight(34);
    int left = 2;
    auto botao = [&](const char* nome, const char* caption, const char* hint, int width) {
        auto* b = new ui::SpeedButton(this, Panel_ToolBar, nome, caption);
        b->SetBounds(left, 4, width, 26);
        b->SetHint(hint);
        left += width + 2;
        return b;
    };
    B_Sair = botao("B_Sair", "&Sair", "Fechar a janela", 60);
    B_Imprime = botao("B_Imprime", "&Imprime", "Imprimir o relatório", 70);
    left += 8;
    B_Primeira = botao("B_Primeira", "|<", "Primeira página", 30);
    B_Anterior = botao("B_Anterior", "<", "Página anterior", 30);
    B_Proxima = botao("B_Proxima", ">", "Próxima página", 30);
    B_Ultima = botao("B_Ultima", ">|", "Última página", 30);
    left += 8;
    L_Paginacao = new ui::Label(this, Panel_ToolBar, "L_Paginacao", "Paginação");
    L_Paginacao->SetBounds(left, 9, 60, 16);
    left += 62;
    NumEdit1 = new TNumEdit(this, Panel_ToolBar, "NumEdit1");
    NumEdit1->SetBounds(left, 5, 50, 22);
    NumEdit1->SetAlignment(ui::Alignment::Center);
    NumEdit1->SetDecimals(0);
    NumEdit1->SetHint("Ir para a página ...");
    left += 60;
    L_Zoom = new ui::Label(this, Panel_ToolBar, "L_Zoom", "Zoom");
    L_Zoom->SetBounds(left, 9, 36, 16);
    left += 38;
    AdrockComboBox1 = new ui::ComboBox(this, Panel_ToolBar, "AdrockComboBox1", ui::ComboStyle::DropDownList);
    AdrockComboBox1->SetBounds(left, 5, 140, 22);
    AdrockComboBox1->SetItems({kLarguraPagina, kPaginaInteira, kTamanhoNormal, "10%", "25%", "50%", "75%", "100%", "150%"});

    L_Status = new ui::Label(this, this, "L_Status");
    L_Status->SetAlign(ui::Align::Bottom);
    L_Status->SetHeight(20);

    ppViewer1 = new TppViewer(this, this, "ppViewer1");
    ppViewer1->SetAlign(ui::Align::Client);

    PopupMenu1 = new ui::PopupMenu(this, "PopupMenu1");
    Imprime1 = new ui::MenuItem(PopupMenu1, "Imprime1", "Imprime", ui::TextToShortCut("Ctrl+P"));
    IrParaPagina1 = new ui::MenuItem(PopupMenu1, "IrParaPagina1", "Ir para página ...");
    Zoom1 = new ui::MenuItem(PopupMenu1, "Zoom1", "Zoom");
    Sair1 = new ui::MenuItem(PopupMenu1, "Sair1", "Sair");
    ui::SetPopupMenu(this, PopupMenu1);

    OnShow = [this] { FormShow(); };
    AdrockComboBox1->OnChange = [this] { AdrockComboBox1Change(); };
    NumEdit1->OnEnter = [this] { NumEdit1Enter(); };
    NumEdit1->OnExit = [this] { NumEdit1Exit(); };
    NumEdit1->OnKeyDown = [this](ui::Word& key, ui::ShiftState shift) { NumEdit1KeyDown(key, shift); };
    QObject::connect(ppViewer1, &report::PreviewWidget::pageChanged, this, [this](int page) { ppViewer1PageChange(page); });
    QObject::connect(ppViewer1, &report::PreviewWidget::statusChanged, this,
                     [this](const QString& text) { ppViewer1StatusChange(text.toStdString()); });
    B_Imprime->OnClick = [this] { B_ImprimeClick(); };
    B_Primeira->OnClick = [this] { B_PrimeiraClick(); };
    B_Anterior->OnClick = [this] { B_AnteriorClick(); };
    B_Proxima->OnClick = [this] { B_ProximaClick(); };
    B_Ultima->OnClick = [this] { B_UltimaClick(); };
    B_Sair->OnClick = [this] { B_SairClick(); };
    Imprime1->OnClick = [this] { B_ImprimeClick(); };
    IrParaPagina1->OnClick = [this] { IrParaPagina1Click(); };
    Zoom1->OnClick = [this] { Zoom1Click(); };
    Sair1->OnClick = [this] { B_SairClick(); };
}

void TF_Preview::Execute(report::Report& report) {
    report_ = &report;
    ShowModal();
}

void TF_Preview::FormShow() {
    Executed = false;
    AdrockComboBox1->SetItemIndex(0);
    AdrockComboBox1Change();
}

void TF_Preview::AdrockComboBox1Change() {
    const std::string escolha = AdrockComboBox1->Text();
    if (escolha == kLarguraPagina) {
        ppViewer1->setZoomMode(report::PreviewWidget::ZoomMode::PageWidth);
    } else if (escolha == kPaginaInteira) {
        ppViewer1->setZoomMode(report::PreviewWidget::ZoomMode::WholePage);
    } else if (escolha == kTamanhoNormal) {
        ppViewer1->setZoomPercent(100);
    } else if (!escolha.empty()) {
        ppViewer1->setZoomPercent(static_cast<int>(core::StrToIntDef(escolha.substr(0, escolha.size() - 1), 100)));
    }
    if (NumEdit1->CanFocus()) NumEdit1->SetFocus();
}

void TF_Preview::ProduzRelatorio() {
    if (Executed || !report_) return;
    Executed = true;
    ppViewer1->setDocument(std::make_shared<const report::Document>(report_->prepare()));
}

void TF_Preview::NumEdit1Enter() { ProduzRelatorio(); }

void TF_Preview::NumEdit1Exit() { IrParaPagina(); }

void TF_Preview::IrParaPagina() {
    ppViewer1->gotoPage(static_cast<int>(NumEdit1->Value()));
    NumEdit1->SetValue(ppViewer1->currentPage());
}

void TF_Preview::NumEdit1KeyDown(ui::Word& key, ui::ShiftState shift) {
    TppViewer& v = *ppViewer1;
    const bool ctrl = (shift & ui::ssCtrl) != 0;
    switch (key) {
    case ui::VK_RETURN:
        IrParaPagina();
        break;
    case ui::VK_PRIOR:
        if (v.atTop() && v.currentPage() > 1) {
            v.priorPage();
            v.scrollToBottom();
        } else {
            v.scrollSteps(0, -kPassosPagina);
        }
        break;
    case ui::VK_NEXT:
        if (v.atBottom() && v.currentPage() < v.pageCount()) {
            v.nextPage();
            v.scrollToTop();
        } else {
            v.scrollSteps(0, kPassosPagina);
        }
        break;
    case ui::VK_HOME:
        ctrl ? v.firstPage() : v.scrollToTop();
        break;
    case ui::VK_END:
        if (ctrl) {
            v.lastPage();
        } else {
            v.scrollToBottom();
        }
        break;
    case ui::VK_UP: v.scrollSteps(0, -1); break;
    case ui::VK_DOWN: v.scrollSteps(0, 1); break;
    case ui::VK_LEFT: v.scrollSteps(-1, 0); break;
    case ui::VK_RIGHT: v.scrollSteps(1, 0); break;
    default:
        return;
    }
    key = 0;
}

void TF_Preview::ppViewer1PageChange(int page) { NumEdit1->SetValue(page); }

void TF_Preview::ppViewer1StatusChange(const std::string& text) { L_Status->SetCaption(text); }

void TF_Preview::B_ImprimeClick() {
    ProduzRelatorio();
    if (!ppViewer1->document()) return;
    // Printed once the print service accepted the job (or the file was written); a cancelled
    // dialog, a refusing queue or a refused job record nothing.
    if (print::PrintDocument(*ppViewer1->document(), AjusteImpressao).printed && OnPrinted) OnPrinted();
}

void TF_Preview::B_PrimeiraClick() { ppViewer1->firstPage(); }
void TF_Preview::B_AnteriorClick() { ppViewer1->priorPage(); }
void TF_Preview::B_ProximaClick() { ppViewer1->nextPage(); }
void TF_Preview::B_UltimaClick() { ppViewer1->lastPage(); }
void TF_Preview::B_SairClick() { Close(); }
void TF_Preview::IrParaPagina1Click() { NumEdit1->SetFocus(); }
void TF_Preview::Zoom1Click() { AdrockComboBox1->SetFocus(); }
