// The order editor's re-invoicing of the demo report 9500 (client 9500 returned 50 kg of product
// 3 and, for itself, 20 kg of product 4) into the order 9500, which already holds product 3.
// Nothing in this system sets the origin 'BO': the tests set it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "EditorFixture.h"
#include "sales/editor/U_DigitacaoPedidoDetalhe.h"

using namespace orderstest;

namespace {

TF_DigitacaoPedidoDetalhe::TBoletimRefaturamento Boletim() {
    TF_DigitacaoPedidoDetalhe::TBoletimRefaturamento b;
    b.idBoletim = 9500;
    b.uf_placa = core::Variant(std::string("GO"));
    b.placa_veiculo = core::Variant(std::string("ABC1D23"));
    b.placa_carreta = core::Variant(std::string("XYZ-9"));
    b.numero_lacre = core::Variant(std::string("L-95"));
    return b;
}

// The editor in re-invoicing mode for the report.
void ModoRefaturamento(TF_DigitacaoPedidoDetalhe& e, TF_DigitacaoPedidoDetalhe::TBoletimRefaturamento& b) {
    e.Lista().origem = "BO";
    e.vBoletim = &b;
    e.MostraModoRefaturamento(true);
}

}  // namespace

TEST_F(EditorTest, ReinvoicingCopiesWhatIsLeftOfTheReportAndPutsTheOrderOnALoadList) {
    auto boletim = Boletim();
    NoEditor("9500", [&](TF_DigitacaoPedidoDetalhe& e) {
        EXPECT_FALSE(e.IncluirProdutoBoletim2->Visible()) << "the item menu shows the mode's entries only in the mode";
        ModoRefaturamento(e, boletim);
        EXPECT_EQ(e.B_AdicionaItens->Hint(), "Inclui Produto do Boletim de Ocorrência");
        EXPECT_FALSE(e.b_Composicao->Enabled());
        EXPECT_TRUE(e.IncluirProdutoBoletim2->Visible());
        EXPECT_TRUE(e.IncluirProdutoComposicao2->Visible());
        e.IncluirProdutoBoletim2->Click();  // the item menu's entry runs the button's handler
        EXPECT_EQ(boletim.pedido, &e.Pedido()) << "the report editor gets the order row";
        e.Lista().origem = "CA";
        return ui::mrCancel;
    });
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    const double romaneio = Coluna(9500, "SEQUENCIAL_ROMANEIO").toDouble();
    ASSERT_GT(romaneio, 0);
    EXPECT_EQ(Coluna(9500, "FECHADO").toInt(), 1);
    EXPECT_EQ(Coluna(9500, "ORDEM_CARREGAMENTO").toInt(), 0);
    EXPECT_EQ(Coluna(9500, "EXPEDIDO").toInt(), 1) << "no traceability: the order counts as shipped";
    const std::string r = " FROM ORVEK_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = " + std::to_string(static_cast<long long>(romaneio));
    EXPECT_EQ(scalar("SELECT PLACA_VEICULO" + r).toString(), "ABC 1D23") << "a plate of seven characters gets its blank";
    EXPECT_EQ(scalar("SELECT PLACA_CARRETA" + r).toString(), "XYZ-9") << "any other plate as it came";
    EXPECT_TRUE(scalar("SELECT PLACA_CARRETA2" + r).isNull());
    EXPECT_EQ(scalar("SELECT NUMERO_LACRE || '/' || UF_PLACA || '/' || USUARIO_VISTO || '/' || LIBERADO || '/' || EXPEDIDO" + r).toString(),
              "L-95/GO/VENDAS01/1/1");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.BOLETIM_PEDIDO_REFATURADO WHERE ID_BOLETIM_OCORRENCIA_DEV = 9500 AND SEQUENCIAL_PEDIDO = 9500"
                     " AND SEQUENCIAL_ROMANEIO = " + std::to_string(static_cast<long long>(romaneio)))
                  .toInt(),
              1);
    // Product 3 was already on the order: skipped. Product 4: its 20 kg.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9500 AND SEQUENCIAL_PRODUTO = 3").toInt(), 1);
    db::Query q("Data_Base");
    q.SQL().setText(
        "SELECT QUANTIDADE, VALOR_UNITARIO, TIPO_UNIDADE_MEDIDA, MODO_EMBARQUE, EXPEDIDO, QUANTIDADE_EXPEDIDO, QUANTIDADE_PESO,"
        " TRAVA_QTDE_ITEM_REFATURADO, UNIDADE_MEDIDA_FATURAMENTO, QUANTIDADE_FATURAMENTO"
        " FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9500 AND SEQUENCIAL_PRODUTO = 4");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_DOUBLE_EQ(q.FieldByName("QUANTIDADE").AsFloat(), 20) << "a weighed item takes the weight";
    EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_UNITARIO").AsFloat(), 25);
    EXPECT_EQ(q.FieldByName("TIPO_UNIDADE_MEDIDA").AsString(), "P");
    EXPECT_EQ(q.FieldByName("MODO_EMBARQUE").AsString(), "B");
    EXPECT_EQ(q.FieldByName("EXPEDIDO").AsInteger(), 1);
    EXPECT_DOUBLE_EQ(q.FieldByName("QUANTIDADE_EXPEDIDO").AsFloat(), 1);
    EXPECT_DOUBLE_EQ(q.FieldByName("QUANTIDADE_PESO").AsFloat(), 20);
    EXPECT_EQ(q.FieldByName("TRAVA_QTDE_ITEM_REFATURADO").AsInteger(), 0);
    EXPECT_EQ(q.FieldByName("UNIDADE_MEDIDA_FATURAMENTO").AsString(), "KG");
    EXPECT_TRUE(q.FieldByName("QUANTIDADE_FATURAMENTO").IsNull());
}

TEST_F(EditorTest, ReinvoicingWithTraceabilityLocksTheQuantityAndLeavesItUnshipped) {
    exec("UPDATE ORVEK_VEN.PARAMETROS SET RASTREABILIDADE_REFATURAMENTO = 1 WHERE CODIGO_EMPRESA = 1");
    exec("UPDATE ORVEK_VEN.ITEM_PEDIDO SET MODO_EMBARQUE = 'L' WHERE SEQUENCIAL_ITEM_PEDIDO = 9503");
    auto boletim = Boletim();
    NoEditor("9500", [&](TF_DigitacaoPedidoDetalhe& e) {
        ModoRefaturamento(e, boletim);
        e.B_AdicionaItens->Click();
        e.Lista().origem = "CA";
        return ui::mrCancel;
    });
    EXPECT_EQ(scalar("SELECT MODO_EMBARQUE || '/' || TRAVA_QTDE_ITEM_REFATURADO || '/' || QUANTIDADE_EXPEDIDO || '/' || QUANTIDADE_PESO"
                     " FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9500 AND SEQUENCIAL_PRODUTO = 4")
                  .toString(),
              "L/1/0/0");
    EXPECT_EQ(Coluna(9500, "EXPEDIDO").toInt(), 0);
}

TEST_F(EditorTest, AReinvoicedItemOverTheDayLimitIsRefusedWithTheExactMessage) {
    // The day: 500 of order 9501 + 1200 of this order + 500 of the item > 1500.
    exec("UPDATE ORVEK_FIN.CLIENTE SET LIMITE_PEDIDO = 1500 WHERE CODIGO_CLIENTE = 9500");
    auto boletim = Boletim();
    NoEditor("9500", [&](TF_DigitacaoPedidoDetalhe& e) {
        ModoRefaturamento(e, boletim);
        // The header save itself is not over (only the per-order check runs there: 1200 < 1500).
        script->Answer("Valor do Pedido Ultrapassou o limite por Dia do Cliente !", ui::mrOk);
        e.B_AdicionaItens->Click();
        EXPECT_EQ(script->Last().title, ".:: Advertência ::.");
        EXPECT_EQ(e.Q_IncluirItemRefaturamento.State(), db::DataSetState::Browse) << "the refused row is gone";
        e.Lista().origem = "CA";
        return ui::mrCancel;
    });
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9500 AND SEQUENCIAL_PRODUTO = 4").toInt(), 0);
    EXPECT_GT(Coluna(9500, "SEQUENCIAL_ROMANEIO").toDouble(), 0) << "the load list stays";
}

TEST_F(EditorTest, AFailingLoadListRemovesTheOrderAgainAndSaysWhy) {
    // The load list key the editor will take is already used.
    const long long proxima = scalar("SELECT ORVEK_VEN.SQ_ROMANEIO.NEXTVAL FROM DUAL").toInt64() + 1;
    exec("INSERT INTO ORVEK_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA) VALUES (" + std::to_string(proxima) + ", 1)");
    auto boletim = Boletim();
    NoEditor("9500", [&](TF_DigitacaoPedidoDetalhe& e) {
        ModoRefaturamento(e, boletim);
        script->Answer("Não foi possível incluir o pedido. \rProblemas ao Gerar o Romaneio! \r", ui::mrOk);
        e.B_AdicionaItens->Click();
        EXPECT_EQ(script->Last().type, ui::MsgDlgType::Error);
        e.Lista().origem = "CA";
        e.Pedido().Cancel();
        return ui::mrCancel;
    });
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 9500").toInt(), 0) << "the order is removed";
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9500").toInt(), 0);
    EXPECT_EQ(scalar("SELECT PENDENTE_REFATURAMENTO FROM ORVEK_VEN.BOLETIM_OCORRENCIA_DEV WHERE ID_BOLETIM_OCORRENCIA_DEV = 9500").toInt(), 0);
}

TEST_F(EditorTest, ReinvoicingRefusesAClientBlockedByTheRegistry) {
    exec("UPDATE ORVEK_VEN.PEDIDO SET SITUACAO_SINTEGRA = 'B' WHERE SEQUENCIAL_PEDIDO = 9500");
    auto boletim = Boletim();
    NoEditor("9500", [&](TF_DigitacaoPedidoDetalhe& e) {
        ModoRefaturamento(e, boletim);
        e.Pedido().Cancel();  // nothing to save: straight to the registry check
        script->Answer("Operação não permitida! O Cliente está com a Situação Bloqueado na Sefaz.", ui::mrOk);
        EXPECT_THROW(e.B_AdicionaItensClick(), core::Abort);
        e.Lista().origem = "CA";
        return ui::mrCancel;
    });
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 9500").toInt(), 1);
}

TEST_F(EditorTest, AProductWithoutCompositionIsRefused) {
    auto boletim = Boletim();
    NoEditor("9500", [&](TF_DigitacaoPedidoDetalhe& e) {
        ModoRefaturamento(e, boletim);
        e.Pedido().Cancel();
        e.b_Composicao->SetEnabled(true);
        script->Answer("Este produto não possui composição!", ui::mrOk);
        EXPECT_THROW(e.b_ComposicaoClick(), core::Abort);
        EXPECT_EQ(script->Last().type, ui::MsgDlgType::Information);
        e.Lista().origem = "CA";
        return ui::mrCancel;
    });
}

TEST_F(EditorTest, ASecondOrderOfTheReportGoesOnItsOpenLoadList) {
    auto boletim = Boletim();
    for (const char* numero : {"9500", "9501"}) {
        SCOPED_TRACE(numero);
        NoEditor(numero, [&](TF_DigitacaoPedidoDetalhe& e) {
            ModoRefaturamento(e, boletim);
            // The day now holds 1700 of order 9500 and 500 of this one: 50 kg at 30 would pass 3000.
            if (std::string(numero) == "9501") script->Answer("Valor do Pedido Ultrapassou o limite por Dia do Cliente !", ui::mrOk);
            e.B_AdicionaItens->Click();
            e.Lista().origem = "CA";
            return ui::mrCancel;
        });
    }
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    const double romaneio = Coluna(9500, "SEQUENCIAL_ROMANEIO").toDouble();
    ASSERT_GT(romaneio, 0);
    EXPECT_EQ(Coluna(9501, "SEQUENCIAL_ROMANEIO").toDouble(), romaneio) << "the report's open load list is reused";
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO >= 10000").toInt(), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) || '/' || MAX(SEQUENCIAL_PEDIDO) FROM ORVEK_VEN.BOLETIM_PEDIDO_REFATURADO WHERE ID_BOLETIM_OCORRENCIA_DEV = 9500")
                  .toString(),
              "1/9501")
        << "the report's row on the load list follows the latest order";
}
