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

// The print's writes (the lots the layout stamps, the orders under key 0) wait in a transaction
// of the host's session until the output exists: committed then, rolled back when the print
// is cancelled, only previewed, aborted or fails.
class TransacaoImpressao {
public:
    explicit TransacaoImpressao(const std::string& banco) : banco_(db::Session::Default().FindDatabase(banco)) {
        if (banco_ && !banco_->InTransaction()) {
            banco_->StartTransaction();
            propria_ = true;
        }
    }
    TransacaoImpressao(const TransacaoImpressao&) = delete;
    TransacaoImpressao& operator=(const TransacaoImpressao&) = delete;
    ~TransacaoImpressao() {
        try {
            if (propria_ && banco_->InTransaction()) banco_->Rollback();
        } catch (const std::exception& e) {
            std::cerr << "Erro ao desfazer as marcas da impressão: " << e.what() << "\n";
        }
    }
    void Confirma() {
        if (propria_ && banco_->InTransaction()) banco_->Commit();
        propria_ = false;
    }

private:
    db::Database* banco_;
    bool propria_ = false;
};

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
    if (pedido.visualizar) print::PreviewJob(job);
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
    TransacaoImpressao transacao(banco);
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
        if (Entrega(form->RDprint1->Trabalho(), pedido)) transacao.Confirma();
        return true;
    }

    std::unique_ptr<TF_CertificadoInspecao> form(new TF_CertificadoInspecao(nullptr, banco));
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
    if (Entrega(*job, pedido)) transacao.Confirma();
    return true;
}

}  // namespace host
