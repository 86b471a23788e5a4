// Two desks on one order: this desk's save over what the other desk saved after the order was
// read is refused, naming the order, and offers to read it again; an order the other desk deleted
// is said to be deleted. The other desk is a second connection on the same database file.
#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "MesasEditorFixture.h"

namespace orderstest {
namespace {

constexpr const char* kRecarregar = "Recarregar o registro agora? As alterações desta tela serão descartadas.";

using ConflitoEditor = MesasEditorTest;

TEST_F(ConflitoEditor, ASaveOverAnotherDesksChangeIsRefusedAndOffersToReload) {
    struct Caso {
        int resposta;
        const char* naTela;  // the customer order number the editor shows afterwards
        const char* why;
    };
    const Caso casos[] = {
        {ui::mrYes, "OC-B", "reloaded: the other desk's order, this screen's change dropped"},
        {ui::mrNo, "OC-A", "kept: the user's change stays on the screen, still unsaved"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.why);
        exec("UPDATE ORVEK_VEN.PEDIDO SET PEDIDO_CLIENTE = 'OC-0' WHERE SEQUENCIAL_PEDIDO = 1001");
        NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
            OutraMesa("UPDATE ORVEK_VEN.PEDIDO SET PEDIDO_CLIENTE = 'OC-B' WHERE SEQUENCIAL_PEDIDO = 1001");
            DigitaPedidoCliente(e, "OC-A");
            script->Answer("O pedido 1001 foi alterado por outro usuário", c.resposta);
            userClick(e.B_Grava);
            EXPECT_TRUE(e.IsModal()) << "the editor stays open";
            const ui::ShownDialog* pergunta = nullptr;
            for (const ui::ShownDialog& d : script->Shown())
                if (d.text.find("foi alterado por outro usuário") != std::string::npos) pergunta = &d;
            EXPECT_TRUE(pergunta && pergunta->text.find(kRecarregar) != std::string::npos);
            db::Query& p = lista->MainTable;
            EXPECT_EQ(p.FieldByName("PEDIDO_CLIENTE").AsString(), c.naTela);
            EXPECT_EQ(p.FieldByName("SEQUENCIAL_PEDIDO").AsInteger(), 1001) << "the same order";
            EXPECT_NE(p.State(), db::DataSetState::Browse) << "still being edited";
            // Only a change still on the screen is asked about when leaving.
            if (c.resposta == ui::mrNo) script->Answer("Dados alterados. Deseja gravar o registro?", ui::mrNo);
            userClick(e.B_Sair);
            return ui::mrNone;
        });
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
        EXPECT_EQ(Coluna(1001, "PEDIDO_CLIENTE").toString(), "OC-B") << "the other desk's change stays";
        ASSERT_FALSE(HasFailure());
    }
}

TEST_F(ConflitoEditor, ASaveOfAnOrderAnotherDeskDeletedSaysSo) {
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        OutraMesa("BEGIN\n"
                  "  DELETE FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 1001;\n"
                  "  DELETE FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 1001;\n"
                  "END;");
        DigitaPedidoCliente(e, "OC-A");
        userClick(e.B_Grava);
        EXPECT_TRUE(e.IsModal()) << "the editor stays open";
        script->Answer("Dados alterados. Deseja gravar o registro?", ui::mrNo);
        userClick(e.B_Sair);
        return ui::mrNone;
    });
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().find("O pedido 1001 foi excluído por outro usuário"), std::string::npos) << errors.front();
    EXPECT_TRUE(scalar("SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 1001").toInt64() == 0) << "nothing written back";
}

}  // namespace
}  // namespace orderstest
