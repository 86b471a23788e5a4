// The jump from the order view into the order editor and the change check on return.
#include "EstoqueFixture.h"

#include <QCoreApplication>

#include "platform/core/Exceptions.h"
#include "sales/Vendas.h"
#include "stock/U_ConsultaEstoqueVendas_Pedido.h"

namespace {

using estoquefixture::Estoque;

class Salto : public Estoque {
protected:
    void SetUp() override {
        Estoque::SetUp();
        original_ = AbreEditorPedido;
        // Order 1001 is above the demo's limit per order of its client (shown by the credit
        // requests); these tests save it for other reasons.
        run("UPDATE ORVEK_FIN.CLIENTE SET LIMITE_PEDIDO = NULL WHERE CODIGO_CLIENTE = 1");
    }
    void TearDown() override {
        AbreEditorPedido = original_;
        Estoque::TearDown();
    }
    // The screen with the order 1001's item of product 3001 focused.
    TF_ConsultaEstoqueVendas& AbreNoPedido() {
        TF_ConsultaEstoqueVendas& f = Abre();
        FocaProduto("3001");
        EXPECT_TRUE(f.Q_ConsultaDetalhe.Locate("NUMERO_PEDIDO", core::Variant(std::int64_t{1001})));
        return f;
    }
    std::function<void(TF_ConsultaEstoqueVendas&, const ParametrosPedidoEstoque&)> original_;
};

TEST_F(Salto, OnlyAMeatPackerJumpsAndOnlyWithTheRightToAlterOrders) {
    int chamadas = 0;
    AbreEditorPedido = [&](TF_ConsultaEstoqueVendas&, const ParametrosPedidoEstoque&) { ++chamadas; };
    TF_ConsultaEstoqueVendas& f = AbreNoPedido();
    run("UPDATE ORVEK_FIS.EMPRESA SET RAMO_ATIVIDADE = 'VAREJO' WHERE CODIGO_EMPRESA = 1");
    {
        testsupport::DialogScript script;  // nothing may show
        f.B_DetalhePedidoClick();
    }
    EXPECT_EQ(chamadas, 0);
    run("UPDATE ORVEK_FIS.EMPRESA SET RAMO_ATIVIDADE = 'FRIG' WHERE CODIGO_EMPRESA = 1");
    run("UPDATE ORVEK_RH.FUNCIONARIO SET ALTERAR_PEDIDOS = NULL WHERE USERNAME = 'VENDAS01'");
    {
        testsupport::DialogScript script;
        script.Answer("O Funcionário não tem permissão para Alterar Pedidos enviados para Expedição", ui::mrOk);
        f.B_DetalhePedidoClick();
        EXPECT_EQ(script.Last().title, "Atenção");
        EXPECT_EQ(script.Last().type, ui::MsgDlgType::Warning);
    }
    EXPECT_EQ(chamadas, 0) << "refused before anything is created";
}

TEST_F(Salto, TheListIsNarrowedToTheFocusedOrder) {
    ParametrosPedidoEstoque recebido;
    AbreEditorPedido = [&](TF_ConsultaEstoqueVendas&, const ParametrosPedidoEstoque& p) { recebido = p; };
    TF_ConsultaEstoqueVendas& f = AbreNoPedido();
    f.B_DetalhePedidoClick();
    EXPECT_EQ(recebido.CODIGO_EMPRESA.toInt64(), 1);
    EXPECT_EQ(recebido.SEQUENCIAL_PEDIDO.toInt64(), 1001);
    EXPECT_DOUBLE_EQ(recebido.DATA.value, core::DateOf(core::Now()).value - 2);
    EXPECT_DOUBLE_EQ(recebido.DATA_FINAL.value, recebido.DATA.value);
    EXPECT_EQ(recebido.SOMENTE_AGUARDANDO_LIBERACAO + recebido.REGIAO_VENDA + recebido.CODIGO_EQUIPE_VENDA + recebido.CONSULTA, 0);
}

TEST_F(Salto, TheJumpOpensTheOrderEditorOnTheFocusedOrderThroughAHiddenList) {
    TF_ConsultaEstoqueVendas& f = AbreNoPedido();
    const std::vector<std::string> produtos = Produtos();
    testsupport::DialogScript script;
    script.Modal("F_DigitacaoPedidoDetalhe", [&](ui::Form& editor) {
        EXPECT_EQ(F_DigitacaoPedidoDetalhe, &editor);
        EXPECT_NE(F_DigitacaoPedido, nullptr);
        if (!F_DigitacaoPedido) return ui::mrCancel;
        TF_DigitacaoPedido& lista = *F_DigitacaoPedido;
        EXPECT_EQ(lista.Owner(), &f);
        EXPECT_FALSE(lista.isVisible()) << "the list is never shown";
        EXPECT_EQ(lista.origem, "CA");
        EXPECT_EQ(lista.MainTable.FieldByName("NUMERO_PEDIDO").AsString(), "1001") << "the editor works on the focused order";
        EXPECT_TRUE(lista.Q_Parametros.Active());
        return ui::mrCancel;
    });
    f.B_DetalhePedido->Click();
    EXPECT_EQ(F_DigitacaoPedidoDetalhe, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(F_DigitacaoPedido, nullptr) << "the list is released after the jump";
    // Closed without a change: the figures and the grid states stay as they were.
    EXPECT_EQ(f.LayoutConsulta, nullptr);
    EXPECT_EQ(Produtos(), produtos);
    EXPECT_EQ(f.Q_ConsultaDetalhe.RecordCount(), 2);
    EXPECT_EQ(f.Q_Consulta.FieldByName("CODIGO_PRODUTO").AsString(), "3001");
}

TEST_F(Salto, AChangeSavedInTheEditorReopensTheOrderView) {
    TF_ConsultaEstoqueVendas& f = AbreNoPedido();
    const core::DateTime amanha = core::DateOf(core::Now()) + 1;
    testsupport::DialogScript script;
    script.Modal("F_DigitacaoPedidoDetalhe", [&](ui::Form& editor) {
        auto& e = static_cast<TF_DigitacaoPedidoDetalhe&>(editor);
        script.Answer("Fechar o pedido?", ui::mrNo);
        F_DigitacaoPedido->MainTable.FieldByName("DATA_ENTREGA") = core::Variant(amanha);
        ui::Application::Dispatch(e.B_Grava, [&] { e.B_Grava->Click(); });
        return ui::mrNone;
    });
    run("UPDATE DBA_JOBS SET LAST_DATE = NULL");
    f.B_DetalhePedidoClick();
    QCoreApplication::processEvents();
    EXPECT_EQ(F_DigitacaoPedido, nullptr);
    EXPECT_EQ(value("SELECT TRUNC(DATA_ENTREGA) FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 1001").toDouble(), amanha.value)
        << "the editor saved the order";
    EXPECT_NE(f.LayoutConsulta, nullptr) << "the grid states were saved for the reopening";
    EXPECT_FALSE(value("SELECT LAST_DATE FROM DBA_JOBS WHERE JOB = 41").isNull()) << "the stock job ran";
    ASSERT_TRUE(f.Q_ConsultaDetalhe.Locate("NUMERO_PEDIDO", core::Variant(std::int64_t{1001})));
    EXPECT_EQ(f.Q_ConsultaDetalhe.FieldByName("DATA_ENTREGA").AsDateTime().value, amanha.value) << "the order view was re-read";
    EXPECT_EQ(f.Q_Consulta.FieldByName("CODIGO_PRODUTO").AsString(), "3001");
}

TEST_F(Salto, AnErrorInTheEditorStillReleasesTheFormsAndRereadsAChangedOrder) {
    TF_ConsultaEstoqueVendas& f = AbreNoPedido();
    testsupport::DialogScript script;
    script.Modal("F_DigitacaoPedidoDetalhe", [&](ui::Form&) -> int {
        // The item was changed before the editor failed.
        run("UPDATE ORVEK_VEN.ESTOQUE_RESERVADO SET QUANTIDADE_RESERVADA = 40, QUANTIDADE_RESERVADA_PESO = 720 "
            "WHERE SEQUENCIAL_ITEM_PEDIDO = 30001");
        throw core::Exception("Falha no editor");
    });
    EXPECT_THROW(f.B_DetalhePedidoClick(), core::Exception) << "the error reaches the error form";
    EXPECT_EQ(F_DigitacaoPedidoDetalhe, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(F_DigitacaoPedido, nullptr);
    ASSERT_TRUE(f.Q_ConsultaDetalhe.Locate("NUMERO_PEDIDO", core::Variant(std::int64_t{1001})));
    EXPECT_EQ(f.Q_ConsultaDetalhe.FieldByName("QUANTIDADE_PEDIDO_CAIXA").AsFloat(), 40) << "the change check ran";
}

TEST_F(Salto, AnOrderTheListDoesNotShowIsRefusedWithTheTeamAndNoEditorOpens) {
    TF_ConsultaEstoqueVendas& f = Abre();
    FocaProduto("3002");
    ASSERT_TRUE(f.Q_ConsultaDetalhe.Locate("NUMERO_PEDIDO", core::Variant(std::int64_t{1003})));
    run("DELETE FROM ORVEK_VEN.EQUIPE_VENDA_USUARIO WHERE USERNAME = 'VENDAS01'");  // no longer in the order's team
    testsupport::DialogScript script;  // a modal editor would fail the script
    script.Answer("Verifique no cadastro da Equipe de Vendas 10 - Equipe Atacado na aba Usuários", ui::mrOk);
    f.B_DetalhePedido->Click();
    EXPECT_EQ(script.Last().title, "Atenção");
    EXPECT_EQ(script.Last().type, ui::MsgDlgType::Warning);
    QCoreApplication::processEvents();
    EXPECT_EQ(F_DigitacaoPedido, nullptr) << "the list is released after a refusal too";
    EXPECT_EQ(f.LayoutConsulta, nullptr) << "nothing changed";
}

TEST_F(Salto, ASavedChangeRereadsTheOrdersAndRunsTheStockJob) {
    TF_ConsultaEstoqueVendas& f = AbreNoPedido();
    EXPECT_FALSE(PedidoAlterado(f, f.Q_ConsultaDetalhe)) << "nothing changed";
    ASSERT_TRUE(f.Q_ConsultaDetalhe.Locate("NUMERO_PEDIDO", core::Variant(std::int64_t{1001})));
    // The editor raises the item from 30 to 40 boxes, and the reservation with it.
    AbreEditorPedido = [&](TF_ConsultaEstoqueVendas&, const ParametrosPedidoEstoque&) {
        run("UPDATE ORVEK_VEN.ITEM_PEDIDO SET QUANTIDADE = 40 WHERE SEQUENCIAL_ITEM_PEDIDO = 30001");
        run("UPDATE ORVEK_VEN.ESTOQUE_RESERVADO SET QUANTIDADE_RESERVADA = 40, QUANTIDADE_RESERVADA_PESO = 720 "
            "WHERE SEQUENCIAL_ITEM_PEDIDO = 30001");
    };
    run("UPDATE DBA_JOBS SET LAST_DATE = NULL");
    f.B_DetalhePedidoClick();
    EXPECT_FALSE(value("SELECT LAST_DATE FROM DBA_JOBS WHERE JOB = 41").isNull()) << "the stock job ran";
    ASSERT_TRUE(f.Q_ConsultaDetalhe.Locate("NUMERO_PEDIDO", core::Variant(std::int64_t{1001})));
    EXPECT_EQ(f.Q_ConsultaDetalhe.FieldByName("QUANTIDADE_PEDIDO_CAIXA").AsFloat(), 40) << "the order view was re-read";
    // The row's totals no longer matched its orders, so they were re-read for product 3001
    // alone (40 + 50 boxes), not for its material's other product 3002 (60 boxes).
    EXPECT_EQ(f.Q_Consulta.FieldByName("PEDIDO_CAIXA").AsFloat(), 90) << "the product row's figures follow";
    EXPECT_EQ(value("SELECT COUNT(*) FROM ORVEK_VEN.ITEM_PEDIDO WHERE QUANTIDADE = 90").toInt64(), 0) << "nothing written back";
    EXPECT_EQ(f.Q_Consulta.FieldByName("CODIGO_PRODUTO").AsString(), "3001") << "the focus stays on the product";
}

// With the stock kept by the job (ESTOQUE_ON_LINE 0), a job that fails or is missing after a
// jump that changed the order is said, and the order view and the product's figures are re-read
// all the same.
TEST_F(Salto, AFailingStockJobAfterAChangedOrderIsSaidAndTheFiguresStillRefresh) {
    struct Caso {
        const char* falha;
        const char* porque;
    } casos[] = {
        {"UPDATE DBA_JOBS SET BROKEN = 'Y'", "a failing job"},
        {"DELETE FROM DBA_JOBS", "a missing job"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.porque);
        run("UPDATE ORVEK_VEN.ITEM_PEDIDO SET QUANTIDADE = 30 WHERE SEQUENCIAL_ITEM_PEDIDO = 30001");
        run("UPDATE ORVEK_VEN.ESTOQUE_RESERVADO SET QUANTIDADE_RESERVADA = 30, QUANTIDADE_RESERVADA_PESO = 540 WHERE SEQUENCIAL_ITEM_PEDIDO = 30001");
        TF_ConsultaEstoqueVendas& f = AbreNoPedido();
        const double antes = f.Q_Consulta.FieldByName("PEDIDO_CAIXA").AsFloat();
        run(c.falha);
        AbreEditorPedido = [&](TF_ConsultaEstoqueVendas&, const ParametrosPedidoEstoque&) {
            run("UPDATE ORVEK_VEN.ITEM_PEDIDO SET QUANTIDADE = 40 WHERE SEQUENCIAL_ITEM_PEDIDO = 30001");
            run("UPDATE ORVEK_VEN.ESTOQUE_RESERVADO SET QUANTIDADE_RESERVADA = 40, QUANTIDADE_RESERVADA_PESO = 720 "
                "WHERE SEQUENCIAL_ITEM_PEDIDO = 30001");
        };
        {
            testsupport::DialogScript script;
            script.Answer("Ocorreu algum erro na atualização do Estoque.", ui::mrOk);
            f.B_DetalhePedidoClick();
            EXPECT_EQ(script.Last().type, ui::MsgDlgType::Error);
        }
        ASSERT_TRUE(f.Q_ConsultaDetalhe.Locate("NUMERO_PEDIDO", core::Variant(std::int64_t{1001})));
        EXPECT_EQ(f.Q_ConsultaDetalhe.FieldByName("QUANTIDADE_PEDIDO_CAIXA").AsFloat(), 40) << "the order view was re-read";
        EXPECT_EQ(f.Q_Consulta.FieldByName("PEDIDO_CAIXA").AsFloat(), antes + 10) << "the product row's figures follow";
        f.Free();
        form_ = nullptr;
        run("UPDATE DBA_JOBS SET BROKEN = 'N'");
    }
}

TEST_F(Salto, ARefusedOrderNamesTheSalesTeam) {
    TF_ConsultaEstoqueVendas& f = Abre();
    FocaProduto("3002");
    ASSERT_TRUE(f.Q_ConsultaDetalhe.Locate("NUMERO_PEDIDO", core::Variant(std::int64_t{1003})));
    const ParametrosPedidoEstoque p = ParametrosDoPedido(f.Q_ConsultaDetalhe);
    testsupport::DialogScript script;
    script.Answer("Verifique no cadastro da Equipe de Vendas 10 - Equipe Atacado na aba Usuários", ui::mrOk);
    EXPECT_TRUE(RecusaPedidoNaoVisivel(p));
    ParametrosPedidoEstoque semEquipe = p;
    semEquipe.ID_EQUIPE_VENDA = core::Null;
    script.Answer("O Funcionário não tem permissão para visualizar pedidos.", ui::mrOk);
    EXPECT_TRUE(RecusaPedidoNaoVisivel(semEquipe)) << "VENDAS01 may not view orders";
    run("UPDATE ORVEK_RH.FUNCIONARIO SET VISUALIZAR_PEDIDOS = 1 WHERE USERNAME = 'VENDAS01'");
    EXPECT_FALSE(RecusaPedidoNaoVisivel(semEquipe));
}

}  // namespace

namespace {

// An order cancelled in the editor drops out of the view's query: that is a change too, and
// the view is read again without it.
TEST_F(Salto, AnOrderCancelledInTheEditorCountsAsChanged) {
    TF_ConsultaEstoqueVendas& f = AbreNoPedido();
    ASSERT_TRUE(f.Q_ConsultaDetalhe.Locate("NUMERO_PEDIDO", core::Variant(std::int64_t{1001})));
    run("UPDATE ORVEK_VEN.PEDIDO SET SITUACAO = 'C' WHERE SEQUENCIAL_PEDIDO = 1001");
    run("DELETE FROM ORVEK_VEN.ESTOQUE_RESERVADO WHERE SEQUENCIAL_ITEM_PEDIDO IN"
        " (SELECT SEQUENCIAL_ITEM_PEDIDO FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 1001)");
    EXPECT_TRUE(PedidoAlterado(f, f.Q_ConsultaDetalhe));
}

}  // namespace

namespace {

// The editor (here a second connection on the same file, as another desk would) deletes the
// order's reservation of the focused product and nothing else: the view's row of that order is
// gone on re-reading, which counts as a change, and the view is read again without it.
TEST_F(Salto, AReservationDeletedInTheEditorCountsAsChangedAndTheViewRefreshes) {
    TF_ConsultaEstoqueVendas& f = AbreNoPedido();
    AbreEditorPedido = [&](TF_ConsultaEstoqueVendas&, const ParametrosPedidoEstoque&) {
        run("DELETE FROM ORVEK_VEN.ESTOQUE_RESERVADO WHERE SEQUENCIAL_ITEM_PEDIDO = 30001");
    };
    f.B_DetalhePedidoClick();
    EXPECT_NE(f.LayoutConsulta, nullptr) << "the view was refreshed";
    EXPECT_FALSE(f.Q_ConsultaDetalhe.Locate("NUMERO_PEDIDO", core::Variant(std::int64_t{1001})))
        << "the order no longer reserves the product";
    EXPECT_NE(value("SELECT SITUACAO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 1001").toString(), "C")
        << "the order itself stays as it was";
    EXPECT_EQ(f.Q_Consulta.FieldByName("CODIGO_PRODUTO").AsString(), "3001") << "the focus stays on the product";
}

}  // namespace

namespace {

// After the jump the user types the customer order number and saves without closing the order
// (No to "Fechar o pedido?"): the typed number is saved, and the view is read again.
TEST_F(Salto, ACustomerOrderNumberTypedAfterTheJumpIsSavedWhenTheOrderStaysOpen) {
    TF_ConsultaEstoqueVendas& f = AbreNoPedido();
    testsupport::DialogScript script;
    script.Modal("F_DigitacaoPedidoDetalhe", [&](ui::Form& editor) {
        auto& e = static_cast<TF_DigitacaoPedidoDetalhe&>(editor);
        e.PageControl1->SetActivePage(e.tsEntrega);
        e.SetActiveControl(e.DBEdit12);
        e.DBEdit12->setText("OC-SALTO");
        Q_EMIT e.DBEdit12->textEdited(e.DBEdit12->text());
        script.Answer("Fechar o pedido?", ui::mrNo);
        ui::Application::Dispatch(e.B_Grava, [&] { e.B_Grava->Click(); });
        return ui::mrNone;
    });
    f.B_DetalhePedidoClick();
    QCoreApplication::processEvents();
    EXPECT_EQ(value("SELECT PEDIDO_CLIENTE FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 1001").toString(), "OC-SALTO");
}

}  // namespace
