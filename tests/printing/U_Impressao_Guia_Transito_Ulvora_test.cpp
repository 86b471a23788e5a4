// The Ulvora guide: the reload statement on seeded invoices, the observation block at the foot of
// full pages, the fill of the last page; the stand-alone guide's page budgets.
#include <gtest/gtest.h>

#include <set>

#include "GuiaFixture.h"
#include "platform/core/Number.h"

namespace {

using certificado::Em;
using certificado::Orcamento;
using print::TextCapture;

// Checks the guide's report query and its printed pages. The two query tests give Prepara order
// numbers, let RecarregaRelatorio fill Q_Relatorio and read the resulting fields. The two budget
// tests print a whole guide, capture it, and reduce the fifteen rows from row 12 of each page to a
// short string that must equal the one in the case table. Both budget loops tear the fixture down
// and set it up again for each case, so nothing prepared for one case reaches the next.
class GuiaUlvora : public guia::Fixture {};

// The demo's guide load list: invoices 101 and 102 of order 3101 (customer 2, Anápolis), 103 and
// 104 of order 3102 (customer 4, Rio Verde).
TEST_F(GuiaUlvora, ReloadStatementOnSeededInvoices) {
    // The picanha also goes on invoice 103: its row has two customers and two towns.
    Run("INSERT INTO ORVEK_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_ITEM_SAIDA, SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PRODUTO, QUANTIDADE, PESO)"
        " VALUES (710212, 71021, 1, 2, 40)");
    // Both expected rows of this product come from 35 units weighing 875.350. PORCAO A has
    // quantity 2 and 60 percent: 2 x 35 = 70 units and 525.210. PORCAO B has a null quantity,
    // which counts as one, and 40 percent: 35 units and 350.140.
    Run("INSERT INTO ORVEK_VEN.COMPOSICAO_CERTIFICADO (SEQUENCIAL_PRODUTO, DESCRICAO, QUANTIDADE, PERCENTUAL)"
        " VALUES (3, 'CONTRAFILE - PORCAO A', 2, 60)");
    Run("INSERT INTO ORVEK_VEN.COMPOSICAO_CERTIFICADO (SEQUENCIAL_PRODUTO, DESCRICAO, QUANTIDADE, PERCENTUAL)"
        " VALUES (3, 'CONTRAFILE - PORCAO B', NULL, 40)");
    Prepara({3101, 3102});
    RecarregaRelatorio(*form_->Q_Relatorio);
    db::Query& q = *form_->Q_Relatorio;
    // One row per product, composition line and order; rows of one product may come in any order.
    std::multiset<std::string> linhas;
    // The multiset makes the comparison independent of row order and still counts duplicates, so a
    // row returned twice fails the test.
    for (q.First(); !q.Eof(); q.Next())
        linhas.insert(q.FieldByName("DESCRICAO").AsString() + " | " + q.FieldByName("NOTAS").AsString() + " | " +
                      q.FieldByName("CONSIGNATARIO").AsString() + " | " + core::FormatFloat("0.00", q.FieldByName("QUANTIDADE").AsFloat()) +
                      " | " + core::FormatFloat("0.000", q.FieldByName("PESO").AsFloat()));
    const std::multiset<std::string> esperado{
        "CARNE BOVINA RESFRIADA - PICANHA | 101 a 104 | Açougue São Jorge | 18,00 | 334,800",
        "CARNE BOVINA RESFRIADA - PICANHA | 101 a 104 | " + Value("SELECT RAZAO_SOCIAL FROM ORVEK_FIN.CLIENTE WHERE CODIGO_CLIENTE = 4").toString() +
            " | 2,00 | 40,000",
        "CARNE BOVINA RESFRIADA - ALCATRA | 101 a 104 | Açougue São Jorge | 22,00 | 486,200",
        "CONTRAFILE - PORCAO A | 101 a 104 | " + Value("SELECT RAZAO_SOCIAL FROM ORVEK_FIN.CLIENTE WHERE CODIGO_CLIENTE = 4").toString() +
            " | 70,00 | 525,210",
        "CONTRAFILE - PORCAO B | 101 a 104 | " + Value("SELECT RAZAO_SOCIAL FROM ORVEK_FIN.CLIENTE WHERE CODIGO_CLIENTE = 4").toString() +
            " | 35,00 | 350,140",
        "MIUDOS BOVINOS CONGELADOS - FIGADO | 101 a 104 | " +
            Value("SELECT RAZAO_SOCIAL FROM ORVEK_FIN.CLIENTE WHERE CODIGO_CLIENTE = 4").toString() + " | 10,00 | 151,600",
    };
    EXPECT_EQ(linhas, esperado);
}

TEST_F(GuiaUlvora, DiversosWhenARowsCustomersDiffer) {
    // One order whose product is invoiced to two customers on two invoices.
    Run("UPDATE ORVEK_MAT.NOTA_SAIDA SET CODIGO_CLIENTE = 4 WHERE SEQUENCIAL_NOTA_SAIDA = 71012");
    // Invoices 101 and 102 now both carry product 1, one for each customer. They fall into a
    // single report row, which can then name neither one customer nor one town.
    Run("UPDATE ORVEK_VEN.ITEM_SAIDA_PRODUTO SET SEQUENCIAL_PRODUTO = 1 WHERE SEQUENCIAL_ITEM_SAIDA = 710121");
    Prepara({3101});
    RecarregaRelatorio(*form_->Q_Relatorio);
    db::Query& q = *form_->Q_Relatorio;
    q.First();
    EXPECT_EQ(q.FieldByName("NOTAS").AsString(), "101 a 102");
    EXPECT_EQ(q.FieldByName("CONSIGNATARIO").AsString(), "DIVERSOS");
    EXPECT_EQ(q.FieldByName("DESTINO").AsString(), "DIVERSOS");

    // NOTAS spans the invoices of the orders just loaded, so reloading with the other order must
    // move the range.
    Prepara({3102});
    RecarregaRelatorio(*form_->Q_Relatorio);
    form_->Q_Relatorio->First();
    EXPECT_EQ(form_->Q_Relatorio->FieldByName("NOTAS").AsString(), "103 a 104");
}

TEST_F(GuiaUlvora, PageBudgets) {
    struct Case {
        int itens;
        std::string memo;
        std::vector<std::string> paginas;
        const char* why;
    };
    // The counts of a page add up to its fifteen rows, 12 to 26. With 16 items and a memo, page
    // one is 13 items + 1 asterisk line + 1 observation row, and page two is 3 + 1 + 11.
    const Case cases[] = {
        {3, "", {"I3 *1 .11"}, "no observation: the asterisk line"},
        {15, "", {"I15"}, "a full page: nothing more"},
        {3, "A", {"I3 *1 O11"}, "one character: the asterisk line, Obs: and X lines to row 26"},
        {16, "A", {"I13 *1 O1", "I3 *1 O11"}, "the block at the foot of the full page, and after the last item"},
        {0, "A", {"*1 O14"}, "no items: the whole block"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TearDown();
        SetUp();
        Prepara({Pedido(c.itens, true, "")});
        form_->Memo1->SetText(c.memo);
        TextCapture cap(Executa(Impressao_Guia_Transito_Ulvora, 2));
        // A wrong page count ends the test here, before the loop could index past the expected
        // pages.
        ASSERT_EQ(cap.PageCount(), static_cast<int>(c.paginas.size())) << cap.Text();
        for (int p = 0; p < cap.PageCount(); ++p) EXPECT_EQ(Orcamento(cap, p, 12, 15, '*'), c.paginas[p]) << "page " << p + 1;
    }
}

TEST_F(GuiaUlvora, StandAloneGuideBudgets) {
    struct Case {
        int itens;
        std::string memo;
        std::vector<std::string> paginas;
        const char* why;
    };
    const Case cases[] = {
        {15, "", {"I15"}, "fifteen items, empty memo: no closing line"},
        {15, "OBS", {"I15", "O14 .1"}, "fifteen items and a memo: a page of its own, X lines to row 25"},
        {13, "OBS", {"I13 *1 .1"}, "thirteen: the asterisks take row 25, no observation"},
        {12, std::string(130, 'M'), {"I12 *1 O1 .1", "O14 .1"}, "the rest on the next page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TearDown();
        SetUp();
        std::unique_ptr<TF_CertificadoInspecaoAvulsa> avulsa(new TF_CertificadoInspecaoAvulsa(nullptr, "Host_Base"));
        std::vector<TF_CertificadoInspecaoAvulsa::ItemAvulso> itens;
        for (int i = 1; i <= c.itens; ++i) itens.push_back({"ITEM " + std::to_string(100 + i), 10.0 * i, 1.0 * i, "CX"});
        avulsa->PreparaImpressao(itens, 1);
        avulsa->Memo1->SetText(c.memo);
        avulsa->AbreImpressao();
        // The print routine takes the address of a form pointer, and the result of get() has no
        // address. The local variable supplies one, while the unique_ptr goes on owning the form.
        TF_CertificadoInspecaoAvulsa* variavel = avulsa.get();
        Impressao_Guia_Transito_Avulso_Rostani(&variavel);
        // The report is closed first, so the job captured next is the finished one.
        avulsa->RDprint1->Fechar();
        TextCapture cap(avulsa->RDprint1->Trabalho());
        ASSERT_EQ(cap.PageCount(), static_cast<int>(c.paginas.size())) << cap.Text();
        for (int p = 0; p < cap.PageCount(); ++p) EXPECT_EQ(Orcamento(cap, p, 12, 15, '*'), c.paginas[p]) << "page " << p + 1;
        EXPECT_EQ(Em(cap.Row(cap.PageCount() - 1, 31), 28, 15), "CARIMBO OFICIAL");
        EXPECT_EQ(cap.Text().find("CONTINUA"), std::string::npos);
    }
}

}  // namespace
