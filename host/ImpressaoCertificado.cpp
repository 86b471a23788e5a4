#include "host/ImpressaoCertificado.h"

#include <fstream>
#include <iostream>
#include <memory>

#include "host/U_CertificadoInspecao.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/print/PageRender.h"
#include "platform/print/TextCapture.h"
#include "platform/ui/Dialogs.h"

namespace host {

namespace {

// The demo's load list: two invoiced orders of company 1 for different customers and towns.
const std::vector<int> kPedidosDemo{3001, 3002};
// The demo's load list of the transit guides: invoices 101 to 104 of two orders.
const std::vector<int> kPedidosGuiaDemo{3101, 3102};

bool Guia(const std::string& nome) { return nome.find("guia") != std::string::npos || nome.find("Guia") != std::string::npos; }

// Without a display nobody can answer a message box: the print's messages go to the output
// and take their default button.
class DialogosSemTela : public ui::DialogService {
public:
    int Message(const ui::MessageRequest& r) override {
        std::cout << "Mensagem: " << r.text << "\n";
        return r.defaultResult;
    }
    int RunModal(ui::Form&) override { return ui::mrCancel; }
    bool ChooseFile(ui::FileRequest&) override { return false; }
    bool ChoosePrinter(std::string&) override { return false; }
    bool Input(ui::InputRequest&) override { return false; }
};

bool Avulsa(const std::string& nome) { return nome.find("avulso") != std::string::npos; }

bool TemTexto(const print::Job& job) {
    for (const auto& p : job.pages)
        if (!p.texts.empty() || !p.rules.empty()) return true;
    return false;
}

// The lots the layouts stamped are written once the output exists, in one short transaction
// of the host's session (unless the host holds one open: they then join it): nothing waits
// uncommitted while a preview or a print dialog is on screen, and a cancelled, previewed-only,
// aborted or failed print writes nothing. Inside the transaction the document number is read
// again: another desk that printed meanwhile with the same proposed number keeps it, and these
// lots are not stamped (the user is told to print again).
void GravaCarimbos(const std::string& banco, const std::vector<TF_CertificadoInspecao::Carimbo>& carimbos) {
    if (carimbos.empty()) return;
    db::Database* base = db::Session::Default().FindDatabase(banco);
    if (!base) return;
    const bool propria = !base->InTransaction();
    std::string recusa;
    if (propria) base->StartTransaction();
    try {
        const TF_CertificadoInspecao::Carimbo& primeiro = carimbos.front();
        db::Query usado(banco);
        usado.SQL().add("SELECT ID_LOTE_ENTRADA FROM ORVEK_PCP.LOTE_ENTRADA WHERE TIPO_DOCUMENTO = :TIPO_DOCUMENTO"
                        " AND NUMERO_DOCUMENTO = :NUMERO_DOCUMENTO FOR UPDATE");
        usado.ParamByName("TIPO_DOCUMENTO").SetAsString(primeiro.tipo);
        usado.ParamByName("NUMERO_DOCUMENTO").SetAsInteger(primeiro.numero);
        usado.Open();
        for (; !usado.Eof() && recusa.empty(); usado.Next()) {
            const double lote = usado.Fields(0).AsFloat();
            bool nosso = false;
            for (const auto& c : carimbos) nosso = nosso || c.lote == lote;
            if (!nosso)
                recusa = "O número " + std::to_string(primeiro.numero) + " do documento foi usado por outra impressão enquanto esta era feita. "
                         "Os lotes não foram marcados: imprima o documento novamente.";
        }
        usado.Close();
        if (recusa.empty()) {
            db::Query marca(banco);
            marca.SQL().add("UPDATE ORVEK_PCP.LOTE_ENTRADA SET TIPO_DOCUMENTO = :TIPO_DOCUMENTO, NUMERO_DOCUMENTO = :NUMERO_DOCUMENTO"
                            " WHERE ID_LOTE_ENTRADA = :ID_LOTE_ENTRADA");
            for (const auto& c : carimbos) {
                marca.ParamByName("TIPO_DOCUMENTO").SetAsString(c.tipo);
                marca.ParamByName("NUMERO_DOCUMENTO").SetAsInteger(c.numero);
                marca.ParamByName("ID_LOTE_ENTRADA") = core::Variant(c.lote);
                marca.ExecSQL();
            }
            if (propria) base->Commit();
            return;
        }
    } catch (...) {
        if (propria && base->InTransaction()) base->Rollback();
        throw;
    }
    // The message waits for the user once nothing is held.
    if (propria && base->InTransaction()) base->Rollback();
    ui::MessageDlg(recusa, ui::MsgDlgType::Warning, ui::mbOK);
}

bool NadaParaImprimir() {
    ui::MessageDlg("Não há produtos para imprimir!", ui::MsgDlgType::Error, ui::mbOK);
    return true;
}

// Delivers the finished job; true when an output was produced (files written or the printer
// took it), false when the user cancelled or only looked at the preview.
bool Entrega(const print::Job& job, const PedidoImpressao& pedido) {
    bool produzida = false;
    if (!pedido.pastaSaida.empty()) {
        const std::string base = pedido.pastaSaida + "/" + pedido.exportacao;
        print::TextCapture captura(job);
        std::ofstream(base + ".txt") << captura.Text();
        std::ofstream(base + "-chamadas.txt") << captura.CallLog();
        std::cout << "Captura de texto gravada: " << base << ".txt\n";
        for (const std::string& png : print::SavePagePictures(job, base)) std::cout << "Página gravada: " << png << "\n";
        produzida = true;
    }
    if (!pedido.pdf.empty()) {
        print::SavePdf(job, pedido.pdf);
        std::cout << "PDF gravado: " << pedido.pdf << "\n";
        produzida = true;
    }
    if (pedido.imprimir) {
        // Without a display nobody answers the print dialog: the printer last chosen for
        // certificates and guides, else the default queue (an error when there is none).
        print::PrintSettings ajuste;
        ajuste.kind = print::PrintKind::CertificadosGuias;
        ajuste.ask = pedido.perguntarImpressora;
        const print::PrintResult r = print::PrintJob(job, ajuste);
        if (!r.printed) {
            std::cout << "Impressão cancelada.\n";
        } else if (!r.file.empty()) {
            std::cout << "Impressão gravada no arquivo: " << r.file << "\n";
            produzida = true;
        } else {
            std::cout << "Impressão aceita pela impressora " << r.printer << " (trabalho " << r.jobId << ").\n";
            produzida = true;
        }
    }
    if (pedido.visualizar) {
        if (pedido.visualizador) pedido.visualizador(job);
        else print::PreviewJob(job);
    }
    return produzida;
}

}  // namespace

bool EhExportacaoImpressao(const std::string& nome) { return nome.rfind("ex_impressao_", 0) == 0 || nome.rfind("ex_Impressao", 0) == 0; }

bool ExecutaImpressao(const PluginLibrary& lib, const std::string& banco, const PedidoImpressao& pedido) {
    auto exporta = lib.Resolve<PrintFn>(pedido.exportacao);
    if (!exporta) {
        std::cout << "A biblioteca não exporta " << pedido.exportacao << ".\n";
        return false;
    }
    std::cout << "Imprimindo " << pedido.exportacao << ".\n";
    DialogosSemTela semTela;
    std::unique_ptr<ui::ScopedDialogService> dialogos;
    if (!pedido.pastaSaida.empty()) dialogos = std::make_unique<ui::ScopedDialogService>(semTela);
    const print::Job* job = nullptr;
    if (Avulsa(pedido.exportacao)) {
        std::unique_ptr<TF_CertificadoInspecaoAvulsa> form(new TF_CertificadoInspecaoAvulsa(nullptr, banco));
        form->PreparaImpressao({{"CARNE BOVINA RESFRIADA - PICANHA", 742.5, 40, "CAIXAS"},
                                {"CARNE BOVINA RESFRIADA - ALCATRA", 551.25, 25, "CAIXAS"},
                                {"CARNE BOVINA CONGELADA - CONTRAFILE", 1503.8, 60, "CAIXAS"}},
                               pedido.empresa);
        form->Edit8->SetText("70001");
        form->Edit9->SetText("1");
        form->Edit10->SetText("0");
        form->Edit11->SetText("GRAUS");
        form->Edit13->SetText("FRIGORIFICO CORVANTA LTDA");
        form->Edit2->SetText("SUPERMERCADO BOM PRECO LTDA");
        form->Edit14->SetText("SIF 1234");
        form->Edit15->SetText("FRIGORIFICO CORVANTA LTDA");
        form->Edit3->SetText("RODOVIARIO - QWE4R56");
        form->Edit4->SetText("GOIANIA - GO");
        form->Edit5->SetText("14:30");
        form->Edit6->SetText("0012345");
        form->Edit7->SetText("02");
        form->Memo1->SetText("CARGA INSPECIONADA NA EXPEDICAO.");
        if (form->Q_Certificado_Avulsa->IsEmpty()) return NadaParaImprimir();
        form->AbreImpressao();
        TF_CertificadoInspecaoAvulsa* variavel = form.get();
        try {
            exporta(&variavel);
        } catch (const core::Abort&) {
            return true;  // the layout said why; the host prints nothing and shows nothing more
        }
        form->RDprint1->Fechar();
        Entrega(form->RDprint1->Trabalho(), pedido);
        return true;
    }

    std::unique_ptr<TF_CertificadoInspecao> form(new TF_CertificadoInspecao(nullptr, banco));
    form->AdiaCarimbos = true;
    const bool guia = Guia(pedido.exportacao);
    form->PreparaImpressao(!pedido.pedidos.empty() ? pedido.pedidos : guia ? kPedidosGuiaDemo : kPedidosDemo, pedido.empresa);
    // An empty load list: nothing is printed, and the layouts never see a print without items.
    if (form->Q_Relatorio->IsEmpty()) return NadaParaImprimir();
    form->edVias->SetValue(2);
    // A transit guide is printed with the document kind "Guia de Trânsito".
    if (guia) form->AdrockRadioGroup1->SetItemIndex(0);
    // The number the lots are stamped with: the form's, proposed as the next of its kind.
    form->edNumeroDocumento->SetValue(form->ProximoNumeroDocumento());
    form->NumeroDocumento = static_cast<int>(form->edNumeroDocumento->Value());
    // Which component a plant's layout prints on is the layout's: both jobs are opened.
    form->AbreImpressao(1);
    form->AbreImpressao(2);
    TF_CertificadoInspecao* variavel = form.get();
    try {
        exporta(&variavel);
    } catch (const core::Abort&) {
        return true;
    }
    form->RDprint1->Fechar();
    form->RDprint2->Fechar();
    job = TemTexto(form->RDprint2->Trabalho()) ? &form->RDprint2->Trabalho() : &form->RDprint1->Trabalho();
    if (Entrega(*job, pedido)) GravaCarimbos(banco, form->Carimbos);
    return true;
}

}  // namespace host
