// The order editor's discount tab and the planned mix quantity, on the demo order 9500 (client
// 9500 of Goiás, agent 1, category 9500; the client's rule gives a fixed financial discount of 3
// up to 5).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "sales/editor/U_DigitacaoPedidoDetalhe.h"

using namespace orderstest;

namespace {

// Order 9500's only item counted in units, so the items' total quantity is `total`; the client's
// limits out of the way of the saves.
std::vector<std::string> TotalDosItens(double total) {
    return {"UPDATE ORVEK_VEN.ITEM_PEDIDO SET TIPO_UNIDADE_MEDIDA = 'U', QUANTIDADE = " + std::to_string(total) +
                " WHERE SEQUENCIAL_ITEM_PEDIDO = 9500",
            "UPDATE ORVEK_FIN.CLIENTE SET LIMITE_PEDIDO = NULL, BLOQUEIO_LIMITE = 0 WHERE CODIGO_CLIENTE = 9500"};
}

// The list negotiates a quantity per order; the item query reopened so its totals follow.
void ComMix(TF_DigitacaoPedidoDetalhe& e) {
    e.Lista().vExibirQtdeNegociadaMixProduto = 1;
    e.AbreItens();
}

}  // namespace

TEST_F(EditorTest, AValidSuframaWithoutARateForTheStateWritesAZeroDiscount) {
    exec("UPDATE ORVEK_FIN.CLIENTE SET SUFRAMA = 'SUF-9500', DATA_VALIDADE_SUFRAMA = TRUNC(SYSDATE) + 30 WHERE CODIGO_CLIENTE = 9500");
    exec("DELETE FROM ORVEK_VEN.ITEM_GRUPO_ICMS WHERE SEQUENCIAL_CATEGORIA_PEDIDO = 9500");
    NoEditor("9500", [&](TF_DigitacaoPedidoDetalhe& e) {
        db::Query& p = e.Pedido();
        if (p.State() == db::DataSetState::Browse) p.Edit();
        p.FieldByName("DESCONTO_PROMOCIONAL") = core::Variant(1.5);
        e.Visualiza_Descontos();
        EXPECT_FALSE(p.FieldByName("DESCONTO_PROMOCIONAL").IsNull()) << "a number, not a missing discount";
        EXPECT_DOUBLE_EQ(p.FieldByName("DESCONTO_PROMOCIONAL").AsFloat(), 0);
        p.Cancel();
        return ui::mrCancel;
    });
}

TEST_F(EditorTest, DiscountDisplayRules) {
    struct Caso {
        std::vector<std::string> preparo;
        bool aba;
        // Expected after the display: the three discounts (promotional, special, financial).
        double promocional, especial, financeiro;
        // Edits: visible and enabled (promotional, special, financial); the Suframa note.
        bool vePromo, habPromo, veEspecial, habEspecial, veFinanceiro, habFinanceiro, suframa;
        const char* why;
    };
    const char* semRegra = "DELETE FROM ORVEK_VEN.CONDICAO_DESCONTO_PEDIDO";
    const char* suframaValida = "UPDATE ORVEK_FIN.CLIENTE SET SUFRAMA = 'SUF-9500', DATA_VALIDADE_SUFRAMA = TRUNC(SYSDATE) + 30 WHERE CODIGO_CLIENTE = 9500";
    const Caso casos[] = {
        {{semRegra}, false, 1.5, 2, 1, true, true, true, true, true, true, false,
         "the agent may grant nothing and no rule: the tab is hidden and the discounts stay"},
        {{}, true, 0, 0, 3, false, true, false, true, true, false, false,
         "a fixed financial discount: forced to 3 and locked; the others hidden and zeroed"},
        {{"UPDATE ORVEK_VEN.CONDICAO_DESCONTO_PEDIDO SET DESCONTO_FINANCEIRO = 0",
          "UPDATE ORVEK_FIN.REPRESENTANTE SET DESCONTO_CONCEDIDO = 1 WHERE CODIGO_REPRESENTANTE = 1"},
         true, 0, 0, 1, false, true, false, true, true, true, false, "the agent may grant a financial discount: kept as typed"},
        {{suframaValida, "UPDATE ORVEK_VEN.ITEM_GRUPO_ICMS SET DESCONTO_SUFRAMA = 7 WHERE SEQUENCIAL_CATEGORIA_PEDIDO = 9500"}, true, 7, 0, 3,
         true, false, false, true, true, false, true, "a valid Suframa registration: the state's rate, locked, with the note"},
        {{suframaValida, "UPDATE ORVEK_VEN.ITEM_GRUPO_ICMS SET DESCONTO_SUFRAMA = 7 WHERE SEQUENCIAL_CATEGORIA_PEDIDO = 9500",
          "UPDATE ORVEK_VEN.CONDICAO_DESCONTO_PEDIDO SET DESCONTO_PROMOCIONAL = 2.5"},
         true, 2.5, 0, 3, true, false, false, true, true, false, true, "a promotional discount of the rule replaces the Suframa rate"},
        {{semRegra, "UPDATE ORVEK_FIN.CLIENTE SET SUFRAMA = 'SUF-9500', DATA_VALIDADE_SUFRAMA = TRUNC(SYSDATE) - 5 WHERE CODIGO_CLIENTE = 9500"},
         false, 1.5, 2, 1, true, true, true, true, true, true, false, "a Suframa registration expired before the emission counts as none"},
        {{"UPDATE ORVEK_FIN.CLIENTE SET PERMITIR_DESCONTO_ESPECIAL = 1 WHERE CODIGO_CLIENTE = 9500",
          "UPDATE ORVEK_FIN.REPRESENTANTE SET DESCONTO_ESPECIAL = 1, DESCONTO_PROMOCIONAL = 1 WHERE CODIGO_REPRESENTANTE = 1"},
         true, 1.5, 2, 3, true, true, true, true, true, false, false, "special and promotional allowed: kept as typed and editable"},
        {{"UPDATE ORVEK_FIN.CLIENTE SET PERMITIR_DESCONTO_ESPECIAL = 1 WHERE CODIGO_CLIENTE = 9500",
          "UPDATE ORVEK_FIN.REPRESENTANTE SET DESCONTO_ESPECIAL = 1 WHERE CODIGO_REPRESENTANTE = 1",
          "UPDATE ORVEK_VEN.CONDICAO_DESCONTO_PEDIDO SET DESCONTO_ESPECIAL = 4"},
         true, 0, 4, 3, false, true, true, false, true, false, false, "a fixed special discount: forced and locked"},
        {{"UPDATE ORVEK_FIN.REPRESENTANTE SET DESCONTO_ESPECIAL = 1 WHERE CODIGO_REPRESENTANTE = 1"}, true, 0, 0, 3, false, true, false, true,
         true, false, false, "the agent may grant a special discount but the client may not receive one"},
        {{"AGENTE 99"}, false, 1.5, 2, 1, true, true, true, true,
         true, true, false, "an agent the query does not find (no row): the tab is hidden"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.why);
        exec("UPDATE ORVEK_VEN.PEDIDO SET DESCONTO_PROMOCIONAL = 1.5, DESCONTO_ESPECIAL = 2, DESCONTO_DUPLICATA = 1 WHERE SEQUENCIAL_PEDIDO = 9500");
        bool semAgente = false;  // the order's agent changed on screen to one that does not exist
        for (const std::string& s : c.preparo) {
            if (s == "AGENTE 99")
                semAgente = true;
            else
                exec(s);
        }
        NoEditor("9500", [&](TF_DigitacaoPedidoDetalhe& e) {
            db::Query& p = e.Pedido();
            if (p.State() == db::DataSetState::Browse) p.Edit();
            // The discounts as the case starts them (the show may have run the display already).
            p.FieldByName("DESCONTO_PROMOCIONAL") = core::Variant(1.5);
            p.FieldByName("DESCONTO_ESPECIAL") = core::Variant(2.0);
            p.FieldByName("DESCONTO_DUPLICATA") = core::Variant(1.0);
            if (semAgente) p.FieldByName("CODIGO_REPRESENTANTE") = core::Variant(99);
            e.Visualiza_Descontos();
            EXPECT_EQ(e.TabSheet1->TabVisible(), c.aba);
            EXPECT_DOUBLE_EQ(p.FieldByName("DESCONTO_PROMOCIONAL").AsFloat(), c.promocional);
            EXPECT_DOUBLE_EQ(p.FieldByName("DESCONTO_ESPECIAL").AsFloat(), c.especial);
            EXPECT_DOUBLE_EQ(p.FieldByName("DESCONTO_DUPLICATA").AsFloat(), c.financeiro);
            if (c.aba) {
                EXPECT_EQ(e.DBEdit2->Visible(), c.vePromo);
                EXPECT_EQ(e.Label14->Visible(), c.vePromo);
                EXPECT_EQ(e.DBEdit2->Enabled(), c.habPromo);
                EXPECT_EQ(e.DBEdit7->Visible(), c.veEspecial);
                EXPECT_EQ(e.Label21->Visible(), c.veEspecial);
                EXPECT_EQ(e.DBEdit7->Enabled(), c.habEspecial);
                EXPECT_EQ(e.DBEdit8->Visible(), c.veFinanceiro);
                EXPECT_EQ(e.Label22->Visible(), c.veFinanceiro);
                EXPECT_EQ(e.DBEdit8->Enabled(), c.habFinanceiro);
                EXPECT_EQ(e.Label34->Visible(), c.suframa);
            }
            p.Cancel();
            return ui::mrCancel;
        });
        exec("DELETE FROM ORVEK_VEN.CONDICAO_DESCONTO_PEDIDO");
        exec("INSERT INTO ORVEK_VEN.CONDICAO_DESCONTO_PEDIDO (ID_CONDICAO_DESCONTO_PEDIDO, CODIGO_CLIENTE, DESCONTO_FINANCEIRO, DESCONTO_FINANCEIRO_ATE)"
             " VALUES (9500, 9500, 3, 5)");
        exec("UPDATE ORVEK_FIN.CLIENTE SET SUFRAMA = NULL, DATA_VALIDADE_SUFRAMA = NULL, PERMITIR_DESCONTO_ESPECIAL = 0 WHERE CODIGO_CLIENTE = 9500");
        exec("UPDATE ORVEK_FIN.REPRESENTANTE SET DESCONTO_ESPECIAL = 0, DESCONTO_PROMOCIONAL = 0, DESCONTO_CONCEDIDO = 0");
        exec("UPDATE ORVEK_VEN.ITEM_GRUPO_ICMS SET DESCONTO_SUFRAMA = 0");
    }
}

TEST_F(EditorTest, AnInvoicedOrderKeepsItsDiscountsAndTheMaximaReachTheHeaderRules) {
    exec("UPDATE ORVEK_VEN.PEDIDO SET DESCONTO_DUPLICATA = 1 WHERE SEQUENCIAL_PEDIDO = 9500");
    exec("UPDATE ORVEK_VEN.CONDICAO_DESCONTO_PEDIDO SET DESCONTO_PROMOCIONAL_ATE = 2, DESCONTO_ESPECIAL_ATE = 1");
    NoEditor("9500", [&](TF_DigitacaoPedidoDetalhe& e) {
        db::Query& p = e.Pedido();
        if (p.State() == db::DataSetState::Browse) p.Edit();
        p.FieldByName("DESCONTO_DUPLICATA") = core::Variant(1.0);
        p.FieldByName("SITUACAO") = core::Variant(std::string("F"));
        e.Visualiza_Descontos();
        EXPECT_TRUE(e.TabSheet1->TabVisible());
        EXPECT_TRUE(e.DBEdit8->Visible());
        EXPECT_FALSE(e.DBEdit8->Enabled()) << "the edits still follow the rules";
        EXPECT_DOUBLE_EQ(p.FieldByName("DESCONTO_DUPLICATA").AsFloat(), 1) << "nothing written into an invoiced order";
        EXPECT_DOUBLE_EQ(e.promocional_ate, 2);
        EXPECT_DOUBLE_EQ(e.especial_ate, 1);
        EXPECT_DOUBLE_EQ(e.financeiro_ate, 5);
        p.Cancel();
        p.Edit();
        e.Visualiza_Descontos();
        EXPECT_DOUBLE_EQ(p.FieldByName("DESCONTO_DUPLICATA").AsFloat(), 3);
        // The header refuses a financial discount above the maximum the display stored.
        p.FieldByName("DESCONTO_DUPLICATA") = core::Variant(5.5);
        script->Answer("O desconto financeiro informado é maior que o desconto financeiro máximo permitido.", ui::mrOk);
        userClick(e.B_Grava);
        EXPECT_TRUE(e.IsModal());
        return ui::mrCancel;
    });
    EXPECT_DOUBLE_EQ(Coluna(9500, "DESCONTO_DUPLICATA").toDouble(), 1);
}

TEST_F(EditorTest, PlannedMixQuantityRemainder) {
    struct Caso {
        double prevista, totalItens, restante;
        const char* why;
    };
    const Caso casos[] = {
        {1000, 999.5, 0, "999.5 rounds to 1000 (ties to even)"},
        {1000, 998.5, 2, "998.5 rounds to 998 (ties to even)"},
        {500, 620, 0, "more than planned: 0, not -120"},
        {0, 10, 0, "nothing planned"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.why);
        for (const std::string& s : TotalDosItens(c.totalItens)) exec(s);
        NoEditor("9500", [&](TF_DigitacaoPedidoDetalhe& e) {
            ComMix(e);
            db::Query& p = e.Pedido();
            if (p.State() == db::DataSetState::Browse) p.Edit();
            p.FieldByName("QUANTIDADE_PREVISTA") = core::Variant(c.prevista);
            e.edtQuantidadePrevistaExit();
            EXPECT_DOUBLE_EQ(p.FieldByName("RESTANTE_MIX_PRODUTO").AsFloat(), c.restante);
            EXPECT_EQ(e.QuantidadePrevista_OK, c.prevista > 0);
            p.Cancel();
            e.Lista().vExibirQtdeNegociadaMixProduto = 0;
            return ui::mrCancel;
        });
    }
}

// Closing runs the planned quantity's exit before its check: a planned quantity typed and not
// left has its remainder worked out, and the check refuses the close while items fall short.
TEST_F(EditorTest, ClosingRunsThePlannedQuantitysExitBeforeItsCheck) {
    for (const std::string& s : TotalDosItens(10)) exec(s);
    const std::string aviso = "Atenção! O Total de itens do Pedido não atingiu a quantidade Prevista! Ajuste a Quantidade Prevista para "
                              "realizar o Fechamento do Pedido!";
    NoEditor("9500", [&](TF_DigitacaoPedidoDetalhe& e) {
        ComMix(e);
        db::Query& p = e.Pedido();
        if (p.State() == db::DataSetState::Browse) p.Edit();
        p.FieldByName("QUANTIDADE_PREVISTA") = core::Variant(40.0);
        p.FieldByName("RESTANTE_MIX_PRODUTO") = core::Variant(99.0);  // as typed: the exit has not run
        script->Answer(aviso, ui::mrOk);
        userClick(e.B_FecharPedido);
        EXPECT_EQ(script->Last().text, aviso);
        EXPECT_DOUBLE_EQ(p.FieldByName("RESTANTE_MIX_PRODUTO").AsFloat(), 30) << "the exit ran before the check";
        p.Cancel();
        e.Lista().vExibirQtdeNegociadaMixProduto = 0;
        return ui::mrCancel;
    });
    EXPECT_EQ(Coluna(9500, "FECHADO").toInt(), 0);
}

TEST_F(EditorTest, TheCalculationAsksWhileAQuantityRemainsAndPricesTheItemsForTheWholeOrder) {
    struct Caso {
        int resposta;
        double prevista;        // QUANTIDADE_PREVISTA stored afterwards
        double valorUnitario;   // the item's price afterwards
        const char* why;
    };
    const Caso casos[] = {
        {ui::mrNo, 1000, 30, "declined: no change and no message"},
        {ui::mrYes, 970, 35, "accepted: the planned quantity becomes the items' rounded total, the item takes the table's minimum"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.why);
        exec("UPDATE ORVEK_VEN.PEDIDO SET QUANTIDADE_PREVISTA = 1000 WHERE SEQUENCIAL_PEDIDO = 9500");
        exec("UPDATE ORVEK_VEN.ITEM_PEDIDO SET VALOR_UNITARIO = 30, VALOR_UNITARIO_MINIMO = 28 WHERE SEQUENCIAL_ITEM_PEDIDO = 9500");
        for (const std::string& s : TotalDosItens(970.4)) exec(s);
        NoEditor("9500", [&](TF_DigitacaoPedidoDetalhe& e) {
            ComMix(e);
            e.gbQtdeNegociadaMixProduto->SetVisible(true);
            e.btnCalcular->SetEnabled(true);
            EXPECT_DOUBLE_EQ(e.Pedido().FieldByName("RESTANTE_MIX_PRODUTO").AsFloat(), 30);
            script->Answer("ATENÇÃO! A Quantidade Prevista Negociada não foi atingida. Deseja atualizar a quantidade prevista e prosseguir?\n"
                           "(Obs: O Valor Unitário Mínimo será calculado com base na nova quantidade prevista).",
                           c.resposta);
            e.btnCalcular->Click();
            EXPECT_EQ(script->Last().type, ui::MsgDlgType::Confirmation);
            if (c.resposta == ui::mrYes) {
                EXPECT_DOUBLE_EQ(e.Pedido().FieldByName("RESTANTE_MIX_PRODUTO").AsFloat(), 0);
                EXPECT_DOUBLE_EQ(e.Q_Item_Pedido.FieldByName("VALOR_UNITARIO").AsFloat(), c.valorUnitario) << "the grid shows the new price";
            }
            if (e.Pedido().State() != db::DataSetState::Browse) e.Pedido().Cancel();
            e.Lista().vExibirQtdeNegociadaMixProduto = 0;
            return ui::mrCancel;
        });
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
        EXPECT_DOUBLE_EQ(Coluna(9500, "QUANTIDADE_PREVISTA").toDouble(), c.prevista);
        EXPECT_DOUBLE_EQ(scalar("SELECT VALOR_UNITARIO FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 9500").toDouble(), c.valorUnitario);
        if (c.resposta == ui::mrYes) {
            EXPECT_DOUBLE_EQ(scalar("SELECT VALOR_UNITARIO_MINIMO FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 9500").toDouble(), 35);
        }
    }
}
