/*
 * Runs the export of a grid to a spreadsheet from start to finish over an in-memory SQLite table.
 * The fixture links query, data source and grid; a test then queues the dialog answers in the
 * script, calls ExportaGridExcel, and looks at the dialogs shown and at what is on disk. Written
 * files are read back through an external Python script that prints one line per cell. The banded
 * test needs neither dialog nor file: it inspects the workbook that PlanilhaDoGrid returns.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <set>
#include <string>
#include "frame/U_ORVEK_Exportacao.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataLink.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "support/DialogScript.h"
#include "support/RunTool.h"

namespace {

const std::string kLeitor = CORVANTA_SOURCE_DIR "/tests/platform/sheet/read_sheet.py";

// Keeps the output lines that begin with "cell|", without their newline, and drops the rest.
// Returning a set makes the comparison independent of the order in which the script prints the
// cells. A non-zero exit code is recorded as a failure, but parsing still goes on.
std::set<std::string> LePlanilha(const std::string& path) {
    auto r = testsupport::RunTool(testsupport::kSystemPython, {kLeitor, path});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::set<std::string> lines;
    std::size_t start = 0;
    while (start < r.out.size()) {
        std::size_t end = r.out.find('\n', start);
        // A last line without a newline ends at the end of the text; start then becomes size + 1
        // and the loop stops.
        if (end == std::string::npos) end = r.out.size();
        if (r.out.compare(start, 5, "cell|") == 0) lines.insert(r.out.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

class ExportaGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        database = std::make_unique<db::Database>("Data_Base");
        database->DriverName = "sqlite";
        database->Params.add("DATABASE NAME=:memory:");
        database->Open();
        database->Execute("create table pedido (id number(10), cliente varchar2(40), valor number(15,2), emissao date)");
        // The date is stored as a day count from 1899-12-30: 46022 is 2025-12-31, the value
        // expected in the exported cell.
        database->Execute("insert into pedido values (1, 'Açougue Boi Gordo', 1500.5, 46022)");
        // '0042' must come out as text with its zeros, and the null date must produce no cell.
        database->Execute("insert into pedido values (2, '0042', 320, null)");
        query = std::make_unique<db::Query>("Data_Base");
        query->SQL().add("select id, cliente, valor, emissao from pedido order by id");
        query->Open();
        form = ui::CreateForm<ui::Form>(&app, "F_Lista");
        auto* ds = new ui::DataSource(form, "DS_MainTable", query.get());
        grid = new ui::Grid(form, form, "Grid", ui::GridKind::TableView);
        grid->SetDataSource(ds);
        grid->AddColumn("colId", "ID", "Pedido", 60);
        grid->AddColumn("colCliente", "CLIENTE", "Cliente", 220);
        grid->AddColumn("colValor", "VALOR", "Valor", 90)->DisplayFormat = ",0.00";
        grid->AddColumn("colEmissao", "EMISSAO", "Emissão", 90);
    }
    void TearDown() override {
        // The form goes first because its data source was given a raw pointer to the query; the
        // query then goes before the database it reads from.
        form->Free();
        query.reset();
        database.reset();
    }

    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }

    ui::Application app{"Teste"};
    std::unique_ptr<db::Database> database;
    std::unique_ptr<db::Query> query;
    ui::Form* form = nullptr;
    ui::Grid* grid = nullptr;
    QTemporaryDir dir;
    testsupport::DialogScript script;
};

TEST_F(ExportaGridTest, BothExtensionsWriteEveryRowWithItsCellType) {
    // Row 0 holds the captions and the data starts at row 1. Whole sets are compared, so an extra
    // cell fails as well as a missing one; row 2 has no fourth entry because its date is null.
    const std::set<std::string> esperado = {
        "cell|Plan1|0|0|s|Pedido", "cell|Plan1|0|1|s|Cliente", "cell|Plan1|0|2|s|Valor", "cell|Plan1|0|3|s|Emissão",
        "cell|Plan1|1|0|n|1.0", "cell|Plan1|1|1|s|Açougue Boi Gordo", "cell|Plan1|1|2|n|1500.5",
        "cell|Plan1|1|3|d|2025-12-31 00:00:00",
        "cell|Plan1|2|0|n|2.0", "cell|Plan1|2|1|s|0042", "cell|Plan1|2|2|n|320.0",
    };
    for (const char* name : {"grid.xlsx", "GRID.XLS", "grid.Xlsx"}) {
        SCOPED_TRACE(name);
        script.File(path(name)).Answer("Exportação do grid concluída.", ui::mrOk);
        ExportaGridExcel(*grid);
        EXPECT_EQ(script.Last().type, ui::MsgDlgType::Information);
        EXPECT_EQ(LePlanilha(path(name)), esperado);
    }
}

TEST_F(ExportaGridTest, AnotherExtensionIsRefusedAndNothingIsWritten) {
    // No message answer is queued, since the refusal arrives as an exception and not as a dialog.
    script.File(path("grid.csv"));
    try {
        ExportaGridExcel(*grid);
        FAIL() << "no exception";
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.message(), "Extensão de arquivo não suportada!");
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("grid.csv"))));
}

TEST_F(ExportaGridTest, CancellingOrRefusingToReplaceEndsSilently) {
    // An empty path plays the part of a cancelled file dialog.
    script.File("");
    ExportaGridExcel(*grid);
    EXPECT_EQ(script.Shown().size(), 1u) << "only the file dialog";

    const std::string file = path("existe.xlsx");
    {
        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("antes");
    }
    script.File(file).Answer("Arquivo já existe. Deseja substituí-lo?", ui::mrNo);
    ExportaGridExcel(*grid);
    EXPECT_EQ(script.Last().type, ui::MsgDlgType::Confirmation);
    QFile f(QString::fromStdString(file));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("antes"));
}

TEST_F(ExportaGridTest, AgreeingToReplaceWritesTheFile) {
    const std::string file = path("existe.xls");
    // The temporary QFile closes at the end of this statement, so an empty file is left behind and
    // no handle is open when the export replaces it.
    QFile(QString::fromStdString(file)).open(QIODevice::WriteOnly);
    // Answers are queued in the order the dialogs appear: file name, replace question, completion
    // message.
    script.File(file).Answer("Deseja substituí-lo?", ui::mrYes).Answer("Exportação do grid concluída.", ui::mrOk);
    ExportaGridExcel(*grid);
    EXPECT_TRUE(LePlanilha(file).count("cell|Plan1|1|1|s|Açougue Boi Gordo"));
}

TEST_F(ExportaGridTest, ABandedGridPutsItsBandsAboveTheCaptions) {
    auto* banded = new ui::Grid(form, form, "Bandas", ui::GridKind::BandedTableView);
    banded->SetDataSource(grid->DataSource());
    ui::GridBand* b = banded->AddBand("bandPedido", "Pedido");
    banded->AddColumn("colId", "ID", "Número", 60)->SetBand(b);
    ui::GridColumn* valor = banded->AddColumn("colValor", "VALOR", "Valor", 90);
    valor->SetBand(b);
    valor->DisplayFormat = ",0.00";
    banded->AddColumn("colCliente", "CLIENTE", "Cliente", 90)->SetVisible(false);
    // Bands take row 0 and captions row 1, which moves the first record to row 2. Its VALOR is in
    // column 1, and the grid's ",0.00" is expected as the sheet format "#,##0.00".
    const sheet::Workbook book = PlanilhaDoGrid(*banded);
    const sheet::Worksheet& s = book.sheets().front();
    EXPECT_EQ(s.cell(0, 0).text, "Pedido");
    EXPECT_EQ(s.cell(1, 0).text, "Número");
    EXPECT_EQ(s.cell(1, 1).text, "Valor");
    EXPECT_EQ(s.columnCount(), 2) << "the hidden column stays out";
    EXPECT_EQ(s.cell(2, 1).type, sheet::CellType::Number);
    EXPECT_EQ(s.cell(2, 1).format, "#,##0.00") << "a number keeps its format";
}

}  // namespace
