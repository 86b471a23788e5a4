// The guide page frames of the certificate form: positions under each billing method, the SIF
// list and the column shift, the frame without freight, the totals under billing method C.
#include <gtest/gtest.h>

#include "GuiaFixture.h"
#include "platform/core/Exceptions.h"

namespace {

using certificado::Em;
using print::TextCapture;

// Each test calls a frame method directly, with no guide routine around it. The totals and edits
// that a guide would have filled must therefore be set on the form first.
class RodapesGuia : public guia::Fixture {
protected:
    // One frame printed on a fresh job of RDprint1, on the first item row of `pedido`.
    TextCapture Moldura(void (TF_CertificadoInspecao::*frame)()) {
        form_->AbreImpressao(1);
        (form_.get()->*frame)();
        // The job is closed before its capture is read. A frame that throws skips this line and
        // leaves the job open.
        form_->RDprint1->Fechar();
        return TextCapture(form_->RDprint1->Trabalho());
    }
    // Three products of the order under three SIF numbers.
    int PedidoTresSif() {
        const int pedido = Pedido(3, true, "");
        // The last two digits of the product number become the SIF: for order 7, products 701 to
        // 703 get 2001 to 2003. The condition has no upper bound, so any product numbered above
        // the order's range changes too.
        Run("UPDATE ORVEK_VEN.PRODUTO SET SIF = 2000 + MOD(SEQUENCIAL_PRODUTO, 100) WHERE SEQUENCIAL_PRODUTO > :P",
            {{"P", core::Variant(pedido * 100)}});
        return pedido;
    }
};

TEST_F(RodapesGuia, PositionsOfEachFrameUnderEachBillingMethod) {
    using Frame = void (TF_CertificadoInspecao::*)();
    struct Case {
        const char* nome;
        Frame frame;
        bool metodoC;
        int linha, coluna;
        const char* texto;
        const char* why;
    };
    // Columns follow from text widths. Each SIF takes five characters with its separator, hence
    // 52, 57, 62. The six-character label at 45 ends at 50, so its list starts at 51; Eskaro's
    // label at 52 puts it at 58.
    const Case cases[] = {
        {"H", &TF_CertificadoInspecao::ImprimirRodapeGuiaHosmar, true, 23, 25, "NF 77", "invoices: the edit over NOTAS"},
        {"H", &TF_CertificadoInspecao::ImprimirRodapeGuiaHosmar, true, 23, 71, "         60,000", "accumulated weight in 15"},
        {"H", &TF_CertificadoInspecao::ImprimirRodapeGuiaHosmar, true, 26, 39, "MARCA - S.I.F", "origin from brand and SIF"},
        {"H", &TF_CertificadoInspecao::ImprimirRodapeGuiaHosmar, true, 26, 52, ",2001,2002,2003", "SIF list at 52, 57, 62"},
        {"H", &TF_CertificadoInspecao::ImprimirRodapeGuiaHosmar, true, 29, 80, "02", "copies under C"},
        {"H", &TF_CertificadoInspecao::ImprimirRodapeGuiaHosmar, true, 32, 126, "2026", "four-digit year under C"},
        {"H", &TF_CertificadoInspecao::ImprimirRodapeGuiaHosmar, false, 26, 45, "S.I.F. 2001 2002 2003", "label, then the list from 51, a blank after the label's dot"},
        {"H", &TF_CertificadoInspecao::ImprimirRodapeGuiaHosmar, false, 29, 75, "02", "copies otherwise"},
        {"H", &TF_CertificadoInspecao::ImprimirRodapeGuiaHosmar, false, 34, 125, "2026", "year a row below"},
        {"E", &TF_CertificadoInspecao::ImprimirRodapeGuiaEskaro, true, 28, 52, ",2001,2002,2003", "Eskaro's SIF list"},
        {"E", &TF_CertificadoInspecao::ImprimirRodapeGuiaEskaro, true, 34, 130, "2026", "Eskaro's year under C"},
        {"E", &TF_CertificadoInspecao::ImprimirRodapeGuiaEskaro, false, 28, 52, "S.I.F. 2001 2002 2003", "label at 52, list from 58"},
        {"S", &TF_CertificadoInspecao::ImprimirRodapeGuiaSemFrete, true, 26, 31, "ESKARO", "firm text"},
        {"S", &TF_CertificadoInspecao::ImprimirRodapeGuiaSemFrete, true, 36, 134, "26", "short year"},
        {"G", &TF_CertificadoInspecao::ImprimirRodapeGuiaGaltera, false, 40, 143, "26", "short year"},
        {"G", &TF_CertificadoInspecao::ImprimirRodapeGuiaGaltera, false, 27, 26, "NF 77", "invoices: the edit over NOTAS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.nome) + ": " + c.why);
        // A fresh fixture for each row keeps one case's billing method, totals and edits out of
        // the next.
        TearDown();
        SetUp();
        // With no establishment of origin on the company, the origin text comes from brand and
        // SIF, which the "MARCA - S.I.F" row expects.
        Run("UPDATE ORVEK_FIS.EMPRESA SET ESTABELECIMENTO_ORIGEM = NULL WHERE CODIGO_EMPRESA = 1");
        const int pedido = PedidoTresSif();
        MetodoC(c.metodoC);
        Prepara({pedido});
        // Stands in for the item loop: three items of quantity 1, 2, 3 and weight 10, 20, 30 add
        // up to 6 and 60.
        form_->QuantidadeAcumulada = 6;
        form_->PesoAcumulado = 60;
        form_->edVias->SetValue(2);
        form_->edit_notas->SetText("NF 77");
        TextCapture cap = Moldura(c.frame);
        // Only as many columns as the expected text has are compared, so neighbouring fields
        // cannot affect a case.
        EXPECT_EQ(Em(cap.Row(0, c.linha), c.coluna, static_cast<int>(std::string(c.texto).size())), c.texto)
            << cap.PageText(0);
    }
}

TEST_F(RodapesGuia, UnderMethodCTheHosmarFrameTakesTheAccumulatedTotalsAndLeavesThemForTheHost) {
    MetodoC(true);
    Prepara({Pedido(2, true, "")});
    form_->QuantidadeAcumulada = 3;
    form_->PesoAcumulado = 30;
    // The capture is dropped because the frame's effect on the form's fields is what counts here.
    Moldura(&TF_CertificadoInspecao::ImprimirRodapeGuiaHosmar);
    EXPECT_EQ(form_->QuantidadeRodape, 3);
    EXPECT_EQ(form_->PesoRodape, 30);
}

TEST_F(RodapesGuia, TheColumnShiftIsBackAfterTheListAndAfterAFailureInsideIt) {
    MetodoC(true);
    Prepara({PedidoTresSif()});
    // A shift of 2 moves the list from column 52 to 54.
    form_->DeslocamentoColuna = 2;
    TextCapture cap = Moldura(&TF_CertificadoInspecao::ImprimirRodapeGuiaHosmar);
    EXPECT_EQ(form_->DeslocamentoColuna, 2);
    EXPECT_EQ(Em(cap.Row(0, 26), 54, 15), ",2001,2002,2003");

    // The second SIF falls off the page and the component's error event raises: the shift
    // has moved once by then, and comes back all the same.
    form_->RDprint1->TamanhoQteColunas = 58;
    // At 58 columns the first SIF fills 54 to 58 and fits; the second would start at 59. Other
    // text right of the edge is dropped too, so only text starting with a comma raises.
    form_->RDprint1->OnError = [](const print::DroppedText& d) {
        if (d.text.text.rfind(",", 0) == 0) throw core::Exception("fora da página");
    };
    form_->edit_consignatario->SetText("");
    form_->AbreImpressao(1);
    EXPECT_THROW(form_->ImprimirRodapeGuiaHosmar(), core::Exception);
    EXPECT_EQ(form_->DeslocamentoColuna, 2);
    // Removed so that no later drop on this form raises.
    form_->RDprint1->OnError = nullptr;
}

TEST_F(RodapesGuia, EmptySifQueryPrintsOnlyTheLabelOutsideMethodC) {
    for (bool metodoC : {false, true}) {
        SCOPED_TRACE(metodoC ? "C" : "other");
        TearDown();
        SetUp();
        MetodoC(metodoC);
        Prepara({Pedido(1, true, "")});
        form_->Q_SIF->SQL().clear();
        // The condition is never true, so the query opens with its SIF column but no rows.
        form_->Q_SIF->SQL().add("SELECT '1' SIF FROM DUAL WHERE 1 = 0");
        TextCapture cap = Moldura(&TF_CertificadoInspecao::ImprimirRodapeGuiaHosmar);
        // One comparison covers both methods: the label must stand at columns 45 to 50 outside C
        // and must be absent there under C.
        EXPECT_EQ(Em(cap.Row(0, 26), 45, 6) == "S.I.F.", !metodoC) << cap.Row(0, 26);
    }
}
}  // namespace
