// The small transit guides: golden captures, page budgets, the frame chosen per page, the four
// fields written back, stamping by family, FenWa's validity lines against the page end, Galtera
// paging before its footer, TelvoriBeef's second model.
#include <gtest/gtest.h>

#include "GuiaFixture.h"
#include "platform/core/Exceptions.h"

namespace {

using certificado::Em;
using certificado::Orcamento;
using print::TextCapture;

class GuiasPequenas : public guia::Fixture {};

// Checked by hand. Hosmar, 13 items, two memo lines, billing method C, the company without the
// freight switch: page 1 items 1-12 on rows 11-22 and the Hosmar frame from row 23 with the
// accumulated totals of those twelve (780,000 / 78,00); page 2 item 13, 73 asterisks at column 8,
// "OBS : " at column 6 with each line after it, the frame with item 13's totals (130,000 / 13,00).
// FenWa, 3 items and an observation of 295 characters: "OBS: " and the text in two rows of 150
// without asterisks, then asterisk rows to row 36, the frame on rows 38 to 51.
TEST_F(GuiasPequenas, GoldenCaptures) {
    struct Case {
        const char* nome;
        void (*rotina)(void*);
        int itens;
        std::string memo;
    };
    const Case cases[] = {
        {"guia_hosmar_13_itens_memo", ImpressaoGuiaTransitoHosmar, 13, "CARGA CONFERIDA\nLACRE INTACTO"},
        {"guia_fenwa_3_itens_obs_295", ImpressaoGuiaTransitoFenWa, 3, std::string(295, 'F')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nome);
        TearDown();
        SetUp();
        MetodoC(true);
        Frete(0, 1);
        Prepara({Pedido(c.itens, true, "")});
        form_->Memo1->SetText(c.memo);
        certificado::ConfereGolden(c.nome, TextCapture(Executa(c.rotina)).Text());
    }
}

TEST_F(GuiasPequenas, PageBudgets) {
    struct Case {
        void (*rotina)(void*);
        int itens;
        std::string memo;
        bool segundoModelo;
        int primeira, linhas;
        std::vector<std::string> paginas;
        const char* why;
    };
    const Case cases[] = {
        {ImpressaoGuiaTransitoHosmar, 12, "", false, 11, 12, {"I12"}, "a full page, no observation: no asterisks, no page 2"},
        {ImpressaoGuiaTransitoHosmar, 13, "", false, 11, 12, {"I12", "I1 *1 .10"}, "thirteen items"},
        {Impressao_Guia_Transito_Eskaro, 9, "A", false, 13, 9, {"I9", "O1 .8"}, "Eskaro: nine a page"},
        {ImpressaoGuiaTransitoHosmarIvreta, 3, "", false, 11, 12, {"I3 *1 .8"}, "HosmarIvreta"},
        {ImpressaoGuiaTransitoFenWa, 0, "", false, 15, 22, {"*22"}, "empty query: asterisk rows only"},
        {ImpressaoGuiaTransitoFenWa, 22, "", false, 15, 22, {"I21 O1", "I1 *21"}, "21 items, CONTINUA... on the 22nd row"},
        {ImpressaoGuiaTransitoTelvoriBeef, 10, "", false, 15, 9, {"I9", "I1 *8"}, "TelvoriBeef: nine a page"},
        {ImpressaoGuiaTransitoTelvoriBeef, 10, "", true, 16, 12, {"I10 *2"}, "second model: twelve from row 16"},
        {ImpressaoGuiaTransitoAmbrelAlimentos, 2, "OBS", false, 12, 12, {"I2 O1 *9"}, "AmbrelAlimentos"},
        {ImpressaoGuiaTransitoQuelba, 10, "OBS", false, 15, 10, {"I10", "O1 *9"}, "Quelba: the observation opens page 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TearDown();
        SetUp();
        Frete(0, 1);  // the plants' own frames (the one without freight starts on row 22)
        Prepara({Pedido(c.itens, true, "")});
        form_->Memo1->SetText(c.memo);
        form_->OpcaoModeloGuia = c.segundoModelo;
        TextCapture cap(Executa(c.rotina));
        ASSERT_EQ(cap.PageCount(), static_cast<int>(c.paginas.size())) << cap.Text();
        for (int p = 0; p < cap.PageCount(); ++p) EXPECT_EQ(Orcamento(cap, p, c.primeira, c.linhas, '*'), c.paginas[p]) << "page " << p + 1;
    }
}

TEST_F(GuiasPequenas, FrameWithoutFreightWhenTheCompanyPrintsDataAndAddsNoFreight) {
    struct Case {
        void (*rotina)(void*);
        int imprimeDados, somaFrete;
        int linha, coluna;
        const char* texto;
    };
    const Case cases[] = {
        {ImpressaoGuiaTransitoHosmar, 1, 0, 26, 31, "ESKARO"},
        {ImpressaoGuiaTransitoHosmar, 1, 1, 26, 45, "S.I.F"},
        {ImpressaoGuiaTransitoHosmar, 0, 0, 26, 45, "S.I.F"},
        {Impressao_Guia_Transito_Eskaro, 1, 0, 26, 31, "ESKARO"},
        {Impressao_Guia_Transito_Eskaro, 0, 1, 28, 52, "S.I.F."},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        MetodoC(false);
        Frete(c.imprimeDados, c.somaFrete);
        Prepara({Pedido(2, true, "")});
        TextCapture cap(Executa(c.rotina));
        EXPECT_EQ(Em(cap.Row(0, c.linha), c.coluna, static_cast<int>(std::string(c.texto).size())), c.texto)
            << c.imprimeDados << c.somaFrete << "\n" << cap.PageText(0);
    }
}

TEST_F(GuiasPequenas, TheFourFieldsWrittenBackAfterEveryItem) {
    const int a = Pedido(13, true, "");
    Prepara({a});
    Executa(ImpressaoGuiaTransitoHosmar);
    // The demo company's frame without freight leaves eleven items a page: 12 and 13 on the last.
    EXPECT_EQ(form_->QuantidadeAcumulada, 12 + 13) << "the last page's running total";
    EXPECT_EQ(form_->PesoAcumulado, 250);
    EXPECT_EQ(form_->ConsignatarioSalvo, "Supermercado Bom Preço Ltda");
    EXPECT_EQ(form_->DestinoSalvo, "Goiânia - GO");
}

TEST_F(GuiasPequenas, StampingByFamily) {
    struct Case {
        void (*rotina)(void*);
        int componente;
        std::vector<int> carimbados;
        const char* why;
    };
    const Case cases[] = {
        {Impressao_Guia_Transito_Mavesto_Nerib, 1, {510001}, "large: the first item row's order and product"},
        {ImpressaoGuiaTransitoMavestoGaltera, 1, {510001}, "large, with its program tag"},
        {Impressao_Guia_Transito_Jastel, 2, {}, "narrow: none"},
        {ImpressaoGuiaTransitoFenWa, 1, {510001, 510002, 510003}, "small: every order of the print"},
        {ImpressaoGuiaTransitoHosmar, 1, {510001, 510002, 510003}, "small, line style"},
        {ImpressaoGuiaTransitoQuelba, 1, {510001, 510002, 510003}, "Quelba"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TearDown();
        SetUp();
        Prepara({3101, 3102});
        form_->AdrockRadioGroup1->SetItemIndex(0);
        Executa(c.rotina, c.componente);
        std::map<int, std::pair<std::string, int>> esperado;
        for (int id : c.carimbados) esperado[id] = {"G", 777};
        // Lot 510004 was produced under another plant's SIF: never stamped by this plant's guide.
        auto carimbos = Carimbos();
        EXPECT_EQ(carimbos, esperado);
    }
}

// A validity line after an item may pass the last item row: the page ends when the row is
// reached or passed, so no item line runs into the footer.
TEST_F(GuiasPequenas, FenWaValidityLinesNeverPushItemsOverTheFooter) {
    const int pedido = Pedido(12, true, "");
    Lotes(pedido, 12);
    Prepara({pedido});
    form_->CheckBox1->SetChecked(true);
    TextCapture cap(Executa(ImpressaoGuiaTransitoFenWa));
    ASSERT_EQ(cap.PageCount(), 2) << cap.Text();
    for (int r = 37; r <= 51; ++r) EXPECT_EQ(cap.Row(0, r).find("ITEM"), std::string::npos) << "row " << r;
    EXPECT_NE(cap.Row(0, 36).find("PRODUCAO: 01/03/2026"), std::string::npos) << cap.PageText(0);
    EXPECT_NE(cap.Row(1, 15).find("ITEM 12"), std::string::npos);
}

// Galtera's footer starts on row 27: a longer guide goes on on a new page; the memo comes back
// with its lines joined, also when the print fails.
TEST_F(GuiasPequenas, GalteraPagesBeforeItsFooterAndGivesTheMemoBackJoined) {
    Prepara({Pedido(14, true, "OBSERVACAO DO PEDIDO")});
    form_->Memo1->SetText("LINHA UM\nLINHA DOIS");
    TextCapture cap(Executa(Impressao_Guia_Transito_Galtera));
    ASSERT_EQ(cap.PageCount(), 2) << cap.Text();
    EXPECT_EQ(Orcamento(cap, 0, 15, 12, '*'), "I12");
    EXPECT_EQ(Orcamento(cap, 1, 15, 12, '*'), "I2 *1 O1 .8");
    EXPECT_NE(cap.Row(1, 18).find("LINHA UM LINHA DOIS OBSERVACAO DO PEDIDO"), std::string::npos) << cap.PageText(1);
    EXPECT_EQ(form_->Memo1->Text(), "LINHA UM LINHA DOIS");

    form_->Memo1->SetText("LINHA UM\nLINHA DOIS");
    Prepara({ultimoPedido_});
    form_->Memo1->SetText("LINHA UM\nLINHA DOIS");
    form_->AbreImpressao(2);  // RDprint1's job is not open: the print fails
    TF_CertificadoInspecao* variavel = form_.get();
    EXPECT_THROW(Impressao_Guia_Transito_Galtera(&variavel), core::Exception);
    EXPECT_EQ(form_->Memo1->Text(), "LINHA UM LINHA DOIS");
}

// HosmarIvreta's own frame lists the SIF numbers five columns apart, by billing method.
TEST_F(GuiasPequenas, HosmarIvretaSifListByBillingMethod) {
    for (bool metodoC : {true, false}) {
        TearDown();
        SetUp();
        MetodoC(metodoC);
        const int pedido = Pedido(3, true, "");
        Run("UPDATE ORVEK_VEN.PRODUTO SET SIF = 2000 + MOD(SEQUENCIAL_PRODUTO, 100) WHERE SEQUENCIAL_PRODUTO > :P",
            {{"P", core::Variant(pedido * 100)}});
        Prepara({pedido});
        TextCapture cap(Executa(ImpressaoGuiaTransitoHosmarIvreta));
        if (metodoC) EXPECT_EQ(Em(cap.Row(0, 28), 47, 15), ",2001,2002,2003") << cap.Row(0, 28);
        // The label at 28, the numbers from 34: the label keeps its dot, a blank before the list.
        else EXPECT_EQ(Em(cap.Row(0, 28), 28, 21), "S.I.F. 2001 2002 2003") << cap.Row(0, 28);
    }
}

// Quelba's frame follows the last line: "CONTINUA..." on its first row, the page's quantity with
// three decimals, and the saved fields of the last item; the observation's page keeps the totals.
TEST_F(GuiasPequenas, QuelbaFrameFollowsTheLastLine) {
    Prepara({Pedido(10, true, "")});
    form_->Memo1->SetText("OBS");
    TextCapture cap(Executa(ImpressaoGuiaTransitoQuelba));
    ASSERT_EQ(cap.PageCount(), 2);
    EXPECT_EQ(Em(cap.Row(0, 26), 125, 11), "CONTINUA...");
    EXPECT_EQ(Em(cap.Row(0, 26), 97, 9), "   55,000");
    EXPECT_EQ(Em(cap.Row(0, 26), 77, 15), "        550,000");
    EXPECT_EQ(cap.Row(1, 26).find("CONTINUA"), std::string::npos) << "no mark on the last page";
    // The last page holds the observation only: it carries the items' totals, never zeros.
    EXPECT_EQ(Em(cap.Row(1, 26), 97, 9), "   55,000");
    EXPECT_EQ(Em(cap.Row(1, 26), 77, 15), "        550,000");
}

}  // namespace
