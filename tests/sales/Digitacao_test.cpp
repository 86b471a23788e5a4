// A salesperson typing real data into the order screens with a Brazilian ABNT2 keyboard: the
// hyphens, dots and slashes of order numbers and CNPJs are characters, never the Insert or
// Delete key, so typing saves what was typed and starts nothing else. What was written is read
// back through a second connection on the same database file.
#include <gtest/gtest.h>

#include <QApplication>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "platform/ui/Input.h"
#include "support/Teclado.h"

namespace orderstest {
namespace {

class DigitacaoPedido : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // Order 1001 is above this minimum: "Grava" saves the header in the minimum-value check.
        exec("UPDATE ORVEK_FIN.ESPECIE_COBRANCA_REPRES SET PEDIDO_MINIMO = 1 WHERE CODIGO_REPRESENTANTE = 1 AND ID_ESPECIE_COBRANCA = 1");
    }
    core::Variant OutraMesa(const std::string& sql) { return server->connect("ORVEK")->engine().value(sql); }
    static void Ativa(ui::Form& f) {
        f.activateWindow();
        QApplication::processEvents();
    }
};

TEST_F(DigitacaoPedido, TypingTheCustomerOrderNumberSavesItAndNothingElseHappens) {
    exec("UPDATE ORVEK_VEN.PEDIDO SET PEDIDO_CLIENTE = NULL WHERE SEQUENCIAL_PEDIDO = 1001");
    const core::Variant pedidos = OutraMesa("SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO");
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        Ativa(e);
        e.PageControl1->SetActivePage(e.tsEntrega);
        e.SetActiveControl(e.DBEdit12);
        const size_t mostrados = script->Shown().size();
        testsupport::DigitaAbnt2("OC-7782");
        EXPECT_EQ(script->Shown().size(), mostrados) << "typing asks nothing (no \"Fechar o pedido?\")";
        EXPECT_EQ(e.DBEdit12->Text(), "OC-7782");
        EXPECT_TRUE(e.IsModal());
        EXPECT_EQ(lista->MainTable.FieldByName("SEQUENCIAL_PEDIDO").AsInteger(), 1001) << "still order 1001, no new order";
        script->Answer("Fechar o pedido?", ui::mrNo);
        userClick(e.B_Grava);
        EXPECT_EQ(lista->MainTable.FieldByName("SEQUENCIAL_PEDIDO").AsInteger(), 1001);
        EXPECT_EQ(lista->MainTable.FieldByName("PEDIDO_CLIENTE").AsString(), "OC-7782");
        userClick(e.B_Sair);
        return ui::mrNone;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(OutraMesa("SELECT PEDIDO_CLIENTE FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 1001").toString(), "OC-7782");
    EXPECT_EQ(OutraMesa("SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO").toInt64(), pedidos.toInt64()) << "no order was added";
}

TEST_F(DigitacaoPedido, TypingACnpjInTheListsSearchFindsTheCustomersOrdersAndInsertsNothing) {
    const std::string cnpj = "23.456.789/0001-01";  // Supermercado Bom Preço Ltda
    AbreLista();
    // The same search with the text given by the program: the orders the typed one must find.
    Pesquisa("CNPJ/CPF Cliente", "=", cnpj, 0);
    const std::vector<std::string> esperados = Numeros();
    ASSERT_FALSE(esperados.empty());
    lista->MainTable.Close();
    const core::Variant pedidos = OutraMesa("SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO");

    lista->Word_Search->SetText("");
    Ativa(*lista);
    lista->Word_Search->SetFocus();
    const size_t mostrados = script->Shown().size();
    testsupport::DigitaAbnt2(cnpj);
    EXPECT_EQ(lista->Word_Search->Text(), cnpj);
    EXPECT_EQ(script->Shown().size(), mostrados) << "no editor opened, nothing asked while typing";
    ui::PressKey(lista, ui::VK_RETURN);  // Enter in the search text searches
    EXPECT_EQ(Numeros(), esperados);
    for (const std::string& n : Numeros())
        EXPECT_EQ(OutraMesa("SELECT C.CGC FROM ORVEK_VEN.PEDIDO P, ORVEK_FIN.CLIENTE C WHERE C.CODIGO_CLIENTE = P.CODIGO_CLIENTE"
                            " AND P.NUMERO_PEDIDO = " + n).toString(),
                  cnpj);
    EXPECT_EQ(script->Shown().size(), mostrados);
    EXPECT_EQ(lista->MainTable.State(), db::DataSetState::Browse) << "no row inserted in the list";
    EXPECT_EQ(OutraMesa("SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO").toInt64(), pedidos.toInt64()) << "no order was added";
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

// "&Novo" saves the order and starts a blank one, by its button or by its key (Insert) in a
// field: beside each empty code no name of the order before is left.
TEST_F(DigitacaoPedido, NovoLeavesNoNameOfThePreviousOrderBesideTheEmptyCodes) {
    for (const bool pelaTecla : {false, true}) {
        SCOPED_TRACE(pelaTecla ? "Insert in the customer order number" : "the button");
        exec("UPDATE ORVEK_VEN.PEDIDO SET PEDIDO_CLIENTE = NULL WHERE SEQUENCIAL_PEDIDO = 1001");
        NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) -> int {
            EXPECT_FALSE(e.txtNomeCliente->Caption().empty()) << "order 1001 shows its customer";
            script->Answer("Fechar o pedido?", ui::mrNo);
            if (pelaTecla) {
                Ativa(e);
                e.PageControl1->SetActivePage(e.tsEntrega);
                e.SetActiveControl(e.DBEdit12);
                testsupport::DigitaAbnt2("OC-7783");
                ui::PressKey(&e, ui::VK_INSERT);
            } else {
                userClick(e.B_Novo);
            }
            db::Query& p = lista->MainTable;
            EXPECT_EQ(p.State(), db::DataSetState::Insert) << "a blank order";
            const struct {
                const char* campo;
                ui::Label* nome;
            } campos[] = {
                {"CODIGO_ENTIDADE_REPRESENTANTE", e.txtNomeRepresentante}, {"CODIGO_ENTIDADE_CLIENTE", e.txtNomeCliente},
                {"SEQUENCIAL_CATEGORIA_PEDIDO", e.txtDescricaoCategoria},  {"NUMERO_TABELA", e.txtDescricaoTabela},
                {"CODIGO_CONDICAO_PAGAMENTO", e.txtDescricaoCondicao},     {"ID_ESPECIE_COBRANCA", e.txtDescricaoEspecie},
            };
            for (const auto& c : campos) {
                SCOPED_TRACE(c.campo);
                if (p.FieldByName(c.campo).IsNull()) EXPECT_EQ(c.nome->Caption(), "") << "no name beside an empty code";
            }
            EXPECT_TRUE(p.FieldByName("CODIGO_ENTIDADE_CLIENTE").IsNull());
            // The agent proposed for the salesperson who types: his own name beside his code.
            EXPECT_EQ(e.txtNomeRepresentante->Caption(), p.FieldByName("NOME_FANTASIA_REPRESENTANTE").AsString());
            userClick(e.B_Sair);
            return ui::mrNone;
        });
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
        if (pelaTecla)
            EXPECT_EQ(OutraMesa("SELECT PEDIDO_CLIENTE FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 1001").toString(), "OC-7783")
                << "the order was saved before the blank one";
    }
}

}  // namespace
}  // namespace orderstest
