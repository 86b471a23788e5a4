// The item editor opened on one item of an order in the order editor (created on the editor's
// current item, shown without a modal run), for tests of its tabs' rules.
#pragma once
#include <functional>
#include <string>

#include "EditorFixture.h"
#include "framework/C_PesquisaGlobal5.h"
#include "orderitems/U_DigitacaoPedidoDetalheProduto.h"

namespace orderstest {

class ItemEditorTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        F_PesquisaGlobal5 = ui::CreateForm<TF_PesquisaGlobal5>(&app);
    }
    void TearDown() override {
        if (F_PesquisaGlobal5) F_PesquisaGlobal5->Free();
        F_PesquisaGlobal5 = nullptr;
        EditorTest::TearDown();
    }
    // Opens order `numero` in the order editor, puts its item `item` in edit state and runs
    // `passo` in an item editor on it; the item's changes are dropped afterwards.
    void NoItem(const std::string& numero, int item,
                const std::function<void(TF_DigitacaoPedidoDetalheProduto&, TF_DigitacaoPedidoDetalhe&)>& passo) {
        NoEditor(numero, [&](TF_DigitacaoPedidoDetalhe& e) {
            db::Query& q = e.Q_Item_Pedido;
            // Every item column these rules read, kept in memory only.
            q.Close();
            q.SQL().setText(kItens);
            q.CachedUpdates = true;
            q.ParamByName("SEQUENCIAL_PEDIDO") = lista->MainTable.FieldByName("SEQUENCIAL_PEDIDO").Value();
            q.Open();
            EXPECT_TRUE(q.Locate("SEQUENCIAL_ITEM_PEDIDO", core::Variant(static_cast<std::int64_t>(item))));
            auto* f = ui::CreateForm<TF_DigitacaoPedidoDetalheProduto>(&e);
            f->MainTable = &q;
            q.Edit();
            f->Show();
            passo(*f, e);
            if (q.State() != db::DataSetState::Browse) q.Cancel();
            q.CancelUpdates();
            f->Hide();
            f->Free();
            return ui::mrCancel;
        });
    }

    static constexpr const char* kItens = R"SQL(SELECT IT.SEQUENCIAL_ITEM_PEDIDO, IT.SEQUENCIAL_PEDIDO, IT.SEQUENCIAL_PRODUTO,
       PR.CODIGO_PRODUTO, PR.DESCRICAO NOME, IT.TIPO_UNIDADE_MEDIDA, IT.QUANTIDADE, IT.VALOR_UNITARIO,
       NVL(IT.EXPEDIDO, 0) EXPEDIDO, IT.MODO_EMBARQUE, IT.ID_CAMPANHA_FIFO, CF.DESCRICAO DESCRICAO_CAMPANHA,
       IT.CODIGO_PRODUTO_CLIENTE, IT.CODIGO_ITEM_PEDIDO_CLIENTE, IT.QUANTIDADE_AUXILIAR, IT.ID_ORDEM_VENDA,
       OV.DESCRICAO DESC_ORDEM_VENDA, IT.ID_DESTINO_ABATE, DA.DESCRICAO DESCRICAO_DESTINO_ABATE,
       IT.PERMITE_CARREGAR_PRODUCAO_DIA, IT.DESATIVAR_CONTRATO, IT.ROTULO, 0 PESO_MEDIO, IT.QUANTIDADE QUANTIDADE_ITEM,
       NVL(IT.QUANTIDADE, 0) * NVL(IT.VALOR_UNITARIO, 0) VALOR_TOTAL
  FROM ORVEK_VEN.ITEM_PEDIDO IT
  LEFT JOIN ORVEK_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO
  LEFT JOIN ORVEK_VEN.CAMPANHA_FIFO CF ON CF.ID_CAMPANHA_FIFO = IT.ID_CAMPANHA_FIFO
  LEFT JOIN ORVEK_VEN.ORDEM_VENDA OV ON OV.ID_ORDEM_VENDA = IT.ID_ORDEM_VENDA
  LEFT JOIN ORVEK_PEC.DESTINO_ABATE DA ON DA.ID_DESTINO_ABATE = IT.ID_DESTINO_ABATE
 WHERE IT.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
 ORDER BY IT.SEQUENCIAL_ITEM_PEDIDO)SQL";
};

}  // namespace orderstest
