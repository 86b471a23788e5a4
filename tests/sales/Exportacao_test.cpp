// The order list exported to a spreadsheet and pictured on the demo data.
#include <gtest/gtest.h>

#include <QImage>

#include "ListaFixture.h"
#include "support/SheetReader.h"
#include "support/TempDir.h"

using namespace orderstest;

TEST_F(ListaTest, TheListExportsWhatTheGridShows) {
    testsupport::TempDir pasta("pedidos-exportacao");
    AbreLista();
    Pesquisa("Número Pedido", "=", "", 0);
    const std::string arquivo = pasta.path + "/pedidos.xlsx";
    script->File(arquivo).Answer("Exportação do grid concluída.", ui::mrOk);
    lista->btnExportaExcel->Click();
    const auto celulas = testsupport::ReadSheet(arquivo, "cell|");
    for (const char* esperado : {"cell|Plan1|0|3|s|Pedido", "cell|Plan1|1|1|s|Nº Pedido", "cell|Plan1|1|2|s|Situação",
                                 "cell|Plan1|2|1|n|1012.0", "cell|Plan1|2|2|s|Aprovado", "cell|Plan1|3|2|s|Pendente"})
        EXPECT_TRUE(celulas.count(esperado)) << esperado;
}

TEST_F(ListaTest, APictureOfTheListOnTheDemoData) {
    testsupport::TempDir pasta("pedidos-imagem");
    AbreLista();
    Pesquisa("Número Pedido", "=", "", 0);
    lista->view_Pedido->ExpandDetail(0);
    QImage imagem = lista->grab().toImage();
    const std::string arquivo = pasta.path + "/lista.png";
    ASSERT_TRUE(imagem.save(QString::fromStdString(arquivo)));
    QImage lida(QString::fromStdString(arquivo));
    EXPECT_EQ(lida.width(), lista->width());
    // The cells are painted in their situations' colours: the red of an incomplete order is there.
    bool vermelho = false;
    for (int y = 0; y < lida.height() && !vermelho; ++y)
        for (int x = 0; x < lida.width() && !vermelho; ++x) {
            QColor c = lida.pixelColor(x, y);
            vermelho = c.red() > 200 && c.green() < 60 && c.blue() < 60;
        }
    EXPECT_TRUE(vermelho);
}
