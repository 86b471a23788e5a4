// The price rules of an order item: which price wins and its caption, the client's rounding
// next to the database's, the weight asked of the price function, when an item is priced
// again, the commission refusals, and the commission function on the demo data.
#include <gtest/gtest.h>

#include <memory>

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "sales/rules/PrecoItemPedido.h"
#include "server/Database.h"

namespace {

using namespace preco_item;

// Binary products land beside the half cent (1.35 x 3.1 is 4.1850000000000005 in a double):
// the total is worked out in decimals, so a tie goes to the even cent as the client rounds.
TEST(PrecoItemPedido, TheItemTotalIsExactAndTiesGoToTheEvenCent) {
    struct Caso {
        double unitario, quantidade;
        bool porQuilo;
        double peso, desconto;
        bool arredonda;
        double total;
    };
    const Caso casos[] = {
        {1.35, 3.1, false, 0, 0, true, 4.18},     // 4.185: a double says 4.19
        {1.63, 2.5, false, 0, 0, true, 4.08},     // 4.075: a double says 4.07
        {2.05, 1.9, false, 0, 0, true, 3.90},     // 3.895
        {2.75, 2.14, false, 0, 0, true, 5.88},    // 5.885
        {1.63, 2.5, true, 1.5, 0, true, 6.11},    // 6.1125 per kilo of a unit item
        {12.5, 1.3, false, 0, 10, true, 14.62},   // 16.25 less 10 %: 14.625
        {1.35, 3.1, false, 0, 0, false, 4.185},   // a country without foreign currency keeps it whole
        {-1.35, 3.1, false, 0, 0, true, -4.18},
        {0, 7, false, 0, 0, true, 0},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ValorTotalItem(c.unitario, c.quantidade, c.porQuilo, c.peso, c.desconto, c.arredonda), c.total)
            << c.unitario << " x " << c.quantidade << " (peso " << c.peso << ", desconto " << c.desconto << ")";
}

TEST(PrecoItemPedido, ThePrecedenceOfThePrices) {
    struct Caso {
        PrecosProduto precos;  // minimo, tabela, liberado, promocao, acordo
        double preco;
        OrigemPreco origem;
        std::string legenda;
        const char* porque;
    };
    const std::string acordo = "(*Acordo Comercial sobre Preço Tabela*) - Valor Tabela: ";
    const std::string liberado = "(*Preço Liberado*) - Valor Tabela: ";
    const std::string promocao = "(*Preço Promocional*) - Valor Tabela: ";
    const Caso casos[] = {
        {{9.5, 10, 0, 9, 8.8}, 8.8, OrigemPreco::Acordo, acordo + "9,5000", "an agreement beats promotion and minimum"},
        {{9.5, 10, 9.2, 9, 8.8}, 9.2, OrigemPreco::Liberado, liberado + "9,5000", "a released price beats everything"},
        {{9.5, 10, 0, 9, 0}, 9, OrigemPreco::Promocao, promocao + "9,5000", "a promotion beats the minimum"},
        {{0, 10, 0, 9, 0}, 9, OrigemPreco::Promocao, promocao + "10,0000", "without a minimum the caption shows the table"},
        {{9.5, 10, 0, 0, 0}, 9.5, OrigemPreco::Minimo, "", "the minimum beats the table, without a caption"},
        {{0, 10, 0, 0, 0}, 10, OrigemPreco::Tabela, "", "the table price alone"},
        {{0, 0, 0, 0, 0}, 0, OrigemPreco::Tabela, "", "no row from the function: every price is 0"},
        {{0, 1234.5, 1200, 0, 0}, 1200, OrigemPreco::Liberado, liberado + "1.234,5000", "thousands in the caption"},
        {{0, 10.123456, 0, 0, 0}, 10.1235, OrigemPreco::Tabela, "", "four decimals"},
        {{0, 10, 0, 0.00004, 0}, 10, OrigemPreco::Tabela, "", "a promotion that rounds to 0 is none"},
        {{0, 10, 0, 0, 0.03125}, 0.0312, OrigemPreco::Acordo, acordo + "10,0000", "an exact tie goes to the even neighbour"},
        {{-1, 10, -2, -3, -4}, 10, OrigemPreco::Tabela, "", "negative prices count as none"},
    };
    for (const Caso& c : casos) {
        const PrecoItem r = DecidePrecoItem(c.precos);
        EXPECT_DOUBLE_EQ(r.preco, c.preco) << c.porque;
        EXPECT_EQ(r.origem, c.origem) << c.porque;
        EXPECT_EQ(r.legenda, c.legenda) << c.porque;
    }
}

TEST(PrecoItemPedido, TheTablePriceIsTheMinimumWhenThereIsOne) {
    EXPECT_DOUBLE_EQ(DecidePrecoItem({9.5, 10, 0, 0, 8.8}).precoTabela, 9.5);
    EXPECT_DOUBLE_EQ(DecidePrecoItem({0, 10, 0, 0, 8.8}).precoTabela, 10);
    EXPECT_DOUBLE_EQ(DecidePrecoItem({0, 10.00006, 0, 0, 0}).precoTabela, 10.0001);
}

TEST(PrecoItemPedido, TheWeightAskedOfThePriceFunction) {
    struct Caso {
        bool mix;
        const char* tipo;
        double quantidade, media, totalItem, prevista;
        double peso, quantidadePrevista;
        const char* porque;
    };
    const Caso casos[] = {
        {false, "P", 120.5, 18.5, 0, 0, 120.5, 0, "a weight item passes its quantity"},
        {false, "U", 10, 18.5, 0, 0, 185, 0, "a unit item passes quantity x average"},
        {false, "U", 10, 1, 0, 0, 10, 0, "no average known: x 1"},
        {true, "U", 10, 18.5, 300, 250, 0, 300, "mix: the item's total when above the planned quantity"},
        {true, "P", 10, 18.5, 200, 250, 0, 250, "mix: else the planned quantity"},
    };
    for (const Caso& c : casos) {
        const PesoQuantidade r = PesoParaPreco(c.mix, c.tipo, c.quantidade, c.media, c.totalItem, c.prevista);
        EXPECT_DOUBLE_EQ(r.peso, c.peso) << c.porque;
        EXPECT_DOUBLE_EQ(r.quantidadePrevista, c.quantidadePrevista) << c.porque;
    }
}

TEST(PrecoItemPedido, TheAverageReadFromItsCaption) {
    struct Caso {
        const char* legenda;
        double media;
    };
    const Caso casos[] = {{"18,500", 18.5}, {"1.234,500", 1234.5}, {"0,000", 1}, {"", 1}, {"abc", 1}, {"-2,000", 1}, {"3", 3}};
    for (const Caso& c : casos) EXPECT_DOUBLE_EQ(MediaParaPreco(c.legenda), c.media) << c.legenda;
}

TEST(PrecoItemPedido, WhenLeavingTheProductOrTheQuantityPricesTheItemAgain) {
    struct Caso {
        SituacaoItem s;  // porItem, inserindo, alteraPreco, condicao, qtdeAuxiliar, valorNulo, produtoAlterado
        bool produto, quantidade;
        const char* porque;
    };
    const Caso casos[] = {
        {{true, false, true, false, false, false, false}, true, true, "quantity negotiated per item: always"},
        {{false, true, false, false, false, false, false}, true, false, "new item, fixed price: product prices it"},
        {{false, true, false, false, true, false, false}, true, true, "new item with auxiliary quantity: quantity too"},
        {{false, true, true, false, true, false, false}, false, false, "new item, price the user may change: never"},
        {{false, true, true, true, true, false, false}, true, true, "the discount condition overrides the user's price"},
        {{false, false, false, false, false, false, false}, false, false, "editing, price filled, same product: kept"},
        {{false, false, false, false, false, true, false}, true, true, "editing without a price: priced"},
        {{false, false, false, false, false, false, true}, true, false, "editing, another product: priced on leaving it"},
        {{false, false, true, false, false, true, false}, false, false, "editing, user's price, none yet: left to him"},
        {{false, false, true, false, false, false, true}, true, false, "another product is priced even then"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(RecalculaNaSaidaProduto(c.s), c.produto) << c.porque;
        EXPECT_EQ(RecalculaNaSaidaQuantidade(c.s), c.quantidade) << c.porque;
    }
}

TEST(PrecoItemPedido, AnEmptyCommissionProposalIsRefusedOnlyForAnAgentOfHisOwnType) {
    using core::Variant;
    struct Caso {
        Variant utiliza, tipo, composicao;
        bool recusada;
        const char* porque;
    };
    const Caso casos[] = {
        {Variant(0), Variant(5), Variant("S"), true, "order commission off, type 'S'"},
        {Variant(0), Variant(5), Variant(), true, "a type without composition"},
        {Variant(0), Variant(5), Variant("R"), false, "pass-through type"},
        {Variant(0), Variant(), Variant(), false, "agent without a type"},
        {Variant(1), Variant(5), Variant("S"), false, "order commission in use"},
        {Variant(), Variant(5), Variant("S"), false, "configuration unset"},
    };
    for (const Caso& c : casos) EXPECT_EQ(ComissaoNulaRecusada(c.utiliza, c.tipo, c.composicao), c.recusada) << c.porque;
}

TEST(PrecoItemPedido, WhoMayRaiseOrLowerTheProposedCommission) {
    using core::Variant;
    const std::string aumentar = "Usuário não possui permissão para aumentar o percentual de comissão!";
    const std::string reduzir = "Usuário não possui permissão para reduzir o percentual de comissão!";
    struct Caso {
        Variant visualiza, modo;
        double valor;
        std::string mensagem;
        const char* porque;
    };
    const Caso casos[] = {
        {Variant(1), Variant(1), 2, "", "mode 1 may lower"},
        {Variant(1), Variant(1), 3, "", "mode 1 may keep"},
        {Variant(1), Variant(1), 3.01, aumentar, "mode 1 may not raise"},
        {Variant(1), Variant(0), 4, "", "mode 0 may raise"},
        {Variant(1), Variant(0), 2.99, reduzir, "mode 0 may not lower"},
        {Variant(1), Variant(2), 9, "", "another mode: free"},
        {Variant(1), Variant(), 9, "", "no mode: free"},
        {Variant(0), Variant(1), 9, "", "who does not see commissions may raise"},
        {Variant(), Variant(0), 0, "", "nor is he kept from lowering"},
    };
    for (const Caso& c : casos) EXPECT_EQ(RecusaComissao(c.visualiza, c.modo, c.valor, 3), c.mensagem) << c.porque;
}

class PrecoItemBancoTest : public ::testing::Test {
protected:
    void SetUp() override {
        server = server::Database::Create();
        database = std::make_unique<db::Database>("Data_Base");
        database->DriverName = "embedded";
        for (const auto& [name, value] : server->params("ORVEK")) database->Params.add(name + "=" + value);
        database->Open();
    }
    void TearDown() override {
        database.reset();
        server.reset();
    }
    core::Variant Valor(const std::string& sql, const std::vector<std::pair<std::string, core::Variant>>& binds = {}) {
        db::Query q{"Data_Base"};
        q.SQL().setText(sql);
        for (const auto& [nome, valor] : binds) q.ParamByName(nome).SetValue(valor);
        q.Open();
        return q.Fields(0).Value();
    }
    void Executa(const std::string& sql) {
        db::Query q{"Data_Base"};
        q.SQL().setText(sql);
        q.ExecSQL();
    }
    std::shared_ptr<server::Database> server;
    std::unique_ptr<db::Database> database;
};

// The client's rounding (ties to even on the binary value) and the database's ROUND (ties away
// from zero on the decimal value) agree except on ties.
TEST_F(PrecoItemBancoTest, ClientRoundingNextToTheDatabasesRound) {
    struct Caso {
        double valor, cliente, banco;
        const char* porque;
    };
    const Caso casos[] = {
        {10.123456, 10.1235, 10.1235, "no tie: both alike"},
        {0.03125, 0.0312, 0.0313, "exact binary tie: even on the client, away in the database"},
        {10.28125, 10.2812, 10.2813, "exact tie above 10"},
        {1.15625, 1.1562, 1.1563, "exact tie, even neighbour below"},
        {0.09375, 0.0938, 0.0938, "exact tie whose even neighbour is above"},
        {-0.03125, -0.0312, -0.0313, "a negative tie"},
        {10.00005, 10.0, 10.0001, "the decimal 10.00005 is stored a hair below the half"},
        {9.5, 9.5, 9.5, "already four decimals"},
    };
    for (const Caso& c : casos) {
        const PrecoItem r = DecidePrecoItem({0, c.valor, 0, 0, 0});
        EXPECT_DOUBLE_EQ(r.preco, c.cliente) << c.porque;
        EXPECT_DOUBLE_EQ(Valor("SELECT ROUND(:V, 4) FROM DUAL", {{"V", core::Variant(c.valor)}}).toDouble(), c.banco)
            << c.porque;
    }
}

TEST_F(PrecoItemBancoTest, TheCommissionFunctionOnTheDemoData) {
    Executa("INSERT INTO ORVEK_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, DATA_EMISSAO, CODIGO_CLIENTE,"
            " SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_CONDICAO_PAGAMENTO, CODIGO_REPRESENTANTE, SITUACAO)"
            " VALUES (9201, 9201, 1, TRUNC(SYSDATE), 1, 9201, 1, 1, 'E')");
    const std::string sql = "SELECT ORVEK_VEN.PKG_PEDIDO.COMISSAO(:P, :PR, :T) FROM DUAL";
    using core::Variant;
    auto comissao = [&](Variant pedido, Variant produto, Variant tabela) {
        return Valor(sql, {{"P", pedido}, {"PR", produto}, {"T", tabela}});
    };
    EXPECT_DOUBLE_EQ(comissao(Variant(9201), Variant(9201), Variant(9201)).toDouble(), 2.5) << "the agent's own";
    EXPECT_DOUBLE_EQ(comissao(Variant(9201), Variant(9201), Variant()).toDouble(), 2.5) << "the order's table";
    EXPECT_TRUE(comissao(Variant(9201), Variant(1), Variant(9201)).isNull()) << "a product outside the table";
    EXPECT_TRUE(comissao(Variant(99999), Variant(9201), Variant(9201)).isNull()) << "an unknown order";
    Executa("INSERT INTO ORVEK_FIN.TIPO_COMISSAO (ID_TIPO_COMISSAO, DESCRICAO, COMPOSICAO) VALUES (9201, 'Repasse', 'R')");
    Executa("UPDATE ORVEK_FIN.REPRESENTANTE SET ID_TIPO_COMISSAO = 9201 WHERE CODIGO_REPRESENTANTE = 1");
    EXPECT_DOUBLE_EQ(comissao(Variant(9201), Variant(9201), Variant(9201)).toDouble(), 0) << "a pass-through agent";
    Executa("UPDATE ORVEK_FIN.REPRESENTANTE SET ID_TIPO_COMISSAO = NULL, COMISSAO = NULL WHERE CODIGO_REPRESENTANTE = 1");
    EXPECT_TRUE(comissao(Variant(9201), Variant(9201), Variant(9201)).isNull()) << "an agent without a commission";
}

}  // namespace
