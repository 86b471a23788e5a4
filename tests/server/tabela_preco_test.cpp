// The price function of the order items on the demo database: which price each source gives
// and when a source stops counting (expiry, another client, another agent).
#include <gtest/gtest.h>

#include "platform/core/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "server/Database.h"

namespace {

// Calls the price function through SQL and compares the columns of its row with literal amounts.
// SetUp creates the server database and then opens a client connection named Data_Base, the name
// that exec and Precos give their queries. A test first changes the demo rows with exec and then
// calls Precos, which opens a new query per call and so sees the change. The clock is fixed for
// the fixture's whole life, which keeps the date passed to the function the same on every run.
class TabelaPreco : public ::testing::Test {
protected:
    void SetUp() override {
        database_ = server::Database::Create();
        base_ = std::make_unique<db::Database>("Data_Base");
        // The connection takes its parameters as name=value texts, and they must be in place
        // before Open. They come from database_, so that object has to exist first.
        for (const auto& [name, value] : database_->params("VENDAS01")) base_->Params.add(name + "=" + value);
        base_->Open();
    }
    void exec(const std::string& sql) {
        db::Query q("Data_Base");
        q.SQL().add(sql);
        q.ExecSQL();
    }
    // Opens the function for table 1 of company 1 on today's date; `cliente` and `agente` as the
    // order gives them.
    std::unique_ptr<db::Query> Precos(int produto, int cliente = 1, int agente = 1, double quantidade = 0, int campanha = 0) {
        // The caller owns the opened query. In a chained call such as Precos(6)->IsEmpty() the
        // temporary lives until the end of the full expression, long enough to read one field.
        auto q = std::make_unique<db::Query>("Data_Base");
        q->SQL().add("SELECT PPL.* FROM TABLE(ORVEK_VEN.PKG_TABELA_PRECO.PPL_TABELA_PRECO(:SEQ_TABELA_PRECO, :SEQ_PRODUTO,");
        q->SQL().add(" :CODIGO_EMPRESA, :CODIGO_CLIENTE, :SEQ_CONDICAO_PAGAMENTO, :DATA, :SEQUENCIAL_LINHA, :SEQUENCIAL_REGIAO_VENDA,");
        q->SQL().add(" :CODIGO_REPRESENTANTE, :SEQ_ESPECIE_COBRANCA, :ID_SECAO_COMERCIAL, :PESO, :QUANTIDADE_PREVISTA,");
        q->SQL().add(" :SEQUENCIAL_ITEM_PEDIDO, :ID_CAMPANHA_FIFO)) PPL");
        q->ParamByName("SEQ_TABELA_PRECO").SetValue(1);
        q->ParamByName("SEQ_PRODUTO").SetValue(produto);
        q->ParamByName("CODIGO_EMPRESA").SetValue(1);
        q->ParamByName("CODIGO_CLIENTE").SetValue(cliente);
        q->ParamByName("SEQ_CONDICAO_PAGAMENTO").SetValue(2);
        q->ParamByName("DATA").SetValue(core::Variant(core::Now()));
        // A Variant built without a value leaves this filter unset; the section and the order item
        // below are passed the same way.
        q->ParamByName("SEQUENCIAL_LINHA").SetValue(core::Variant());
        q->ParamByName("SEQUENCIAL_REGIAO_VENDA").SetValue(1);
        q->ParamByName("CODIGO_REPRESENTANTE").SetValue(agente);
        q->ParamByName("SEQ_ESPECIE_COBRANCA").SetValue(1);
        q->ParamByName("ID_SECAO_COMERCIAL").SetValue(core::Variant());
        q->ParamByName("PESO").SetValue(0);
        q->ParamByName("QUANTIDADE_PREVISTA").SetValue(quantidade);
        q->ParamByName("SEQUENCIAL_ITEM_PEDIDO").SetValue(core::Variant());
        q->ParamByName("ID_CAMPANHA_FIFO").SetValue(campanha);
        q->Open();
        return q;
    }

    // Declared before the database members, so it is built before them and destroyed after them:
    // both live wholly under the fixed time.
    core::ScopedClock clock_{std::make_shared<core::FixedClock>(core::EncodeDateTime(2026, 3, 14, 10, 0, 0))};
    std::shared_ptr<server::Database> database_;
    std::unique_ptr<db::Database> base_;
};

TEST_F(TabelaPreco, EachSourceGivesItsPrice) {
    // VENDA_LIBERADA is left null here, yet the case that uses this release still expects the
    // function to return 1 in that column.
    exec("INSERT INTO ORVEK_VEN.LIBERACAO_PRECO (ID_LIBERACAO_PRECO, CODIGO_EMPRESA, CODIGO_CLIENTE, CODIGO_REPRESENTANTE,"
         " SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_PRODUTO, DATA_VENCIMENTO, PRECO_LIBERADO, VENDA_LIBERADA)"
         " VALUES (901, 1, 1, 1, 1, 4, TRUNC(SYSDATE) + 5, 21.5, NULL)");
    exec("INSERT INTO ORVEK_VEN.LIBERACAO_PRECO (ID_LIBERACAO_PRECO, CODIGO_EMPRESA, CODIGO_CLIENTE, SEQUENCIAL_TABELA_PRECO,"
         " SEQUENCIAL_PRODUTO, DATA_VENCIMENTO, PRECO_LIBERADO) VALUES (902, 1, 1, 1, 5, TRUNC(SYSDATE) - 1, 10.5)");
    struct Caso {
        int produto, cliente, agente;
        double tabela, minimo, maximo, liberado, promocao, acordo;
        const char* why;
    };
    // Paired rows change one argument at a time: product 3 gives 37.5 to client 1 and 0 to client
    // 2, product 4 gives 21.5 to agent 1 and 0 to agent 2. A source that does not apply reads as
    // 0.
    const Caso casos[] = {
        {1, 1, 1, 69.9, 64.5, 79.9, 0, 0, 0, "table, minimum and maximum of the table's item"},
        {2, 1, 1, 42.5, 39, 63.75, 0, 40.9, 0, "a promotion of the table counts for every client"},
        {3, 1, 1, 38.9, 35, 58.35, 0, 0, 37.5, "the agreement is the first client's"},
        {3, 2, 1, 38.9, 35, 58.35, 0, 0, 0, "another client has no agreement"},
        {4, 1, 1, 24.75, 22, 37.13, 21.5, 0, 0, "a release for the client and agent not expired"},
        {4, 1, 2, 24.75, 22, 37.13, 0, 0, 0, "the release names another agent"},
        {5, 1, 1, 12.3, 11, 18.45, 0, 0, 0, "an expired release no longer counts"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.why);
        auto q = Precos(c.produto, c.cliente, c.agente);
        // A fatal check, because the field reads below need a row.
        ASSERT_FALSE(q->IsEmpty());
        EXPECT_DOUBLE_EQ(q->FieldByName("PRECO_TABELA").AsFloat(), c.tabela);
        EXPECT_DOUBLE_EQ(q->FieldByName("PRECO_MINIMO").AsFloat(), c.minimo);
        EXPECT_DOUBLE_EQ(q->FieldByName("PRECO_MINIMO_TABELA").AsFloat(), c.minimo);
        EXPECT_DOUBLE_EQ(q->FieldByName("PRECO_MAXIMO").AsFloat(), c.maximo);
        EXPECT_DOUBLE_EQ(q->FieldByName("PRECO_LIBERADO").AsFloat(), c.liberado);
        EXPECT_DOUBLE_EQ(q->FieldByName("PRECO_PROMOCAO").AsFloat(), c.promocao);
        EXPECT_DOUBLE_EQ(q->FieldByName("PRECO_ACORDO").AsFloat(), c.acordo);
        EXPECT_EQ(q->FieldByName("VENDA_LIBERADA").AsInteger(), 1);
    }
}

// No row at all, rather than a row of zero prices.
TEST_F(TabelaPreco, ProductOutsideTheTableGivesNoRow) { EXPECT_TRUE(Precos(6)->IsEmpty()); }

TEST_F(TabelaPreco, PlannedQuantityReachesADiscountBand) {
    // Two bands: 2 % from 100 units and 5 % from 500.
    exec("UPDATE ORVEK_VEN.ITEM_PRECO_VARIACAO SET FAIXA1 = 100, DESCONTO_FAIXA = 2, FAIXA2 = 500, DESCONTO_FAIXA2 = 5"
         " WHERE SEQUENCIAL_TABELA_PRECO = 1 AND SEQUENCIAL_PRODUTO = 1");
    // 99 is just under the first band, so the minimum stays 64.5. At exactly 100 the band applies:
    // 64.5 x 0.98 = 63.21. At 800 the second band replaces the first instead of adding to it: 64.5
    // x 0.95 = 61.275, kept with three decimals.
    EXPECT_DOUBLE_EQ(Precos(1, 1, 1, 99)->FieldByName("PRECO_MINIMO").AsFloat(), 64.5);
    EXPECT_DOUBLE_EQ(Precos(1, 1, 1, 100)->FieldByName("PRECO_MINIMO").AsFloat(), 63.21);
    EXPECT_DOUBLE_EQ(Precos(1, 1, 1, 800)->FieldByName("PRECO_MINIMO").AsFloat(), 61.275);
}

TEST_F(TabelaPreco, BaseTableAndCampaignPrices) {
    exec("UPDATE ORVEK_VEN.TABELA_PRECO SET SEQUENCIAL_TABELA_PRECO_BASE = 2 WHERE SEQUENCIAL_TABELA_PRECO = 1");
    exec("INSERT INTO ORVEK_VEN.CAMPANHA_FIFO (ID_CAMPANHA_FIFO, CODIGO_EMPRESA, DESCRICAO) VALUES (901, 1, 'Queima')");
    exec("INSERT INTO ORVEK_VEN.CAMPANHA_FIFO_ITEM (ID_CAMPANHA_FIFO, SEQUENCIAL_PRODUTO, PRECO_FIFO) VALUES (901, 1, 60.1)");
    // The quantity stays 0 so that no band takes part; 901 is the campaign inserted above.
    auto q = Precos(1, 1, 1, 0, 901);
    EXPECT_EQ(q->FieldByName("TABELA_PRECO_BASE").AsInteger(), 2);
    EXPECT_EQ(q->FieldByName("NUMERO_TABELA_BASE").AsInteger(), 200);
    EXPECT_EQ(q->FieldByName("SEQUENCIAL_PRODUTO_BASE").AsInteger(), 1);
    // The base price is table 2's for the same product, against 69.9 in table 1.
    EXPECT_DOUBLE_EQ(q->FieldByName("PRECO_BASE").AsFloat(), 74.9);
    EXPECT_DOUBLE_EQ(q->FieldByName("PRECO_FIFO").AsFloat(), 60.1);
    // Table 2 has no item for product 4: the base names no product.
    EXPECT_TRUE(Precos(4)->FieldByName("SEQUENCIAL_PRODUTO_BASE").IsNull());
}

}  // namespace
