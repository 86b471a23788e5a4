// The item grid's "Preço Mínimo" column on the demo order 9401 (table 1 "Tabela Goiás"): each
// item's own lookup, with items of several products and tables, the same product and table at
// quantities on either side of a band, a product the table lacks, an order longer than one
// block of lookups, and a price another desk changes, seen when the item query opens again.
#include <gtest/gtest.h>

#include <string>

#include "MesasEditorFixture.h"

namespace orderstest {
namespace {

// Each test adds its items to order 9401 before NoEditor opens the editor, because an open item
// query keeps what it has read. The minimum is then checked by two routes: PrecoMinimoGrid, asked
// by item key, and the text the drawing handler leaves in a cell, read through Celula.
class ItensPrecoMinimoTest : public MesasEditorTest {
protected:
    void SetUp() override {
        // The base set-up comes first: the rows below refer to price tables 1 and 2 and to product
        // 9401, none of which is created here.
        MesasEditorTest::SetUp();
        exec("INSERT INTO ORVEK_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, CODIGO_MATERIAL, DESCRICAO, CODIGO_UNIDADE_PESO,"
             " CODIGO_UNIDADE_MEDIDA, PESO_LIQUIDO, QUANTIDADE_EMBALAGEM, SEQUENCIAL_LINHA, PESO_BRUTO)"
             " VALUES (9404, 9404, 9401, 'Acém bovino São Jorge', 'KG', 'CX', 15, 10, 1, 16)");
        // Table 2 "Tabela São Paulo": the cupim and the acém, whose minimum drops 10 % from 6 units.
        exec("INSERT INTO ORVEK_VEN.ITEM_PRECO (SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_PRODUTO, PRECO, PRECO_MINIMO, PRECO_MAXIMO)"
             " VALUES (2, 9401, 31.9, 28.7525, 40)");
        // With the band added next, 8 units give 1234.5 × 0.90 = 1111.05, while 3 or 5 units stay
        // at 1234.5.
        exec("INSERT INTO ORVEK_VEN.ITEM_PRECO (SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_PRODUTO, PRECO, PRECO_MINIMO, PRECO_MAXIMO)"
             " VALUES (2, 9404, 1500, 1234.5, 2000)");
        exec("INSERT INTO ORVEK_VEN.ITEM_PRECO_VARIACAO (SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_PRODUTO, FAIXA1, DESCONTO_FAIXA)"
             " VALUES (2, 9404, 6, 10)");
        // The same product gets a second price in table 1, without a band there: 7 units still
        // give 17.0505. A lookup keyed by product alone would mix the two tables.
        exec("INSERT INTO ORVEK_VEN.ITEM_PRECO (SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_PRODUTO, PRECO, PRECO_MINIMO, PRECO_MAXIMO)"
             " VALUES (1, 9404, 19.99, 17.0505, 25)");
    }
    // An item of order 9401 sold by unit; `tabela` 0 leaves the order's table.
    void NovoItem(long chave, int produto, int tabela, double quantidade) {
        // Every item is charged 33, which equals none of the expected minimums, so a cell showing
        // the charged price cannot pass. A `tabela` of 0 is stored as NULL.
        exec("INSERT INTO ORVEK_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE,"
             " QUANTIDADE_ORIGINAL, VALOR_UNITARIO, TIPO_UNIDADE_MEDIDA, MODO_EMBARQUE, EXPEDIDO, SEQUENCIAL_TABELA_PRECO) VALUES (" +
             std::to_string(chave) + ", 9401, " + std::to_string(produto) + ", " + std::to_string(quantidade) + ", " +
             std::to_string(quantidade) + ", 33, 'U', 'L', 0, " + (tabela ? std::to_string(tabela) : std::string("NULL")) + ")");
    }
    // The cell the grid draws in the "Preço Mínimo" column for this item.
    static std::string Celula(TF_DigitacaoPedidoDetalhe& e, long chave) {
        db::Query& it = e.Q_Item_Pedido;
        // Locate leaves the query on this item, and callers may read its other fields afterwards.
        // An unknown key returns a text no minimum can equal, so the comparison fails with a
        // readable reason.
        if (!it.Locate("SEQUENCIAL_ITEM_PEDIDO", core::Variant(chave))) return "(item not listed)";
        ui::GridCell cell;
        // RecNo counts from 1 and grid rows from 0, so the first item is row 0.
        cell.row = it.RecNo() - 1;
        cell.column = e.cxGridItens->ColumnByFieldName("PRECO_MINIMO");
        e.cxGridItensDBTVCustomDrawCell(cell);
        return cell.text;
    }
};

TEST_F(ItensPrecoMinimoTest, EachItemShowsTheMinimumOfItsOwnProductTableAndQuantity) {
    // The items differ from one another by as little as possible: 9415 and 9416 only in quantity,
    // 9416 and 9417 mainly in table, so a lookup that ignores one of the keys gives a wrong
    // figure.
    NovoItem(9415, 9404, 2, 8);
    NovoItem(9416, 9404, 2, 3);
    NovoItem(9417, 9404, 0, 2);
    NovoItem(9418, 9401, 2, 1);
    NovoItem(9419, 9403, 2, 4);
    struct Caso {
        long chave;
        const char* minimo;
        const char* tabela;
        const char* why;
    };
    const Caso casos[] = {
        {9411, "30,0000", "Tabela Goiás", "the cupim in the order's table"},
        {9412, "20,0000", "Tabela Goiás", "the músculo sold by weight, in the order's table"},
        {9415, "1.111,0500", "Tabela São Paulo", "8 units of acém reach the 10 % band of table 2"},
        {9416, "1.234,5000", "Tabela São Paulo", "3 units of the same product and table do not"},
        {9417, "17,0505", "Tabela Goiás", "the same acém in the order's table"},
        {9418, "28,7525", "Tabela São Paulo", "the cupim of table 2, not that of table 1"},
        {9419, "0,0000", "Tabela São Paulo", "a product table 2 does not price gives no minimum"},
    };
    NoEditor("9401", [&](TF_DigitacaoPedidoDetalhe& e) {
        // The order's own two items, 9411 and 9412, plus the five added above.
        EXPECT_EQ(e.Q_Item_Pedido.RecordCount(), 7);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.why);
            EXPECT_EQ(e.PrecoMinimoGrid(core::Variant(c.chave)), c.minimo);
            // Celula must run before the next check: it moves the query to the item whose table
            // name is then read.
            EXPECT_EQ(Celula(e, c.chave), c.minimo);
            EXPECT_EQ(e.Q_Item_Pedido.FieldByName("DESCRICAO_TABELA").AsString(), c.tabela);
        }
        // Checked after the loop, when both routes have looked up every item.
        EXPECT_FALSE(e.Q_PPL_TABELA_PRECO.Active()) << "the grid's lookups leave the item editor's price query closed";
        return ui::mrCancel;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

// 263 items: more than one block of lookups, the last one partly filled.
TEST_F(ItensPrecoMinimoTest, ALongOrderShowsEveryItemsMinimum) {
    struct Padrao {
        int produto, tabela;
        double quantidade;
        const char* minimo;
    };
    // Product, table and quantity, with the minimum they must give. Neighbouring entries differ in
    // product or table, so a result given to the item beside it shows up.
    const Padrao padroes[] = {
        {9401, 0, 4, "30,0000"},     {9404, 2, 8, "1.111,0500"}, {9403, 2, 2, "0,0000"},
        {9404, 2, 5, "1.234,5000"},  {9401, 2, 1, "28,7525"},    {9404, 0, 7, "17,0505"},
        {9402, 0, 3, "20,0000"},     {9401, 0, 9, "30,0000"},
    };
    const int itens = 261;  // besides the order's two
    for (int i = 0; i < itens; ++i) {
        // Multiplying by 5 visits all eight patterns in each run of eight items (0, 5, 2, 7, 4, 1,
        // 6, 3), and i / 8 shifts the next run by one, so it starts at pattern 1. Items eight
        // apart therefore take different patterns.
        const Padrao& p = padroes[(i * 5 + i / 8) % 8];
        NovoItem(950000 + i, p.produto, p.tabela, p.quantidade);
    }
    NoEditor("9401", [&](TF_DigitacaoPedidoDetalhe& e) {
        EXPECT_EQ(e.Q_Item_Pedido.RecordCount(), itens + 2);
        EXPECT_EQ(e.PrecoMinimoGrid(core::Variant(9411)), "30,0000");
        EXPECT_EQ(e.PrecoMinimoGrid(core::Variant(9412)), "20,0000");
        for (int i = 0; i < itens; ++i) {
            // The index must be worked out exactly as when the items were added, or the expected
            // values no longer belong to them.
            const Padrao& p = padroes[(i * 5 + i / 8) % 8];
            EXPECT_EQ(e.PrecoMinimoGrid(core::Variant(950000 + i)), p.minimo) << "item " << i;
        }
        // The last item, i = 260, takes (1300 + 32) % 8 = 4, the cupim of table 2 at 28,7525.
        EXPECT_EQ(Celula(e, 950000 + itens - 1), padroes[((itens - 1) * 5 + (itens - 1) / 8) % 8].minimo);
        return ui::mrCancel;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

TEST_F(ItensPrecoMinimoTest, APriceAnotherDeskChangesIsShownWhenTheItemsOpenAgain) {
    NovoItem(9415, 9404, 2, 8);
    NoEditor("9401", [&](TF_DigitacaoPedidoDetalhe& e) {
        // All three minimums are read before the other desk writes, so the later checks start from
        // values already looked up.
        EXPECT_EQ(e.PrecoMinimoGrid(core::Variant(9411)), "30,0000");
        EXPECT_EQ(e.PrecoMinimoGrid(core::Variant(9412)), "20,0000");
        EXPECT_EQ(e.PrecoMinimoGrid(core::Variant(9415)), "1.111,0500");
        OutraMesa("UPDATE ORVEK_VEN.ITEM_PRECO SET PRECO_MINIMO = 31.25 WHERE SEQUENCIAL_TABELA_PRECO = 1 AND SEQUENCIAL_PRODUTO = 9401");
        // This pair had no band before. The 5 units of item 9412 reach the start at 4, which gives
        // 20 × 0.875 = 17.5.
        OutraMesa("INSERT INTO ORVEK_VEN.ITEM_PRECO_VARIACAO (SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_PRODUTO, FAIXA1, DESCONTO_FAIXA)"
                  " VALUES (1, 9402, 4, 12.5)");
        // The band now starts at 10, so 8 units fall below it and the full 1234.5 applies again.
        OutraMesa("UPDATE ORVEK_VEN.ITEM_PRECO_VARIACAO SET FAIXA1 = 10 WHERE SEQUENCIAL_TABELA_PRECO = 2 AND SEQUENCIAL_PRODUTO = 9404");
        EXPECT_EQ(Celula(e, 9411), "30,0000") << "the grid shows what it read until it opens again";
        // Reopening the items is what drops the minimums already read; nothing else happens
        // between the old figure above and the new ones below.
        e.AbreItens();
        EXPECT_EQ(Celula(e, 9411), "31,2500") << "the new minimum of the cupim";
        EXPECT_EQ(Celula(e, 9412), "17,5000") << "5 units of músculo now reach a 12,5 % band from 4";
        EXPECT_EQ(Celula(e, 9415), "1.234,5000") << "8 units of acém no longer reach the band";
        return ui::mrCancel;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

}  // namespace
}  // namespace orderstest
