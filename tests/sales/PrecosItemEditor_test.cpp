// The item editor's prices as the user meets them, on the demo order 9101 (agent 1, table 1,
// client 1): leaving the product of a new item prices it with its caption and proposes the
// commission; showing an existing item sets the price rights and shows the commission.
#include "ItemEditorRunFixture.h"
#include "framework/C_PesquisaGlobal5.h"

namespace orderstest {
namespace {

class PrecosItemEditor : public ItemEditorRunTest {
protected:
    void SetUp() override {
        ItemEditorRunTest::SetUp();
        F_PesquisaGlobal5 = ui::CreateForm<TF_PesquisaGlobal5>(&app);
        exec("UPDATE ORVEK_VEN.PARAMETROS SET ALTERA_COMISSAO_ITEM_PEDIDO = 1");
        exec("UPDATE ORVEK_RH.FUNCIONARIO SET PERMITE_VISUALIZAR_COMISSAO = 1, MODO_ALTERACAO_COMISSAO = 1 WHERE USERNAME = 'VENDAS01'");
    }
    void TearDown() override {
        delete F_PesquisaGlobal5;
        F_PesquisaGlobal5 = nullptr;
        ItemEditorRunTest::TearDown();
    }
};

TEST_F(PrecosItemEditor, LeavingTheProductOfANewItemPricesItAndProposesTheCommission) {
    exec("UPDATE ORVEK_VEN.TABELA_PRECO SET ID_TIPO_TABELA = 9201 WHERE SEQUENCIAL_TABELA_PRECO = 1");
    exec("INSERT INTO ORVEK_VEN.PROMOCAO_PRECO (ID_PROMOCAO_PRECO, CODIGO_EMPRESA, SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_PRODUTO, PRECO,"
         " DATA_INICIO, DATA_FIM) VALUES (9201, 1, 1, 9101, 26.12345, TRUNC(SYSDATE) - 3650, NULL)");
    bool rodou = false;
    NoItem("9101", 0, [&](TF_DigitacaoPedidoDetalheProduto& ed) {
        rodou = true;
        EXPECT_FALSE(ed.AlteraPreco) << "a fixed-price table";
        EXPECT_EQ(ed.lb_descricao_preco->Caption(), "");
        EXPECT_FALSE(ed.DBEdit1->Visible()) << "no commission before a product";
        Foca(ed, ed.Codigo_Produto);
        Digita(ed.Codigo_Produto, "9101");
        ASSERT_TRUE(Foca(ed, ed.DBEdit2));
        EXPECT_DOUBLE_EQ(ed.Item().FieldByName("VALOR_UNITARIO").AsFloat(), 26.1235)
            << "the promotion, kept by its column at four decimals (the database rounds the half away)";
        EXPECT_EQ(ed.lb_descricao_preco->Caption(), "(*Preço Promocional*) - Valor Tabela: 28,0000");
        EXPECT_DOUBLE_EQ(ed.v_preco_tabela, 28);
        EXPECT_DOUBLE_EQ(ed.Item().FieldByName("COMISSAO").AsFloat(), 2.5);
        EXPECT_DOUBLE_EQ(ed.OldComissao, 2.5);
        EXPECT_TRUE(ed.DBEdit1->Visible());
    });
    EXPECT_TRUE(rodou);
}

TEST_F(PrecosItemEditor, ShowingAnExistingItemSetsThePriceRightsAndTheCommission) {
    bool rodou = false;
    NoItem("9101", 9111, [&](TF_DigitacaoPedidoDetalheProduto& ed) {
        rodou = true;
        EXPECT_TRUE(ed.AlteraPreco) << "table 1 has no kind";
        EXPECT_DOUBLE_EQ(ed.vSequencialTabelaPreco, 1);
        EXPECT_FALSE(ed.pnlTabelaPreco->Visible()) << "one price table per order";
        EXPECT_EQ(ed.lb_descricao_preco->Caption(), "");
        EXPECT_TRUE(ed.DBEdit1->Visible()) << "the company lets the item's commission change";
        EXPECT_FALSE(ed.TabSheet3->TabVisible()) << "no billing criteria";
    });
    EXPECT_TRUE(rodou);
}

TEST_F(PrecosItemEditor, LeavingThePriceOfAnExistingItemSavesItUnlessTheCommissionIsShown) {
    struct Caso {
        bool comissao;
        double gravado;
        const char* why;
    };
    const Caso casos[] = {
        {true, 30, "the commission edit is shown: the user goes on to it"},
        {false, 31.5, "saved and closed; a user who may not raise the commission keeps the stored one"},
    };
    for (const Caso& c : casos) {
        exec(std::string("UPDATE ORVEK_VEN.PARAMETROS SET ALTERA_COMISSAO_ITEM_PEDIDO = ") + (c.comissao ? "1" : "0"));
        NoItem("9101", 9111, [&](TF_DigitacaoPedidoDetalheProduto& ed) {
            EXPECT_EQ(ed.DBEdit1->Visible(), c.comissao) << c.why;
            Foca(ed, ed.DBEdit3);
            Digita(ed.DBEdit3, "31,5");
            Foca(ed, ed.DBEdit2);
            EXPECT_EQ(ed.ModalResult() != ui::mrNone, !c.comissao) << c.why;
        });
        EXPECT_DOUBLE_EQ(scalar("SELECT VALOR_UNITARIO FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 9111").toDouble(),
                         c.gravado)
            << c.why;
        ASSERT_FALSE(HasFailure()) << c.why;
    }
}

}  // namespace
}  // namespace orderstest
