// What the reader of the paper must find: labels and words that another text used to cover,
// totals that are never zero while goods are listed, one consignee with its own destination,
// the invoices of the load.
#include <gtest/gtest.h>

#include <sstream>

#include "GuiaFixture.h"
#include "printing/certificates/U_ImpressoesCertificado.h"
#include "platform/print/PageRender.h"
#include "support/CupsScheduler.h"
#include "support/DialogScript.h"
#include "support/Overprint.h"
#include "support/PdfWords.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace {

using certificado::Em;
using print::TextCapture;

const std::string kDescricaoLonga =
    "CARNE BOVINA RESFRIADA SEM OSSO - CONTRA FILE EM PECAS EMBALADA A VACUO TIPO EXPORTACAO LT";

class PapelLegivel : public guia::Fixture {
protected:
    int PedidoLongo(int itens, const std::string& embalagem = "CX") {
        const int pedido = Pedido(itens, true, "");
        Run("UPDATE ORVEK_VEN.PRODUTO SET DESCRICAO = :D, DESCRICAO_CERTIFICADO = :D, ESPECIE_VOLUME = :E"
            " WHERE SEQUENCIAL_PRODUTO > :P * 100 AND SEQUENCIAL_PRODUTO < (:P + 1) * 100",
            {{"D", core::Variant(kDescricaoLonga)}, {"E", core::Variant(embalagem)}, {"P", core::Variant(pedido)}});
        return pedido;
    }
    void Embalagem(int pedido, const std::string& embalagem) {
        Run("UPDATE ORVEK_VEN.PRODUTO SET ESPECIE_VOLUME = :E WHERE SEQUENCIAL_PRODUTO > :P * 100 AND"
            " SEQUENCIAL_PRODUTO < (:P + 1) * 100",
            {{"E", core::Variant(embalagem)}, {"P", core::Variant(pedido)}});
    }
    static void SemSobreposicao(const print::Job& job) {
        for (const auto& o : testsupport::Overprints(job)) ADD_FAILURE() << testsupport::Describe(o);
    }
};

std::vector<std::string> Palavras(const TextCapture& c, int pagina) {
    std::vector<std::string> out;
    for (const std::string& r : c.Rows(pagina)) {
        std::istringstream in(r);
        for (std::string w; in >> w;) out.push_back(w);
    }
    return out;
}

bool TemTotalZero(const TextCapture& c, int pagina) {
    for (const std::string& w : Palavras(c, pagina))
        if (w == "0,000" || w == "0,00") return true;
    return false;
}

TEST_F(PapelLegivel, UlvoraNorteGuideShowsItsObservationLabel) {
    Prepara({Pedido(4, true, "")});
    form_->Memo1->SetText("CARGA CONFERIDA");
    const print::Job& job = Executa(Impressao_Guia_Transito_UlvoraNorte, 2);
    TextCapture c(job);
    ASSERT_EQ(c.PageCount(), 1) << "the padding takes no page of its own\n" << c.Text();
    const std::string linha = c.Row(0, 16);
    EXPECT_EQ(Em(linha, 9, 4), "OBS:") << linha;
    EXPECT_NE(linha.find("CARGA"), std::string::npos) << linha;
    SemSobreposicao(job);
}

TEST_F(PapelLegivel, EskaroSifListFollowsTheCurrentSif) {
    Prepara({3001, 3002});
    const print::Job& job = Executa(Impressao_Certificado_Sanitario_Eskaro);
    TextCapture c(job);
    const std::string linha = c.Row(0, 28);
    EXPECT_NE(linha.find("S.I.F. 4321 1234 4321"), std::string::npos) << linha;
    SemSobreposicao(job);
}

TEST_F(PapelLegivel, ContinuationAndEndMarksStandBesideThePackingWord) {
    // Eskaro: "CONTINUA..." on row 21 and "FINALIZADO" on the last item's row, both at 140,
    // where "CAIXAS" (137 to 142) stands.
    const int pedido = Pedido(15, true, "");
    Embalagem(pedido, "CAIXAS");
    Prepara({pedido});
    const print::Job& job = Executa(Impressao_Certificado_Sanitario_Eskaro);
    TextCapture c(job);
    ASSERT_GE(c.PageCount(), 2);
    EXPECT_NE(c.Row(0, 21).find("CAIXAS CONTINUA..."), std::string::npos) << c.Row(0, 21);
    EXPECT_NE(c.Text().find("CAIXAS FINALIZADO"), std::string::npos) << c.Text();
    SemSobreposicao(job);
}

TEST_F(PapelLegivel, AmbrelContinuationKeepsTheTemperatureWord) {
    Prepara({Pedido(14, true, "")});
    const print::Job& job = Executa(ImpressaoGuiaTransitoAmbrelAlimentos);
    TextCapture c(job);
    ASSERT_GE(c.PageCount(), 2);
    EXPECT_NE(guia::Pagina(c, 0).find("0 GRAUS"), std::string::npos) << guia::Pagina(c, 0);
    EXPECT_NE(guia::Pagina(c, 0).find("CONTINUA..."), std::string::npos);
    SemSobreposicao(job);
}

TEST_F(PapelLegivel, ALongDescriptionEndsAtAWordBeforeTheWeight) {
    struct Case {
        const char* nome;
        void (*rotina)(void*);
        int componente;
    };
    const Case cases[] = {
        {"Mavesto", Impressao_Certificado_Sanitario_Mavesto, 1},
        {"Jastel", Impressao_Certificado_Sanitario_Jastel, 1},
        {"HosmarIvreta", ImpressaoGuiaTransitoHosmarIvreta, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.nome);
        TearDown();
        SetUp();
        Prepara({PedidoLongo(3)});
        const print::Job& job = Executa(k.rotina, k.componente);
        TextCapture c(job);
        const std::string texto = c.Text();
        EXPECT_EQ(texto.find("EXPORTACAO LO"), std::string::npos);
        // The description stops after a whole word, a blank before the weight's figures.
        bool achou = false;
        for (const auto& t : job.pages.front().texts) {
            if (t.text.rfind("CARNE BOVINA", 0) != 0) continue;
            achou = true;
            EXPECT_TRUE(kDescricaoLonga.size() == t.text.size() || kDescricaoLonga[t.text.size()] == ' ') << t.text;
        }
        EXPECT_TRUE(achou);
        SemSobreposicao(job);
    }
}

TEST_F(PapelLegivel, ACertificatesLastTotalsAreNeverZeroWhileItListsGoods) {
    // Jastel: totals on the last frame only; 70 items fill seven pages, the observation the eighth.
    Prepara({Pedido(70, true, "CARGA CONFERIDA")});
    TextCapture jastel(Executa(Impressao_Certificado_Sanitario_Jastel));
    ASSERT_EQ(jastel.PageCount(), 8);
    EXPECT_FALSE(TemTotalZero(jastel, 7)) << guia::Pagina(jastel, 7);
    EXPECT_EQ(Em(jastel.Row(7, 25), 68, 15), "      6.550,000") << "items 61 to 70: 610 + ... + 700";
}

TEST_F(PapelLegivel, AGuidesObservationPageCarriesNoZeroTotals) {
    Prepara({Pedido(45, true, "CARGA CONFERIDA")});
    form_->Memo1->SetText("CARGA CONFERIDA");
    TextCapture c(Executa(ImpressaoGuiaTransitoTelvoriBeef));
    ASSERT_EQ(c.PageCount(), 6);
    for (int p = 0; p < c.PageCount(); ++p) EXPECT_FALSE(TemTotalZero(c, p)) << "page " << p + 1 << "\n" << guia::Pagina(c, p);
}

// The demo guide's two orders go to two customers in two towns.
TEST_F(PapelLegivel, GuidesNameConsigneeAndDestinationFromAllTheirItems) {
    struct Case {
        const char* nome;
        void (*rotina)(void*);
        int componente;
    };
    const Case cases[] = {
        {"Lumbra", Impressao_Guia_Transito_Lumbra, 2},
        {"Jastel", Impressao_Guia_Transito_Jastel, 2},
        {"Jastel_Para", Impressao_Guia_Transito_Jastel_Para, 2},
        {"HosmarIvreta", ImpressaoGuiaTransitoHosmarIvreta, 1},
        {"FenWa", ImpressaoGuiaTransitoFenWa, 1},
        {"TelvoriBeef", ImpressaoGuiaTransitoTelvoriBeef, 1},
        {"Ambrel", ImpressaoGuiaTransitoAmbrelAlimentos, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.nome);
        TearDown();
        SetUp();
        Prepara({3101, 3102});
        form_->AdrockRadioGroup1->SetItemIndex(0);
        TextCapture dois(Executa(k.rotina, k.componente));
        const std::string texto = dois.Text();
        EXPECT_EQ(texto.find("Rio Verde - GO"), std::string::npos) << texto;
        std::size_t n = 0;
        for (std::size_t at = texto.find("DIVERSOS"); at != std::string::npos; at = texto.find("DIVERSOS", at + 1)) ++n;
        EXPECT_GE(n, 2u) << "consignee and destination\n" << texto;

        // One order: its own customer with its own town.
        TearDown();
        SetUp();
        Prepara({3102});
        form_->AdrockRadioGroup1->SetItemIndex(0);
        const std::string um = TextCapture(Executa(k.rotina, k.componente)).Text();
        EXPECT_EQ(um.find("DIVERSOS"), std::string::npos) << um;
    }
}

TEST_F(PapelLegivel, TheFormListsTheInvoicesOfTheItemsPrinted) {
    const int a = Pedido(1, true, ""), b = Pedido(2, true, ""), c = Pedido(1, true, "");
    Prepara({a, b, c});
    EXPECT_EQ(form_->edit_notas->Text(), std::to_string(a + 100000) + " a " + std::to_string(c + 100000));
    TextCapture mavesto(Executa(Impressao_Certificado_Sanitario_Mavesto));
    EXPECT_NE(mavesto.Text().find(std::to_string(a + 100000) + " a " + std::to_string(c + 100000)), std::string::npos)
        << mavesto.Text();
    TearDown();
    SetUp();
    Prepara({Pedido(2, true, "")});
    EXPECT_EQ(form_->edit_notas->Text(), std::to_string(ultimoPedido_ + 100000)) << "one invoice: its number alone";
}

// The Tesvar guide's column 1 lies at the page's left edge: on an A4 queue every word stands
// at least 5 mm inside the sheet (the page moved inside the printable area).
TEST_F(PapelLegivel, TesvarGuideOnAnA4QueueKeepsEveryWordInsideTheSheet) {
    testsupport::CupsScheduler cups;
    if (!cups.Ready()) GTEST_SKIP() << "no print scheduler: " << cups.Why();
    cups.AddPdfQueue("A4", {"A4"}, true);
    testsupport::TempDir prefs("impressoras");
    const testsupport::ScopedEnv cache("XDG_CACHE_HOME", prefs.path);
    Prepara({3101, 3102});
    form_->AdrockRadioGroup1->SetItemIndex(0);
    const print::Job& job = Executa(Impressao_Guia_Transito_Tesvar);
    ASSERT_FALSE(job.pages.front().texts.empty());
    testsupport::DialogScript script;  // a move alone is not told
    print::PrintSettings ajuste;
    ajuste.kind = print::PrintKind::CertificadosGuias;
    ajuste.ask = false;
    const print::PrintResult r = print::PrintJob(job, ajuste);
    ASSERT_TRUE(r.printed);
    EXPECT_EQ(r.paper, "A4");
    EXPECT_GE(r.offsetXMm, 4.9) << "column 1 stood at the sheet's edge";
    ASSERT_TRUE(cups.WaitJob("A4", r.jobId));
    std::vector<testsupport::PdfPageSize> paginas;
    const auto palavras = testsupport::PdfWordBoxes(cups.JobFile("A4"), &paginas);
    ASSERT_FALSE(palavras.empty());
    const double cinco = 5 / 25.4 * 72 - 0.1;
    for (const auto& w : palavras) {
        const auto& pg = paginas.at(w.page - 1);
        EXPECT_GE(w.xMin, cinco) << testsupport::Describe(w);
        EXPECT_GE(w.yMin, cinco) << testsupport::Describe(w);
        EXPECT_LE(w.xMax, pg.width - cinco) << testsupport::Describe(w);
        EXPECT_LE(w.yMax, pg.height - cinco) << testsupport::Describe(w);
    }
}

}  // namespace
