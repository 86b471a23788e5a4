// The narrow transit guides (Lumbra, Jastel, Jastel Para, Pirvel, UlvoraNorte, Rostani): golden
// captures, page budgets, the memo left alone or given back on every path, the invoicing date,
// Rostani's invoice change, the several-consignees latch of Pirvel, the plants' settings.
#include <gtest/gtest.h>

#include "GuiaFixture.h"
#include "platform/core/Exceptions.h"
#include "support/ScopedEnv.h"

namespace {

using certificado::Em;
using certificado::Orcamento;
using print::TextCapture;

class GuiasEstreitas : public guia::Fixture {
protected:
    // The item query's company code replaced, as a host query may leave it.
    void EmpresaDosItens(const std::string& expressao) {
        db::Query& q = *form_->Q_Relatorio;
        std::string sql = q.SQL().text();
        const std::string antes = "NOTA.CODIGO_EMPRESA,";
        sql.replace(sql.find(antes), antes.size(), expressao + " CODIGO_EMPRESA,");
        q.Close();
        q.SQL().setText(sql);
        q.Open();
    }
};

// Checked by hand: Jastel, 11 items and one memo line: page 1 items 1-10 on rows 15-24 and the
// footer on row 25 with their sums (550,000 / 55,00); page 2 item 11, the 74 asterisks, "OBS:"
// at column 6 and the justified line at 12, the footer with item 11's sums (110,000 / 11,00).
TEST_F(GuiasEstreitas, GoldenCaptures) {
    struct Case {
        const char* nome;
        void (*rotina)(void*);
        int itens;
        const char* memo;
    };
    const Case cases[] = {
        {"guia_jastel_11_itens_memo", Impressao_Guia_Transito_Jastel, 11, "CARGA CONFERIDA NA EXPEDICAO"},
        {"guia_pirvel_3_itens_memo", Impressao_Guia_Transito_Pirvel, 3, "CARGA CONFERIDA"},
        {"guia_ulvoranorte_13_itens", Impressao_Guia_Transito_UlvoraNorte, 13, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nome);
        TearDown();
        SetUp();
        Prepara({Pedido(c.itens, true, "")});
        form_->Memo1->SetText(c.memo);
        TextCapture cap(Executa(c.rotina, 2));
        certificado::ConfereGolden(c.nome, cap.Text());
    }
}

TEST_F(GuiasEstreitas, PageBudgets) {
    struct Case {
        void (*rotina)(void*);
        int itens;
        const char* memo;
        int primeira, linhas;
        std::vector<std::string> paginas;
        const char* why;
    };
    const Case cases[] = {
        {Impressao_Guia_Transito_Lumbra, 10, "", 14, 10, {"I10"}, "a full page and no observation: one page"},
        {Impressao_Guia_Transito_Lumbra, 10, "UMA LINHA", 14, 10, {"I10", "O1 .9"}, "one line opens page 2"},
        {Impressao_Guia_Transito_Jastel, 11, "", 15, 10, {"I10", "I1 *1 .8"}, "eleven items"},
        {Impressao_Guia_Transito_Jastel_Para, 14, "", 15, 14, {"I14"}, "Jastel Para takes 14"},
        {Impressao_Guia_Transito_Pirvel, 19, "A\nB", 19, 19, {"I19", "O2 .17"}, "19 items: OBS: opens row 19"},
        {Impressao_Guia_Transito_UlvoraNorte, 12, "", 11, 12, {"I12"}, "the padding takes no page of its own"},
        {Impressao_Guia_Transito_UlvoraNorte, 4, "", 11, 12, {"I4 *1 O7"}, "the padding ends with the page"},
        {Impressao_Guia_Transito_UlvoraNorte, 4, "UMA LINHA", 11, 12, {"I4 *1 O7"}, "the memo's line and padding on one page"},
        {Impressao_Guia_Transito_Rostani, 3, "", 12, 15, {"I3 *1 .11"}, "no memo: no padding"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TearDown();
        SetUp();
        Prepara({Pedido(c.itens, true, "")});
        form_->Memo1->SetText(c.memo);
        TextCapture cap(Executa(c.rotina, 2));
        ASSERT_EQ(cap.PageCount(), static_cast<int>(c.paginas.size())) << cap.Text();
        for (int p = 0; p < cap.PageCount(); ++p) EXPECT_EQ(Orcamento(cap, p, c.primeira, c.linhas, '*'), c.paginas[p]) << "page " << p + 1;
    }
}

// The observation is built on a copy: the user's memo survives every print, and a second print
// from the same form prints the same; where the memo goes back trimmed, it does so on a failing
// print too.
TEST_F(GuiasEstreitas, TheMemoIsLeftOrGivenBackOnEveryPath) {
    struct Case {
        void (*rotina)(void*);
        const char* depois;
        const char* why;
    };
    const std::string memo = "  CARGA CONFERIDA  ";
    const Case cases[] = {
        {Impressao_Guia_Transito_UlvoraNorte, "  CARGA CONFERIDA  ", "UlvoraNorte pads a copy"},
        {Impressao_Guia_Transito_Rostani, "  CARGA CONFERIDA  ", "Rostani pads a copy"},
        {Impressao_Guia_Transito_Lumbra, "  CARGA CONFERIDA  ", "Lumbra: as saved"},
        {Impressao_Guia_Transito_Jastel, "  CARGA CONFERIDA  ", "Jastel: as saved"},
        {Impressao_Guia_Transito_Jastel_Para, "CARGA CONFERIDA", "Jastel Para: trimmed"},
        {Impressao_Guia_Transito_Pirvel, "CARGA CONFERIDA", "Pirvel: trimmed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TearDown();
        SetUp();
        Prepara({Pedido(3, true, "OBSERVACAO DO PEDIDO")});
        form_->Memo1->SetText(memo);
        const std::string primeira = TextCapture(Executa(c.rotina, 2)).Text();
        EXPECT_EQ(form_->Memo1->Text(), c.depois);
        form_->Memo1->SetText(memo);
        Prepara({ultimoPedido_});
        form_->Memo1->SetText(memo);
        EXPECT_EQ(TextCapture(Executa(c.rotina, 2)).Text(), primeira) << "a second print prints the same";

        // A failing print: the job of RDprint2 is not open.
        form_->Memo1->SetText(memo);
        form_->AbreImpressao(1);
        TF_CertificadoInspecao* variavel = form_.get();
        EXPECT_THROW(c.rotina(&variavel), core::Exception);
        EXPECT_EQ(form_->Memo1->Text(), c.depois) << "after a failure";
    }
}

// The company code is bound; only "no date" falls back to today, and a database error reaches the
// host instead of a guide dated today by accident.
TEST_F(GuiasEstreitas, InvoicingDateOfLumbraAndPirvel) {
    struct Case {
        void (*rotina)(void*);
        const char* empresa;
        int linha, coluna;
        const char* data;  // "DD"; empty: the print fails
        const char* why;
    };
    const Case cases[] = {
        {Impressao_Guia_Transito_Lumbra, "NOTA.CODIGO_EMPRESA", 35, 88, "02", "the company's last invoice day"},
        {Impressao_Guia_Transito_Lumbra, "99", 35, 88, "20", "a company without invoices: today"},
        {Impressao_Guia_Transito_Lumbra, "CAST(NULL AS NUMBER)", 0, 0, "", "no company: the function's error"},
        {Impressao_Guia_Transito_Pirvel, "NOTA.CODIGO_EMPRESA", 54, 97, "02", "Pirvel, no date typed"},
        {Impressao_Guia_Transito_Pirvel, "CAST(NULL AS NUMBER)", 0, 0, "", "Pirvel: the error reaches the host"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TearDown();
        SetUp();
        Run("UPDATE ORVEK_MAT.NOTA_SAIDA SET SITUACAO = 'C' WHERE CODIGO_EMPRESA = 1");
        Prepara({Pedido(2, true, "")});
        form_->edit_data_emissao->SetDate(core::DateTime(0.0));
        EmpresaDosItens(c.empresa);
        if (!*c.data) {
            form_->AbreImpressao(1);
            form_->AbreImpressao(2);
            TF_CertificadoInspecao* variavel = form_.get();
            EXPECT_ANY_THROW(c.rotina(&variavel));
            continue;
        }
        TextCapture cap(Executa(c.rotina, 2));
        EXPECT_EQ(Em(cap.Row(0, c.linha), c.coluna, 2), c.data) << cap.Row(0, c.linha);
    }
}

// An invoice change after more than twelve lines would put the invoice frame (rows 24 to 34)
// over item lines: the page closes with the page frame below the items instead.
TEST_F(GuiasEstreitas, RostaniInvoiceChangeNeverPrintsOverItems) {
    const int a = Pedido(14, true, "");
    const int b = Pedido(2, true, "", 3);
    Prepara({a, b});
    TextCapture cap(Executa(Impressao_Guia_Transito_Rostani, 2));
    ASSERT_EQ(cap.PageCount(), 2) << cap.Text();
    for (int r = 12; r <= 25; ++r) EXPECT_EQ(cap.Row(0, r).find("ITEM "), 4u) << "row " << r << ": " << cap.Row(0, r);
    EXPECT_EQ(Em(cap.Row(0, 31), 28, 15), "CARIMBO OFICIAL") << "the page frame";
    EXPECT_EQ(Em(cap.Row(0, 27), 18, 6), std::to_string(a + 100000));

    // A short invoice gets the invoice frame on rows 24 to 34.
    TearDown();
    SetUp();
    const int c = Pedido(2, true, "");
    const int d = Pedido(1, true, "", 3);
    Prepara({c, d});
    TextCapture cap2(Executa(Impressao_Guia_Transito_Rostani, 2));
    ASSERT_EQ(cap2.PageCount(), 2);
    EXPECT_EQ(Em(cap2.Row(0, 24), 22, 6), std::to_string(c + 100000));
    EXPECT_EQ(Em(cap2.Row(1, 31), 28, 15), "CARIMBO OFICIAL");
}

TEST_F(GuiasEstreitas, PirvelClearsTheSeveralConsigneesLatchAndPrintsItsSettings) {
    testsupport::ScopedEnv registro("CORVANTA_GUIA_PIRVEL_REGISTRO", "S.I.F. Nº 9999");
    const int a = Pedido(1, true, "");
    const int b = Pedido(2, true, "", 3);
    Prepara({a, b});
    TextCapture cap(Executa(Impressao_Guia_Transito_Pirvel, 2));
    EXPECT_EQ(Em(cap.Row(0, 44), 88, 8), "DIVERSOS") << "decided during the print";
    EXPECT_EQ(Em(cap.Row(0, 46), 33, 14), "S.I.F. Nº 9999");
    EXPECT_FALSE(form_->Diversos);
    EXPECT_FALSE(form_->DiversosVerificado);
}

TEST_F(GuiasEstreitas, LumbraMarkCarriesThePlantsSifSetting) {
    testsupport::ScopedEnv sif("CORVANTA_GUIA_LUMBRA_SIF", "4567");
    Prepara({Pedido(1, true, "")});
    TextCapture cap(Executa(Impressao_Guia_Transito_Lumbra, 2));
    EXPECT_EQ(Em(cap.Row(0, 28), 25, 21), "LUMBRA - S.I.F.: 4567");
}

// UlvoraNorte prints the establishment of origin at column 24 in a frame between items, at 30
// in every other frame.
TEST_F(GuiasEstreitas, UlvoraNorteOriginColumnByOccasion) {
    Prepara({Pedido(13, true, "")});
    TextCapture cap(Executa(Impressao_Guia_Transito_UlvoraNorte, 2));
    ASSERT_GE(cap.PageCount(), 2);
    EXPECT_EQ(Em(cap.Row(0, 28), 24, 8), "SIF 1234") << cap.Row(0, 28);
    EXPECT_EQ(Em(cap.Row(cap.PageCount() - 1, 28), 30, 8), "SIF 1234") << cap.Row(cap.PageCount() - 1, 28);
}

}  // namespace
