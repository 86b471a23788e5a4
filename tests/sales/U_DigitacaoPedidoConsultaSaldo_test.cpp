// The sales availability inquiry on the demo availability of today: by region and by team, the
// report, and a region or team that is not a number refused before any statement runs.
#include <QImage>

#include "ListaFixture.h"
#include "frame/U_ORVEK.h"
#include "framework/U_Preview.h"
#include "sales/prints/U_DigitacaoPedidoConsultaSaldo.h"
#include "support/TempDir.h"

namespace orderstest {
namespace {

using Consulta = TF_DigitacaoPedidoConsultaSaldo;

class ConsultaSaldoTest : public ListaTest {
protected:
    void TearDown() override {
        if (consulta) consulta->Free();
        consulta = nullptr;
        ListaTest::TearDown();
    }

    Consulta& Abre(const std::string& regiao, const std::string& equipe = "0") {
        consulta = ui::CreateForm<Consulta>(&app);
        consulta->CodigoEmpresa = 1;
        consulta->Data = core::DateOf(Hoje());
        consulta->RegVenda = regiao;
        consulta->EqpVenda = equipe;
        consulta->Show();
        return *consulta;
    }

    std::vector<std::string> Linhas(db::Query& q) {
        std::vector<std::string> out;
        if (!q.Active()) return out;
        for (q.First(); !q.Eof(); q.Next())
            out.push_back(q.FieldByName("DESCRICAO_PRODUTO").AsString() + "|" + q.FieldByName("ESTOQUE").AsString() + "|" +
                          q.FieldByName("VENDIDOS").AsString() + "|" + q.FieldByName("DISPONIVEL").AsString());
        return out;
    }

    Consulta* consulta = nullptr;
};

TEST_F(ConsultaSaldoTest, ByRegionOnTheDemoData) {
    Abre("1");
    EXPECT_EQ(consulta->vFiltro_digitacao_pedido, "R");
    // Ordered by description; the tallow (nothing allotted at first) is left out; the liver is
    // oversold.
    const std::vector<std::string> esperado = {"001002-Alcatra bovina resfriada|120|40|80", "002001-Fígado bovino congelado|50|65|-15",
                                               "001001-Picanha bovina resfriada|220|150|70"};
    EXPECT_EQ(Linhas(consulta->Q_ConsultaEstoqueR), esperado);
    EXPECT_EQ(consulta->Q_ConsultaEstoqueR.FieldByName("REGIAO_VENDA").AsString(), "001 - Centro-Oeste");
    EXPECT_EQ(consulta->Grid->RowCount(), 3);
    EXPECT_EQ(consulta->Grid->Columns(3)->Caption(), "Saldo p/ Venda");
}

TEST_F(ConsultaSaldoTest, ByTeamWhenTheCompanyFiltersByTeam) {
    exec("UPDATE ORVEK_VEN.PARAMETROS SET FILTRO_DIGITACAO_PEDIDO = 'E' WHERE CODIGO_EMPRESA = 1");
    Abre("0", "10");
    const std::vector<std::string> esperado = {"001002-Alcatra bovina resfriada|60|60|0", "001001-Picanha bovina resfriada|100|25|75"};
    EXPECT_EQ(Linhas(consulta->Q_ConsultaEstoqueE), esperado);
    EXPECT_EQ(consulta->Q_ConsultaEstoqueE.FieldByName("EQUIPE_VENDA").AsString(), "10 - Equipe Atacado");
}

TEST_F(ConsultaSaldoTest, WithoutARegionTheGridIsEmptyAndAnotherModeOpensNothing) {
    Abre("0");
    EXPECT_TRUE(consulta->Q_ConsultaEstoqueR.Active());
    EXPECT_EQ(consulta->Q_ConsultaEstoqueR.RecordCount(), 0);
    consulta->Free();
    consulta = nullptr;
    exec("UPDATE ORVEK_VEN.PARAMETROS SET FILTRO_DIGITACAO_PEDIDO = 'X' WHERE CODIGO_EMPRESA = 1");
    Abre("1");
    EXPECT_FALSE(consulta->Q_ConsultaEstoqueR.Active());
    EXPECT_FALSE(consulta->Q_ConsultaEstoqueE.Active());
    consulta->SpeedButton1->Click();  // no report, no dialog
}

TEST_F(ConsultaSaldoTest, ARegionOrTeamThatIsNotANumberIsRefusedBeforeAnySql) {
    struct Caso {
        const char* modo;
        const char* regiao;
        const char* equipe;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"R", "1 OR 1=1", "0", "A região de venda \"1 OR 1=1\" não é um número"},
        {"R", "abc", "0", "A região de venda \"abc\" não é um número"},
        {"E", "0", "10'--", "A equipe de venda \"10'--\" não é um número"},
    };
    for (const Caso& c : casos) {
        exec(std::string("UPDATE ORVEK_VEN.PARAMETROS SET FILTRO_DIGITACAO_PEDIDO = '") + c.modo + "' WHERE CODIGO_EMPRESA = 1");
        script->Answer(c.mensagem, ui::mrOk);
        Abre(c.regiao, c.equipe);
        EXPECT_FALSE(consulta->Q_ConsultaEstoqueR.Active()) << c.regiao;
        EXPECT_FALSE(consulta->Q_ConsultaEstoqueE.Active()) << c.equipe;
        consulta->Free();
        consulta = nullptr;
    }
}

TEST_F(ConsultaSaldoTest, TheReportPreviewsTheRowsAndAPictureOfTheScreen) {
    Abre("1");
    std::string texto;
    script->Modal("F_Preview", [&texto](ui::Form& f) {
        auto& p = dynamic_cast<TF_Preview&>(f);
        p.NumEdit1Enter();
        texto = p.ppViewer1->document()->pageText(0);
        return ui::mrOk;
    });
    consulta->SpeedButton1->Click();
    for (const char* t : {"Saldo Estoque", "Região de Venda:", "001 - Centro-Oeste", "Saldo para Venda", "002001-Fígado bovino congelado",
                          "-15,000", "Orvek - Sistemas Corporativos - RB", "Usuário: VENDAS01", "Pag.: 1"})
        EXPECT_NE(texto.find(t), std::string::npos) << t << "\n" << texto;
    testsupport::TempDir pasta("consulta-saldo");
    QImage imagem = consulta->grab().toImage();
    EXPECT_TRUE(imagem.save(QString::fromStdString(pasta.file("consulta-saldo.png"))));
}

TEST_F(ConsultaSaldoTest, TheListsStockButtonOpensTheInquiryForItsRegion) {
    AbreLista();
    Pesquisa("Região de Venda", "=", "1", 0);
    int linhas = -1;
    script->Modal("F_DigitacaoPedidoConsultaSaldo", [&linhas](ui::Form& f) {
        linhas = dynamic_cast<Consulta&>(f).Q_ConsultaEstoqueR.RecordCount();
        return ui::mrOk;
    });
    lista->B_Pesquisa_Principal->Click();
    EXPECT_EQ(linhas, 3);  // the demo region 1 on the list's day
}

}  // namespace
}  // namespace orderstest
