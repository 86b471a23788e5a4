// The large flow (Mavesto, Nerib, Opaleno, Galtera, Wescal, Vendril): page budgets, frames by
// occasion, the edible check and its abort, batch stamping.
#include <gtest/gtest.h>

#include "CertificadoFixture.h"
#include "platform/core/Exceptions.h"
#include "printing/certificates/U_ImpressoesCertificado.h"

namespace {

using certificado::Orcamento;
using print::TextCapture;

// Checks what the large-flow routines leave behind: the captured pages, and the document type and
// number stamped on the lots in LOTE_ENTRADA. Layout tests print an order made to measure by
// Pedido, while the stamping tests print demo orders and then query the table through Value. Case
// loops that print rebuild the fixture on each pass, so no stamp or page setup reaches the next
// case. Observation texts repeat A to Z up to the length asked for, so that lost or reordered
// characters show up in a comparison; length 0 gives an empty text.
std::string Observacao(int tamanho) {
    std::string s;
    for (int i = 0; i < tamanho; ++i) s += static_cast<char>('A' + i % 26);
    return s;
}

class Grande : public certificado::Fixture {};

TEST_F(Grande, PageBudgetsFollowTheReservedObservationLines) {
    struct Case {
        void (*rotina)(void*);
        bool comestivel;
        int itens;
        int observacao;
        // The first row of the sheet's item area and its number of rows. That number is the N of
        // the case notes, and k is the number of rows kept for the observation.
        int first, n;
        const char* esperado;
        const char* why;
    };
    // An observation line holds 120 characters, so 200 need k = 2. Mavesto's edible sheet has 18
    // rows: 10 items and 2 observation lines leave 18 - 10 - 2 = 6 rows of fill, "I10 x6 O2". With
    // 35 items and 100 characters, page 1 takes 17 items and one observation line, and page 2
    // takes the other 18 and is full. The text that is still due then opens a third page, "x17
    // O1".
    const Case cases[] = {
        {Impressao_Certificado_Sanitario_Mavesto, true, 18, 0, 16, 18, "I18", "exactly N items, no observation: one page"},
        {Impressao_Certificado_Sanitario_Mavesto, true, 19, 0, 16, 18, "I18 | I1 x17", "the 19th item opens page 2"},
        {Impressao_Certificado_Sanitario_Mavesto, true, 10, 200, 16, 18, "I10 x6 O2", "k = 2: items, fill, observation"},
        {Impressao_Certificado_Sanitario_Mavesto, false, 13, 50, 19, 14, "I13 O1", "inedible: N - k items, observation in the loop"},
        {Impressao_Certificado_Sanitario_Mavesto, true, 35, 100, 16, 18, "I17 O1 | I18 | x17 O1", "a last page full of items"},
        {Impressao_Certificado_Sanitario_Mavesto, true, 18, 1, 16, 18, "I17 O1 | I1 x16 O1", "N - k + 1 items"},
        {Impressao_Certificado_Sanitario_Mavesto, true, 18, 121, 16, 18, "I16 O2 | I2 x14 O2", "121 characters reserve two lines"},
        {Impressao_Certificado_Sanitario_Mavesto_Nerib, true, 13, 0, 17, 12, "I12 | I1 x11", "Nerib: 12 lines from row 17"},
        {Impressao_Certificado_Sanitario_Mavesto_Opaleno, true, 20, 200, 20, 16, "I14 O2 | I6 x8 O2", "Opaleno worked example"},
        {Impressao_Certificado_Sanitario_Mavesto_Opaleno, true, 31, 50, 20, 16, "I15 O1 | I16 | x15 O1", "page full with text left"},
        {ImpressaoCertificadoSanitarioMavestoGaltera, false, 19, 0, 16, 18, "I18 | I1 x17", "Galtera prints inedible as edible"},
        {Impressao_Certificado_Sanitario_Wescal, true, 20, 200, 18, 16, "I14 O2 | I6 x8 O2", "Wescal worked example"},
        {Impressao_Certificado_Sanitario_Vendril, false, 12, 100, 24, 11, "I10 O1 | I2 x8 O1", "Vendril inedible worked example"},
        {Impressao_Certificado_Sanitario_Vendril, false, 11, 0, 24, 11, "I11", "Vendril inedible: 11 items fill one page"},
        {Impressao_Certificado_Sanitario_Mavesto, true, 5, 1000, 16, 18, "I5 x4 O9",
         "more than 960 characters: the nine lines it needs are reserved"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TearDown();
        SetUp();
        const int pedido = Pedido(c.itens, c.comestivel, Observacao(c.observacao));
        TextCapture captura(Imprime(c.rotina, {pedido}));
        std::string orcamento;
        for (int p = 0; p < captura.PageCount(); ++p) {
            // Joining the pages into one string checks the page count too, because a page too many
            // or too few changes the number of parts.
            if (p) orcamento += " | ";
            orcamento += Orcamento(captura, p, c.first, c.n);
        }
        EXPECT_EQ(orcamento, c.esperado);
    }
}

TEST_F(Grande, AnObservationLongerThanTheReservationPrintsWholeAndThePrintEnds) {
    const std::string texto = Observacao(1000);
    const int pedido = Pedido(5, true, texto);
    TextCapture captura(Imprime(Impressao_Certificado_Sanitario_Mavesto, {pedido}));
    // The page reserves the nine lines the text needs and holds it whole.
    ASSERT_EQ(captura.PageCount(), 1) << captura.Text();
    std::string impresso;
    // Rows 25 to 33 are the last nine of the 18 that start at row 16. The text contains no blanks,
    // so trimming a row removes only the margin and padding around it.
    for (int r = 25; r <= 33; ++r) impresso += Texto::Apara(captura.Row(0, r));
    EXPECT_EQ(impresso, texto);
}

TEST_F(Grande, GoldenCapturesOfTheWorkedExamples) {
    const int comestivel = Pedido(10, true, Observacao(200));
    certificado::ConfereGolden("mavesto_comestivel_10_itens_obs_200",
                               TextCapture(Imprime(Impressao_Certificado_Sanitario_Mavesto, {comestivel})).Text());
    // SetUp does not reset the order counter, so the three orders are 9001, 9002 and 9003. Adding
    // or moving a print here changes the numbers of those after it.
    TearDown();
    SetUp();
    const int naoComestivel = Pedido(13, false, Observacao(50));
    certificado::ConfereGolden("mavesto_nao_comestivel_13_itens_obs_50",
                               TextCapture(Imprime(Impressao_Certificado_Sanitario_Mavesto, {naoComestivel})).Text());
    TearDown();
    SetUp();
    const int wescal = Pedido(20, true, Observacao(200));
    certificado::ConfereGolden("wescal_comestivel_20_itens_obs_200",
                               TextCapture(Imprime(Impressao_Certificado_Sanitario_Wescal, {wescal})).Text());
}

TEST_F(Grande, OpalenoMovesSomeFrameColumnsByOccasion) {
    // Seventeen items do not fit on one page, so the capture holds both kinds of frame: the one at
    // a page break on page 1 and the closing one on page 2.
    const int pedido = Pedido(17, false, "");
    TextCapture captura(Imprime(Impressao_Certificado_Sanitario_Mavesto_Opaleno, {pedido}));
    ASSERT_EQ(captura.PageCount(), 2);
    // Inedible: the seal number at 115 in the frame of a page break between items, else 112.
    EXPECT_EQ(captura.Row(0, 48).find("0012345"), 114u);
    // find counts from 0, so 114 and 111 are columns 115 and 112.
    EXPECT_EQ(captura.Row(1, 48).find("0012345"), 111u);
    // No seal time typed: the mark stands at its place.
    EXPECT_EQ(captura.Row(0, 48).find("XXXXXX"), 48u);
}

TEST_F(Grande, VendrilShowsTodayOnlyInThePageBreakFramesOfEdiblePrints) {
    // This has to come before Imprime, because Prepara opens the query that reads the company's
    // switches.
    Run("UPDATE ORVEK_VEN.PARAMETROS SET IMPRIME_DADOS_CERTIFICADO = 0 WHERE CODIGO_EMPRESA = 1");
    const int pedido = Pedido(17, true, "");
    TextCapture captura(Imprime(Impressao_Certificado_Sanitario_Vendril, {pedido}));
    ASSERT_EQ(captura.PageCount(), 2);
    // 20 is the day of the fixed clock and 15 the day of the date Prepara types. Both fall in
    // March 2026, so only the day tells the two frames apart.
    EXPECT_EQ(certificado::Em(captura.Row(0, 53), 101, 2), "20") << "today on the page-break frame";
    EXPECT_NE(captura.Row(0, 53).find("Março"), std::string::npos);
    EXPECT_EQ(certificado::Em(captura.Row(1, 53), 101, 2), "15") << "the emission date on the last frame";
    // The page setup stays on the component.
    EXPECT_EQ(form_->RDprint1->TamanhoQteLinhas, 57);
    EXPECT_EQ(form_->RDprint1->TamanhoQteColunas, 155);
    EXPECT_EQ(form_->RDprint1->FonteTamanhoPadrao, print::CharSize::S20cpp);
}

TEST_F(Grande, AMixOfEdibleAndInedibleProductsPrintsTheEdibleVariant) {
    // Demo order 3002 has edible and inedible products.
    TextCapture captura(Imprime(Impressao_Certificado_Sanitario_Mavesto, {3002}));
    // Edible items start at row 16 and inedible ones at row 19, as in the budget table, so a
    // product on row 16 shows which variant was printed.
    EXPECT_NE(captura.Row(0, 16).find("COSTELA"), std::string::npos) << captura.Text();
    EXPECT_EQ(captura.Row(0, 19).find("CX"), std::string::npos);
}

TEST_F(Grande, NoProductToPrintShowsTheMessageAndAbortsWithNothingPrintedOrStamped) {
    // The order gets no invoice and no items, which leaves the report without a product.
    Run("INSERT INTO ORVEK_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, DATA_EMISSAO) VALUES (9999, 9999, 1, SYSDATE)");
    testsupport::DialogScript dialogs;
    dialogs.Answer("Não há produtos para imprimir!", ui::mrOk);
    Prepara({9999});
    const core::DateTime antes{0};
    (void)antes;
    // Vendril sets 57 lines when it prints, so 66 can only survive if the routine stops before its
    // page setup.
    form_->RDprint1->TamanhoQteLinhas = 66;
    EXPECT_THROW(Executa(Impressao_Certificado_Sanitario_Vendril), core::Abort);
    EXPECT_EQ(dialogs.Last().type, ui::MsgDlgType::Error);
    EXPECT_TRUE(form_->RDprint1->Trabalho().calls.empty());
    EXPECT_EQ(form_->RDprint1->TamanhoQteLinhas, 66) << "the page setup comes after the check";
    // The count covers the whole table, so it also depends on the demo data holding no stamped lot
    // at the start.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM ORVEK_PCP.LOTE_ENTRADA WHERE TIPO_DOCUMENTO IS NOT NULL").toInt(), 0);
}

TEST_F(Grande, StampingMarksTheLotsOfThePrintedOrdersProducedUnderTheirCompanysSif) {
    struct Case {
        void (*rotina)(void*);
        int radio;
        const char* tipo;
        const char* why;
    };
    // Radio index 0 stamps "G", while 1 and 2 stamp "C". The routines reach the lots in two ways,
    // product by product or in a single run over the numbers stored under key 0, and both must
    // mark the same lots.
    const Case cases[] = {
        {Impressao_Certificado_Sanitario_Mavesto, 1, "C", "per item, certificate"},
        {Impressao_Certificado_Sanitario_Mavesto, 0, "G", "per item, transit guide"},
        {ImpressaoCertificadoSanitarioQuelba, 2, "C", "once over key 0"},
        {Impressao_Certificado_Sanitario_Eskaro, 0, "G", "once over key 0, Eskaro"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TearDown();
        SetUp();
        Prepara({3001, 3002});
        form_->AdrockRadioGroup1->SetItemIndex(c.radio);
        Executa(c.rotina);
        // Returns the type and number joined, such as "C777", where 777 is the document number
        // Prepara passes. A lot without a stamp gives "-".
        auto tipo = [&](int lote) {
            return Value("SELECT NVL(TIPO_DOCUMENTO, '-') || NVL(TO_CHAR(NUMERO_DOCUMENTO), '') FROM ORVEK_PCP.LOTE_ENTRADA"
                         " WHERE ID_LOTE_ENTRADA = :L",
                         {{"L", core::Variant(lote)}})
                .toString();
        };
        // These six lots belong to the two printed orders, and the two checked below must stay
        // untouched.
        for (int lote : {500001, 500002, 500003, 500004, 500005, 500007}) EXPECT_EQ(tipo(lote), std::string(c.tipo) + "777") << lote;
        EXPECT_EQ(tipo(500006), "-") << "produced under another plant's SIF";
        EXPECT_EQ(tipo(500008), "-") << "an order not printed";
    }
}

TEST_F(Grande, TheStampingBlockCarriesItsTagWhereTheSheetSays) {
    // The last argument decides whether the UPDATE carries the tag as well; the SELECT carries it
    // either way.
    const std::string galtera = BlocoCarimboLotes(TCarimboLotes::clPorItem, "/*PRG# 8274*/", true);
    EXPECT_NE(galtera.find("\nFOR REG IN (SELECT /*PRG# 8274*/ LE.ID_LOTE_ENTRADA\n"), std::string::npos) << galtera;
    EXPECT_NE(galtera.find("\n   UPDATE /*PRG# 8274*/ ORVEK_PCP.LOTE_ENTRADA\n"), std::string::npos) << galtera;
    const std::string mavesto = BlocoCarimboLotes(TCarimboLotes::clPorItem, "/*PRG# 6111*/", false);
    EXPECT_NE(mavesto.find("(SELECT /*PRG# 6111*/ LE.ID_LOTE_ENTRADA"), std::string::npos);
    EXPECT_NE(mavesto.find("\n   UPDATE ORVEK_PCP.LOTE_ENTRADA\n"), std::string::npos);
    EXPECT_NE(mavesto.find("IP.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO"), std::string::npos);
    // The block has no COMMIT of its own, so running it does not end the transaction.
    EXPECT_EQ(mavesto.find("COMMIT"), std::string::npos);
    // An empty tag must not leave a second blank behind SELECT, which the next check would catch.
    // This variant also takes its keys from clausula_in instead of binding a product.
    const std::string clausula = BlocoCarimboLotes(TCarimboLotes::clClausulaIn, "", false);
    EXPECT_NE(clausula.find("(SELECT LE.ID_LOTE_ENTRADA"), std::string::npos);
    EXPECT_NE(clausula.find("IN (select numero from orvek.clausula_in where chave = 0)"), std::string::npos);
    struct Case {
        // Refers to the layout the lookup returns and does not copy it.
        const TLayoutDocumentoSanitario& layout;
        const char* etiqueta;
    };
    const Case sheets[] = {{*LayoutDocumentoSanitario("ex_impressao_certificado_sanitario_mavesto"), "/*PRG# 6111*/"},
                           {*LayoutDocumentoSanitario("ex_impressao_certificado_sanitario_wescal"), "/*PRG# 8159*/"},
                           {*LayoutDocumentoSanitario("ex_impressao_certificado_sanitario_vendril"), "/*PRG# 8165*/"},
                           {*LayoutDocumentoSanitario("ex_ImpressaoCertificadoSanitarioMavestoGaltera"), "/*PRG# 8274*/"}};
    for (const auto& s : sheets) EXPECT_STREQ(s.layout.EtiquetaPrograma, s.etiqueta) << s.layout.NomeExportacao;
}

TEST_F(Grande, LotsStampedBeforeALaterFailureStayStamped) {
    Prepara({3001});
    // Closed only after Prepara, so the items can still print and the failure waits until the
    // frame is drawn.
    form_->Q_Empresa->Close();  // the frame's city cannot be read
    EXPECT_ANY_THROW(Executa(Impressao_Certificado_Sanitario_Mavesto));
    // Mavesto stamps while it prints the items, so the four lots of order 3001 are marked before
    // the frame throws. Value reads through the same session that stamped them, so this shows that
    // nothing was rolled back, not that anything was committed.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM ORVEK_PCP.LOTE_ENTRADA WHERE NUMERO_DOCUMENTO = 777").toInt(), 4);
}

TEST_F(Grande, SeveralConsigneesPrintDiversosWhereTheEditsAreEmpty) {
    // Two orders for different customers are needed, since a single order never counts as several
    // consignees.
    const int a = Pedido(1, true, "", 1);
    const int b = Pedido(1, true, "", 3);
    TextCapture captura(Imprime(Impressao_Certificado_Sanitario_Mavesto, {a, b}));
    EXPECT_NE(captura.Row(0, 39).find("DIVERSOS"), std::string::npos) << captura.Row(0, 39);
    EXPECT_NE(captura.Row(0, 43).find("DIVERSOS"), std::string::npos);
    EXPECT_TRUE(form_->Diversos);
}

}  // namespace
