// The order's totals while items are added through the item editor: the item editor's "Total do
// Pedido" follows the items saved, and the order editor's item grid keeps showing every item of
// the order with the footer their sums, the new item joining them once saved.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <algorithm>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "platform/core/Number.h"
#include "platform/ui/Input.h"
#include "sales/items/U_DigitacaoPedidoDetalheProduto.h"

namespace orderstest {
namespace {

// The grid as the user reads it: each row's product and quantity (in key order: a row saved
// shows where it was inserted until the items are read again), and the footer sums.
struct Grade {
    std::vector<std::string> linhas;
    std::string quantidade, peso, total, original;
    bool operator==(const Grade&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Grade& g) {
    os << "[";
    for (const std::string& l : g.linhas) os << l << "; ";
    return os << "] " << g.quantidade << " / " << g.peso << " / " << g.total << " / " << g.original;
}

Grade Le(ui::Grid* g) {
    Grade out;
    for (int r : g->ShownRecords())
        out.linhas.push_back(g->CellText(r, g->ColumnByFieldName("CODIGO_PRODUTO")) + " " + g->CellText(r, g->ColumnByFieldName("QUANTIDADE_ITEM")));
    std::sort(out.linhas.begin(), out.linhas.end());
    out.quantidade = g->FooterValue(g->ColumnByFieldName("QUANTIDADE_ITEM"));
    out.peso = g->FooterValue(g->ColumnByFieldName("PESO_ITEM"));
    out.total = g->FooterValue(g->ColumnByFieldName("VALOR_TOTAL"));
    out.original = g->FooterValue(g->ColumnByFieldName("QUANTIDADE_ORIGINAL"));
    return out;
}

class ItemTotais : public EditorTest {
protected:
    static void Digita(TF_DigitacaoPedidoDetalheProduto& ed, ui::Control* c, const std::string& texto) {
        ed.SetActiveControl(c);
        ui::TypeText(&ed, texto);
        ui::PressKey(&ed, ui::VK_TAB);
    }
    // One item typed as the clerk does it, Tab on until the editor saves it and starts the next.
    static bool Item(TF_DigitacaoPedidoDetalheProduto& ed, const std::string& produto, const std::string& quantidade,
                     const std::string& preco) {
        ed.SetActiveControl(ed.Codigo_Produto);
        ui::TypeText(&ed, produto);
        ui::PressKey(&ed, ui::VK_TAB);
        Digita(ed, ed.DBEdit2, quantidade);
        ed.SetActiveControl(ed.DBEdit3);
        ui::TypeText(&ed, preco);
        for (int tecla = 0; tecla < 12; ++tecla) {
            ui::PressKey(&ed, ui::VK_TAB);
            if (ed.Item().State() == db::DataSetState::Insert && ed.Item().FieldByName("CODIGO_PRODUTO").IsNull()) return true;
        }
        return false;
    }
};

TEST_F(ItemTotais, WhileItemsAreAddedTheGridShowsEveryItemAndTheirSums) {
    Grade antes, noPrimeiro, aposSalvar, fechado;
    NoEditor("9401", [&](TF_DigitacaoPedidoDetalhe& e) {
        antes = Le(e.cxGridItens);
        script->Modal("F_DigitacaoPedidoDetalheProduto", [&](ui::Form& f) {
            auto& ed = static_cast<TF_DigitacaoPedidoDetalheProduto&>(f);
            noPrimeiro = Le(e.cxGridItens);
            EXPECT_TRUE(Item(ed, "9401", "3", "33"));
            aposSalvar = Le(e.cxGridItens);
            QDir().mkpath(CORVANTA_BINARY_DIR "/pictures");
            e.show();
            e.grab().toImage().save(CORVANTA_BINARY_DIR "/pictures/editor-itens-durante-inclusao.png");
            userClick(ed.B_Sair);
            return static_cast<int>(ui::mrCancel);
        });
        userClick(e.B_Adiciona);
        fechado = Le(e.cxGridItens);
        return ui::mrCancel;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    EXPECT_FALSE(antes.linhas.empty());
    EXPECT_EQ(noPrimeiro, antes) << "a new item hides no item and drops nothing from the footer";
    EXPECT_EQ(fechado.linhas.size(), antes.linhas.size() + 1);
    EXPECT_EQ(aposSalvar, fechado) << "the item saved shows at once, with the sums the stored items give";
}

TEST_F(ItemTotais, TheItemEditorShowsTheOrdersTotalAsItemsAreSaved) {
    std::vector<std::string> vistos;
    std::string totalGravado;
    NoEditor("9401", [&](TF_DigitacaoPedidoDetalhe& e) {
        const std::string inicial = e.Q_Item_Pedido.FieldByName("VALOR_TOTAL_GERAL_PEDIDO").DisplayText();
        EXPECT_FALSE(inicial.empty());
        script->Modal("F_DigitacaoPedidoDetalheProduto", [&](ui::Form& f) {
            auto& ed = static_cast<TF_DigitacaoPedidoDetalheProduto&>(f);
            vistos.push_back(ed.DBText4->Caption());
            EXPECT_TRUE(Item(ed, "9401", "3", "33"));
            vistos.push_back(ed.DBText4->Caption());
            EXPECT_TRUE(Item(ed, "9402", "2", "21"));
            vistos.push_back(ed.DBText4->Caption());
            userClick(ed.B_Sair);
            return static_cast<int>(ui::mrCancel);
        });
        userClick(e.B_Adiciona);
        EXPECT_EQ(vistos.front(), inicial) << "a new item starts from the order's total";
        totalGravado = e.Q_Item_Pedido.FieldByName("VALOR_TOTAL_GERAL_PEDIDO").DisplayText();
        return ui::mrCancel;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    ASSERT_EQ(vistos.size(), 3u);
    EXPECT_NE(vistos[1], vistos[0]) << "the first item saved counts";
    EXPECT_EQ(vistos[2], totalGravado) << "after two items, the total the stored items give";
}

}  // namespace
}  // namespace orderstest
