// The item posting rules of the order editor, one case per rule: demo order 9401 opened from the
// list, an item posted straight on the editor's item query (no item editor open), the message
// the rule shows, and what reached the database and the order's in-memory total.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "frame/Rotinas.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Dialogs.h"

namespace orderstest {
namespace {

struct CasoGrava {
    const char* why;
    std::vector<std::string> antes;    // SQL before the editor opens
    std::vector<std::string> durante;  // SQL after it opened, before the post
    long alterar;                      // 0: a new item; else the key of the stored item altered
    std::function<void(TF_DigitacaoPedidoDetalhe&, db::Query&)> item;
    std::string mensagem;              // the rule's message ("" when the post goes through)
    bool excecao = false;              // raised rather than shown
    bool grava = false;                // the message is a notice and the post goes through
};

void PrintTo(const CasoGrava& c, std::ostream* os) { *os << c.why; }

class ItensGravaTest : public EditorTest, public ::testing::WithParamInterface<CasoGrava> {};

void Campo(db::Query& q, const char* c, const core::Variant& v) { q.FieldByName(c) = v; }

// A new item of product 9401 by unit: 5 boxes of 20 kg at the table price.
void ItemValido(db::Query& it) {
    Campo(it, "CODIGO_PRODUTO", 9401);
    Campo(it, "QUANTIDADE", 5);
    Campo(it, "VALOR_UNITARIO", 32.5);
    Campo(it, "VALOR_TOTAL", 3250);
    Campo(it, "TIPO_UNIDADE_MEDIDA", "UN");
}

TEST_P(ItensGravaTest, EachRuleShowsItsMessageAndAnAbortedPostLeavesTheOrderTotal) {
    const CasoGrava& c = GetParam();
    SCOPED_TRACE(c.why);
    for (const auto& s : c.antes) exec(s);
    const long itensAntes = scalar("SELECT COUNT(*) FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9401").toInt();
    bool gravou = false;
    std::string erro;
    NoEditor("9401", [&](TF_DigitacaoPedidoDetalhe& e) {
        for (const auto& s : c.durante) exec(s);
        db::Query& it = e.Q_Item_Pedido;
        db::Query& p = lista->MainTable;
        const double totalAntes = p.FieldByName("VALOR_TOTAL").AsFloat();
        if (c.alterar) {
            EXPECT_TRUE(it.Locate("SEQUENCIAL_ITEM_PEDIDO", c.alterar));
            it.Edit();
        } else {
            it.Insert();
            ItemValido(it);
        }
        if (c.item) c.item(e, it);
        const double valorItem = it.FieldByName("VALOR_TOTAL").AsFloat() - (c.alterar ? it.FieldByName("VALOR_TOTAL").OldValue().toDouble() : 0);
        if (!c.mensagem.empty() && !c.excecao) script->Answer(c.mensagem.substr(0, c.mensagem.find('\r')), ui::mrOk);
        try {
            it.Post();
            gravou = true;
        } catch (const core::Abort&) {
        } catch (const core::Exception& ex) {
            erro = ex.what();
        }
        if (gravou) {
            EXPECT_NEAR(p.FieldByName("VALOR_TOTAL").AsFloat(), totalAntes + ArredondaValor(2, valorItem), 0.001)
                << "a post adds the item's change to the order";
        } else {
            EXPECT_NE(it.State(), db::DataSetState::Browse) << "the row stays in editing";
            EXPECT_DOUBLE_EQ(p.FieldByName("VALOR_TOTAL").AsFloat(), totalAntes) << "a refused post leaves the order's total";
            it.Cancel();
        }
        return ui::mrCancel;
    });
    if (c.mensagem.empty() || c.grava) {
        EXPECT_TRUE(gravou);
    } else {
        EXPECT_FALSE(gravou);
        if (c.excecao) {
            EXPECT_EQ(erro, c.mensagem);
        }
    }
    if (!c.alterar) {
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9401").toInt(), itensAntes + (gravou ? 1 : 0));
    }
}

const CasoGrava kCasos[] = {
    {"a valid new item goes through", {}, {}, 0, nullptr, ""},
    {"the item-count limit counts the stored items", {"UPDATE ORVEK.CONFIG_ORVEK SET LIMITE_ITENS_PEDIDO = 2"}, {}, 0, nullptr,
     "Quantidade de itens maior que a quantidade permitida."},
    {"the item-count limit leaves room for one more", {"UPDATE ORVEK.CONFIG_ORVEK SET LIMITE_ITENS_PEDIDO = 3"}, {}, 0, nullptr, ""},
    {"a shipped item keeps its shipping form",
     {"INSERT INTO ORVEK_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO) VALUES (9401, 9411)"}, {}, 9411,
     [](TF_DigitacaoPedidoDetalhe&, db::Query& it) { Campo(it, "MODO_EMBARQUE", "B"); },
     "Existe Expedição efetuada para este item!\rFaça o estorno para poder alterar a \"Forma de Expedição\"!", true},
    {"a zero quantity", {}, {}, 0, [](TF_DigitacaoPedidoDetalhe&, db::Query& it) { Campo(it, "QUANTIDADE", 0); },
     "Valor inválido para o campo quantidade.\rValor informado: 0"},
    {"a product of a line the agent does not sell", {"DELETE FROM ORVEK_VEN.LINHA_REPRESENTANTE WHERE SEQUENCIAL_LINHA = 2"}, {}, 0,
     [](TF_DigitacaoPedidoDetalhe&, db::Query& it) { Campo(it, "CODIGO_PRODUTO", 9403); },
     "Este produto pertence a uma linha que não está liberada para o agente.\rVerifique as preferências do cadastro do agente."},
    {"a product deleted meanwhile", {}, {"DELETE FROM ORVEK_VEN.PRODUTO WHERE SEQUENCIAL_PRODUTO = 9402"}, 0,
     [](TF_DigitacaoPedidoDetalhe&, db::Query& it) { Campo(it, "CODIGO_PRODUTO", 9402); },
     "Este produto pertence a uma linha que não está liberada para o agente."},
    {"a product without net weight", {"UPDATE ORVEK_VEN.PRODUTO SET PESO_LIQUIDO = 0 WHERE SEQUENCIAL_PRODUTO = 9401"}, {}, 0, nullptr,
     "Produto sem Peso Líquido Cadastrado!"},
    {"a product the table does not release",
     {"INSERT INTO ORVEK_VEN.ITEM_PRECO_VARIACAO (SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_PRODUTO, VENDA_LIBERADA) VALUES (1, 9401, 0)"}, {}, 0,
     nullptr, "Este produto não está liberado na tabela de preço ! "},
    {"below the FIFO campaign's price",
     {"INSERT INTO ORVEK_VEN.CAMPANHA_FIFO (ID_CAMPANHA_FIFO, CODIGO_EMPRESA, DESCRICAO) VALUES (9401, 1, 'Queima cupim')",
      "INSERT INTO ORVEK_VEN.CAMPANHA_FIFO_ITEM (ID_CAMPANHA_FIFO, SEQUENCIAL_PRODUTO, PRECO_FIFO) VALUES (9401, 9401, 31.5)"},
     {}, 0,
     [](TF_DigitacaoPedidoDetalhe&, db::Query& it) {
         Campo(it, "ID_CAMPANHA_FIFO", 9401);
         Campo(it, "VALOR_UNITARIO", 30.9999);
     },
     "Valor unitário não pode ser menor que o valor cadastrado na Campanha Fifo (R$ 31,5000 ) !"},
    {"below the table's minimum", {}, {}, 0, [](TF_DigitacaoPedidoDetalhe&, db::Query& it) { Campo(it, "VALOR_UNITARIO", 29.9949); },
     "Valor unitário não pode ser menor que 30,0000 !"},
    {"a price that rounds to the minimum passes", {}, {}, 0,
     [](TF_DigitacaoPedidoDetalhe&, db::Query& it) { Campo(it, "VALOR_UNITARIO", 29.99996); }, ""},
    {"above the table's maximum", {}, {}, 0, [](TF_DigitacaoPedidoDetalhe&, db::Query& it) { Campo(it, "VALOR_UNITARIO", 45.5); },
     "O valor máximo permitido é de R$ 45,0000"},
    {"a maximum of 0 refuses every positive price", {"UPDATE ORVEK_VEN.ITEM_PRECO SET PRECO_MAXIMO = 0 WHERE SEQUENCIAL_PRODUTO = 9401"}, {},
     0, nullptr, "O valor máximo permitido é de R$ 0,0000"},
    {"above the maximum with an approval category under METODO_O goes on with the notice",
     {"UPDATE ORVEK.CONFIG_ORVEK SET CALCULO_FATURAMENTO = 'METODO_O'",
      "UPDATE ORVEK_VEN.CATEGORIA_PEDIDO SET NECESSITA_APROVACAO = 'S' WHERE SEQUENCIAL_CATEGORIA_PEDIDO = 1"},
     {}, 0,
     [](TF_DigitacaoPedidoDetalhe&, db::Query& it) {
         Campo(it, "VALOR_UNITARIO", 45.5);
         Campo(it, "VALOR_TOTAL", 4550);
     },
     "O valor máximo permitido é de R$ 45,0000. O Pedido será enviado para Aprovação!", false, true},
    {"below the table with the closed-price parameter: no minimum",
     {"UPDATE ORVEK_VEN.PARAMETROS SET ITEM_PEDIDO_ABAIXO_TABELA = 1 WHERE CODIGO_EMPRESA = 1"}, {}, 0,
     [](TF_DigitacaoPedidoDetalhe&, db::Query& it) {
         Campo(it, "VALOR_UNITARIO", 12.34567);
         Campo(it, "VALOR_TOTAL", 1234.57);
     },
     ""},
    {"a zero unit price", {"UPDATE ORVEK_VEN.PARAMETROS SET ITEM_PEDIDO_ABAIXO_TABELA = 1 WHERE CODIGO_EMPRESA = 1"}, {}, 0,
     [](TF_DigitacaoPedidoDetalhe&, db::Query& it) { Campo(it, "VALOR_UNITARIO", 0); }, "O item está com o valor unitário zerado. Verifique!"},
    {"a billing unit the product does not convert to", {}, {}, 0,
     [](TF_DigitacaoPedidoDetalhe&, db::Query& it) { Campo(it, "UNIDADE_MEDIDA_FATURAMENTO", "CX"); },
     "Unidade de Medida não permitida! É preciso cadastrar esta unidade de medida nas conversões de unidade do cadastro de produto."},
    {"a billing unit the product converts to", {}, {}, 0,
     [](TF_DigitacaoPedidoDetalhe&, db::Query& it) { Campo(it, "UNIDADE_MEDIDA_FATURAMENTO", "UN"); }, ""},
    {"an order made by grouping keeps its items",
     {"UPDATE ORVEK.CONFIG_ORVEK SET UTILIZA_PEDIDO_PLATAFORMA = '1'",
      "INSERT INTO ORVEK_VEN.DISTRIBUICAO_PEDIDO (ID_DISTRIBUICAO_PEDIDO, SEQUENCIAL_PEDIDO) VALUES (9401, 9401)"},
     {}, 9411,
     [](TF_DigitacaoPedidoDetalhe&, db::Query& it) {
         Campo(it, "QUANTIDADE", 8);
         Campo(it, "VALOR_TOTAL", 5200);
     },
     "Alteração não permitida! Este Pedido foi gerado pelo Agrupamento de Pedidos. É necessário Desfazer o Agrupamento para efetuar a "
     "alteração!"},
    {"an order invoiced meanwhile", {}, {"UPDATE ORVEK_VEN.PEDIDO SET SITUACAO = 'F' WHERE SEQUENCIAL_PEDIDO = 9401"}, 0, nullptr,
     "Alteração não permitida! O Pedido já foi faturado!"},
    {"more items than an invoice of a 5860 company holds",
     {"UPDATE ORVEK.CONFIG_ORVEK SET CODIGO_PAIS_EMPRESA = 5860, TOTAL_ITENS_NOTA = 2"}, {}, 0, nullptr,
     "Este pedido excedeu o total de 2 itens! Por favor, gere um novo pedido! "},
    {"the items per invoice do not limit another country", {"UPDATE ORVEK.CONFIG_ORVEK SET TOTAL_ITENS_NOTA = 2"}, {}, 0, nullptr, ""},
    {"the client requires its purchase-order line", {"UPDATE ORVEK_FIN.CLIENTE SET EXIGE_INF_PEDIDO_COMPRA_XML = 1 WHERE CODIGO_CLIENTE = 1"},
     {}, 0, nullptr, "ATENÇÃO! É obrigatório informar o Item Pedido Cliente. Por favor verifique!"},
    {"the client requires its product code", {"UPDATE ORVEK_FIN.CLIENTE SET EXIGE_INF_PEDIDO_COMPRA_XML = 1 WHERE CODIGO_CLIENTE = 1"}, {}, 0,
     [](TF_DigitacaoPedidoDetalhe&, db::Query& it) { Campo(it, "CODIGO_ITEM_PEDIDO_CLIENTE", 3); },
     "ATENÇÃO! É obrigatório informar o Código Produto Cliente. Por favor verifique!"},
    {"a manual shipping of a category that requires the auxiliary quantity", {}, {}, 0,
     [](TF_DigitacaoPedidoDetalhe& e, db::Query& it) {
         e.vExigeInfQtdeAuxiliar = 1;
         Campo(it, "MODO_EMBARQUE", "B");
     },
     "ATENÇÃO! É obrigatório informar a Quantidade Auxiliar. Por favor verifique!"},
    {"altering to a lower total skips the credit checks and lowers the order's total", {}, {}, 9411,
     [](TF_DigitacaoPedidoDetalhe&, db::Query& it) {
         Campo(it, "QUANTIDADE", 4);
         Campo(it, "VALOR_TOTAL", 2600);
     },
     ""},
};

INSTANTIATE_TEST_SUITE_P(Regras, ItensGravaTest, ::testing::ValuesIn(kCasos));

// What a successful post derives and stores: the product key, the table prices, the shipped
// state, the stored unit code, the unit price cut to four decimals by the database.
TEST_F(EditorTest, APostedItemStoresWhatTheRulesDerive) {
    exec("UPDATE ORVEK_VEN.PARAMETROS SET ITEM_PEDIDO_ABAIXO_TABELA = 1 WHERE CODIGO_EMPRESA = 1");
    long chave = 0;
    NoEditor("9401", [&](TF_DigitacaoPedidoDetalhe& e) {
        db::Query& it = e.Q_Item_Pedido;
        it.Insert();
        chave = it.FieldByName("SEQUENCIAL_ITEM_PEDIDO").AsInteger();
        ItemValido(it);
        Campo(it, "VALOR_UNITARIO", 12.34567);
        Campo(it, "MODO_EMBARQUE", "B");
        Campo(it, "VALOR_TOTAL", 1234.57);
        it.Post();
        EXPECT_EQ(it.FieldByName("TIPO_UNIDADE_MEDIDA").AsString(), "U");
        return ui::mrCancel;
    });
    auto col = [&](const std::string& c) {
        return scalar("SELECT " + c + " FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = " + std::to_string(chave));
    };
    EXPECT_EQ(col("SEQUENCIAL_PRODUTO").toInt(), 9401);
    EXPECT_EQ(col("TIPO_UNIDADE_MEDIDA").toString(), "U");
    EXPECT_DOUBLE_EQ(col("VALOR_UNITARIO").toDouble(), 12.3456) << "cut, not rounded";
    EXPECT_DOUBLE_EQ(col("VALOR_UNITARIO_TABELA").toDouble(), 30) << "the closed price keeps the table's minimum";
    EXPECT_DOUBLE_EQ(col("QUANTIDADE_ORIGINAL").toDouble(), 5);
    EXPECT_EQ(col("EXPEDIDO").toInt(), 1) << "a manual shipping counts as shipped";
    EXPECT_EQ(col("DESATIVAR_CONTRATO").toInt(), 0);
    EXPECT_DOUBLE_EQ(col("ACRESCIMO_FINANCEIRO").toDouble(), 0) << "an empty surcharge is stored as 0";
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

// The client rounds ties to the even neighbour; the database's ROUND rounds them away from zero.
TEST_F(EditorTest, RoundingTiesToEvenOnTheClientAndAwayFromZeroInTheDatabase) {
    struct Caso {
        double valor;
        int casas;
        double cliente, banco;
        const char* why;
    };
    const Caso casos[] = {
        {0.125, 2, 0.12, 0.13, "a tie below an even digit"},
        {0.375, 2, 0.38, 0.38, "a tie above an odd digit: both go up"},
        {2.625, 2, 2.62, 2.63, "a tie with units"},
        {-0.125, 2, -0.12, -0.13, "a negative tie"},
        {0.03125, 4, 0.0312, 0.0313, "four decimals"},
        {12.34567, 4, 12.3457, 12.3457, "no tie"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.why);
        EXPECT_DOUBLE_EQ(ArredondaValor(c.casas, c.valor), c.cliente);
        EXPECT_DOUBLE_EQ(scalar("SELECT ROUND(" + std::to_string(c.valor) + ", " + std::to_string(c.casas) + ") FROM DUAL").toDouble(), c.banco);
    }
    EXPECT_DOUBLE_EQ(TruncaCasasDecimais(4, 12.34567), 12.3456);
}

// The credit limits of a new item (client 1 may buy 100 per order or per day; the item is
// 3.250,00): a card-paid order skips the credit and per-order limits, never the per-day one,
// whose kind the posting rules read from the client themselves; any other order has the client
// read with its credit figures.
TEST_F(EditorTest, ANewItemOverTheClientsLimitIsRefusedByTheLimitOfItsKind) {
    struct Caso {
        const char* especie;
        const char* tipoLimite;
        const char* mensagem;  // "" when the post goes through
    };
    const Caso casos[] = {
        {"DP", "P", "Valor do Pedido Ultrapassou o limite por Pedido do Cliente !"},
        {"DP", "D", "Valor do Pedido Ultrapassou o limite por Dia do Cliente !"},
        {"CT", "P", ""},
        {"CT", "D", "Valor do Pedido Ultrapassou o limite por Dia do Cliente !"},
    };
    exec("UPDATE ORVEK_FIN.CLIENTE SET LIMITE_PEDIDO = 100 WHERE CODIGO_CLIENTE = 1");
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.especie) + " " + c.tipoLimite);
        exec(std::string("UPDATE ORVEK_FIN.CLIENTE SET TIPO_LIMITE_PEDIDO = '") + c.tipoLimite + "' WHERE CODIGO_CLIENTE = 1");
        const long itensAntes = scalar("SELECT COUNT(*) FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9401").toInt();
        bool gravou = false;
        NoEditor("9401", [&](TF_DigitacaoPedidoDetalhe& e) {
            db::Query& p = lista->MainTable;
            if (p.State() == db::DataSetState::Browse) p.Edit();
            p.FieldByName("TIPO_ESPECIE_COBRANCA") = core::Variant(std::string(c.especie));
            db::Query& it = e.Q_Item_Pedido;
            it.Insert();
            ItemValido(it);
            if (*c.mensagem) script->Answer(c.mensagem, ui::mrOk);
            try {
                it.Post();
                gravou = true;
            } catch (const core::Abort&) {
                EXPECT_EQ(script->Last().text, c.mensagem);
                it.Cancel();
            }
            EXPECT_EQ(e.Q_Cliente.FieldByName("TIPO_LIMITE_PEDIDO").AsString(), c.tipoLimite) << "the client the checks read";
            return ui::mrCancel;
        });
        EXPECT_EQ(gravou, !*c.mensagem);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9401").toInt(), itensAntes + (gravou ? 1 : 0));
    }
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

}  // namespace
}  // namespace orderstest
