/*
 * Runs a small report screen, derived from the print form base, over an in-memory SQLite table,
 * and checks its click guard, preview, exports and spreadsheet opener. Dialogs are answered by a
 * script, so each answer has to be queued before the call that shows the dialog. Exported files
 * are read back by outside programs, a Python script for sheets and pdftotext for PDF, so the
 * checks do not lean on the code that wrote them. The googletest fixture is built anew for each
 * test, with its own database, form and temporary folder.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <set>
#include <string>
#include "framework/C_Print_Form5.h"
#include "framework/U_Listagem5.h"
#include "framework/U_Preview.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/report/MemoryRowSource.h"
#include "platform/ui/Application.h"
#include "support/DialogScript.h"
#include "support/RunTool.h"

namespace {

// The macro has to expand to a string literal, since it is joined to the next literal at compile
// time.
const std::string kLeitor = CORVANTA_SOURCE_DIR "/tests/platform/sheet/read_sheet.py";

// Turns the reader script's output into a set of lines, so tests compare content without depending
// on the order of cells. A missing or an extra line still shows when whole sets are compared.
std::set<std::string> LePlanilha(const std::string& path) {
    auto r = testsupport::RunTool(testsupport::kSystemPython, {kLeitor, path});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::set<std::string> lines;
    std::size_t start = 0;
    while (start < r.out.size()) {
        std::size_t end = r.out.find('\n', start);
        // The last line may lack its line break. It then ends at the end of the text, and start
        // moves past the size, which ends the loop.
        if (end == std::string::npos) end = r.out.size();
        lines.insert(r.out.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A report screen as descendants write one: its own handlers on the two buttons.
class TF_RelatorioTeste : public TF_Print_Form5 {
public:
    TF_RelatorioTeste(ui::Component* owner) : TF_Print_Form5(owner, "F_RelatorioTeste") {
        B_Visualiza->OnClick = [this] { B_VisualizaClick(); };
        // This handler does not call the base, so the refusal that the first test expects for
        // Imprime has to happen before the handler is entered.
        B_Imprime->OnClick = [this] { ++impressoes; };
    }
    // The base step comes first: if it throws, the click is not counted and acao does not run. The
    // count is raised before acao, so a click whose acao throws is counted all the same.
    void B_VisualizaClick() {
        TF_Print_Form5::B_VisualizaClick();
        ++visualizacoes;
        if (acao) acao();
    }
    int visualizacoes = 0;
    int impressoes = 0;
    // Lets a test act in the middle of a Visualiza click. It is tested before the call because
    // calling an empty std::function throws.
    std::function<void()> acao;
};

class PrintFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = std::make_unique<db::Database>("Data_Base");
        db->DriverName = "sqlite";
        // SQLite keeps such a database in memory for as long as its connection is open, so nothing
        // is left on disk.
        db->Params.add("DATABASE NAME=:memory:");
        db->Open();
        db->Execute("create table produto (codigo number(10), descricao varchar2(40), referencia varchar2(10), "
                    "preco number(15,2), validade date)");
        // The rows are chosen for the exports: a reference with leading zeros, one that is a plain
        // digit, one that is no number, and a null in both preco and validade. Dates are stored as
        // day counts with the time as a fraction: 46022 is 2025-12-31 and 46024.5 is noon on
        // 2026-01-02.
        db->Execute("insert into produto values (1, 'Picanha maturada especial', '00123', 89.9, 46022)");
        db->Execute("insert into produto values (2, 'Maminha', '7', 1234.5, null)");
        db->Execute("insert into produto values (3, 'Fraldinha', 'A-1', null, 46024.5)");
        q.SQL().add("select codigo, descricao, referencia, preco, validade from produto order by codigo");
        q.Open();
        form = ui::CreateForm<TF_RelatorioTeste>(&app);
    }

    // The folder and its files go away with the fixture, so no test finds a file left by another.
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }

    ui::Application app{"Teste"};
    // Members are destroyed in reverse order of declaration: the query goes before the database it
    // reads, and the application goes last.
    std::unique_ptr<db::Database> db;
    db::Query q{"Data_Base"};
    QTemporaryDir dir;
    TF_RelatorioTeste* form = nullptr;
    testsupport::DialogScript script;
};

TEST_F(PrintFormTest, AClickWhileAGuardedHandlerRunsAbortsSilently) {
    // Runs inside the first click, while its handler has not returned yet, so both clicks below
    // are nested in it.
    form->acao = [this] {
        EXPECT_THROW(form->B_Visualiza->Click(), core::Abort) << "second click on Visualiza";
        EXPECT_THROW(form->B_Imprime->Click(), core::Abort) << "Imprime while Visualiza runs";
    };
    form->B_Visualiza->Click();
    EXPECT_EQ(form->visualizacoes, 1);
    EXPECT_EQ(form->impressoes, 0);
    // Once the outer handler has returned the flag is down again, and the Imprime click that
    // follows goes through.
    EXPECT_FALSE(form->BotaoClicado);
    form->B_Imprime->Click();
    EXPECT_EQ(form->impressoes, 1);
}

TEST_F(PrintFormTest, AFailingHandlerLeavesTheButtonsUsable) {
    form->acao = [] { throw core::Exception("Falhou"); };
    EXPECT_THROW(form->B_Visualiza->Click(), core::Exception);
    EXPECT_FALSE(form->BotaoClicado);
    form->acao = nullptr;
    form->B_Visualiza->Click();
    // Two, because the failing click was counted before its action threw.
    EXPECT_EQ(form->visualizacoes, 2);
}

TEST_F(PrintFormTest, PreviewShowsATwoPageListingAndReleasesThePreview) {
    report::MemoryRowSource src({{"CODIGO", report::FieldKind::Integer}, {"DESCRICAO", report::FieldKind::Text}});
    // Seventy rows are enough to spill onto a second page, which the page count and the status
    // text below rely on.
    for (int i = 1; i <= 70; ++i) src.addRow({i, "Produto " + std::to_string(i)});
    TF_Listagem5 listagem;
    listagem.CriaRelatorio(TipoGridListagem::DBGrid, {{"Código", 60, "CODIGO"}, {"Descrição", 200, "DESCRICAO"}}, &src);
    listagem.QRLabel1->text = "Produtos";
    const std::string png = path("preview.png");
    // The checks sit inside the modal step because the preview exists only while it is shown.
    // After the call F_Preview must be null again.
    script.Modal("F_Preview", [&](ui::Form& f) {
        // A cast to a reference throws if another kind of form was opened, so the checks never run
        // on the wrong object.
        auto& p = dynamic_cast<TF_Preview&>(f);
        EXPECT_EQ(F_Preview, &p);
        EXPECT_TRUE(p.Executed);
        EXPECT_EQ(p.ppViewer1->pageCount(), 2);
        EXPECT_EQ(p.L_Status->Caption(), "Página 1 de 2");
        EXPECT_EQ(p.NumEdit1->Text(), "1");
        // Sets the width that the saved picture is checked for below. In Qt grab() scales with the
        // device pixel ratio, so 900 holds at a ratio of 1.
        p.resize(900, 700);
        EXPECT_TRUE(p.grab().save(QString::fromStdString(png)));
        return ui::mrOk;
    });
    form->Preview(form, listagem);
    EXPECT_EQ(F_Preview, nullptr);
    QImage img(QString::fromStdString(png));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.width(), 900);
}

TEST_F(PrintFormTest, AFailingPreviewIsReleasedAndTheErrorPassesOn) {
    report::Report r;
    report::MemoryRowSource src({{"A", report::FieldKind::Text}});
    src.addRow({"x"});
    r.detail().height = 5;
    // The row source has only column A, so this field cannot be found, and that is what makes the
    // preview fail.
    r.detail().addDataText("b", {0, 0, 10, 5}, "CAMPO_QUE_FALTA");
    r.setRowSource(&src);
    script.Modal("F_Preview", ui::mrOk);
    EXPECT_THROW(form->Preview(form, r), core::Exception);
    // The global pointer has to be cleared on the error path as well, or it would point to a
    // released form.
    EXPECT_EQ(F_Preview, nullptr);
    // The script's modal step was taken even though the form never ran: nothing pending.
}

TEST_F(PrintFormTest, ExcelExportTypesCellsByWhatTheirTextReadsAs) {
    const std::string file = path("dados.xlsx");
    q.FieldByName("PRECO").DisplayFormat = "#,##0.00";  // "1.234,50" on screen is still a number
    script.Answer("Relatório exportado com sucesso", ui::mrOk);
    // With a column count of 0 all five columns are exported, as the expected set shows.
    form->exportar_excel(q, file, 0);
    const auto lines = LePlanilha(file);
    // This export looks at the text alone, so the reference '00123' arrives as the number 123 and
    // loses its zeros, while 'A-1' stays text. Null fields produce no cell: there is none at row 2
    // column 4 or at row 3 column 3, and since whole sets are compared an empty cell there would
    // fail the test.
    const std::set<std::string> esperado = {
        "cell|Plan1|0|0|s|codigo", "cell|Plan1|0|1|s|descricao", "cell|Plan1|0|2|s|referencia",
        "cell|Plan1|0|3|s|preco", "cell|Plan1|0|4|s|validade",
        "cell|Plan1|1|0|n|1.0", "cell|Plan1|1|1|s|Picanha maturada especial", "cell|Plan1|1|2|n|123.0",
        "cell|Plan1|1|3|n|89.9", "cell|Plan1|1|4|d|2025-12-31 00:00:00",
        "cell|Plan1|2|0|n|2.0", "cell|Plan1|2|1|s|Maminha", "cell|Plan1|2|2|n|7.0", "cell|Plan1|2|3|n|1234.5",
        "cell|Plan1|3|0|n|3.0", "cell|Plan1|3|1|s|Fraldinha", "cell|Plan1|3|2|s|A-1",
        "cell|Plan1|3|4|d|2026-01-02 12:00:00",
        // "referencia" (10) is wider than the default: 10 + 3; the long description: 25 + 5;
        // "validade" fits, but "02/01/2026 12:00:00" (19) does not: 19 + 5.
        "width|Plan1|1|30", "width|Plan1|2|13", "width|Plan1|4|24",
    };
    EXPECT_EQ(lines, esperado);
}

TEST_F(PrintFormTest, ExcelExportWithAColumnCountStopsThere) {
    const std::string file = path("duas.xls");
    script.Answer("Relatório exportado com sucesso", ui::mrOk);
    // A count of 2 keeps codigo and descricao, columns 0 and 1 in the reader's output.
    form->exportar_excel(q, file, 2);
    const auto lines = LePlanilha(file);
    EXPECT_TRUE(lines.count("cell|Plan1|0|1|s|descricao"));
    EXPECT_TRUE(lines.count("cell|Plan1|3|1|s|Fraldinha"));
    // Row 0 is the heading, so it is searched too. rfind with position 0 is a "starts with" test:
    // it gives 0 when the line begins with the prefix and npos otherwise, so width lines do not
    // disturb it.
    for (int r = 0; r <= 3; ++r)
        for (const char* kind : {"|n|", "|s|", "|d|"})
            for (const auto& l : lines)
                EXPECT_NE(l.rfind("cell|Plan1|" + std::to_string(r) + "|2" + kind, 0), 0u) << "no third column: " << l;
}

TEST_F(PrintFormTest, WriterExportTypesCellsByTheFieldInBothFormats) {
    for (const char* name : {"dados2.xlsx", "dados2.xls"}) {
        SCOPED_TRACE(name);
        const std::string file = path(name);
        script.Answer("Deseja visualizar a planilha?", ui::mrNo);
        form->exportar_excel2(q, file);
        EXPECT_EQ(script.Last().title, ".:: Processo Concluído ::.");
        // Unlike the other export, the type of the field decides here: '00123' and '7' remain text
        // because referencia is a text column. The sheet has another name, no width lines are
        // expected, and both formats must read back the same.
        const std::set<std::string> esperado = {
            "cell|Relatório|0|0|s|codigo", "cell|Relatório|0|1|s|descricao", "cell|Relatório|0|2|s|referencia",
            "cell|Relatório|0|3|s|preco", "cell|Relatório|0|4|s|validade",
            "cell|Relatório|1|0|n|1.0", "cell|Relatório|1|1|s|Picanha maturada especial",
            "cell|Relatório|1|2|s|00123",  // a text field stays text
            "cell|Relatório|1|3|n|89.9", "cell|Relatório|1|4|d|2025-12-31 00:00:00",
            "cell|Relatório|2|0|n|2.0", "cell|Relatório|2|1|s|Maminha", "cell|Relatório|2|2|s|7",
            "cell|Relatório|2|3|n|1234.5",
            "cell|Relatório|3|0|n|3.0", "cell|Relatório|3|1|s|Fraldinha", "cell|Relatório|3|2|s|A-1",
            "cell|Relatório|3|4|d|2026-01-02 12:00:00",
        };
        EXPECT_EQ(LePlanilha(file), esperado);
    }
}

TEST_F(PrintFormTest, WriterExportFailureShowsItsMessage) {
    script.Answer("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice.", ui::mrOk);
    // The folder does not exist, so the file cannot be created. The user gets the message, and an
    // exception leaving the call would fail the test.
    form->exportar_excel2(q, path("nao/existe/dados.xlsx"));
}

TEST_F(PrintFormTest, AnExistingFileIsKeptWhenTheUserSaysNo) {
    struct Case { const char* name; bool pdf; };
    for (const Case c : {Case{"keep.xlsx", false}, Case{"keep.pdf", true}}) {
        SCOPED_TRACE(c.name);
        const std::string file = path(c.name);
        {
            // The inner block closes the file, which writes out its content before the export
            // looks at it.
            QFile f(QString::fromStdString(file));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("antes");
        }
        script.Answer("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?", ui::mrNo);
        // An empty report is enough, because the refusal has to come before anything is written.
        report::Report r;
        if (c.pdf)
            form->exportar_pdf(r, file);
        else
            form->exportar_excel(q, file, 0);
        EXPECT_EQ(script.Last().type, ui::MsgDlgType::Warning);
        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("antes"));
    }
}

TEST_F(PrintFormTest, PdfExportOverwritesOnYesWithReadableText) {
    const std::string file = path("lista.pdf");
    // The unnamed object creates an empty file and closes it at the end of the statement, so the
    // export meets an existing file and has to ask.
    QFile(QString::fromStdString(file)).open(QIODevice::WriteOnly);
    report::MemoryRowSource src({{"DESCRICAO", report::FieldKind::Text}});
    src.addRow({"Contrafilé"});
    TF_Listagem5 listagem;
    listagem.CriaRelatorio(TipoGridListagem::DBGrid, {{"Descrição", 200, "DESCRICAO"}}, &src);
    listagem.QRLabel1->text = "Cortes";
    // Two dialogs are expected in this order: the overwrite question, then the success message.
    script.Answer("Deseja sobrescrever", ui::mrYes).Answer("Relatório exportado com sucesso", ui::mrOk);
    form->exportar_pdf(listagem, file);
    // The dash makes pdftotext write to its standard output. Finding the words there, one with an
    // accent, shows that the page holds real text and not just drawn shapes.
    auto text = testsupport::RunTool("pdftotext", {file, "-"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("Cortes"), std::string::npos);
    EXPECT_NE(text.out.find("Contrafilé"), std::string::npos);
}

TEST_F(PrintFormTest, OpeningASpreadsheetTriesBothRoadsThenWarns) {
    struct Case { const char* desktop; const char* office; bool warns; const char* why; };
    // /bin/true and /bin/false are programs that do nothing but succeed or fail, and the
    // /nao/existe paths cannot be started. Together they play every outcome without opening an
    // office suite.
    const Case cases[] = {
        {"/bin/true", "/nao/existe/soffice", false, "the desktop's opener took it"},
        {"/bin/false", "/bin/true", false, "the opener found no program; the office suite did"},
        {"/bin/false", "/nao/existe/soffice", true, "neither road"},
        {"/nao/existe/xdg-open", "/nao/existe/soffice", true, "no opener at all"},
    };
    // The commands are static members and outlive the fixture, so they are put back at the end for
    // the tests that follow.
    const std::string saved1 = TF_Print_Form5::ComandoAbrePlanilha, saved2 = TF_Print_Form5::ComandoAbreOpenOffice;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TF_Print_Form5::ComandoAbrePlanilha = c.desktop;
        TF_Print_Form5::ComandoAbreOpenOffice = c.office;
        // The script is shared by all cases and its list of dialogs keeps growing, so each case
        // compares against the count taken before its own call.
        const std::size_t before = script.Shown().size();
        if (c.warns) script.Answer("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.", ui::IDOK);
        form->AbrePlanilha(path("x.xlsx"));
        EXPECT_EQ(script.Shown().size(), before + (c.warns ? 1 : 0));
        if (c.warns) {
            EXPECT_EQ(script.Last().title, ".:: Advertência ::.");
            EXPECT_EQ(script.Last().type, ui::MsgDlgType::Warning);
        }
    }
    TF_Print_Form5::ComandoAbrePlanilha = saved1;
    TF_Print_Form5::ComandoAbreOpenOffice = saved2;
}

}  // namespace
