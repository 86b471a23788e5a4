// The item editor run on one item of an order (as ItemEditorRunTest runs it), with the FIFO
// campaigns and the search dialog, for tests of its criteria, reservation, export and campaign
// areas.
#pragma once
#include <functional>
#include <string>

#include "ItemEditorRunFixture.h"
#include "framework/C_PesquisaGlobal5.h"

namespace orderstest {

class ItemAbasTest : public ItemEditorRunTest {
protected:
    void SetUp() override {
        ItemEditorRunTest::SetUp();
        if (!F_PesquisaGlobal5) {
            F_PesquisaGlobal5 = ui::CreateForm<TF_PesquisaGlobal5>(&app);
            pesquisaPropria_ = true;
        }
        // Campaign 9301 runs around today for agent 1 on price table 1 with picanha and
        // alcatra; 9302 ended yesterday; 9303 belongs to agent 2 and table 2 but also lists picanha.
        for (const char* sql : kCampanhas) exec(sql);
    }
    void TearDown() override {
        if (pesquisaPropria_ && F_PesquisaGlobal5) F_PesquisaGlobal5->Free();
        if (pesquisaPropria_) F_PesquisaGlobal5 = nullptr;
        ItemEditorRunTest::TearDown();
    }
    // Runs `passo` in the item editor on item `item` of order `numero` (in edit state).
    void NaAba(const std::string& numero, int item,
               const std::function<void(TF_DigitacaoPedidoDetalheProduto&, TF_DigitacaoPedidoDetalhe&)>& passo) {
        NoItem(numero, item, [&](TF_DigitacaoPedidoDetalheProduto& f) {
            passo(f, dynamic_cast<TF_DigitacaoPedidoDetalhe&>(f.Editor()));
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

private:
    bool pesquisaPropria_ = false;
};

}  // namespace orderstest
