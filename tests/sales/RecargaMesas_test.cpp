// Two desks on one order, after a refused save: the reload reads the order by its key and stays on
// it whatever the list's search, and shows what opening the order afresh shows; the editor's own
// closing and reopening blocks are no other user. The other desk is a second connection on the
// same database file.
#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "MesasEditorFixture.h"

namespace orderstest {
namespace {

class RecargaMesas : public MesasEditorTest {
protected:
    // What the editor shows of an order's state.
    struct Estado {
        std::string situacao, botaoFechar;
        bool grava, fechar, pedidoCliente;
        bool operator==(const Estado&) const = default;
    };
    static Estado EstadoDe(TF_DigitacaoPedidoDetalhe& e) {
        return {e.txtSituacaoPedido->Caption(), e.B_FecharPedido->Caption(), e.B_Grava->Enabled(), e.B_FecharPedido->Enabled(),
                e.DBEdit12->Enabled() && !e.DBEdit12->ReadOnly()};
    }
};

// The other desk moved order 1001 out of the list's search (its category): "Sim" reads order
// 1001 again by its key, the editor stays on it, and the next save writes order 1001 only.
TEST_F(RecargaMesas, TheReloadStaysOnTheOrderTheSearchNoLongerFinds) {
    exec("UPDATE ORVEK_VEN.PEDIDO SET DATA_EMISSAO = TRUNC(SYSDATE), SEQUENCIAL_CATEGORIA_PEDIDO = 1 WHERE SEQUENCIAL_PEDIDO IN (1001, 1003)");
    const std::string outro = Coluna(1003, "PEDIDO_CLIENTE").toString();
    script->Modal("F_DigitacaoPedidoDetalhe", [&](ui::Form& f) {
        auto& e = static_cast<TF_DigitacaoPedidoDetalhe&>(f);
        OutraMesa("UPDATE ORVEK_VEN.PEDIDO SET SEQUENCIAL_CATEGORIA_PEDIDO = 2, PEDIDO_CLIENTE = 'OC-B' WHERE SEQUENCIAL_PEDIDO = 1001");
        DigitaPedidoCliente(e, "OC-A");
        script->Answer("O pedido 1001 foi alterado por outro usuário", ui::mrYes);
        userClick(e.B_Grava);
        db::Query& p = lista->MainTable;
        EXPECT_TRUE(e.IsModal()) << "the editor stays open";
        EXPECT_EQ(p.FieldByName("SEQUENCIAL_PEDIDO").AsInteger(), 1001) << "on order 1001";
        EXPECT_EQ(p.FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO").AsInteger(), 2) << "as the other desk stored it";
        EXPECT_EQ(p.FieldByName("PEDIDO_CLIENTE").AsString(), "OC-B");
        EXPECT_NE(p.State(), db::DataSetState::Browse) << "still being edited";
        DigitaPedidoCliente(e, "OC-X");
        script->Answer("Fechar o pedido?", ui::mrNo);
        userClick(e.B_Grava);
        return ui::mrNone;
    });
    AbreLista();
    Pesquisa("Categoria", "=", "1", 0);
    ASSERT_GE(Numeros().size(), 2u);
    ASSERT_TRUE(lista->MainTable.Locate("SEQUENCIAL_PEDIDO", core::Variant(1001)));
    userClick(lista->B_Altera);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(Coluna(1001, "PEDIDO_CLIENTE").toString(), "OC-X");
    EXPECT_EQ(Coluna(1001, "SEQUENCIAL_CATEGORIA_PEDIDO").toInt(), 2) << "the other desk's change stays";
    EXPECT_EQ(Coluna(1003, "PEDIDO_CLIENTE").toString(), outro) << "nothing landed in another order";
}

// The other desk cancelled the order: after the reload the editor shows exactly what opening the
// cancelled order afresh shows (its situation, what may be changed).
TEST_F(RecargaMesas, TheReloadShowsWhatOpeningTheOrderAfreshShows) {
    const char* cancela = "UPDATE ORVEK_VEN.PEDIDO SET SITUACAO = 'C', DATA_CANCELAMENTO = SYSDATE, PEDIDO_CLIENTE = 'OC-B'"
                          " WHERE SEQUENCIAL_PEDIDO = 1001";
    Estado recarregado, aberto;
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        OutraMesa(cancela);
        DigitaPedidoCliente(e, "OC-A");
        script->Answer("O pedido 1001 foi alterado por outro usuário", ui::mrYes);
        userClick(e.B_Grava);
        EXPECT_TRUE(e.IsModal());
        recarregado = EstadoDe(e);
        return ui::mrCancel;
    });
    errors.clear();
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        aberto = EstadoDe(e);
        return ui::mrCancel;
    });
    EXPECT_EQ(aberto.situacao, "Cancelado");
    EXPECT_EQ(recarregado.situacao, aberto.situacao);
    EXPECT_EQ(recarregado.botaoFechar, aberto.botaoFechar);
    EXPECT_EQ(recarregado.grava, aberto.grava);
    EXPECT_EQ(recarregado.fechar, aberto.fechar);
    EXPECT_EQ(recarregado.pedidoCliente, aberto.pedidoCliente);
    EXPECT_EQ(Coluna(1001, "PEDIDO_CLIENTE").toString(), "OC-B");
}

// Reopening a cancelled distributed order: its reopening block commits the order row (situation,
// cancellation date); the save that follows compares with what the block stored, not with what
// was read before it, and goes through.
TEST_F(RecargaMesas, ASaveAfterTheEditorsReopeningBlockIsNoConflict) {
    exec("UPDATE ORVEK_RH.FUNCIONARIO SET PERMITE_REABRIR_PEDIDO = 1 WHERE USERNAME = 'VENDAS01'");
    exec("UPDATE ORVEK_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = NULL, DISTRIBUICAO_REDE = 1, SITUACAO = 'C', FECHADO = 1,"
         " DATA_CANCELAMENTO = TRUNC(SYSDATE) - 1 WHERE SEQUENCIAL_PEDIDO = 1002");
    exec("INSERT INTO ORVEK_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, DATA_EMISSAO, CODIGO_CLIENTE, SITUACAO,"
         " SEQUENCIAL_PEDIDO_ORIGEM) VALUES (9001, 9001, 1, SYSDATE, 2, 'A', 1002)");
    exec("UPDATE ORVEK_FIN.ESPECIE_COBRANCA_REPRES SET PEDIDO_MINIMO = 1");
    NoEditor("1002", [&](TF_DigitacaoPedidoDetalhe& e) {
        userClick(e.B_FecharPedido);
        EXPECT_EQ(e.B_FecharPedido->Caption(), "&Fechar");
        DigitaPedidoCliente(e, "OC-1002");
        script->Answer("Fechar o pedido?", ui::mrNo);
        userClick(e.B_Grava);
        return ui::mrNone;
    });
    for (const std::string& erro : errors) EXPECT_EQ(erro.find("foi alterado por outro usuário"), std::string::npos) << erro;
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(Coluna(1002, "PEDIDO_CLIENTE").toString(), "OC-1002");
    EXPECT_TRUE(Coluna(1002, "DATA_CANCELAMENTO").isNull()) << "what the reopening stored stays";
    EXPECT_EQ(Coluna(1002, "SITUACAO").toString(), "A");
}

// Closing an approved distributed order: the closing block generates the distribution and cancels
// the order; the save after it is no conflict.
TEST_F(RecargaMesas, TheSaveAfterTheEditorsClosingBlockIsNoConflict) {
    exec("UPDATE ORVEK_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = NULL, DISTRIBUICAO_REDE = 1, SITUACAO = 'A', FECHADO = 0,"
         " DATA_CANCELAMENTO = NULL WHERE SEQUENCIAL_PEDIDO = 1001");
    exec("INSERT INTO ORVEK_VEN.PEDIDO_DISTRIBUICAO_REDE (ID_PEDIDO_DISTRIBUICAO_REDE, SEQUENCIAL_ITEM_PEDIDO, CODIGO_CLIENTE_1, QUANTIDADE_1)"
         " SELECT 70000 + ROWNUM, SEQUENCIAL_ITEM_PEDIDO, 2, 1 FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 1001");
    NoEditor("1001", [&](TF_DigitacaoPedidoDetalhe& e) {
        script->Answer("Atenção! A Distribuição Rede foi gerada com sucesso! Este pedido será cancelado.", ui::mrOk);
        userClick(e.B_FecharPedido);
        return e.IsModal() && e.ModalResult() == ui::mrNone ? ui::mrCancel : ui::mrNone;
    });
    for (const std::string& erro : errors) EXPECT_EQ(erro.find("foi alterado por outro usuário"), std::string::npos) << erro;
    EXPECT_EQ(Coluna(1001, "FECHADO").toInt(), 1);
    EXPECT_EQ(Coluna(1001, "SITUACAO").toString(), "C");
    EXPECT_FALSE(Coluna(1001, "DATA_CANCELAMENTO").isNull());
    EXPECT_GT(scalar("SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO_ORIGEM = 1001").toInt(), 0);
}

}  // namespace
}  // namespace orderstest
