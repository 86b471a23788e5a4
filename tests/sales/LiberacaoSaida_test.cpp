// Leaving a price release opened from the order with "&Sair": what the order handed over (a new
// release filled from the order, the item's price put into its release opened again) would be
// lost, so leaving asks; Não stores nothing.
#include <gtest/gtest.h>

#include "EditorFixture.h"
#include "sales/release/U_LiberacaoPreco.h"
#include "sales/release/U_LiberacaoPrecoDetalhe.h"

namespace orderstest {
namespace {

constexpr const char* kPergunta = "Dados alterados. Deseja gravar o registro?";

class LiberacaoSaida : public EditorTest {
protected:
    // "Liberar Preço de Venda" on order 1001's first item; `passo` runs in the release editor.
    void Libera(TF_DigitacaoPedidoDetalhe& e, const std::function<void(TF_LiberacaoPrecoDetalhe&, db::Query&)>& passo) {
        script->Modal("F_LiberacaoPrecoDetalhe", [&](ui::Form& f) {
            passo(dynamic_cast<TF_LiberacaoPrecoDetalhe&>(f), F_LiberacaoPreco->MainTable);
            return ui::mrNone;
        });
        ASSERT_TRUE(e.Q_Item_Pedido.Locate("SEQUENCIAL_ITEM_PEDIDO", core::Variant(10001)));
        userClick(e.btnLiberarPrecoVenda);
    }
    int Perguntas() const {
        int n = 0;
        for (const ui::ShownDialog& d : script->Shown()) n += d.text.find(kPergunta) != std::string::npos ? 1 : 0;
        return n;
    }
    std::string Liberacao(const std::string& colunas) {
        return scalar("SELECT MAX(" + colunas + ") FROM ORVEK_VEN.LIBERACAO_PRECO WHERE SEQUENCIAL_ITEM_PEDIDO = 10001").toString();
    }
};

TEST_F(LiberacaoSaida, ANewReleaseFilledFromTheOrderAsksWhenLeft) {
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        Libera(e, [&](TF_LiberacaoPrecoDetalhe& d, db::Query&) {
            script->Answer(kPergunta, ui::mrNo);
            userClick(d.B_Sair);
        });
        return ui::mrCancel;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(Perguntas(), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.LIBERACAO_PRECO WHERE SEQUENCIAL_ITEM_PEDIDO = 10001").toInt64(), 0) << "Não stores nothing";
}

TEST_F(LiberacaoSaida, TheItemsPriceHandedToItsReleaseAsksWhenLeft) {
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        Libera(e, [&](TF_LiberacaoPrecoDetalhe& d, db::Query& q) {
            q.FieldByName("Preço Liberado").SetValue(core::Variant(67.0));
            d.B_Grava->Click();
        });
        Libera(e, [&](TF_LiberacaoPrecoDetalhe& d, db::Query& q) {
            EXPECT_EQ(q.State(), db::DataSetState::Edit);
            EXPECT_EQ(q.FieldByName("Preço Liberado").DisplayText(), "69,9000") << "the item's price, handed over";
            script->Answer(kPergunta, ui::mrYes);
            userClick(d.B_Sair);
        });
        return ui::mrCancel;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(Perguntas(), 1);
    EXPECT_EQ(Liberacao("PRECO_LIBERADO"), "69,9") << "Sim stores the item's price";
}

}  // namespace
}  // namespace orderstest
