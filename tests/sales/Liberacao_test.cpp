// "Liberar Preço de Venda" in the order editor: a new release filled from the order and its
// current item, the item's own release found again with the item's price, a table sold by unit
// without a payment condition, and the refusal while a planned quantity remains.
#include <gtest/gtest.h>

#include <QImage>

#include "EditorFixture.h"
#include "platform/db/oracle/Engine.h"
#include "sales/release/U_LiberacaoPreco.h"
#include "sales/release/U_LiberacaoPrecoDetalhe.h"
#include "support/TempDir.h"

namespace orderstest {
namespace {

// Drives the order editor's release button from the click to the stored row. NoEditor opens an
// order, Libera selects an item and clicks, and a callback reads or edits the release's dataset
// before saving it. What the callback sees goes into locals of the test, and the stored row is
// read back with SQL once the editors are closed. The tests leave the order editor with mrCancel,
// so a stored release comes from its own save and not from one of the order. The refusal test
// clicks the button directly, as no release editor should open there.
class LiberacaoPrecoPedidoTest : public EditorTest {
protected:
    // Clicks "Liberar Preço de Venda" on order 1001's first item (picanha at 69,90) and runs
    // `passo` in the release editor.
    void Libera(TF_DigitacaoPedidoDetalhe& e, const std::function<void(TF_LiberacaoPrecoDetalhe&, db::Query&)>& passo, int item = 10001) {
        // Registered before the click, because the modal editor runs inside that click. The lambda
        // holds `passo` by reference, which is sound only as long as the form opens before Libera
        // returns.
        script->Modal("F_LiberacaoPrecoDetalhe", [&](ui::Form& f) {
            auto& editor = dynamic_cast<TF_LiberacaoPrecoDetalhe&>(f);
            // The release editor works on the list form's MainTable, so a value the callback sets
            // on this query is what B_Grava of the detail form then saves.
            passo(editor, F_LiberacaoPreco->MainTable);
            return ui::mrNone;
        });
        // A failed ASSERT leaves only Libera, not the calling test: the click is skipped, and the
        // caller's lambda goes on with its next statement.
        ASSERT_TRUE(e.Q_Item_Pedido.Locate("SEQUENCIAL_ITEM_PEDIDO", core::Variant(item)));
        userClick(e.btnLiberarPrecoVenda);
    }
    // The filter is fixed on item 10001, so a release of another item needs its own query. Several
    // columns come back as one string when the caller joins them with '|', as in "68|69,9".
    std::string Liberacao(const std::string& colunas) {
        return scalar("SELECT " + colunas + " FROM ORVEK_VEN.LIBERACAO_PRECO WHERE SEQUENCIAL_ITEM_PEDIDO = 10001").toString();
    }
    testsupport::TempDir imagens{"liberacao-pedido"};
};

TEST_F(LiberacaoPrecoPedidoTest, ANewReleaseIsFilledFromTheOrderAndItsItem) {
    // These locals start empty or false so that a callback that never ran fails the checks below
    // instead of passing unnoticed.
    std::string cliente, agente, tabela, produto, anterior, liberado, condicao, data;
    bool cabecalhoFechado = false, precoAberto = false, novoFechado = false;
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        EXPECT_NE(F_LiberacaoPreco, nullptr) << "the list lives hidden with the editor";
        EXPECT_FALSE(F_LiberacaoPreco->Visible());
        Libera(e, [&](TF_LiberacaoPrecoDetalhe& d, db::Query& q) {
            cliente = q.FieldByName("CODIGO_ENTIDADE_CLIENTE").AsString() + " " + q.FieldByName("CODIGO_CLIENTE").AsString();
            agente = q.FieldByName("CODIGO_ENTIDADE_REPRESENTANTE").AsString() + " " + q.FieldByName("CODIGO_REPRESENTANTE").AsString();
            tabela = q.FieldByName("Número Tabela").AsString() + " " + q.FieldByName("Tabela Preço").AsString();
            produto = q.FieldByName("CODIGO_PRODUTO").AsString() + " " + q.FieldByName("Produto").AsString();
            anterior = q.FieldByName("Preço Anterior").DisplayText();
            liberado = q.FieldByName("Preço Liberado").DisplayText();
            condicao = q.FieldByName("CODIGO_CONDICAO_PAGAMENTO").AsString() + " " + q.FieldByName("Condição Pagamento").AsString();
            data = core::FormatDateTime("dd/mm/yyyy", q.FieldByName("Data").AsDateTime());
            // One enabled control among these six is enough to make the flag false, so the whole
            // header has to be closed to the user.
            cabecalhoFechado = !d.DBEdit3->Enabled() && !d.DBEdit1->Enabled() && !d.DBEdit5->Enabled() && !d.DBEdit6->Enabled() &&
                               !d.DBEdit2->Enabled() && !d.SpeedButton1->Enabled();
            precoAberto = d.DBEdit4->Enabled() && d.DBChk_VendaLiberada->Enabled();
            novoFechado = !d.B_Novo->Enabled();
            // The picture is taken before the price is changed, so it shows the release as the
            // order filled it.
            EXPECT_TRUE(d.grab().toImage().save(QString::fromStdString(imagens.file("liberacao.png"))));
            // 67 differs from the 69,90 handed over, so the stored row shows whether the typed
            // price or the filled one was saved.
            q.FieldByName("Preço Liberado").SetValue(core::Variant(67.0));
            d.B_Grava->Click();
        });
        return ui::mrCancel;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(cliente, "5101 1");
    EXPECT_EQ(agente, "6201 1");
    EXPECT_EQ(tabela, "100 Tabela Goiás");
    EXPECT_EQ(produto, "1001 Picanha bovina resfriada");
    EXPECT_EQ(anterior, "69,9000") << "the table price for the order's condition";
    EXPECT_EQ(liberado, "69,9000") << "the item's unit price";
    EXPECT_EQ(condicao, "28 28 dias");
    EXPECT_EQ(data, "16/03/2026") << "the order's emission date";
    EXPECT_TRUE(cabecalhoFechado);
    EXPECT_TRUE(precoAberto);
    EXPECT_TRUE(novoFechado);
    // The row keeps sequence keys where the editor showed codes: condition "28" is stored as 2 and
    // product "1001" as 1. After the keys come the previous price 69,9, the typed 67 and the
    // previous cost 52,3, then the two flags 1 and 0.
    EXPECT_EQ(Liberacao("CODIGO_EMPRESA || '|' || CODIGO_CLIENTE || '|' || CODIGO_REPRESENTANTE || '|' || SEQUENCIAL_TABELA_PRECO || '|' ||"
                        " SEQUENCIAL_CONDICAO_PAGAMENTO || '|' || SEQUENCIAL_PRODUTO || '|' || PRECO_ANTERIOR || '|' || PRECO_LIBERADO || '|' ||"
                        " PRECO_CUSTO_ANTERIOR || '|' || VENDA_LIBERADA || '|' || LIBERADO_PRECO_FORA_ALCADA"),
              "1|1|1|1|2|1|69,9|67|52,3|1|0");
}

// Three different prices keep the sources apart: 67 is saved first, 69,90 is the item's own price
// seen on reopening, and 68 is saved last.
TEST_F(LiberacaoPrecoPedidoTest, TheItemsReleaseIsOpenedAgainWithTheItemsPrice) {
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        Libera(e, [&](TF_LiberacaoPrecoDetalhe& d, db::Query& q) {
            q.FieldByName("Preço Liberado").SetValue(core::Variant(67.0));
            d.B_Grava->Click();
        });
        std::string liberado;
        bool editando = false;
        Libera(e, [&](TF_LiberacaoPrecoDetalhe& d, db::Query& q) {
            // Edit means an existing row was opened; a new release would be in an insert state.
            editando = q.State() == db::DataSetState::Edit;
            liberado = q.FieldByName("Preço Liberado").DisplayText();
            q.FieldByName("Preço Liberado").SetValue(core::Variant(68.0));
            d.B_Grava->Click();
        });
        EXPECT_TRUE(editando);
        EXPECT_EQ(liberado, "69,9000") << "the item's current unit price replaces the released one";
        EXPECT_TRUE(F_LiberacaoPrecoDetalhe->vLiberacaoTelaPedido.empty()) << "the hand-over is emptied afterwards";
        return ui::mrCancel;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    // The count proves that the second save updated the row, which a single value read through
    // Liberacao could not show.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.LIBERACAO_PRECO WHERE SEQUENCIAL_ITEM_PEDIDO = 10001").toInt64(), 1);
    EXPECT_EQ(Liberacao("PRECO_LIBERADO || '|' || PRECO_ANTERIOR"), "68|69,9");
}

TEST_F(LiberacaoPrecoPedidoTest, UnderATableSoldByUnitTheReleaseHasNoPaymentCondition) {
    exec("UPDATE ORVEK_VEN.TABELA_PRECO SET TIPO_PRECO = 'UN' WHERE SEQUENCIAL_TABELA_PRECO = 1");
    bool condicaoFechada = false;
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        Libera(e, [&](TF_LiberacaoPrecoDetalhe& d, db::Query& q) {
            condicaoFechada = d.DBEdit6->ReadOnly() && q.FieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").IsNull();
            q.FieldByName("Preço Liberado").SetValue(core::Variant(67.0));
            d.B_Grava->Click();
        });
        return ui::mrCancel;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    EXPECT_TRUE(condicaoFechada);
    // TO_CHAR is needed because NVL on a numeric column would try to turn 'vazia' into a number
    // and fail. The word also tells a stored null from a release that was never saved.
    EXPECT_EQ(Liberacao("NVL(TO_CHAR(SEQUENCIAL_CONDICAO_PAGAMENTO), 'vazia')"), "vazia");
}

TEST_F(LiberacaoPrecoPedidoTest, ATableNegotiatedPerItemTakesTheItemsQuantity) {
    exec("UPDATE ORVEK_VEN.TABELA_PRECO SET TIPO_QTDE_NEGOCIADA = 'I', VARIACAO_UNIDADE_VENDIDA = 1 WHERE SEQUENCIAL_TABELA_PRECO = 1");
    bool painel = false;
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        Libera(e, [&](TF_LiberacaoPrecoDetalhe& d, db::Query& q) {
            painel = d.pnlQuantidade->Visible() && !d.DBEdit9->Enabled();
            q.FieldByName("Preço Liberado").SetValue(core::Variant(68.0));
            d.B_Grava->Click();
        });
        return ui::mrCancel;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    EXPECT_TRUE(painel) << "the planned quantity shows, fixed by the order";
    // 69,90 x 0,98 = 68,502, kept with its third decimal and not rounded to cents.
    EXPECT_EQ(Liberacao("PESO_MINIMO_LIBERACAO || '|' || PRECO_ANTERIOR"), "20|68,502")
        << "the item's 20 boxes; the table price for them, with the product's 2 % discount";
}

TEST_F(LiberacaoPrecoPedidoTest, NoReleaseWhileAPlannedQuantityRemains) {
    exec("UPDATE ORVEK_VEN.PEDIDO SET QUANTIDADE_PREVISTA = 5000 WHERE SEQUENCIAL_PEDIDO = 1001");
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        // The answer is queued before the click, and no handler for the release editor is
        // registered, since the click should end at this message.
        script->Answer("Não é permitido lançar Liberação de Preço enquanto a quantidade restante for maior que zero", ui::mrOk);
        userClick(e.btnLiberarPrecoVenda);
        return ui::mrCancel;
    });
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.LIBERACAO_PRECO WHERE SEQUENCIAL_ITEM_PEDIDO = 10001").toInt64(), 0);
}


// Order 2001 of company 2 sells under table 100 "Tabela Rio Verde"; company 1 has a table 100
// of its own ("Tabela Goiás"). The release is made for the order's very table, so the order
// finds it again, and another desk reads it stored under that table.
TEST_F(LiberacaoPrecoPedidoTest, AReleaseOfACompanysTableNeverTakesAnotherCompanysTableOfTheSameNumber) {
    // The user gets company 2 before the list opens, so that the company can be chosen in the
    // combo below.
    exec("INSERT INTO ORVEK.EMPRESAS_PERMITIDAS (USERNAME, CODIGO_EMPRESA) VALUES ('VENDAS01', 2)");
    AbreLista();
    lista->ComboEmpresa->SetKeyValue(core::Variant(2));
    lista->ComboEmpresaCloseUp();
    std::string tabela;
    // Starts as Browse so that only a second opening that really ran can satisfy the check for
    // Edit.
    db::DataSetState reaberta = db::DataSetState::Browse;
    NoEditor("2001", [&](TF_DigitacaoPedidoDetalhe& e) {
        Libera(e,
               [&](TF_LiberacaoPrecoDetalhe& d, db::Query& q) {
                   tabela = q.FieldByName("Número Tabela").AsString() + " " + q.FieldByName("Tabela Preço").AsString();
                   q.FieldByName("Preço Liberado").SetValue(core::Variant(3.05));
                   d.B_Grava->Click();
               },
               10009);
        Libera(e,
               [&](TF_LiberacaoPrecoDetalhe& d, db::Query& q) {
                   // No price is typed this time, so the save stores just what the order handed
                   // over: the 3,05 of the first release gives way to the item's 3,2.
                   reaberta = q.State();
                   d.B_Grava->Click();
               },
               10009);
        return ui::mrCancel;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(tabela, "100 Tabela Rio Verde");
    EXPECT_EQ(reaberta, db::DataSetState::Edit) << "the order finds its release again";
    db::oracle::Result r = server->connect("ORVEK")->engine().run(
        "SELECT CODIGO_EMPRESA || '|' || SEQUENCIAL_TABELA_PRECO || '|' || PRECO_LIBERADO FROM ORVEK_VEN.LIBERACAO_PRECO"
        " WHERE SEQUENCIAL_ITEM_PEDIDO = 10009");
    ASSERT_EQ(r.rows.size(), 1u);
    // Company 2, table sequence 3, price 3,2. The sequence is what tells the two tables apart, as
    // both carry the number 100.
    EXPECT_EQ(r.rows.at(0).at(0).toString(), "2|3|3,2") << "reopened from the order: the item's unit price again";
}

}  // namespace
}  // namespace orderstest
