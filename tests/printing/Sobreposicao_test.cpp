// No print leaves a word under another: every layout of the table, on the demo loads and on a
// load of 45 items with long descriptions, has no two texts whose ink shares a cell, and its
// PDF no two words whose boxes overlap.
#include <gtest/gtest.h>

#include <filesystem>

#include "GuiaFixture.h"
#include "platform/print/PageRender.h"
#include "support/Overprint.h"
#include "support/PdfWords.h"
#include "support/TempDir.h"

namespace {

// 88 characters, as long as the product register holds.
const std::string kDescricaoLonga =
    "CARNE BOVINA RESFRIADA SEM OSSO - CONTRA FILE EM PECAS EMBALADA A VACUO TIPO EXPORTACAO LT";

bool EhGuia(const TLayoutDocumentoSanitario& l) {
    const std::string n = l.NomeExportacao;
    return n.find("guia") != std::string::npos || n.find("Guia") != std::string::npos;
}

class Sobreposicao : public guia::Fixture {
protected:
    // An order of `itens` items whose certificate description is 88 characters long.
    int PedidoLongo(int itens) {
        const int pedido = Pedido(itens, true, "CARGA CONFERIDA NA EXPEDICAO");
        Run("UPDATE ORVEK_VEN.PRODUTO SET DESCRICAO = :D, DESCRICAO_CERTIFICADO = :D WHERE SEQUENCIAL_PRODUTO > :P * 100 AND"
            " SEQUENCIAL_PRODUTO < (:P + 1) * 100",
            {{"D", core::Variant(kDescricaoLonga)}, {"P", core::Variant(pedido)}});
        Lotes(pedido, itens);
        return pedido;
    }

    // Prints a layout as the host does and returns the job it printed on.
    const print::Job& Imprime(const TLayoutDocumentoSanitario& l, const std::vector<int>& pedidos) {
        if (l.Formulario == TFormularioDocumento::fdAvulso) {
            avulsa_ = std::make_unique<TF_CertificadoInspecaoAvulsa>(nullptr, "Host_Base");
            std::vector<TF_CertificadoInspecaoAvulsa::ItemAvulso> itens;
            for (int i = 0; i < static_cast<int>(pedidos.size() == 1 ? 45 : 3); ++i)
                itens.push_back({pedidos.size() == 1 ? kDescricaoLonga : "CARNE BOVINA RESFRIADA - PICANHA", 742.5 + i, 40, "CAIXAS"});
            avulsa_->PreparaImpressao(itens, 1);
            avulsa_->Edit8->SetText("70001");
            avulsa_->Edit10->SetText("0");
            avulsa_->Edit11->SetText("GRAUS");
            avulsa_->Memo1->SetText("CARGA INSPECIONADA NA EXPEDICAO.");
            avulsa_->AbreImpressao();
            TF_CertificadoInspecaoAvulsa* variavel = avulsa_.get();
            ImprimirDocumentoSanitario(&variavel, l);
            avulsa_->RDprint1->Fechar();
            return avulsa_->RDprint1->Trabalho();
        }
        form_->PreparaImpressao(pedidos, 1, 777);
        form_->edVias->SetValue(2);
        if (EhGuia(l)) form_->AdrockRadioGroup1->SetItemIndex(0);
        form_->AbreImpressao(1);
        form_->AbreImpressao(2);
        TF_CertificadoInspecao* variavel = form_.get();
        ImprimirDocumentoSanitario(&variavel, l);
        form_->RDprint1->Fechar();
        form_->RDprint2->Fechar();
        const auto& dois = form_->RDprint2->Trabalho();
        for (const auto& p : dois.pages)
            if (!p.texts.empty()) return dois;
        return form_->RDprint1->Trabalho();
    }

    void Confere(const print::Job& job, const std::string& nome) {
        for (const auto& o : testsupport::Overprints(job)) ADD_FAILURE() << nome << ": " << testsupport::Describe(o);
        testsupport::TempDir dir("sobreposicao");
        const std::string pdf = dir.path + "/" + nome + ".pdf";
        print::SavePdf(job, pdf);
        const auto words = testsupport::PdfWordBoxes(pdf);
        // A page that lost its text would overlap nothing: the check only counts on paper that prints.
        EXPECT_FALSE(words.empty()) << nome << ": the PDF holds no word";
        for (const auto& [a, b] : testsupport::OverlappingWords(words))
            ADD_FAILURE() << nome << ": " << testsupport::Describe(a) << " and " << testsupport::Describe(b);
    }

    std::unique_ptr<TF_CertificadoInspecaoAvulsa> avulsa_;
};

TEST_F(Sobreposicao, NoLayoutPrintsAWordOverAnotherOnTheDemoLoads) {
    for (bool metodoC : {false, true})
        for (const TLayoutDocumentoSanitario* l : TabelaLayoutsDocumentoSanitario()) {
            SCOPED_TRACE(std::string(l->NomeExportacao) + (metodoC ? " METODO_C" : ""));
            TearDown();
            SetUp();
            MetodoC(metodoC);
            Confere(Imprime(*l, EhGuia(*l) ? std::vector<int>{3101, 3102} : std::vector<int>{3001, 3002}),
                    std::string(l->NomeExportacao) + (metodoC ? "-c" : ""));
        }
}

TEST_F(Sobreposicao, NoLayoutPrintsAWordOverAnotherOnFortyFiveLongItems) {
    for (const TLayoutDocumentoSanitario* l : TabelaLayoutsDocumentoSanitario()) {
        SCOPED_TRACE(l->NomeExportacao);
        TearDown();
        SetUp();
        const int pedido = PedidoLongo(45);
        Confere(Imprime(*l, {pedido}), std::string(l->NomeExportacao) + "-45");
    }
}

}  // namespace
