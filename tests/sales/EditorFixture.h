// The order editor opened from the order list on the demo database: a fixture for its tests.
#pragma once
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ListaFixture.h"
#include "sales/editor/U_DigitacaoPedidoDetalhe.h"
#include "sales/rules/U_ServicosPedido.h"

namespace orderstest {

class EditorTest : public ListaTest {
protected:
    void SetUp() override {
        ListaTest::SetUp();
        exec("UPDATE ORVEK_VEN.PARAMETROS SET EMITIR_ALERTA_PEDIDO_PENDENTE = 0, EMITIR_ALERT_PEDIDO_DT_FUTURA = 0");
        // The demo's limits per order of clients 1 and 2 (shown by the credit requests) are below
        // their orders' values; the editor's tests of other rules save those orders.
        exec("UPDATE ORVEK_FIN.CLIENTE SET LIMITE_PEDIDO = NULL WHERE CODIGO_CLIENTE IN (1, 2)");
    }
    void TearDown() override {
        servicos_pedido::DefineServicosPedido({});
        ListaTest::TearDown();
    }
    // Finds the order with this number in the list, opens it with "&Altera" and runs `passo` in
    // the editor; `passo` gives the modal result that ends it (none when it closed itself).
    // `respostas`: the messages the editor shows, in order, with their answers.
    // `aoAbrir`: a message the editor shows while it opens, answered with OK.
    void NoEditor(const std::string& numero, const std::function<int(TF_DigitacaoPedidoDetalhe&)>& passo,
                  const std::vector<std::pair<std::string, int>>& respostas = {}, const std::string& aoAbrir = {}) {
        script->Modal("F_DigitacaoPedidoDetalhe", [&](ui::Form& f) {
            for (const auto& [texto, resposta] : respostas) script->Answer(texto, resposta);
            auto& editor = static_cast<TF_DigitacaoPedidoDetalhe&>(f);
            EXPECT_EQ(F_DigitacaoPedidoDetalhe, &editor);
            // The modal run would swallow an exception of the step: the test says so.
            try {
                return passo(editor);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "the step in the editor threw: " << e.what();
                throw;
            }
        });
        if (!aoAbrir.empty()) script->Answer(aoAbrir, ui::mrOk);
        if (!lista) AbreLista();
        Pesquisa("Número Pedido", "=", numero, 0);
        ASSERT_EQ(Numeros(), std::vector<std::string>{numero});
        userClick(lista->B_Altera);
    }
    core::Variant Coluna(int pedido, const std::string& coluna) {
        return scalar("SELECT " + coluna + " FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = " + std::to_string(pedido));
    }
};

}  // namespace orderstest
