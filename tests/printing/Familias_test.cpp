// The memo-lines, observation-block, small and stand-alone flows, and the form's own methods.
#include <gtest/gtest.h>

#include "CertificadoFixture.h"
#include "platform/core/Exceptions.h"
#include "printing/certificates/U_ImpressoesCertificado.h"

namespace {

using print::TextCapture;

// Prints certificates through several routines and compares the captured pages with golden files
// or with single rows and columns. Most tests add an order, load the form with Prepara, change
// form fields, and only then call Executa, so that the routine sees the changes. Offsets from find
// count from 0, while certificado::Em counts columns from 1. The tests of VerificaDiversos and
// RetiraQuebraLinha call the form's methods directly and print nothing.
class Familias : public certificado::Fixture {};

TEST_F(Familias, GoldenCapturesOfEachFlow) {
    struct Case {
        const char* nome;
        void (*rotina)(void*);
        // Selects whose job is captured: 2 takes RDprint2, another value RDprint1. Executa opens
        // and closes both in either case.
        int componente;
        int itens;
        const char* memo;
    };
    const Case cases[] = {
        {"ulvora_13_itens_memo", Impressao_Certificado_Sanitario_Ulvora, 2, 13, "CARGA CONFERIDA"},
        {"jastel_para_14_itens", Impressao_Certificado_Sanitario_Jastel_Para, 2, 14, ""},
        {"jastel_11_itens_memo", Impressao_Certificado_Sanitario_Jastel, 1, 11, "CARGA CONFERIDA"},
        {"xarnel_11_itens", Impressao_Certificado_Sanitario_Xarnel, 1, 11, ""},
        {"eskaro_25_itens", Impressao_Certificado_Sanitario_Eskaro, 1, 25, ""},
        {"quelba_3_itens_memo", ImpressaoCertificadoSanitarioQuelba, 1, 3, "B"},
        {"rostani_3_itens", Impressao_Certificado_Sanitario_Rostani, 2, 3, "OBS TESTE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nome);
        // gtest has already run SetUp once, so the first pass drops an unused fixture. Rebuilding
        // gives each flow a new database and form, and the last one built is left for gtest's own
        // TearDown.
        TearDown();
        SetUp();
        const int pedido = Pedido(c.itens, true, "");
        Prepara({pedido});
        form_->Memo1->SetText(c.memo);
        certificado::ConfereGolden(c.nome, TextCapture(Executa(c.rotina, c.componente)).Text());
    }
}

TEST_F(Familias, UlvoraPageBreaksCarryTheFrameAndTheContinuationMark) {
    const int pedido = Pedido(13, true, "");
    Prepara({pedido});
    // One character more than the 126 a row holds, so the last M has to move to a second line.
    form_->Memo1->SetText(std::string(127, 'M'));
    TextCapture c(Executa(Impressao_Certificado_Sanitario_Ulvora, 2));
    ASSERT_EQ(c.PageCount(), 2);
    EXPECT_EQ(c.Row(0, 22).find("CONTINUA..."), 123u);
    EXPECT_EQ(c.Row(1, 11).find("ITEM 13"), 8u);
    EXPECT_EQ(c.Row(1, 12).find(std::string(73, '*')), 8u) << "the closing line";
    EXPECT_EQ(c.Row(1, 13).find(std::string(126, 'M')), 8u);
    EXPECT_EQ(c.Row(1, 14).find("M"), 8u) << "127 characters give two lines";
    // Item 13 weighs 13 x 10 = 130. A total carried over from page 1 would show 910, the sum of 10
    // to 130.
    EXPECT_NE(c.Row(1, 24).find("130,000"), std::string::npos) << "the totals of item 13 only";
}

TEST_F(Familias, RostaniBlockTooLongForThePageGoesOnOnANewPageInsteadOfOverTheFrame) {
    const int pedido = Pedido(3, true, std::string(2000, 'R'));
    TextCapture c(Imprime(Impressao_Certificado_Sanitario_Rostani, {pedido}, 2));
    ASSERT_GE(c.PageCount(), 2);
    // Rows 24 to 34 belong to the frame. Looking for four R in a row keeps single letters in the
    // frame's own words from counting as spilled text.
    for (int p = 0; p < c.PageCount(); ++p)
        for (int r = 24; r <= 34; ++r) EXPECT_EQ(c.Row(p, r).find("RRRR"), std::string::npos) << "page " << p + 1 << " row " << r;
    // Collects each capital R in rows 11 to 22 of all pages. The count works because the item
    // lines there ("ITEM 01" and so on) contain no capital R; a product name with one would push
    // it above 2000.
    std::string impresso;
    for (int p = 0; p < c.PageCount(); ++p)
        for (int r = 11; r <= 22; ++r)
            for (char ch : c.Row(p, r))
                if (ch == 'R') impresso += ch;
    EXPECT_EQ(impresso.size(), 2000u) << "every character of the observation printed";
}

TEST_F(Familias, EskaroPutsTheColumnShiftBackEvenWhenTheSifListFails) {
    const int pedido = Pedido(2, true, "");
    Prepara({pedido});
    // A shift other than 0 is needed here: with 0, a routine that merely cleared the field would
    // pass as well.
    form_->DeslocamentoColuna = 3;
    form_->Q_SIF->SQL().clear();
    form_->Q_SIF->SQL().add("SELECT 1 X FROM DUAL");  // no SIF field: the list fails on its first row
    EXPECT_ANY_THROW(Executa(Impressao_Certificado_Sanitario_Eskaro));
    EXPECT_EQ(form_->DeslocamentoColuna, 3);
}

TEST_F(Familias, EskaroFrameListsTheSifNumbersAndKeepsTheShift) {
    Run("UPDATE ORVEK.CONFIG_ORVEK SET CALCULO_FATURAMENTO = 'METODO_C'");
    Prepara({3001, 3002});
    form_->DeslocamentoColuna = 2;
    TextCapture c(Executa(Impressao_Certificado_Sanitario_Eskaro));
    EXPECT_EQ(certificado::Em(c.Row(0, 27), 54, 6), "S.I.F.");
    // With the shift, the first number's five characters start at column 58 + 2 = 60 and the
    // second's at 63 + 2 = 65, which makes the ten characters read from column 60.
    EXPECT_EQ(certificado::Em(c.Row(0, 27), 60, 10), " 1234 4321") << "58 and 63 plus the shift of 2";
    EXPECT_EQ(form_->DeslocamentoColuna, 2);
    EXPECT_EQ(c.Row(0, 12).find("CARNE"), 9u) << "items shift 10 to the left under billing method C";
    EXPECT_EQ(form_->QuantidadeRodape, form_->QuantidadeAcumulada);
}

TEST_F(Familias, XarnelInvoicingDate) {
    const int pedido = Pedido(1, true, "");
    Prepara({pedido});
    // Clears the 15 March that Prepara typed. The three possible sources then differ by day: 15
    // for the typed date, 20 for the fixed clock and 02 for the invoice Pedido adds.
    form_->edit_data_emissao->SetDate(core::DateTime(0));
    TextCapture c(Executa(Impressao_Certificado_Sanitario_Xarnel));
    EXPECT_EQ(certificado::Em(c.Row(0, 34), 66, 2), "02") << "the company's last invoice, 2026-03-02\n" << c.Row(0, 34);

    // A failing database function reaches the host; the certificate never falls back to today.
    TearDown();
    SetUp();
    const int outro = Pedido(1, true, "");
    Prepara({outro});
    form_->edit_data_emissao->SetDate(core::DateTime(0));
    const std::string sql = form_->Q_Relatorio->SQL().text();
    // The cast keeps the column's name and a numeric type, so the query still opens and only the
    // value passed on as the company is null.
    const std::string nulo = "CAST(NULL AS NUMBER) CODIGO_EMPRESA,";
    std::string trocado = sql;
    // If the column is no longer in the query text, find returns npos and replace throws
    // std::out_of_range. The test then fails here instead of running with an unchanged query.
    trocado.replace(trocado.find("NOTA.CODIGO_EMPRESA,"), std::string("NOTA.CODIGO_EMPRESA,").size(), nulo);
    // The query was opened by Prepara, so it has to be closed and reopened for its rows to come
    // from the new text.
    form_->Q_Relatorio->Close();
    form_->Q_Relatorio->SQL().setText(trocado);
    form_->Q_Relatorio->Open();
    EXPECT_THROW(Executa(Impressao_Certificado_Sanitario_Xarnel), core::DatabaseError);
}

TEST_F(Familias, SmallFamilyWritesBackAndFillsWithAsterisks) {
    const int pedido = Pedido(12, true, "");
    Prepara({pedido});
    TextCapture c(Executa(ImpressaoCertificadoSanitarioTelvoriBeef));
    ASSERT_EQ(c.PageCount(), 2);
    EXPECT_EQ(c.Row(0, 25).find("CONTINUA..."), 124u);
    // Items 11 and 12 are alone on page 2, giving 11 + 12 = 23 and weights 110 + 120 = 230. Totals
    // over all twelve would be 78 and 780.
    EXPECT_DOUBLE_EQ(form_->QuantidadeAcumulada, 11 + 12) << "the totals of the last page";
    EXPECT_DOUBLE_EQ(form_->PesoAcumulado, 230);
    EXPECT_EQ(form_->ConsignatarioSalvo, "Supermercado Bom Preço Ltda");
    EXPECT_EQ(c.Row(1, 16).find(std::string(132, '*')), 4u);
}

TEST_F(Familias, TheStandAloneCertificatePadsTheObservationWithX) {
    // This form has its own items and its own RDprint1, so neither Pedido nor Executa takes part.
    // It still needs the "Host_Base" connection that SetUp makes.
    TF_CertificadoInspecaoAvulsa form(nullptr, "Host_Base");
    form.PreparaImpressao({{"PRODUTO A", 10, 1, "CX"}, {"PRODUTO B", 20, 2, "CX"}, {"PRODUTO C", 30, 3, "CX"},
                           {"PRODUTO D", 40, 4, "CX"}, {"PRODUTO E", 50, 5, "CX"}},
                          1);
    form.Memo1->SetText("LINHA UM\nLINHA DOIS");
    form.Edit8->SetText("123");
    form.AbreImpressao();
    TF_CertificadoInspecaoAvulsa* variavel = &form;
    // The routine expects the address of a variable that holds the form pointer, not the form
    // pointer itself, just as Executa passes it.
    Impressao_Certificado_Sanitario_Avulso_Rostani(&variavel);
    form.RDprint1->Fechar();
    TextCapture c(form.RDprint1->Trabalho());
    certificado::ConfereGolden("avulso_5_itens", c.Text());
    EXPECT_EQ(c.Row(0, 16).find(std::string(73, '*')), 8u);
    // 8 characters, 2 blanks and 10 characters make 20, so the 21st is the first X of the padding.
    EXPECT_EQ(c.Row(0, 17).substr(8, 21), "LINHA UM  LINHA DOISX") << "CR and LF of the line break print as blanks";
    EXPECT_EQ(c.Row(0, 22), std::string(8, ' ') + std::string(126, 'X'));
}

TEST_F(Familias, VerificaDiversosDecidesOnceAfterTheFirstItem) {
    struct Case {
        const char* anterior;
        const char* destinoAnterior;
        int pedidos;
        bool metodoC;
        bool esperado;
        const char* why;
    };
    // The current row is demo order 3001's: Supermercado Bom Preço Ltda, Goiânia - GO.
    const Case cases[] = {
        {"Outro", "Outra - XX", 2, false, true, "both differ, two orders"},
        {"Outro", "Goiânia - GO", 2, false, false, "one value equal"},
        {"Outro", "Outra - XX", 1, false, false, "one order"},
        {"Supermercado Bom Preço Ltda ", "Outra - XX", 2, false, true, "compared exactly"},
        {"Outro", "Outra - XX", 2, true, false, "METODO_C takes the saved pair, equal to the current one"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The fixture is not rebuilt between these cases, so the method is written on each pass;
        // otherwise one case's setting would carry over to the next.
        Run(std::string("UPDATE ORVEK.CONFIG_ORVEK SET CALCULO_FATURAMENTO = '") + (c.metodoC ? "METODO_C" : "METODO_A") + "'");
        Prepara({3001});
        form_->ConsignatarioAnterior = c.anterior;
        form_->DestinoAnterior = c.destinoAnterior;
        // The saved pair equals the current row in every case but counts only under METODO_C. In
        // the last case the previous pair differs and there are two orders, so false can only come
        // from the saved pair.
        form_->ConsignatarioSalvo = "Supermercado Bom Preço Ltda";
        form_->DestinoSalvo = "Goiânia - GO";
        // Overrides the count, since Prepara was given a single order.
        form_->QuantidadePedidos = c.pedidos;
        form_->VerificaDiversos();
        EXPECT_EQ(form_->Diversos, c.esperado);
        EXPECT_TRUE(form_->DiversosVerificado);
        form_->ConsignatarioAnterior = "again";
        form_->VerificaDiversos();
        EXPECT_EQ(form_->Diversos, c.esperado) << "the decision holds";
    }
}

TEST_F(Familias, RetiraQuebraLinhaReplacesLineBreaksWithinTheTrimmedLength) {
    struct Case {
        const char* texto;
        const char* esperado;
    };
    // The trimmed text sets how far the replacement reaches. "A\nB  " trims to three characters,
    // which include the break, and its trailing blanks stay. "\n" trims to nothing, so its break
    // stays. "Á" takes two bytes in UTF-8, and the break after it must still be found.
    const Case cases[] = {{"A\r\nB", "A  B"}, {"A\nB  ", "A B  "}, {"", ""}, {"\n", "\n"}, {"ÁB\nC", "ÁB C"}};
    // Both forms offer this method, so the same table is run against each of them.
    TF_CertificadoInspecaoAvulsa avulsa(nullptr, "Host_Base");
    for (const auto& c : cases) {
        EXPECT_EQ(form_->RetiraQuebraLinha(c.texto), c.esperado) << c.texto;
        EXPECT_EQ(avulsa.RetiraQuebraLinha(c.texto), c.esperado) << c.texto;
    }
}

}  // namespace
