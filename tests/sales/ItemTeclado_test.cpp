// The item editor typed into with the keyboard, as a clerk adds two items to order 9401: after
// the editor moves on to the next item by itself, the product typed there still shows its name,
// average and stock before it is saved.
#include <QApplication>
#include <string>

#include "EditorFixture.h"
#include "platform/ui/Input.h"
#include "sales/items/U_DigitacaoPedidoDetalheProduto.h"

namespace orderstest {
namespace {

class ItemTeclado : public EditorTest {
protected:
    // Types a value into a control and leaves it with Tab.
    static void Digita(TF_DigitacaoPedidoDetalheProduto& ed, ui::Control* c, const std::string& texto) {
        ed.SetActiveControl(c);
        ui::TypeText(&ed, texto);
        ui::PressKey(&ed, ui::VK_TAB);
    }
    // What the editor shows of the product just typed.
    struct Mostra {
        std::string nome, media;
        bool estoque;
    };
    // Forgets what the editor showed, so that only the product's exit can show it again.
    static void Esquece(TF_DigitacaoPedidoDetalheProduto& ed) {
        ed.lbMedia->SetCaption("");
        ed.Q_Estoque_venda.Close();
    }
    static Mostra Produto(TF_DigitacaoPedidoDetalheProduto& ed) {
        db::Field* nome = ed.Item().FindField("NOME");
        return {nome && !nome->IsNull() ? nome->AsString() : "", ed.lbMedia->Caption(), ed.Q_Estoque_venda.Active()};
    }
};

TEST_F(ItemTeclado, TheSecondItemTypedAfterTheEditorMovedOnShowsItsProduct) {
    NoEditor("9401", [&](TF_DigitacaoPedidoDetalhe& e) {
        std::vector<Mostra> vistos;
        std::vector<bool> avancou;
        script->Modal("F_DigitacaoPedidoDetalheProduto", [&](ui::Form& f) {
            auto& ed = static_cast<TF_DigitacaoPedidoDetalheProduto&>(f);
            // One item as the clerk types it: product, Tab, quantity, Tab, price, then Tab on until
            // the editor saves the item and starts the next one by itself.
            auto item = [&](const std::string& produto, const std::string& quantidade, const std::string& preco) {
                Esquece(ed);
                ui::TypeText(&ed, produto);
                ui::PressKey(&ed, ui::VK_TAB);
                Mostra visto = Produto(ed);
                Digita(ed, ed.DBEdit2, quantidade);
                visto.media = ed.lbMedia->Caption();
                vistos.push_back(visto);
                ed.SetActiveControl(ed.DBEdit3);
                ui::TypeText(&ed, preco);
                bool novo = false;
                for (int tecla = 0; tecla < 12 && !novo; ++tecla) {
                    ui::PressKey(&ed, ui::VK_TAB);
                    novo = ed.Item().State() == db::DataSetState::Insert && ed.Item().FieldByName("CODIGO_PRODUTO").IsNull();
                }
                avancou.push_back(novo);
                EXPECT_EQ(QApplication::focusWidget(), ed.Codigo_Produto->Widget()) << "the next item starts at its product";
            };
            ed.SetActiveControl(ed.Codigo_Produto);
            item("9401", "3", "33");
            // The second item starts where the editor put the focus: on its product edit.
            item("9402", "2", "21");
            userClick(ed.B_Sair);
            return static_cast<int>(ui::mrCancel);
        });
        userClick(e.B_Adiciona);
        EXPECT_EQ(avancou, (std::vector<bool>{true, true})) << "the editor moved on to a new item by itself";
        const std::string nomes[] = {
            scalar("SELECT DESCRICAO FROM ORVEK_VEN.PRODUTO WHERE CODIGO_PRODUTO = 9401").toString(),
            scalar("SELECT DESCRICAO FROM ORVEK_VEN.PRODUTO WHERE CODIGO_PRODUTO = 9402").toString(),
        };
        EXPECT_EQ(vistos.size(), 2u);
        for (size_t i = 0; i < vistos.size(); ++i) {
            SCOPED_TRACE("item " + std::to_string(i + 1));
            EXPECT_EQ(vistos[i].nome, nomes[i]);
            EXPECT_NE(vistos[i].media, "") << "the average is shown";
            EXPECT_TRUE(vistos[i].estoque) << "the commercial stock is shown";
        }
        return ui::mrCancel;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(scalar("SELECT COUNT(*) || '/' || SUM(QUANTIDADE) FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9401"
                     " AND SEQUENCIAL_PRODUTO IN (9401, 9402) AND VALOR_UNITARIO IN (33, 21)")
                  .toString(),
              "2/5");
}

}  // namespace
}  // namespace orderstest
