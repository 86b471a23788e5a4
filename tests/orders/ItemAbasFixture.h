// The item editor opened on one item of an order in the order editor (created on the editor's
// current item, shown without a modal run), for tests of the rules of its criteria, reservation,
// export and campaign areas.
#pragma once
#include <functional>
#include <string>

#include "EditorFixture.h"
#include "framework/C_PesquisaGlobal5.h"
#include "orderitems/U_DigitacaoPedidoDetalheProduto.h"

namespace orderstest {

class ItemAbasTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        F_PesquisaGlobal5 = ui::CreateForm<TF_PesquisaGlobal5>(&app);
        // Campaign 9301 runs around today for agent 1 on price table 1 with picanha and
        // alcatra; 9302 ended yesterday; 9303 belongs to agent 2 and table 2 but also lists picanha.
        for (const char* sql : kCampanhas) exec(sql);
    }
    void TearDown() override {
        if (F_PesquisaGlobal5) F_PesquisaGlobal5->Free();
        F_PesquisaGlobal5 = nullptr;
        EditorTest::TearDown();
    }
    // Opens order `numero` in the order editor, puts its item `item` in edit state and runs
    // `passo` in an item editor on it; the item's changes are dropped afterwards.
    void NaAba(const std::string& numero, int item,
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

    static constexpr const char* kCampanhas[] = {
        "INSERT INTO ORVEK_VEN.CAMPANHA_FIFO (ID_CAMPANHA_FIFO, ID_FAIXA_FIFO, CODIGO_EMPRESA, DESCRICAO, DATA_VIGENCIA_INICIAL, DATA_VIGENCIA_FINAL) VALUES (9301, 0, 1, 'Queima picanha e alcatra', TRUNC(SYSDATE) - 10, TRUNC(SYSDATE) + 20)",
        "INSERT INTO ORVEK_VEN.CAMPANHA_FIFO (ID_CAMPANHA_FIFO, ID_FAIXA_FIFO, CODIGO_EMPRESA, DESCRICAO, DATA_VIGENCIA_INICIAL, DATA_VIGENCIA_FINAL) VALUES (9302, 0, 1, 'Campanha encerrada', TRUNC(SYSDATE) - 40, TRUNC(SYSDATE) - 1)",
        "INSERT INTO ORVEK_VEN.CAMPANHA_FIFO (ID_CAMPANHA_FIFO, ID_FAIXA_FIFO, CODIGO_EMPRESA, DESCRICAO, DATA_VIGENCIA_INICIAL, DATA_VIGENCIA_FINAL) VALUES (9303, 0, 1, 'Picanha para atacado', TRUNC(SYSDATE) - 30, TRUNC(SYSDATE) + 30)",
        "INSERT INTO ORVEK_VEN.CAMPANHA_FIFO_ITEM (ID_CAMPANHA_FIFO, SEQUENCIAL_PRODUTO, QUANTIDADE_DISPONIVEL) VALUES (9301, 1, 200)",
        "INSERT INTO ORVEK_VEN.CAMPANHA_FIFO_ITEM (ID_CAMPANHA_FIFO, SEQUENCIAL_PRODUTO, QUANTIDADE_DISPONIVEL) VALUES (9301, 2, 150)",
        "INSERT INTO ORVEK_VEN.CAMPANHA_FIFO_ITEM (ID_CAMPANHA_FIFO, SEQUENCIAL_PRODUTO, QUANTIDADE_DISPONIVEL) VALUES (9302, 1, 100)",
        "INSERT INTO ORVEK_VEN.CAMPANHA_FIFO_ITEM (ID_CAMPANHA_FIFO, SEQUENCIAL_PRODUTO, QUANTIDADE_DISPONIVEL) VALUES (9303, 1, 80)",
        "INSERT INTO ORVEK_VEN.CAMPANHA_FIFO_REPRESENTANTE (ID_CAMPANHA_FIFO, CODIGO_REPRESENTANTE) VALUES (9301, 1)",
        "INSERT INTO ORVEK_VEN.CAMPANHA_FIFO_REPRESENTANTE (ID_CAMPANHA_FIFO, CODIGO_REPRESENTANTE) VALUES (9302, 1)",
        "INSERT INTO ORVEK_VEN.CAMPANHA_FIFO_REPRESENTANTE (ID_CAMPANHA_FIFO, CODIGO_REPRESENTANTE) VALUES (9303, 2)",
        "INSERT INTO ORVEK_VEN.CAMPANHA_FIFO_TABELA_PRECO (ID_CAMPANHA_FIFO, SEQUENCIAL_TABELA_PRECO) VALUES (9301, 1)",
        "INSERT INTO ORVEK_VEN.CAMPANHA_FIFO_TABELA_PRECO (ID_CAMPANHA_FIFO, SEQUENCIAL_TABELA_PRECO) VALUES (9302, 1)",
        "INSERT INTO ORVEK_VEN.CAMPANHA_FIFO_TABELA_PRECO (ID_CAMPANHA_FIFO, SEQUENCIAL_TABELA_PRECO) VALUES (9303, 2)",
    };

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
