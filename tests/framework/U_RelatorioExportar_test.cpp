#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include "framework/C_Consult_Form5.h"
#include "framework/C_Print_Form5.h"
#include "framework/U_RelatorioExportar.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/report/MemoryRowSource.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataLink.h"
#include "platform/ui/Input.h"
#include "platform/ui/Grid.h"
#include "support/DialogScript.h"
#include "support/RunTool.h"

namespace {

class RelatorioExportarTest : public ::testing::Test {
protected:
    void SetUp() override {
        database = std::make_unique<db::Database>("Data_Base");
        database->DriverName = "sqlite";
        database->Params.add("DATABASE NAME=:memory:");
        database->Open();
        database->Execute("create table produto (codigo number(10), descricao varchar2(40))");
        database->Execute("insert into produto values (1, 'Picanha')");
        database->Execute("insert into produto values (2, 'Alcatra')");
        q.SQL().add("select codigo, descricao from produto");
        q.SQL().add("/* Clausula WHERE */");
        q.SQL().add("/* Clausula ORDER BY */");
        q.Open();
        rows.addRow({"Contrafilé"});
        relatorio.title = "Cortes";
        relatorio.detail().height = 5;
        relatorio.detail().addDataText("d", {0, 0, 60, 5}, "DESCRICAO");
        relatorio.setRowSource(&rows);
        dialogo = ui::CreateForm<TF_RelatorioExportar>(&app);
        dialogo->Q_Registro = &q;
        dialogo->ppRelatorio = &relatorio;
        dialogo->Show();
    }
    void TearDown() override {
        if (dialogo) dialogo->Free();
    }
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
    bool existe(const std::string& p) const { return QFile::exists(QString::fromStdString(p)); }

    ui::Application app{"Teste"};
    std::unique_ptr<db::Database> database;
    db::Query q{"Data_Base"};
    report::MemoryRowSource rows{{{"DESCRICAO", report::FieldKind::Text}}};
    report::Report relatorio;
    QTemporaryDir dir;
    testsupport::DialogScript script;
    TF_RelatorioExportar* dialogo = nullptr;
};

TEST_F(RelatorioExportarTest, ShowsExcelAndUsesAHiddenPrintForm) {
    EXPECT_EQ(dialogo->cxComboFormaExportar->Text(), "Excel");
    ASSERT_NE(F_Print_Form5, nullptr);
    EXPECT_FALSE(F_Print_Form5->Visible());
    EXPECT_EQ(dialogo->B_Localiza->Caption(), "&Salvar");
    EXPECT_FALSE(dialogo->b_detalhe->Visible());
    dialogo->Free();
    dialogo = nullptr;
    EXPECT_EQ(F_Print_Form5, nullptr) << "released with the dialog";
}

TEST_F(RelatorioExportarTest, WithoutAPathItAsksForOne) {
    script.Answer("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!", ui::mrOk);
    dialogo->B_Localiza->Click();
    EXPECT_EQ(script.Last().type, ui::MsgDlgType::Information);
    EXPECT_TRUE(dialogo->caminho->Focused() || ui::Input::Focused() == dialogo->caminho);
}

TEST_F(RelatorioExportarTest, PdfGetsItsExtensionAppendedEvenWhenThePathHasIt) {
    dialogo->caminho->SetText(path("cortes.pdf"));
    dialogo->cxComboFormaExportar->SetText("PDF");
    script.Answer("Relatório exportado com sucesso", ui::mrOk);
    dialogo->B_Localiza->Click();
    EXPECT_TRUE(existe(path("cortes.pdf.pdf")));
    EXPECT_FALSE(existe(path("cortes.pdf")));
    auto text = testsupport::RunTool("pdftotext", {path("cortes.pdf.pdf"), "-"});
    EXPECT_NE(text.out.find("Contrafilé"), std::string::npos);
}

TEST_F(RelatorioExportarTest, ExcelWritesTheQueryThroughTheWriter) {
    script.File(path("produtos.xlsx"));
    dialogo->b_arquivo->Click();
    EXPECT_EQ(dialogo->caminho->Text(), path("produtos.xlsx"));
    script.Answer("Deseja visualizar a planilha?", ui::mrNo);
    dialogo->B_Localiza->Click();
    EXPECT_TRUE(existe(path("produtos.xlsx")));
}

TEST_F(RelatorioExportarTest, ThePrintFormRunsTheDialogModallyAndReleasesIt) {
    dialogo->Free();
    dialogo = nullptr;
    auto* print = ui::CreateForm<TF_Print_Form5>(&app);
    const std::string file = path("modal.xls");
    script.Modal("F_RelatorioExportar", [&](ui::Form& f) {
        auto& d = dynamic_cast<TF_RelatorioExportar&>(f);
        EXPECT_EQ(d.Q_Registro, &q);
        EXPECT_EQ(d.NumeroTotalColunas, 3);
        d.caminho->SetText(file);
        d.B_Localiza->Click();
        return ui::mrOk;
    });
    script.Answer("Deseja visualizar a planilha?", ui::mrNo);
    print->exportar_relatorio(q, relatorio, 3);
    EXPECT_EQ(F_RelatorioExportar, nullptr);
    EXPECT_TRUE(existe(file));
    print->Free();
}

TEST(TF_Consult_Form5, TitleClickOrdersTheGridsQuery) {
    ui::Application app{"Teste"};
    auto database = std::make_unique<db::Database>("Data_Base");
    database->DriverName = "sqlite";
    database->Params.add("DATABASE NAME=:memory:");
    database->Open();
    database->Execute("create table produto (codigo number(10), descricao varchar2(40))");
    database->Execute("insert into produto values (1, 'Picanha')");
    database->Execute("insert into produto values (2, 'Alcatra')");
    db::Query q{"Data_Base"};
    q.SQL().add("select codigo, descricao from produto");
    q.Open();
    auto* form = ui::CreateForm<TF_Consult_Form5>(&app);
    auto* ds = new ui::DataSource(form, "DS", &q);
    auto* grid = new ui::Grid(form, form, "DBGrid1");
    grid->SetDataSource(ds);
    ui::GridColumn* col = grid->AddColumn("colDescricao", "DESCRICAO", "Descrição");
    form->CliqueTitulo(*grid, col);
    EXPECT_EQ(q.SQL().text(), "select codigo, descricao from produto\n/* Clausula WHERE */\n/* Clausula ORDER BY */\n"
                              "ORDER BY \"DESCRICAO\"\n");
    EXPECT_TRUE(q.Active());
    q.First();
    EXPECT_EQ(q.FieldByName("DESCRICAO").AsString(), "Alcatra");
    form->Free();
}

}  // namespace
