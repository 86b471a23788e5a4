// The order list's "&Gerar Romaneio" opens the builder the company uses, on the orders the list
// shows; pictures of both builders on the demo data.
#include <QDir>
#include <QFontMetrics>
#include <QImage>

#include "RomaneioFixture.h"
#include "frame/U_ORVEK.h"
#include "platform/ui/Screen.h"

using namespace romaneiotest;

namespace {
using Strings = std::vector<std::string>;
}

TEST_F(RomaneioTest, TheOrderListOpensTheBuilderItsCompanyUses) {
    struct Caso {
        int utiliza;
        const char* formulario;
        const char* titulo;
    } casos[] = {
        {0, "F_AdicionaPedidoRomaneio", "Adiciona Pedido ao Romaneio"},
        {1, "F_AdicionaPedidoRomaneioCarregamento", "-"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.formulario);
        exec("UPDATE ORVEK_VEN.PARAMETROS SET UTILIZA_ORDEM_CARREGAMENTO = " + std::to_string(c.utiliza) + " WHERE CODIGO_EMPRESA = 1");
        lista->Q_Parametros.Close();
        lista->Q_Parametros.Open();
        ListaMesPassado();
        // Only the orders the list shows are candidates of the plain builder.
        lista->ComboCampo->SetItemIndex(0);
        lista->Word_Search->SetText("4001");
        lista->B_Localiza->Click();
        Strings candidatos;
        std::string titulo;
        script->Modal(c.formulario, [&](ui::Form& f) {
            auto& t = dynamic_cast<TF_AdicionaPedidoRomaneio&>(f);
            titulo = t.Caption();
            for (int r = 0; r < t.grid_Pedidos->RowCount(); ++r) candidatos.push_back(t.grid_Pedidos->Value(r, "NUMERO_PEDIDO").toString());
            return ui::mrCancel;
        });
        lista->B_Carregamento->Click();
        EXPECT_EQ(titulo, c.titulo);
        if (c.utiliza == 0) EXPECT_EQ(candidatos, (Strings{"4001"}));
        else EXPECT_GT(candidatos.size(), 1u) << "the list's choice does not narrow this builder";
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(RomaneioTest, RendersBothBuildersOnTheDemoData) {
    QDir().mkpath(CORVANTA_BINARY_DIR "/pictures");
    for (bool comOrdem : {false, true}) {
        AbreMontagem(comOrdem);
        tela->setWindowState(Qt::WindowNoState);
        tela->resize(1400, 720);
        Seleciona(tela->grid_Pedidos, {4001, 4005});
        script->Answer("Deseja gerar um novo romaneio? ", ui::mrYes);
        tela->b_Adiciona->Click();
        const std::string nome = comOrdem ? "F_AdicionaPedidoRomaneioCarregamento" : "F_AdicionaPedidoRomaneio";
        const std::string png = dir.filePath(QString::fromStdString(nome + ".png")).toStdString();
        ui::RenderToPng(*tela, png);
        ui::RenderToPng(*tela, CORVANTA_BINARY_DIR "/pictures/" + nome + ".png");
        QImage imagem(QString::fromStdString(png));
        ASSERT_FALSE(imagem.isNull());
        EXPECT_GE(imagem.width(), 700);
        // Leave nothing for the next builder: empty the load list.
        tela->b_Remove_TodosClick();
        tela->Free();
        tela = nullptr;
    }
}

TEST_F(RomaneioTest, BothBuildersShowTheirToolBarCaptionsWhole) {
    for (bool comOrdem : {false, true}) {
        SCOPED_TRACE(comOrdem ? "with loading order" : "plain");
        AbreMontagem(comOrdem);
        tela->b_Romaneio->SetVisible(true);
        int esquerda = -1;
        for (int i = 0; i < tela->ToolBar1->ControlCount(); ++i) {
            auto* botao = dynamic_cast<ui::SpeedButton*>(tela->ToolBar1->Controls(i));
            if (!botao) continue;
            QString texto = botao->text();
            texto.remove(QLatin1Char('&'));
            SCOPED_TRACE(texto.toStdString());
            EXPECT_LT(QFontMetrics(botao->font()).horizontalAdvance(texto), botao->Width());
            EXPECT_GE(botao->Width(), 70);
            EXPECT_GT(botao->Left(), esquerda) << "laid out left to right without overlapping";
            esquerda = botao->Left() + botao->Width() - 1;
        }
        EXPECT_GT(tela->b_enviar->Width(), 70) << "\"Enviar Expedição\" is wider than the common button";
        tela->Free();
        tela = nullptr;
    }
}

// Both builders read the null shipped quantity as 0, so the item is worth what was ordered
// (12 x 38.90), never 0,00.
TEST_F(RomaneioTest, AUnitItemNotWeighedInKgWithoutShippedQuantityOnTheLoadList) {
    // Order 4007 (load list 40) has one unit item; its product is counted in units, not KG.
    exec("UPDATE ORVEK_VEN.PRODUTO SET CODIGO_UNIDADE_PESO = 'UN', CODIGO_UNIDADE_MEDIDA = 'UN' WHERE SEQUENCIAL_PRODUTO = 3");
    exec("UPDATE ORVEK_VEN.ITEM_PEDIDO SET QUANTIDADE_EXPEDIDO = NULL WHERE SEQUENCIAL_PEDIDO = 4007");
    for (bool comOrdem : {false, true}) {
        SCOPED_TRACE(comOrdem ? "with loading order" : "plain");
        AbreMontagem(comOrdem);
        tela->sequencial_romaneio = "40";
        tela->ReabreRomaneio();
        ASSERT_EQ(tela->grid_Romaneio->RowCount(), 1);
        EXPECT_EQ(tela->grid_Romaneio->CellText(0, tela->grid_Romaneio->ColumnByFieldName("VALOR_TOTAL")), "466,80");
        tela->Q_Pedido_Romaneio.Close();
        tela->Free();
        tela = nullptr;
    }
}

TEST_F(RomaneioTest, AnOrderWithoutItemsIsWorthZeroOnTheLoadList) {
    // Order 4007 sits on VENDAS01's unsent load list 40; its items are gone.
    exec("DELETE FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 4007");
    for (bool comOrdem : {false, true}) {
        SCOPED_TRACE(comOrdem ? "with loading order" : "plain");
        AbreMontagem(comOrdem);
        tela->sequencial_romaneio = "40";
        tela->ReabreRomaneio();
        ASSERT_EQ(tela->grid_Romaneio->RowCount(), 1);
        const core::Variant valor = tela->grid_Romaneio->Value(0, "VALOR_TOTAL");
        EXPECT_FALSE(valor.isNull());
        EXPECT_EQ(valor.toDouble(), 0.0);
        tela->Q_Pedido_Romaneio.Close();
        tela->Free();
        tela = nullptr;
    }
}
