// Two desks on one order item (demo order 9101, unit item 9111): the item editor's save never
// overwrites what the other desk saved on the item after it was read, and names the item; the
// columns the item query reads otherwise than the table holds them give no false conflict.
#include <gtest/gtest.h>

#include <string>

#include "ItemEditorRunFixture.h"

namespace orderstest {
namespace {

constexpr double kCupim = 9111;

class ItensDuasMesas : public ItemEditorRunTest {
protected:
    void OutraMesa(const std::string& sql) { server->connect("ORVEK")->engine().run(sql); }
};

TEST_F(ItensDuasMesas, AnItemSaveOverAnotherDesksChangeIsRefusedNamingTheItem) {
    struct Caso {
        int resposta;
        double naTela;  // the quantity the editor shows afterwards
        const char* why;
    };
    const double lida = Item(kCupim, "QUANTIDADE").toDouble();
    const Caso casos[] = {
        {ui::mrNo, 12, "kept: the user's quantity stays in the editor, unsaved"},
        {ui::mrYes, lida, "reloaded: the item as the other desk left it"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.why);
        exec("UPDATE ORVEK_VEN.ITEM_PEDIDO SET VALOR_UNITARIO = 30 WHERE SEQUENCIAL_ITEM_PEDIDO = 9111");
        NoItem("9101", kCupim, [&](TF_DigitacaoPedidoDetalheProduto& ed) {
            OutraMesa("UPDATE ORVEK_VEN.ITEM_PEDIDO SET VALOR_UNITARIO = 77 WHERE SEQUENCIAL_ITEM_PEDIDO = 9111");
            Digita(ed.DBEdit2, "12");
            script->Answer("(sequencial 9111) foi alterado por outro usuário", c.resposta);
            userClick(ed.B_Grava);
            EXPECT_EQ(ed.ModalResult(), ui::mrNone) << "the editor stays open";
            ASSERT_FALSE(script->Shown().empty());
            const std::string& texto = script->Shown().back().text;
            EXPECT_EQ(texto.rfind("O item do produto ", 0), 0u) << texto;
            EXPECT_NE(texto.find("Recarregar o registro agora?"), std::string::npos) << texto;
            EXPECT_EQ(ed.Item().FieldByName("SEQUENCIAL_ITEM_PEDIDO").AsInteger(), 9111);
            EXPECT_DOUBLE_EQ(ed.Item().FieldByName("QUANTIDADE").AsFloat(), c.naTela);
            // A change still on the screen is asked about when leaving.
            if (c.resposta == ui::mrNo) script->Answer("Dados alterados. Deseja gravar o registro?", ui::mrNo);
        });
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
        EXPECT_DOUBLE_EQ(Item(kCupim, "VALOR_UNITARIO").toDouble(), 77) << "the other desk's price stays";
        EXPECT_DOUBLE_EQ(Item(kCupim, "QUANTIDADE").toDouble(), lida) << "nothing of this desk written";
        ASSERT_FALSE(HasFailure());
    }
}

// What only this desk changed saves, though the item query reads the unit decoded, the gross
// weight from the product and the price table from the order.
TEST_F(ItensDuasMesas, AnUnchangedItemSavesDespiteColumnsReadOtherwise) {
    OutraMesa("UPDATE ORVEK_VEN.ITEM_PEDIDO SET OBSERVACAO = 'da outra mesa' WHERE SEQUENCIAL_ITEM_PEDIDO = 9112");
    NoItem("9101", kCupim, [&](TF_DigitacaoPedidoDetalheProduto& ed) {
        Digita(ed.DBEdit2, "12");
        userClick(ed.B_Grava);
        EXPECT_NE(ed.ModalResult(), ui::mrNone) << "saved and closed";
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    EXPECT_DOUBLE_EQ(Item(kCupim, "QUANTIDADE").toDouble(), 12);
}

}  // namespace
}  // namespace orderstest
