// What reaches the paper: several orders' observations in the large family, the consignee and
// destination decided on every item, the Hosmar page breaking before its frame without freight,
// the narrow guides' memo wrapped instead of cut, and the "OBS : " label kept whole on paper.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "GuiaFixture.h"
#include "platform/print/PageRender.h"
#include "printing/certificates/U_ImpressoesCertificado.h"

namespace {

using certificado::Em;
using print::TextCapture;

class Papel : public guia::Fixture {};

std::string Todo(const TextCapture& c) {
    std::string s;
    for (int p = 0; p < c.PageCount(); ++p) s += guia::Pagina(c, p);
    return s;
}

// Characters in runs of at least five `ch`: the observation's, not a stray letter of a field.
int Conta(const std::string& texto, char ch) {
    int total = 0, corrida = 0;
    for (char c : texto + '\n') {
        if (c == ch) {
            ++corrida;
            continue;
        }
        if (corrida >= 5) total += corrida;
        corrida = 0;
    }
    return total;
}

TEST_F(Papel, TheLargeFamilyPrintsTheObservationOfEveryOrder) {
    const std::string producao = "PRODUCAO DE 01/11 A 05/11, VALIDADE ATE 05/02.";
    for (auto rotina : {Impressao_Certificado_Sanitario_Mavesto, Impressao_Certificado_Sanitario_Wescal,
                        ImpressaoCertificadoSanitarioMavestoGaltera}) {
        TearDown();
        SetUp();
        const int a = Pedido(3, true, producao);
        const int b = Pedido(3, true, "");
        TextCapture c(Imprime(rotina, {a, b}));
        EXPECT_NE(Todo(c).find(producao), std::string::npos) << c.Text();
    }
}

TEST_F(Papel, ALongObservationOfTheLastOrderPrintsWholeOnOnePage) {
    // The first order's short observation reserves one line; the last one's needs five.
    const int a = Pedido(3, true, "LOTE A");
    const int b = Pedido(3, true, std::string(500, 'Q'));
    TextCapture c(Imprime(Impressao_Certificado_Sanitario_Mavesto, {a, b}));
    ASSERT_EQ(c.PageCount(), 1) << c.Text();
    EXPECT_EQ(Conta(Todo(c), 'Q'), 500) << c.Text();
}

TEST_F(Papel, SeveralCustomersAreDecidedOnEveryItemNotOnlyTheFirst) {
    // The first order has two items: the row after the first item is still its customer's.
    const int a = Pedido(2, true, "", 1);
    const int b = Pedido(1, true, "", 3);
    TextCapture c(Imprime(Impressao_Certificado_Sanitario_Mavesto, {a, b}));
    EXPECT_TRUE(form_->Diversos);
    EXPECT_NE(c.Row(0, 39).find("DIVERSOS"), std::string::npos) << c.Row(0, 39);
    EXPECT_NE(c.Row(0, 43).find("DIVERSOS"), std::string::npos) << c.Row(0, 43);
}

TEST_F(Papel, HosmarBreaksThePageBeforeTheFrameWithoutFreight) {
    MetodoC(false);
    Frete(1, 0);  // the frame without freight, from row 22
    Prepara({Pedido(13, true, "")});
    TextCapture c(Executa(ImpressaoGuiaTransitoHosmar));
    ASSERT_EQ(c.PageCount(), 2) << c.Text();
    EXPECT_EQ(c.Row(0, 22).find("ITEM"), std::string::npos) << "row 22 belongs to the frame: " << c.Row(0, 22);
    EXPECT_NE(c.Row(0, 21).find("ITEM 11"), std::string::npos) << c.Row(0, 21);
    EXPECT_NE(c.Row(1, 11).find("ITEM 12"), std::string::npos) << c.PageText(1);
    EXPECT_NE(c.Row(1, 12).find("ITEM 13"), std::string::npos) << c.PageText(1);
}

TEST_F(Papel, TheNarrowGuidesWrapTheMemoAndPrintAllOfIt) {
    // 200 characters of words: a cut at the line's width would lose everything after it.
    std::string memo;
    for (int i = 1; memo.size() < 200; ++i) memo += "PALAVRA" + std::to_string(100 + i) + " ";
    memo.pop_back();
    struct Case {
        void (*rotina)(void*);
        const char* nome;
    };
    const Case cases[] = {
        {Impressao_Guia_Transito_Pirvel, "Pirvel"},
        {Impressao_Guia_Transito_Lumbra, "Lumbra"},
        {Impressao_Guia_Transito_Jastel, "Jastel"},
        {Impressao_Guia_Transito_Jastel_Para, "Jastel Para"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nome);
        TearDown();
        SetUp();
        Prepara({Pedido(2, true, "")});
        form_->Memo1->SetText(memo);
        TextCapture cap(Executa(c.rotina, 2));
        const std::string todo = Todo(cap);
        std::istringstream palavras(memo);
        std::string p;
        while (palavras >> p) EXPECT_NE(todo.find(p), std::string::npos) << p << "\n" << cap.Text();
    }
}

TEST_F(Papel, TheObservationLineNeverCoversTheLabelOnPaper) {
    MetodoC(false);
    Frete(0, 1);
    Prepara({Pedido(2, true, "")});
    form_->Memo1->SetText(std::string(150, 'L'));
    const print::Job& job = Executa(ImpressaoGuiaTransitoHosmar);
    const auto doc = print::RenderJob(job);
    const report::Document::Op* rotulo = nullptr;
    const report::Document::Op* linha = nullptr;
    for (const auto& op : doc->page(0).ops) {
        if (op.text == "OBS : ") rotulo = &op;
        else if (rotulo && !linha && op.text.startsWith("LLL")) linha = &op;
    }
    ASSERT_TRUE(rotulo && linha);
    EXPECT_GE(linha->rect.left(), rotulo->rect.right() - 0.01) << "the line would blank the label's colon";
    // Every page stays wide enough for its asterisk line in its own pitch.
    for (const auto& op : doc->page(0).ops) EXPECT_LE(op.rect.right(), doc->pageWidthMm() + 0.01) << op.text.toStdString();
}

}  // namespace
