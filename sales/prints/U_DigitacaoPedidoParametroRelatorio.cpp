#include "sales/prints/U_DigitacaoPedidoParametroRelatorio.h"

#include "frame/U_ORVEK.h"
#include "framework/U_Preview.h"
#include "platform/print/PageRender.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Dialogs.h"

TF_DigitacaoPedidoParametroRelatorio* F_DigitacaoPedidoParametroRelatorio = nullptr;

namespace {
constexpr const char* kTitulo = "Impressão de Pedidos";
}

TF_DigitacaoPedidoParametroRelatorio::TF_DigitacaoPedidoParametroRelatorio(ui::Component* owner)
    : TF_Print_Form5(owner, "F_DigitacaoPedidoParametroRelatorio") {
    SetCaption(kTitulo);
    SetClientSize(440, 250);
    Q_Pedidos.Name = "Q_Pedidos";
    Q_Pedidos.SQL().setText(pedido_impressao_sql::Q_Pedidos);
    Q_ItemPedido.Name = "Q_ItemPedido";
    Q_ItemPedido.SQL().setText(pedido_impressao_sql::Q_ItemPedido);
    Q_Pedido_Impresso.Name = "Q_Pedido_Impresso";
    Q_Pedido_Impresso.SQL().setText(pedido_impressao_sql::Q_Pedido_Impresso);

    lblEmpresa = new ui::Label(this, this, "lblEmpresa", "Empresa");
    lblEmpresa->SetBounds(8, 46, 60, 18);
    txtEmpresa = new ui::Label(this, this, "txtEmpresa");
    txtEmpresa->SetBounds(72, 46, 360, 18);
    txtEmpresa->SetFontBold(true);
    RadioGroup1 = new ui::RadioGroup(this, this, "RadioGroup1", "Layout");
    RadioGroup1->SetItems({"Venda", "Venda (Matricial)", "Distribuição"});
    RadioGroup1->SetItemIndex(kVenda);
    RadioGroup1->SetBounds(8, 72, 205, 100);
    RadioGroup2 = new ui::RadioGroup(this, this, "RadioGroup2", "Formato Página");
    RadioGroup2->SetItems({"Contínuo", "Um por Página", "Dois por Página"});
    RadioGroup2->SetItemIndex(kContinuo);
    RadioGroup2->SetBounds(225, 72, 205, 100);
    CheckBox2 = new ui::CheckBox(this, this, "CheckBox2", "Somente Pedidos não Impressos");
    CheckBox2->SetBounds(8, 184, 300, 20);

    MontaRelatorioVenda(Report1, false);
    MontaRelatorioVenda(RepModeloB, true);
    MontaRelatorioDistribuicao();

    ui::InheritedFirst(OnShow, [this] { FormShow(); });
    // Bound before the base create swaps them into its guarded callers.
    B_Imprime->OnClick = [this] { B_ImprimeClick(B_Imprime); };
    B_Visualiza->OnClick = [this] { B_ImprimeClick(B_Visualiza); };
    RadioGroup1->OnClick = [this] { RadioGroup1Click(); };
    RadioGroup2->OnClick = [this] { RadioGroup2Click(); };
}

void TF_DigitacaoPedidoParametroRelatorio::FormShow() {
    if (ModeloImpressaoPedido == "B") {
        RadioGroup1->SetItemIndex(kVenda);
        RadioGroup1->SetEnabled(false);
        RadioGroup2->SetItemIndex(kUmPorPagina);
        RadioGroup2->SetEnabled(false);
    }
    txtEmpresa->SetCaption(EmpresaRazaoSocial);
    CheckBox2->SetEnabled(RadioGroup1->ItemIndex() == kDistribuicao);
}

void TF_DigitacaoPedidoParametroRelatorio::RadioGroup1Click() {
    CheckBox2->SetEnabled(RadioGroup1->ItemIndex() == kDistribuicao);
    if (RadioGroup1->ItemIndex() == kVendaMatricial) RadioGroup2->SetItemIndex(kDoisPorPagina);
}

void TF_DigitacaoPedidoParametroRelatorio::RadioGroup2Click() {
    if (RadioGroup1->ItemIndex() != kVendaMatricial || RadioGroup2->ItemIndex() != kContinuo) return;
    ui::MessageDlg("Opção não permitida para \"Venda (Matricial)\"", ui::MsgDlgType::Information, ui::mbOK);
    RadioGroup2->SetItemIndex(kDoisPorPagina);
}

void TF_DigitacaoPedidoParametroRelatorio::B_ImprimeClick(ui::Component* sender) {
    TF_Print_Form5::B_ImprimeClick();
    const bool visualizar = sender == B_Visualiza;
    escolha_.reset();
    if (!visualizar) {
        // The print dialog comes first; its cancel ends the print before anything is read.
        escolha_ = print::AskPrint(Ajuste(), kTitulo);
        if (!escolha_) return;
        Impressora = escolha_->request.toFile ? escolha_->request.fileName : escolha_->request.printer;
    }

    Q_Pedidos.Close();
    Q_Pedidos.Open();
    if (ModeloImpressaoPedido == "B") {
        Executa(RepModeloB, visualizar);
        return;
    }
    switch (RadioGroup1->ItemIndex()) {
    case kVenda:
        Executa(Report1, visualizar);
        break;
    case kVendaMatricial:
        ImprimeMatricial();
        if (visualizar) {
            Mostra(print::RenderJob(RDprint1.Trabalho()));
        } else {
            Imprime(*print::RenderJob(RDprint1.Trabalho()));
        }
        break;
    case kDistribuicao:
        if (CheckBox2->Checked() && !filtroImpressos_) {
            SubstituiTextoSQL(Q_Pedidos, "/*FILTRO_IMPRESSO*/", " AND IMPRESSO = 0 ");
            filtroImpressos_ = true;
            Q_Pedidos.Close();
            Q_Pedidos.Open();
        }
        Executa(Report2, visualizar);
        break;
    default:
        break;
    }
}

void TF_DigitacaoPedidoParametroRelatorio::AbreItens(const core::Variant& pedido) {
    Q_ItemPedido.Close();
    Q_ItemPedido.ParamByName("SEQUENCIAL_PEDIDO") = pedido;
    Q_ItemPedido.Open();
}

bool TF_DigitacaoPedidoParametroRelatorio::PedidoTemDivergencia() {
    if (!Q_ItemPedido.Active()) return false;
    db::Field& f = Q_ItemPedido.FieldByName("PROBLEMA_CADASTRAL");
    for (int r = 0; r < Q_ItemPedido.RecordCount(); ++r)
        if (Q_ItemPedido.ValueAt(r, f).toString() == "*") return true;
    return false;
}

void TF_DigitacaoPedidoParametroRelatorio::Executa(report::Report& r, bool visualizar) {
    impressos_.clear();
    auto documento = std::make_shared<const report::Document>(r.prepare());
    UltimoDocumento = documento;
    if (visualizar) {
        Mostra(documento, true);
    } else {
        Imprime(*documento);  // throws when the printer or the file did not take the pages
        MarcaImpressos();
    }
}

// Exactly the orders whose block the run laid out are marked, each by its own bound key.
void TF_DigitacaoPedidoParametroRelatorio::MarcaImpressos() {
    for (double pedido : impressos_) {
        Q_Pedido_Impresso.ParamByName("SEQUENCIAL_PEDIDO") = core::Variant(pedido);
        Q_Pedido_Impresso.ExecSQL();
    }
}

void TF_DigitacaoPedidoParametroRelatorio::Mostra(std::shared_ptr<const report::Document> documento, bool marcaAoImprimir) {
    F_Preview = ui::CreateForm<TF_Preview>(DonoDosFormularios(this));
    TF_Preview* preview = F_Preview;
    if (marcaAoImprimir) preview->OnPrinted = [this] { MarcaImpressos(); };
    preview->AjusteImpressao = Ajuste();
    preview->SetCaption(documento->title().empty() ? std::string("Visualização") : documento->title());
    preview->ppViewer1->setDocument(std::move(documento));
    try {
        preview->ShowModal();
    } catch (...) {
        F_Preview = nullptr;
        preview->Free();
        throw;
    }
    F_Preview = nullptr;
    preview->Free();
}

// "Venda (Matricial)" is reduced onto the paper in use; the banded reports keep their paper.
print::PrintSettings TF_DigitacaoPedidoParametroRelatorio::Ajuste() const {
    print::PrintSettings ajuste;
    ajuste.kind = print::PrintKind::Pedidos;
    ajuste.reduceToFit = ModeloImpressaoPedido != "B" && RadioGroup1->ItemIndex() == kVendaMatricial;
    return ajuste;
}

// Where the print dialog said: a queue (checked, and done once it accepted the job) or a file.
void TF_DigitacaoPedidoParametroRelatorio::Imprime(const report::Document& documento) {
    if (!escolha_) throw core::Exception("A impressão não passou pelo diálogo de impressão.");
    print::Deliver(documento, *escolha_, Ajuste());
}
