// The large transit guides: page budgets of the worked examples, the golden capture, the year of
// the closing frame, stamping of the first item row only, Tesvar's page setup, the observation
// that does not fit.
#include <gtest/gtest.h>

#include "GuiaFixture.h"
#include "platform/core/Exceptions.h"

namespace {

using certificado::Em;
using certificado::Orcamento;
using print::TextCapture;

class GuiasGrandes : public guia::Fixture {};

TEST_F(GuiasGrandes, PageBudgets) {
    struct Case {
        const char* nome;
        void (*rotina)(void*);
        int itens;
        bool comestivel;
        int observacao;  // characters of the order's certificate observation
        int primeira, linhas;
        std::vector<std::string> paginas;
        const char* why;
    };
    const Case cases[] = {
        {"mavesto", Impressao_Guia_Transito_Mavesto, 40, true, 200, 17, 18, {"I16 O2", "I18", "I6 x10 O2"},
         "worked example: observation on the first and the last page"},
        {"mavesto", Impressao_Guia_Transito_Mavesto, 18, true, 0, 17, 18, {"I18"}, "a full page, no fill"},
        {"mavesto", Impressao_Guia_Transito_Mavesto, 19, true, 0, 17, 18, {"I18", "I1 x17"}, "19th item opens page 2"},
        {"mavesto", Impressao_Guia_Transito_Mavesto, 3, false, 0, 17, 17, {"I3 x14"}, "inedible: 17 lines"},
        {"tesvar", Impressao_Guia_Transito_Tesvar, 13, true, 100, 17, 14, {"I13 O1"}, "worked example, one page"},
        {"tesvar", Impressao_Guia_Transito_Tesvar, 14, true, 100, 17, 14, {"I13 O1", "I1 x12 O1"}, "14 items: again on page 2"},
        {"nerib", Impressao_Guia_Transito_Mavesto_Nerib, 3, true, 100, 17, 12, {"I3 x8 O1"}, "3 items, one line reserved"},
        {"nerib", Impressao_Guia_Transito_Mavesto_Nerib, 12, true, 100, 17, 12, {"I11 O1", "I1 x10 O1"}, "12 items"},
        {"galtera", ImpressaoGuiaTransitoMavestoGaltera, 18, true, 0, 16, 18, {"I18"}, "18 items, no fill"},
        {"galtera", ImpressaoGuiaTransitoMavestoGaltera, 20, true, 0, 16, 18, {"I18", "I2 x16"}, "20 items"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.nome) + ": " + c.why);
        TearDown();
        SetUp();
        const int pedido = Pedido(c.itens, c.comestivel, std::string(c.observacao, 'O'));
        TextCapture cap(Imprime(c.rotina, {pedido}));
        ASSERT_EQ(cap.PageCount(), static_cast<int>(c.paginas.size())) << cap.Text();
        for (int p = 0; p < cap.PageCount(); ++p) EXPECT_EQ(Orcamento(cap, p, c.primeira, c.linhas), c.paginas[p]) << "page " << p + 1;
    }
}

// Mavesto guide, 40 edible items, 200 characters of observation: the worked example. Checked by
// hand: page 1 items 1-16 on rows 17-32, the observation on rows 33-34 (120 + 80 characters),
// frame rows 36-51 with the totals of items 1-16 (1.360,000 / 136,00); page 2 items 17-34;
// page 3 items 35-40, fill rows 23-32, observation 33-34, year at column 148 in the last frame
// only (the demo company prints certificate data).
TEST_F(GuiasGrandes, GoldenMavestoWorkedExample) {
    const int pedido = Pedido(40, true, std::string(200, 'O'));
    TextCapture cap(Imprime(Impressao_Guia_Transito_Mavesto, {pedido}));
    certificado::ConfereGolden("guia_mavesto_40_itens_obs_200", cap.Text());
    EXPECT_EQ(Em(cap.Row(0, 36), 80, 15), "      1.360,000");
    EXPECT_EQ(Em(cap.Row(0, 51), 150, 4), "2026");
    EXPECT_EQ(Em(cap.Row(2, 51), 148, 4), "2026");
}

TEST_F(GuiasGrandes, YearOfTheClosingFrameByVariantAndCompanySwitch) {
    struct Case {
        bool comestivel;
        int imprimeDados;
        int linha, coluna;
    };
    const Case cases[] = {{true, 1, 51, 148}, {true, 0, 51, 150}, {false, 1, 50, 150}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        const int pedido = Pedido(2, c.comestivel, "");
        Frete(c.imprimeDados, 0);
        TextCapture cap(Imprime(Impressao_Guia_Transito_Mavesto, {pedido}));
        EXPECT_EQ(Em(cap.Row(0, c.linha), c.coluna, 4), "2026") << c.comestivel << c.imprimeDados << "\n" << cap.Row(0, c.linha);
    }
}

// The large guides stamp only the first item row's order and product (as the plants' guides
// always did); the kind follows the radio group.
TEST_F(GuiasGrandes, StampsOnlyTheFirstItemRowsLots) {
    for (int item : {0, 1}) {
        TearDown();
        SetUp();
        Prepara({3101, 3102});
        form_->AdrockRadioGroup1->SetItemIndex(item);
        Executa(Impressao_Guia_Transito_Mavesto);
        const std::map<int, std::pair<std::string, int>> esperado{{510001, {item == 0 ? "G" : "C", 777}}};
        EXPECT_EQ(Carimbos(), esperado) << "radio item " << item;
    }
}

TEST_F(GuiasGrandes, TesvarKeepsItsPageSetupEvenWhenTheEdibleCheckEnds) {
    Run("INSERT INTO ORVEK_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, DATA_EMISSAO) VALUES (9999, 9999, 1, SYSDATE)");
    testsupport::DialogScript dialogs;
    dialogs.Answer("Não há produtos para imprimir!", ui::mrOk);
    Prepara({9999});
    EXPECT_THROW(Executa(Impressao_Guia_Transito_Tesvar), core::Abort);
    EXPECT_EQ(form_->RDprint1->TamanhoQteLinhas, 48);
    EXPECT_EQ(form_->RDprint1->TamanhoQteColunas, 136);
    EXPECT_EQ(form_->RDprint1->TamanhoQteLPP, print::LinesPerInch::Oito);
    EXPECT_TRUE(Carimbos().empty());
}

// The last order's observation counts from the start: its lines are reserved on every page
// that carries the observation, and it prints whole there; the print ends.
TEST_F(GuiasGrandes, TheLastOrdersObservationPrintsWholeOnThePagesThatCarryIt) {
    const int a = Pedido(12, true, "A");
    const int b = Pedido(1, true, std::string(300, 'L'), 2);
    TextCapture cap(Imprime(Impressao_Guia_Transito_Mavesto_Nerib, {a, b}));
    for (int p = 0; p < cap.PageCount(); ++p) {
        std::string impresso;
        for (int r = 17; r <= 28; ++r)
            for (char ch : cap.Row(p, r))
                if (ch == 'L') impresso += ch;
        EXPECT_TRUE(impresso.empty() || impresso.size() == 300u) << "page " << p + 1 << "\n" << cap.Text();
        if (p == cap.PageCount() - 1) EXPECT_EQ(impresso.size(), 300u) << cap.Text();
    }
    for (int p = 0; p < cap.PageCount(); ++p) EXPECT_NE(cap.Row(p, 47).find("2026"), std::string::npos) << "a frame on page " << p + 1;
}

}  // namespace
