// The stock report: the products the grid shows, grouped with their sums, to PDF.
#include "EstoqueFixture.h"

#include "support/RunTool.h"
#include "support/TempDir.h"

namespace {

using estoquefixture::Estoque;

std::string TextoPdf(report::Report& r, const std::string& arquivo) {
    r.prepare().savePdf(arquivo);
    auto t = testsupport::RunTool("pdftotext", {"-layout", arquivo, "-"});
    EXPECT_EQ(t.exitCode, 0) << t.err;
    return t.out;
}

TEST_F(Estoque, TheReportPrintsTheShownProductsWithFamilyAndLineSums) {
    TF_ConsultaEstoqueVendas& f = Abre();
    testsupport::TempDir pasta("estoque-relatorio");
    f.PreparaRelatorio();
    ASSERT_EQ(f.Q_ConsultaRel.RecordCount(), 6);
    const std::string texto = TextoPdf(*f.ppLayout, pasta.path + "/estoque.pdf");
    for (const char* s : {"Relatório de Estoque de Vendas", "Almoxarifado:", "1,2,3,5", "Entrega Programada até:",
                          "Família :", "1 - Bovinos", "Linha :", "10 - Cortes resfriados", "Total Família", "Total Linha",
                          "Orvek - Sistemas Corporativos", "Pag.: 1", "[ ] Descontar Produção Dia do Disponível",
                          // Bovinos: stock 2160 + 800 + 7500 + 0 kg, 120 + 40 + 300 + 0 volumes.
                          "10.460,000", "460", "Maminha bovina resfriada"})
        EXPECT_NE(texto.find(s), std::string::npos) << s << " in\n" << texto;
}

TEST_F(Estoque, ACollapsedFamilyAndTheProductionBoxShapeTheReport) {
    TF_ConsultaEstoqueVendas& f = Abre();
    ui::Grid& g = *f.DBTVConsulta;
    for (int i = 0; i < g.ViewRowCount(); ++i)
        if (g.ViewRow(i).kind == ui::GridRowKind::Group && g.ViewRow(i).level == 0 &&
            g.Value(g.ViewRow(i).record, "DESCRICAO_FAMILIA").toString() == "Bovinos")
            g.Collapse(i);
    f.ckbProducao_Disponivel->SetChecked(true);
    EXPECT_TRUE(f.DBTVConsulta->Bands(5)->Visible());
    EXPECT_FALSE(f.DBTVConsulta->Bands(6)->Visible());
    f.PreparaRelatorio();
    ASSERT_EQ(f.Q_ConsultaRel.RecordCount(), 2) << "Miúdos and Suínos only";
    f.Q_ConsultaRel.First();
    // Heart: stock 720 kg, reserved 120 kg; without the day's production available is 600.
    EXPECT_EQ(f.Q_ConsultaRel.FieldByName("DISPONIVEL_PESO").AsFloat(), 600);
    testsupport::TempDir pasta("estoque-relatorio");
    const std::string texto = TextoPdf(*f.ppLayout, pasta.path + "/estoque.pdf");
    EXPECT_EQ(texto.find("Bovinos"), std::string::npos);
    EXPECT_NE(texto.find("[X] Descontar Produção Dia do Disponível"), std::string::npos);
}

}  // namespace
