// The builder with loading order: each include writes the loading order with the load list,
// the cost object must match, a mixed Marchant selection is refused, the send keeps the
// sequence, and the screen stays open while its load list holds orders.
#include "RomaneioFixture.h"

#include <QImage>
#include <cstdlib>

#include "platform/core/Exceptions.h"
#include "support/TempDir.h"

using namespace romaneiotest;

namespace {
using Strings = std::vector<std::string>;
const char* kNovo = "Deseja gerar um novo romaneio? ";
}  // namespace

TEST_F(RomaneioTest, WithLoadingOrderEachIncludeWritesItsOrderAndTheCostObjectMustMatch) {
    exec("UPDATE ORVEK_VEN.PARAMETROS SET UTILIZA_ORDEM_CARREGAMENTO = 1, UTILIZA_ORDEM_ENTREGA = 1 WHERE CODIGO_EMPRESA = 1");
    AbreMontagem(true);
    EXPECT_EQ(tela->Caption(), "-");
    EXPECT_FALSE(tela->chkMeusPedidos->Visible());

    Seleciona(tela->grid_Pedidos, {4001, 4005});
    script->Answer(kNovo, ui::mrYes);
    tela->b_Adiciona->Click();
    const std::string romaneio = tela->sequencial_romaneio;
    EXPECT_EQ(NoRomaneio(), (Strings{"4001:1", "4005:2"}));

    // Category 2 carries another cost object: nothing of that include is written.
    Seleciona(tela->grid_Pedidos, {4006});
    script->Answer("A categoria do pedido (4006) não possui o mesmo objeto de custo do romaneio!", ui::mrOk);
    EXPECT_THROW(tela->b_AdicionaClick(), core::Abort);
    EXPECT_TRUE(scalar("SELECT SEQUENCIAL_ROMANEIO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 4006").isNull());

    // An open load list created here: what is added takes the number of orders then on it.
    Seleciona(tela->grid_Pedidos, {4002});
    script->Answer("Confirma a inclusão deste pedido no Romaneio?", ui::mrYes);
    script->Modal("F_Login_Confirmacao", ui::mrCancel);
    tela->b_Adiciona->Click();
    EXPECT_TRUE(scalar("SELECT SEQUENCIAL_ROMANEIO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 4002").isNull())
        << "the overdue customer's login was not confirmed";
    EXPECT_EQ(linhas("SELECT ORDEM_CARREGAMENTO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 4002"), "0")
        << "here the loading order is written only together with the load list";

    // The screen does not close while its load list holds orders.
    ui::CloseAction acao = ui::CloseAction::Hide;
    tela->FormClose(acao);
    EXPECT_EQ(acao, ui::CloseAction::None);

    // Sending keeps the sequence as built (no inversion here).
    tela->b_enviar->Click();
    EXPECT_EQ(linhas("SELECT EXPEDIDO FROM ORVEK_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = " + romaneio), "1");
    EXPECT_EQ(linhas("SELECT SEQUENCIAL_PEDIDO, ORDEM_CARREGAMENTO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = " + romaneio + " ORDER BY 1"),
              "4001 1,4005 2");
    acao = ui::CloseAction::Hide;
    tela->FormClose(acao);
    EXPECT_NE(acao, ui::CloseAction::None);
}

TEST_F(RomaneioTest, WithLoadingOrderAMixedMarchantSelectionIsRefusedWhole) {
    AbreMontagem(true);
    Seleciona(tela->grid_Pedidos, {4001, 4003});
    script->Answer(" É necessário criar um Romaneio para cada Pedido de Representante do tipo Marchant ! ", ui::mrOk);
    EXPECT_THROW(tela->b_AdicionaClick(), core::Abort);
    EXPECT_FALSE(tela->Q_Pedido_Romaneio.Active());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO IN (4001, 4003) AND SEQUENCIAL_ROMANEIO IS NOT NULL").toInt64(), 0);
}

TEST_F(RomaneioTest, WithoutLoadingOrderAMarchantAmongOthersIsLeftOut) {
    AbreMontagem();
    Seleciona(tela->grid_Pedidos, {4001, 4003});
    script->Answer(" É necessário criar um Romaneio para cada Pedido de Representante do tipo Marchant! Os pedidos: 4003, não serão incluidos no romaneio!",
                   ui::mrOk);
    script->Answer(kNovo, ui::mrYes);
    tela->b_Adiciona->Click();
    EXPECT_EQ(NoRomaneio(), (Strings{"4001:1"}));
}

TEST_F(RomaneioTest, WithLoadingOrderRemoveAllLeavesOrdersWithShippedLots) {
    AbreMontagem(true);
    Seleciona(tela->grid_Pedidos, {4001, 4005});
    script->Answer(kNovo, ui::mrYes);
    tela->b_Adiciona->Click();
    const std::string romaneio = tela->sequencial_romaneio;
    exec("INSERT INTO ORVEK_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO) VALUES (900, 40051)");
    tela->ReabreRomaneio();
    tela->b_Remove_TodosClick();
    EXPECT_EQ(linhas("SELECT SEQUENCIAL_PEDIDO FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = " + romaneio), "4005");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ORVEK_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = " + romaneio).toInt64(), 1);
    EXPECT_FALSE(tela->Q_Pedido_Romaneio.Active()) << "the grid closes all the same";
}

TEST_F(RomaneioTest, WithLoadingOrderSairFollowsTheLoadList) {
    AbreMontagem(true);
    EXPECT_TRUE(tela->B_Sair->Enabled());

    // The only order's overdue customer is not confirmed: the new load list opens empty.
    Seleciona(tela->grid_Pedidos, {4002});
    script->Answer(kNovo, ui::mrYes);
    script->Answer("Confirma a inclusão deste pedido no Romaneio?", ui::mrYes);
    script->Modal("F_Login_Confirmacao", ui::mrCancel);
    tela->b_Adiciona->Click();
    ASSERT_TRUE(tela->Q_Pedido_Romaneio.Active());
    EXPECT_TRUE(tela->Q_Pedido_Romaneio.IsEmpty());
    EXPECT_TRUE(tela->B_Sair->Enabled()) << "an empty load list does not hold the screen";
    EXPECT_FALSE(tela->b_Remove->Enabled());
    EXPECT_FALSE(tela->b_Remove_Todos->Enabled());

    Seleciona(tela->grid_Pedidos, {4001, 4005});
    tela->b_Adiciona->Click();
    EXPECT_EQ(NoRomaneio().size(), 2u);
    EXPECT_FALSE(tela->B_Sair->Enabled());
    EXPECT_TRUE(tela->b_Remove->Enabled());
    EXPECT_TRUE(tela->b_Remove_Todos->Enabled());

    // Removing one of two: the load list reopens with an order, still no way out.
    Seleciona(tela->grid_Romaneio, {4001});
    tela->b_Remove->Click();
    EXPECT_EQ(NoRomaneio().size(), 1u);
    EXPECT_FALSE(tela->B_Sair->Enabled());
    EXPECT_TRUE(tela->b_Remove->Enabled());
}

// An order whose unit items shipped nothing yet shows what was ordered (15 x 38.90), not an
// empty "Valor"; the minimum-order rule still reads such an item as the server's rule does (it
// adds nothing, so the order is not held back by a minimum above its value).
TEST_F(RomaneioTest, WithLoadingOrderAnOrderWhoseItemsShippedNothingShowsItsValue) {
    exec("UPDATE ORVEK_VEN.PRODUTO SET CODIGO_UNIDADE_PESO = 'UN', CODIGO_UNIDADE_MEDIDA = 'UN' WHERE SEQUENCIAL_PRODUTO = 3");
    exec("UPDATE ORVEK_VEN.ITEM_PEDIDO SET QUANTIDADE_EXPEDIDO = NULL WHERE SEQUENCIAL_PEDIDO = 4002");
    exec("UPDATE ORVEK_FIN.ESPECIE_COBRANCA_REPRES SET PEDIDO_MINIMO = 1000 WHERE CODIGO_REPRESENTANTE = 1 AND ID_ESPECIE_COBRANCA = 1");
    AbreMontagem(true);
    ui::Grid* g = tela->grid_Pedidos;
    int linha = -1;
    for (int r = 0; r < g->RowCount(); ++r)
        if (g->Value(r, "NUMERO_PEDIDO").toString() == "4002") linha = r;
    ASSERT_GE(linha, 0) << "the minimum-order rule keeps the order";
    EXPECT_EQ(g->CellText(linha, g->ColumnByFieldName("VALOR_TOTAL")), "583,50");

    // A picture of the screen (CORVANTA_IMAGENS_ROMANEIO names a folder to keep it in).
    testsupport::TempDir pasta("romaneio-imagens");
    const std::string arquivo = pasta.file("romaneio-carregamento.png");
    QImage imagem = tela->grab().toImage();
    EXPECT_TRUE(imagem.save(QString::fromStdString(arquivo)));
    if (const char* destino = std::getenv("CORVANTA_IMAGENS_ROMANEIO"); destino && *destino)
        imagem.save(QString::fromStdString(std::string(destino) + "/romaneio-carregamento.png"));
    EXPECT_EQ(QImage(QString::fromStdString(arquivo)).width(), tela->width());
}

TEST_F(RomaneioTest, WithLoadingOrderTheLeftGridRunsPedidoEntregaEmissao) {
    const Strings esperadas{"Pedido", "Entrega", "Emissão", "Valor", "Código", "Nome Fantasia Cliente", "Local de Entrega", "Frete",
                            "CEP", "Cidade", "UF", "Bairro", "Previsão Embarque", "Peso Pedido"};
    for (bool comOrdem : {true, false}) {
        SCOPED_TRACE(comOrdem ? "with loading order" : "plain");
        AbreMontagem(comOrdem);
        Strings titulos;
        for (int c = 0; c < tela->grid_Pedidos->ColumnCount(); ++c)
            if (tela->grid_Pedidos->Columns(c)->Showing()) titulos.push_back(tela->grid_Pedidos->Columns(c)->Caption());
        if (comOrdem) {
            EXPECT_EQ(titulos, esperadas);
            EXPECT_EQ(tela->grid_Pedidos->ColumnByFieldName("DATA_ENTREGA")->Index(), 1);
        } else {
            ASSERT_GE(titulos.size(), 3u);
            EXPECT_EQ(titulos[1], "Emissão") << "the plain builder keeps its own order";
            EXPECT_EQ(titulos[2], "Entrega");
        }
        tela->Free();
        tela = nullptr;
    }
}
