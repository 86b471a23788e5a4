// The order print: the three banded reports read back from their PDF, the text print read from
// its capture, the printed marks, the option rules, and the list's print button.
#include <QImage>
#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>

#include "ListaFixture.h"
#include "frame/U_ORVEK.h"
#include "framework/U_Preview.h"
#include "platform/print/TextCapture.h"
#include "sales/prints/U_DigitacaoPedidoParametroRelatorio.h"
#include "support/CupsScheduler.h"
#include "support/PdfText.h"
#include "support/RunTool.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace orderstest {
namespace {

using Dialogo = TF_DigitacaoPedidoParametroRelatorio;

int Ocorrencias(const std::string& texto, const std::string& parte) {
    int n = 0;
    for (auto p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + parte.size())) ++n;
    return n;
}

class ImpressaoPedidosTest : public ListaTest {
protected:
    void SetUp() override {
        ListaTest::SetUp();
        // The stock demo's reservation items: these prints read the orders as entered.
        exec("DELETE FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO BETWEEN 30001 AND 30005");
    }
    void TearDown() override {
        if (dialogo) dialogo->Free();
        dialogo = nullptr;
        ListaTest::TearDown();
    }

    // The dialog over the given orders, as the order list opens it.
    Dialogo& Abre(const std::vector<int>& pedidos, const std::string& modelo = {}) {
        LimpaClausulaIn(2);
        for (int p : pedidos) InsereClausulaIn(2, core::Variant(p));
        dialogo = ui::CreateForm<Dialogo>(&app);
        dialogo->EmpresaRazaoSocial = "(01) Frigorífico Corvanta Ltda";
        dialogo->CodigoEmpresa = 1;
        dialogo->ModeloImpressaoPedido = modelo;
        SubstituiTextoSQL(dialogo->Q_Pedidos, "/*FILTRO*/",
                          " AND EXISTS (SELECT 1 FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 2 AND NUMERO = PEDIDO.SEQUENCIAL_PEDIDO) ");
        dialogo->Show();
        return *dialogo;
    }

    // Prints to a PDF file ("Print to File (PDF)" in the print dialog) and reads each page back.
    std::vector<std::string> ImprimePdf() {
        const std::string arquivo = pasta.file("pedidos.pdf");
        script->PrintToFile(arquivo);
        dialogo->B_Imprime->Click();
        std::vector<std::string> paginas;
        for (int p = 1; p < 50; ++p) {
            auto r = testsupport::RunTool("pdftotext", {"-f", std::to_string(p), "-l", std::to_string(p), arquivo, "-"});
            if (r.exitCode != 0) break;
            paginas.push_back(r.out);
        }
        return paginas;
    }

    // Previews the text print and hands back its capture.
    print::TextCapture Matricial(int formato) {
        dialogo->RadioGroup1->SetItemIndex(Dialogo::kVendaMatricial);
        dialogo->RadioGroup2->SetItemIndex(formato);
        script->Modal("F_Preview", ui::mrOk);
        dialogo->B_Visualiza->Click();
        return print::TextCapture(dialogo->RDprint1.Trabalho());
    }

    void AcrescentaItens(int pedido, int quantos) {
        for (int i = 0; i < quantos; ++i)
            exec("INSERT INTO ORVEK_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE, VALOR_UNITARIO,"
                 " TIPO_UNIDADE_MEDIDA) VALUES (" + std::to_string(90000 + pedido * 100 + i) + ", " + std::to_string(pedido) + ", 3, " +
                 std::to_string(i + 1) + ", 38.9, 'U')");
    }

    testsupport::TempDir pasta{"impressao-pedidos"};
    Dialogo* dialogo = nullptr;
};

TEST_F(ImpressaoPedidosTest, VendaAndDistribuicaoOnePerPageTwoPerPageAndContinuous) {
    struct Caso {
        int formato;
        std::vector<int> pedidosPorPagina;
        const char* porque;
    };
    const Caso casos[] = {
        {Dialogo::kUmPorPagina, {1, 1, 1, 1}, "every order starts a page"},
        {Dialogo::kDoisPorPagina, {2, 2}, "orders 1 and 2 on the first page, 3 and 4 on the next"},
    };
    for (int layout : {Dialogo::kVenda, Dialogo::kDistribuicao})
    for (const Caso& c : casos) {
        Abre({1001, 1002, 1004, 1005});
        dialogo->RadioGroup1->SetItemIndex(layout);
        dialogo->RadioGroup2->SetItemIndex(c.formato);
        auto paginas = ImprimePdf();
        std::vector<int> porPagina;
        for (const auto& p : paginas) porPagina.push_back(Ocorrencias(p, "Número Pedido:"));
        EXPECT_EQ(porPagina, c.pedidosPorPagina) << c.porque;
        ASSERT_FALSE(paginas.empty());
        EXPECT_NE(paginas[0].find("Pedidos de Venda"), std::string::npos);
        EXPECT_NE(paginas[0].find("CORVANTA Software"), std::string::npos);
        EXPECT_NE(paginas[0].find(layout == Dialogo::kVenda ? "Val.Unitário" : "Qtde. Solicitada"), std::string::npos);
        EXPECT_NE(paginas[0].find("TOTAL"), std::string::npos);
        dialogo->Free();
        dialogo = nullptr;
    }
    // Continuous: orders follow each other; the first page holds more than two.
    Abre({1001, 1002, 1004, 1005});
    auto paginas = ImprimePdf();
    ASSERT_FALSE(paginas.empty());
    EXPECT_GE(Ocorrencias(paginas[0], "Número Pedido:"), 3);
    int total = 0;
    for (const auto& p : paginas) total += Ocorrencias(p, "Número Pedido:");
    EXPECT_EQ(total, 4);
}

TEST_F(ImpressaoPedidosTest, DistribuicaoAndModelBFromThePdf) {
    Abre({1001, 1002});
    dialogo->RadioGroup1->SetItemIndex(Dialogo::kDistribuicao);
    dialogo->RadioGroup2->SetItemIndex(Dialogo::kUmPorPagina);
    auto paginas = ImprimePdf();
    ASSERT_EQ(paginas.size(), 2u);
    for (const char* t : {"Qtde. Solicitada", "Data Embarque:", "Observações:", "Bom Preço"})
        EXPECT_NE(paginas[0].find(t), std::string::npos) << t;
    EXPECT_EQ(paginas[0].find("Val.Unitário"), std::string::npos);
    dialogo->Free();
    dialogo = nullptr;

    // A company imposing model B gets it, one order per page, whatever the options.
    Abre({1001, 1002}, "B");
    EXPECT_FALSE(dialogo->RadioGroup1->isEnabled());
    EXPECT_EQ(dialogo->RadioGroup2->ItemIndex(), Dialogo::kUmPorPagina);
    paginas = ImprimePdf();
    ASSERT_EQ(paginas.size(), 2u);
    for (const char* t : {"Total Item", "ICMS (%)", "Peso Líquido", "Usuário: VENDAS01", "Ordem Entrega:", "01"})
        EXPECT_NE(paginas[0].find(t), std::string::npos) << t;
}

TEST_F(ImpressaoPedidosTest, TheDivergenceNoteFollowsEachOrdersOwnItems) {
    // Product 5 has no ICMS rule: order 1002 gets one such item, order 1001 has none.
    exec("INSERT INTO ORVEK_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE, VALOR_UNITARIO,"
         " TIPO_UNIDADE_MEDIDA) VALUES (99001, 1002, 5, 3, 12.3, 'U')");
    for (const std::vector<int>& ordem : {std::vector<int>{1001, 1002}, std::vector<int>{1002, 1001}}) {
        Abre(ordem);
        dialogo->RadioGroup2->SetItemIndex(Dialogo::kUmPorPagina);
        auto paginas = ImprimePdf();
        ASSERT_EQ(paginas.size(), 2u);
        // Pages follow the order key (1001 first), whatever the first chosen order.
        EXPECT_EQ(paginas[0].find("Divergência"), std::string::npos);
        EXPECT_NE(paginas[1].find("Divergência"), std::string::npos);
        dialogo->Free();
        dialogo = nullptr;
    }
}

TEST_F(ImpressaoPedidosTest, MarksExactlyThePrintedOrders) {
    exec("UPDATE ORVEK_VEN.PEDIDO SET IMPRESSO = 0");
    // 1003 is of a region the user does not see (and of no team of the user's): it is not
    // printed, so not marked.
    exec("UPDATE ORVEK_VEN.PEDIDO SET ID_EQUIPE_VENDA = NULL WHERE SEQUENCIAL_PEDIDO = 1003");
    Abre({1001, 1003, 1004});
    // Looking at the preview prints nothing: nothing is marked.
    script->Modal("F_Preview", ui::mrOk);
    dialogo->B_Visualiza->Click();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO WHERE IMPRESSO = 1").toInt64(), 0);
    ImprimePdf();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO WHERE IMPRESSO = 1").toInt64(), 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO WHERE IMPRESSO = 1 AND SEQUENCIAL_PEDIDO IN (1001, 1004)").toInt64(), 2);
}

// A print to a file that cannot be created shows the error and marks nothing, so "Somente
// Pedidos não Impressos" still finds the orders.
TEST_F(ImpressaoPedidosTest, AFailedPrintMarksNothing) {
    exec("UPDATE ORVEK_VEN.PEDIDO SET IMPRESSO = 0");
    for (int layout : {Dialogo::kVenda, Dialogo::kDistribuicao}) {
        Abre({1001, 1002});
        dialogo->RadioGroup1->SetItemIndex(layout);
        script->PrintToFile(pasta.file("nao/existe/pedidos.pdf"));
        // The error goes on to the application's error form.
        EXPECT_ANY_THROW(dialogo->B_Imprime->Click());
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO WHERE IMPRESSO = 1").toInt64(), 0) << layout;
        EXPECT_FALSE(std::filesystem::exists(pasta.file("nao/existe/pedidos.pdf")));
        dialogo->Free();
        dialogo = nullptr;
    }
}

// The PDF's own text: headings stand apart, and the divergence note never shares a line with an
// order's observations however many there are.
TEST_F(ImpressaoPedidosTest, HeadingsStandApartAndTheNoteStaysOffTheObservations) {
    exec("INSERT INTO ORVEK_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE, VALOR_UNITARIO,"
         " TIPO_UNIDADE_MEDIDA) VALUES (99001, 1001, 5, 3, 12.3, 'U')");
    exec("UPDATE ORVEK_VEN.PEDIDO SET OBSERVACAO_PEDIDO = 'OBSERVACAO DO PEDIDO', OBSERVACAO = 'OBSERVACAO DA EXPEDICAO',"
         " OBSERVACAO_NOTA = 'OBSERVACAO DA NOTA' WHERE SEQUENCIAL_PEDIDO = 1001");
    struct Caso {
        int layout;
        std::string modelo;
        std::vector<std::string> juntos;
    };
    const Caso casos[] = {
        {Dialogo::kVenda, "", {"PesoUn.", "QuantidadePeso"}},
        {Dialogo::kDistribuicao, "", {"SolicitadaUnid."}},
        {Dialogo::kVenda, "B", {"ProdutoICMS", "(%)IPI", "(%)Valor"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modelo + std::to_string(c.layout));
        Abre({1001}, c.modelo);
        dialogo->RadioGroup1->SetItemIndex(c.layout);
        const std::string arquivo = pasta.file("layout.pdf");
        script->PrintToFile(arquivo);
        dialogo->B_Imprime->Click();
        auto r = testsupport::RunTool("pdftotext", {"-layout", arquivo, "-"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        for (const std::string& j : c.juntos) EXPECT_EQ(r.out.find(j), std::string::npos) << j << " in\n" << r.out;
        if (c.layout == Dialogo::kVenda) {
            std::istringstream linhas(r.out);
            std::string linha;
            bool nota = false;
            while (std::getline(linhas, linha)) {
                if (linha.find("Divergência") == std::string::npos) continue;
                nota = true;
                EXPECT_EQ(linha.find("OBSERVACAO"), std::string::npos) << linha;
                EXPECT_EQ(linha.find("EXPEDIÇÃO"), std::string::npos) << linha;
                EXPECT_EQ(linha.find("FATURAMENTO"), std::string::npos) << linha;
            }
            EXPECT_TRUE(nota) << r.out;
            for (const char* o : {"OBSERVACAO DO PEDIDO", "OBSERVACAO DA EXPEDICAO", "OBSERVACAO DA NOTA"})
                EXPECT_NE(r.out.find(o), std::string::npos) << o;
        }
        dialogo->Free();
        dialogo = nullptr;
    }
}

TEST_F(ImpressaoPedidosTest, OnlyNotPrintedKeepsFilteringDistribuicao) {
    exec("UPDATE ORVEK_VEN.PEDIDO SET IMPRESSO = 0");
    exec("UPDATE ORVEK_VEN.PEDIDO SET IMPRESSO = 1 WHERE SEQUENCIAL_PEDIDO = 1001");
    Abre({1001, 1002});
    EXPECT_FALSE(dialogo->CheckBox2->isEnabled());
    dialogo->RadioGroup1->SetItemIndex(Dialogo::kDistribuicao);
    ASSERT_TRUE(dialogo->CheckBox2->isEnabled());
    dialogo->CheckBox2->SetChecked(true);
    dialogo->RadioGroup2->SetItemIndex(Dialogo::kUmPorPagina);
    auto paginas = ImprimePdf();
    ASSERT_EQ(paginas.size(), 1u);
    EXPECT_NE(paginas[0].find("São Jorge"), std::string::npos);
    // 1002 is printed now; a later print of the same dialog still filters, so nothing is left.
    dialogo->CheckBox2->SetChecked(false);
    script->PrintToFile(pasta.file("de-novo.pdf"));
    dialogo->B_Imprime->Click();
    EXPECT_EQ(dialogo->Q_Pedidos.RecordCount(), 0);
}

TEST_F(ImpressaoPedidosTest, TextPrintBlocksAtRowsOneAndThirtyFive) {
    Abre({1001, 1002, 1004});
    auto cap = Matricial(Dialogo::kDoisPorPagina);
    ASSERT_EQ(cap.PageCount(), 2);
    EXPECT_EQ(dialogo->RDprint1.Trabalho().setup.lines, 66);
    const std::string r2 = cap.Row(0, 2);
    EXPECT_EQ(r2.substr(0, 13), " PEDIDO 1001 ");
    EXPECT_EQ(r2.size(), 80u);
    EXPECT_EQ(r2.substr(80 - 15), "DATA 16/03/2026");
    EXPECT_EQ(cap.Row(0, 3), std::string(80, '-'));
    EXPECT_EQ(cap.Row(0, 4).substr(1, 48), std::string("CLIENTE    1 - Bom Preco").append(24, ' '));
    EXPECT_EQ(cap.Row(0, 4).substr(49, 9), "VENDEDOR ");
    EXPECT_EQ(cap.Row(0, 5).substr(1, 40), "ENDERECO   Avenida Anhanguera, 1500     ");
    EXPECT_EQ(cap.Row(0, 5).substr(49), "BAIRRO   Setor Central");
    EXPECT_EQ(cap.Row(0, 6).substr(49), "FONE     (62) 3212-4455");
    EXPECT_EQ(cap.Row(0, 7), " COND PAGTO 28 - 28 dias - Boleto bancario");
    const std::string cab = cap.Row(0, 9);
    EXPECT_EQ(cab.substr(1, 7), "PRODUTO");
    EXPECT_EQ(cab.substr(9, 9), "DESCRICAO");
    EXPECT_EQ(cab.substr(51, 5), "UNID.");
    EXPECT_EQ(cab.substr(59, 4), "QTDE");
    EXPECT_EQ(cab.substr(72), "UNITARIO");
    // Items from row s+10: code, name, unit word, quantity, unit price right at column 80.
    const std::string item = cap.Row(0, 11);
    EXPECT_EQ(item.substr(1, 4), "1001");
    EXPECT_EQ(item.substr(9, 24), "Picanha bovina resfriada");
    EXPECT_EQ(item.substr(51, 2), "CX");
    EXPECT_EQ(item.substr(59, 5), "20,00");
    EXPECT_EQ(item.substr(75), "69,90");
    EXPECT_EQ(cap.Row(0, 12).substr(51, 2), "KG");
    EXPECT_EQ(cap.Row(0, 12).substr(59, 6), "350,50");
    EXPECT_EQ(cap.Row(0, 29), "  FAVOR CONFERIR A MERCADORIA NO ATO DA ENTREGA");
    EXPECT_EQ(cap.Row(0, 30), "  NAO ACEITAREMOS RECLAMACOES POSTERIORES");
    // The second order in the second half of the page, the third on a new page at row 1.
    EXPECT_EQ(cap.Row(0, 36).substr(0, 13), " PEDIDO 1002 ");
    EXPECT_EQ(cap.Row(0, 63), "  FAVOR CONFERIR A MERCADORIA NO ATO DA ENTREGA");
    EXPECT_EQ(cap.Row(1, 2).substr(0, 13), " PEDIDO 1004 ");
}

TEST_F(ImpressaoPedidosTest, TextPrintOnePerPageAndFourDecimals) {
    exec("UPDATE ORVEK_VEN.ITEM_PEDIDO SET VALOR_UNITARIO = 12.345 WHERE SEQUENCIAL_ITEM_PEDIDO = 10001");
    Abre({1001, 1002});
    dialogo->RadioGroup1->SetItemIndex(Dialogo::kVendaMatricial);
    auto cap = Matricial(Dialogo::kUmPorPagina);
    EXPECT_EQ(dialogo->RDprint1.Trabalho().setup.lines, 33);
    ASSERT_GE(cap.PageCount(), 2);
    EXPECT_EQ(cap.Row(0, 11).substr(73), "12,3450");
    EXPECT_EQ(cap.Row(0, 12).substr(73), "41,9000");  // every item of that order
    EXPECT_EQ(cap.Row(1, 2).substr(0, 13), " PEDIDO 1002 ");
    EXPECT_EQ(cap.Row(1, 11).substr(75), "38,90");
}

TEST_F(ImpressaoPedidosTest, TextPrintContinuesAnOrderThatDoesNotFit) {
    AcrescentaItens(1001, 20);  // 22 items: 17 on the first page, 5 on the next
    Abre({1001, 1002});
    auto cap = Matricial(Dialogo::kDoisPorPagina);
    ASSERT_GE(cap.PageCount(), 2);
    EXPECT_EQ(cap.Row(0, 27).substr(1, 4), "1003");             // last item row (s+26)
    const std::string marca = cap.Row(0, 28);                    // s+27
    EXPECT_EQ(marca, std::string(68, ' ') + "**Continua**");
    EXPECT_EQ(cap.Row(0, 29), "");                               // no closing line on the page left
    EXPECT_EQ(cap.Row(1, 11), "");                               // items go on from s+11
    EXPECT_EQ(cap.Row(1, 12).substr(1, 4), "1003");
    EXPECT_EQ(cap.Row(1, 16).substr(1, 4), "1003");
    EXPECT_EQ(cap.Row(1, 17), "");
    EXPECT_EQ(cap.Row(1, 29), "  FAVOR CONFERIR A MERCADORIA NO ATO DA ENTREGA");
    EXPECT_EQ(cap.Row(1, 30), "  NAO ACEITAREMOS RECLAMACOES POSTERIORES");
    // The next order takes the second half of the page in use.
    EXPECT_EQ(cap.Row(1, 36).substr(0, 13), " PEDIDO 1002 ");
    EXPECT_TRUE(dialogo->RDprint1.Trabalho().dropped.empty());
}

TEST_F(ImpressaoPedidosTest, TextPrintRefusesContinuousAndCancelledPrinterDoesNothing) {
    Abre({1001});
    dialogo->RadioGroup1->SetItemIndex(Dialogo::kVendaMatricial);
    EXPECT_EQ(dialogo->RadioGroup2->ItemIndex(), Dialogo::kDoisPorPagina);
    script->Answer("Opção não permitida para \"Venda (Matricial)\"", ui::mrOk);
    dialogo->RadioGroup2->SetItemIndex(Dialogo::kContinuo);
    EXPECT_EQ(dialogo->RadioGroup2->ItemIndex(), Dialogo::kDoisPorPagina);
    exec("UPDATE ORVEK_VEN.PEDIDO SET IMPRESSO = 0");
    dialogo->RadioGroup1->SetItemIndex(Dialogo::kVenda);
    script->Printer("");
    dialogo->B_Imprime->Click();
    EXPECT_FALSE(dialogo->Q_Pedidos.Active());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO WHERE IMPRESSO = 1").toInt64(), 0);
}

TEST_F(ImpressaoPedidosTest, TheListsPrintButtonOpensTheDialogOnTheCurrentOrder) {
    AbreLista();
    Pesquisa("Número Pedido", "=", "", 0);
    ASSERT_TRUE(lista->MainTable.Active());
    const std::string atual = lista->MainTable.FieldByName("SEQUENCIAL_PEDIDO").AsString();
    std::string empresa;
    int pedidos = -1;
    script->Modal("F_DigitacaoPedidoParametroRelatorio", [&](ui::Form& f) {
        auto& d = dynamic_cast<Dialogo&>(f);
        empresa = d.txtEmpresa->Caption();
        d.Q_Pedidos.Open();
        pedidos = d.Q_Pedidos.RecordCount();
        EXPECT_EQ(d.Q_Pedidos.FieldByName("SEQUENCIAL_PEDIDO").AsString(), atual);
        QImage imagem = d.grab().toImage();
        const std::string arquivo = pasta.file("impressao-pedidos.png");
        EXPECT_TRUE(imagem.save(QString::fromStdString(arquivo)));
        return ui::mrCancel;
    });
    lista->B_Print->Click();
    EXPECT_EQ(pedidos, 1);
    EXPECT_EQ(empresa, lista->Q_Empresa.FieldByName("RAZAO_SOCIAL").AsString());
}

// Printed through the print service: "Venda (Matricial)" is reduced onto the paper in use, its
// last column whole; orders are marked printed only once the queue accepted the job.
class ImpressaoPedidosFilaTest : public ImpressaoPedidosTest {
protected:
    void SetUp() override {
        ImpressaoPedidosTest::SetUp();
        if (!cups.Ready()) GTEST_SKIP() << "no print scheduler for the print tests: " << cups.Why();
        cups.AddPdfQueue("PDF", {"A4", "A3"}, true);
        cups.AddPdfQueue("RECUSA", {"A4"});
        cups.Reject("RECUSA");
    }
    int Impressos() { return static_cast<int>(scalar("SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO WHERE IMPRESSO = 1").toInt64()); }

    testsupport::TempDir prefs{"impressoras"};
    testsupport::ScopedEnv cache{"XDG_CACHE_HOME", prefs.path};
    testsupport::CupsScheduler cups;
};

TEST_F(ImpressaoPedidosFilaTest, VendaMatricialIsReducedOntoThePaperAndKeepsItsLastColumn) {
    // 1001's 69,90 and 1004's 24,75 end at the last column.
    Abre({1001, 1002, 1004, 1005});
    dialogo->RadioGroup1->SetItemIndex(Dialogo::kVendaMatricial);
    std::string papel;
    script->Print([&](ui::PrintRequest& r) {
        papel = r.paper;
        return true;
    });
    dialogo->B_Imprime->Click();
    EXPECT_EQ(papel, "A4") << "reduced to fit the paper in use, never a larger one";
    const int job = cups.LastJob("PDF");
    ASSERT_TRUE(cups.WaitJob("PDF", job));
    const std::string pdf = cups.JobFile("PDF");
    EXPECT_NE(testsupport::PdfInfo(pdf).find("595 x 842 pts"), std::string::npos) << testsupport::PdfInfo(pdf);
    const print::TextCapture captura(dialogo->RDprint1.Trabalho());
    testsupport::ExpectSameWords(captura, pdf);
    const std::string texto = testsupport::PdfText(pdf);
    EXPECT_NE(texto.find("24,75"), std::string::npos) << texto;
    EXPECT_NE(texto.find("69,90"), std::string::npos) << texto;
}

TEST_F(ImpressaoPedidosFilaTest, OrdersAreMarkedOnlyOnceTheQueueAcceptedTheJob) {
    exec("UPDATE ORVEK_VEN.PEDIDO SET IMPRESSO = 0");
    for (int layout : {Dialogo::kVenda, Dialogo::kDistribuicao}) {
        SCOPED_TRACE(layout);
        Abre({1001, 1002});
        dialogo->RadioGroup1->SetItemIndex(layout);
        // Refused by the queue: told, nothing sent, nothing marked.
        script->Print([](ui::PrintRequest& r) {
            r.printer = "RECUSA";
            return true;
        });
        try {
            dialogo->B_Imprime->Click();
            ADD_FAILURE() << "a refusing queue printed";
        } catch (const core::Exception& e) {
            EXPECT_NE(std::string(e.what()).find("não está aceitando trabalhos"), std::string::npos) << e.what();
        }
        EXPECT_EQ(Impressos(), 0);
        // An unknown printer is an error, not the default queue.
        script->Print([](ui::PrintRequest& r) {
            r.printer = "NAO_EXISTE";
            return true;
        });
        EXPECT_THROW(dialogo->B_Imprime->Click(), core::Exception);
        EXPECT_EQ(Impressos(), 0);
        EXPECT_EQ(cups.JobCount("PDF"), 0);
        dialogo->Free();
        dialogo = nullptr;
    }
    // The preview's own print button on a refusing queue marks nothing either.
    Abre({1001, 1002});
    script->Modal("F_Preview", [](ui::Form& f) {
        auto& preview = dynamic_cast<TF_Preview&>(f);
        EXPECT_THROW(preview.B_ImprimeClick(), core::Exception);
        return ui::mrOk;
    });
    script->Print([](ui::PrintRequest& r) {
        r.printer = "RECUSA";
        return true;
    });
    dialogo->B_Visualiza->Click();
    EXPECT_EQ(Impressos(), 0);
    // Accepted: marked.
    script->Printer("PDF");
    dialogo->B_Imprime->Click();
    ASSERT_TRUE(cups.WaitJob("PDF", cups.LastJob("PDF")));
    EXPECT_EQ(Impressos(), 2);
    EXPECT_NE(testsupport::PdfText(cups.JobFile("PDF")).find("Número Pedido:"), std::string::npos);
}

}  // namespace
}  // namespace orderstest
