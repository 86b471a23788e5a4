// Rules of single values: the frame's edits and switches, the key list of the grid selection,
// the small family's observation and validity lines, the memo-lines observation lengths.
#include <gtest/gtest.h>

#include "CertificadoFixture.h"
#include "printing/certificates/U_ImpressoesCertificado.h"

namespace {

using certificado::Em;
using print::TextCapture;

class Regras : public certificado::Fixture {};

TEST_F(Regras, MavestoFrameValuesFollowTheEditsAndSwitches) {
    struct Case {
        std::function<void(TF_CertificadoInspecao&)> ajusta;
        int linha, coluna, tamanho;
        std::string esperado;
        const char* why;
    };
    const Case cases[] = {
        {[](TF_CertificadoInspecao&) {}, 35, 122, 10, "", "edGrau1 left at 0: no degrees"},
        {[](TF_CertificadoInspecao& f) { f.edGrau1->SetText("5"); }, 35, 122, 7, "5 GRAUS", "degrees typed"},
        {[](TF_CertificadoInspecao&) {}, 45, 49, 8, "", "a seal time of 00:00 prints nothing"},
        {[](TF_CertificadoInspecao& f) { f.AdrockDateTimeEdit3->SetTime(core::DateTime(14.5 / 24)); }, 45, 49, 8, "14:30:00",
         "the seal time in the long time format"},
        {[](TF_CertificadoInspecao& f) { f.edit_notas->SetText("NF 1/2"); }, 35, 30, 6, "NF 1/2", "typed invoices"},
        {[](TF_CertificadoInspecao& f) {
             f.CheckBox2->SetChecked(true);
             f.edtMarca->SetText("");
         },
         39, 37, 5, "", "transfer: the brand edit even when empty"},
        {[](TF_CertificadoInspecao& f) { f.edit_consignatario->SetText("   "); }, 39, 106, 5, "     ", "a consignee of blanks prints"},
        {[](TF_CertificadoInspecao& f) { f.edVias->SetValue(0); }, 47, 99, 2, "", "no copies"},
        {[](TF_CertificadoInspecao& f) { f.edVias->SetValue(3); }, 47, 99, 2, "03", "copies as two digits"},
        {[](TF_CertificadoInspecao& f) { f.EdtSIF->SetText("999"); }, 41, 49, 12, "SIF 1234 - C", "the establishment first"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TearDown();
        SetUp();
        Prepara({3001});
        c.ajusta(*form_);
        TextCapture captura(Executa(Impressao_Certificado_Sanitario_Mavesto));
        std::string valor = Em(captura.Row(0, c.linha), c.coluna, c.tamanho);
        valor.resize(c.tamanho, ' ');  // a row ends at its last character
        std::string esperado = c.esperado;
        esperado.resize(c.tamanho, ' ');
        EXPECT_EQ(valor, esperado) << captura.Row(0, c.linha);
    }
}

TEST_F(Regras, AMemoEndingWithALineBreakLeavesThreeBlanksInWescalAndOneInMavesto) {
    struct Case {
        void (*rotina)(void*);
        int linha, coluna;
        const char* esperado;
    };
    const Case cases[] = {
        {Impressao_Certificado_Sanitario_Wescal, 33, 12, "TEXTO   OBS"},
        {Impressao_Certificado_Sanitario_Mavesto, 33, 8, "TEXTO OBS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.esperado);
        TearDown();
        SetUp();
        const int pedido = Pedido(1, true, "OBS");
        Prepara({pedido});
        form_->Memo1->SetText("TEXTO\n");
        TextCapture captura(Executa(c.rotina));
        EXPECT_EQ(Texto::Apara(captura.Row(0, c.linha)), c.esperado) << captura.Text();
        EXPECT_EQ(Em(captura.Row(0, c.linha), c.coluna, 5), "TEXTO");
    }
}

TEST_F(Regras, UlvoraNorteListsTheOrdersSelectedInTheGrid) {
    Prepara({3001, 3002});
    form_->DBGrid2->ClearSelection();
    form_->DBGrid2->SelectRow(1);
    TextCapture c(Executa(Impressao_Certificado_Sanitario_UlvoraNorte, 2));
    EXPECT_EQ(Value("SELECT COUNT(*) FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 0").toInt(), 1);
    EXPECT_EQ(Value("SELECT MAX(NUMERO) FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 0").toInt(), 3002);
    EXPECT_NE(c.Row(0, 11).find("COSTELA"), std::string::npos) << c.Text();
    EXPECT_NE(form_->Q_Relatorio->SQL().text().find("COMPOSICAO_CERTIFICADO"), std::string::npos) << "the query keeps its SQL";
    EXPECT_TRUE(form_->Q_Relatorio->Eof());
}

TEST_F(Regras, QuelbaJoinsItsObservationSourcesWithoutSeparators) {
    Prepara({3001});
    form_->edObsGeral->SetText("A");
    form_->Memo1->SetText("B");
    form_->DBMemo1->SetText("");
    TextCapture c(Executa(ImpressaoCertificadoSanitarioQuelba));
    EXPECT_EQ(Em(c.Row(0, 18), 4, 8), "OBS: AB*");
    EXPECT_EQ(Em(c.Row(0, 18), 4, 132), "OBS: AB" + std::string(125, '*'));
}

TEST_F(Regras, FenwaPrintsTheValidityUnderItsItem) {
    Prepara({3001});
    form_->CheckBox1->SetChecked(true);
    TextCapture c(Executa(ImpressaoCertificadoSanitarioFenwa));
    EXPECT_EQ(Em(c.Row(0, 16), 7, 10), "PRODUCAO: ") << c.Text();
    EXPECT_EQ(Em(c.Row(0, 16), 48, 5), "*****");
    EXPECT_EQ(Texto::Apara(Em(c.Row(0, 43), 35, 5)), "") << "origin only under METODO_C";
}

TEST_F(Regras, MemoLinesObservationLengths) {
    struct Case {
        void (*rotina)(void*);
        int componente;
        int tamanho;
        int primeira;  // the row of the first observation line
        int linhas;
        const char* why;
    };
    const Case cases[] = {
        {Impressao_Certificado_Sanitario_Xarnel, 1, 300, 14, 3, "Xarnel: at most three lines of 86"},
        {Impressao_Certificado_Sanitario_Xarnel, 1, 173, 14, 3, "173 characters: three lines"},
        {Impressao_Certificado_Sanitario_Jastel, 1, 130, 17, 2, "Jastel: 126 and 4"},
        {Impressao_Certificado_Sanitario_Ulvora, 2, 400, 13, 3, "Ulvora: three lines, the rest dropped"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TearDown();
        SetUp();
        const int pedido = Pedido(1, true, "");
        Prepara({pedido});
        form_->Memo1->SetText(std::string(c.tamanho, 'Q'));
        TextCapture captura(Executa(c.rotina, c.componente));
        int linhas = 0;
        for (int r = c.primeira; r < c.primeira + 5; ++r) linhas += captura.Row(0, r).find('Q') != std::string::npos;
        EXPECT_EQ(linhas, c.linhas) << captura.Text();
    }
}

}  // namespace

namespace {

class RegrasFinais : public certificado::Fixture {};

TEST_F(RegrasFinais, JastelParaPutsTheTemperatureAfterTheThirdLineAndClosesWithIt) {
    const int pedido = Pedido(2, true, "");
    Prepara({pedido});
    form_->Memo1->SetText(std::string(300, 'T'));
    form_->edGrau1->SetText("4");
    TextCapture c(Executa(Impressao_Certificado_Sanitario_Jastel_Para, 2));
    // Items on 15 and 16, the closing line on 17, three observation lines from 18.
    EXPECT_EQ(Em(c.Row(0, 17), 4, 3), "***");
    EXPECT_EQ(Em(c.Row(0, 20), 4, 48), std::string(48, 'T'));
    EXPECT_EQ(Texto::Apara(c.Row(0, 21)), "4 GRAUS");
    EXPECT_EQ(Texto::Apara(c.Row(0, 22)), "Temp.: 4 GRAUS");
    EXPECT_EQ(form_->RDprint2->FonteTamanhoPadrao, print::CharSize::S17cpp) << "the default size stays";
}

TEST_F(RegrasFinais, EskaroMarksTheEndAfterTenItemsOrMore) {
    struct Case {
        int itens;
        int linha;
        bool marca;
    };
    const Case cases[] = {{9, 20, false}, {10, 21, true}, {25, 16, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.itens);
        TearDown();
        SetUp();
        const int pedido = Pedido(c.itens, true, "");
        TextCapture captura(Imprime(Impressao_Certificado_Sanitario_Eskaro, {pedido}));
        const std::string linha = captura.Row(captura.PageCount() - 1, c.linha);
        EXPECT_EQ(linha.find("FINALIZADO") != std::string::npos, c.marca) << linha;
        if (c.marca) { EXPECT_EQ(Em(linha, 140, 10), "FINALIZADO"); }
    }
}

}  // namespace
