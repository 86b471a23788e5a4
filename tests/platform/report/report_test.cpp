#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>
#include "platform/core/Clock.h"
#include "platform/core/Currency.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/report/MemoryRowSource.h"
#include "platform/report/Report.h"
#include "support/RunTool.h"

namespace {

using namespace report;

int CountOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + what.size())) ++n;
    return n;
}

// A field of pdfinfo's output ("Pages:           3" -> "3").
std::string InfoField(const std::string& info, const std::string& name) {
    std::size_t at = info.find(name + ":");
    if (at == std::string::npos) return {};
    at = info.find_first_not_of(' ', at + name.size() + 1);
    return info.substr(at, info.find('\n', at) - at);
}

std::string AllText(const Document& doc) {
    std::string out;
    for (int i = 0; i < doc.pageCount(); ++i) out += doc.pageText(i);
    return out;
}

// Products by group: 3 groups of 25 rows, priced 1..75.
std::unique_ptr<MemoryRowSource> Products(int groups = 3, int perGroup = 25) {
    auto src = std::make_unique<MemoryRowSource>(std::vector<MemoryRowSource::Column>{
        {"GRUPO", FieldKind::Text, "Grupo", ""},
        {"CODIGO", FieldKind::Integer, "Código", ""},
        {"DESCRICAO", FieldKind::Text, "Descrição", ""},
        {"PRECO", FieldKind::Float, "Preço", "#,##0.00"},
        {"VALIDADE", FieldKind::Date, "Validade", ""},
    });
    int code = 1;
    for (int g = 0; g < groups; ++g)
        for (int i = 0; i < perGroup; ++i, ++code)
            src->addRow({std::string("G") + char('A' + g), code, "Produto " + std::to_string(code),
                         static_cast<double>(code), core::EncodeDate(2027, 1, 1) + code});
    return src;
}

// A listing with every band kind, the way screens build theirs.
void BuildListing(Report& r) {
    r.title = "Lista de produtos";
    Band& ph = r.pageHeader();
    ph.height = 12;
    ph.addSysData("titulo", {0, 0, 190, 6}, SysVar::ReportTitle).font.bold = true;
    r.titleBand().height = 8;
    r.titleBand().addLabel("abertura", {0, 0, 190, 6}, "Início da lista");
    Band& ch = r.columnHeader();
    ch.height = 6;
    ch.addLabel("h1", {0, 0, 20, 5}, "Código");
    ch.addLabel("h2", {20, 0, 80, 5}, "Descrição");
    ch.addLabel("h3", {100, 0, 30, 5}, "Preço").align = Align::Right;
    Group& g = r.addGroup("GRUPO");
    g.header.height = 6;
    g.header.add<ComputedText>("gh", Rect{0, 0, 100, 5},
                               [](const RowView& row) { return "Grupo " + row.text("GRUPO"); });
    g.footer.height = 6;
    g.footer.addLabel("gfl", {0, 0, 60, 5}, "Total do grupo");
    auto& sum = g.footer.add<Aggregate>("gsum", Rect{100, 0, 30, 5}, AggregateKind::Sum, "PRECO");
    sum.resetGroup = 0;
    sum.displayFormat = "#,##0.00";
    Band& d = r.detail();
    d.height = 5;
    d.addDataText("d1", {0, 0, 20, 5}, "CODIGO");
    d.addDataText("d2", {20, 0, 80, 5}, "DESCRICAO");
    d.addDataText("d3", {100, 0, 30, 5}, "PRECO").align = Align::Right;
    d.addDataText("d4", {130, 0, 30, 5}, "VALIDADE");
    r.summary().height = 6;
    r.summary().add<Aggregate>("cnt", Rect{0, 0, 60, 5}, AggregateKind::Count, "");
    Band& pf = r.pageFooter();
    pf.height = 6;
    pf.addSysData("pag", {120, 0, 30, 5}, SysVar::PageNumber).text = "Página: ";
    pf.addSysData("tot", {150, 0, 30, 5}, SysVar::PageCount).text = "de ";
    pf.addSysData("data", {0, 0, 40, 5}, SysVar::Date).text = "Emissão: ";
    pf.add<Shape>("regua", Rect{0, 0, 190, 1}, ShapeKind::HorLine);
}

class ReportTest : public ::testing::Test {
protected:
    core::ScopedClock clock{std::make_shared<core::FixedClock>(core::EncodeDateTime(2026, 12, 17, 9, 30, 0))};
};

TEST_F(ReportTest, ASumOfMoneyShowsEveryCentOfSixteenDigits) {
    MemoryRowSource src(std::vector<MemoryRowSource::Column>{
        {"CLIENTE", FieldKind::Text, "Cliente", ""},
        {"VALOR", FieldKind::Currency, "Valor", "#,##0.00"},
    });
    src.addRow({std::string("Açougue São Jorge"), core::Currency::fromString("9999999999999.99")});
    src.addRow({std::string("Frigorífico Boa Vista"), core::Currency::fromString("9999999999999.99")});
    Report r;
    r.detail().height = 5;
    r.detail().addDataText("c", {0, 0, 80, 5}, "CLIENTE");
    r.summary().height = 6;
    r.summary().add<Aggregate>("t", Rect{80, 0, 60, 5}, AggregateKind::Sum, "VALOR").displayFormat = "TOTAL #,##0.00";
    r.setRowSource(&src);
    const std::string all = AllText(r.prepare());
    EXPECT_NE(all.find("TOTAL 19.999.999.999.999,98"), std::string::npos) << all;
}

TEST_F(ReportTest, ListingFlowsRowsGroupsAndTotalsOverPages) {
    auto src = Products();
    Report r;
    BuildListing(r);
    r.setRowSource(src.get());
    const Document doc = r.prepare();
    const std::string all = AllText(doc);

    ASSERT_GE(doc.pageCount(), 2) << "75 rows of 5 mm do not fit one A4 page";
    // Every row once, in order.
    std::size_t pos = 0;
    for (int code = 1; code <= 75; ++code) {
        const std::string line = "\nProduto " + std::to_string(code) + "\n";
        std::size_t at = all.find(line, pos);
        ASSERT_NE(at, std::string::npos) << "row " << code;
        pos = at;
        EXPECT_EQ(CountOf(all, line), 1) << "row " << code;
    }
    // Group headers and footers with the group's own sum: 1..25 = 325, 26..50 = 950, 51..75 = 1575.
    for (const char* s : {"Grupo GA", "Grupo GB", "Grupo GC", "\n325,00\n", "\n950,00\n", "\n1.575,00\n"})
        EXPECT_EQ(CountOf(all, s), 1) << s;
    EXPECT_LT(all.find("Grupo GB"), all.find("Produto 26\n"));
    EXPECT_LT(all.find("\n325,00\n"), all.find("Grupo GB"));
    EXPECT_EQ(CountOf(all, "\n75\n"), 2) << "the summary counts the rows (and row 75 shows its code)";
    EXPECT_NE(all.find("\n02/01/2027\n"), std::string::npos) << "a date field shows with the short date format";
    // Title only on the first page; headers and footers on every page, with the page count.
    EXPECT_EQ(CountOf(all, "Início da lista"), 1);
    for (int p = 0; p < doc.pageCount(); ++p) {
        const std::string text = doc.pageText(p);
        EXPECT_NE(text.find("Lista de produtos\n"), std::string::npos) << "page " << p + 1;
        EXPECT_NE(text.find("Página: " + std::to_string(p + 1) + "\n"), std::string::npos);
        EXPECT_NE(text.find("de " + std::to_string(doc.pageCount()) + "\n"), std::string::npos);
        EXPECT_NE(text.find("Emissão: 17/12/2026\n"), std::string::npos);
    }
}

TEST_F(ReportTest, FirstPageHeaderAndLastPageFooterCanBeLeftOut) {
    auto src = Products();
    Report r;
    BuildListing(r);
    r.printFirstPageHeader = false;
    r.printLastPageFooter = false;
    r.setRowSource(src.get());
    const Document doc = r.prepare();
    ASSERT_GE(doc.pageCount(), 2);
    EXPECT_EQ(doc.pageText(0).find("Lista de produtos\n"), std::string::npos);
    EXPECT_NE(doc.pageText(1).find("Lista de produtos\n"), std::string::npos);
    EXPECT_NE(doc.pageText(0).find("Página: 1\n"), std::string::npos);
    EXPECT_EQ(doc.pageText(doc.pageCount() - 1).find("Página: "), std::string::npos);
}

TEST_F(ReportTest, GroupsCanStartPagesAndRepeatTheirHeader) {
    auto src = Products(2, 60);
    Report r;
    BuildListing(r);
    r.groups()[0]->newPage = true;
    r.groups()[0]->repeatHeaderOnNewPage = true;
    r.setRowSource(src.get());
    const Document doc = r.prepare();
    // Group A runs over two pages and repeats its header; group B starts a page of its own.
    int pageOfB = -1;
    for (int p = 0; p < doc.pageCount(); ++p)
        if (doc.pageText(p).find("Produto 61\n") != std::string::npos) pageOfB = p;
    ASSERT_GT(pageOfB, 1);
    EXPECT_NE(doc.pageText(1).find("Grupo GA"), std::string::npos) << "repeated header";
    EXPECT_EQ(doc.pageText(pageOfB - 1).find("Grupo GB"), std::string::npos);
    EXPECT_NE(doc.pageText(pageOfB).find("Grupo GB"), std::string::npos);
}

TEST_F(ReportTest, BeforePrintCanSkipABandAndChangeElements) {
    auto src = Products(1, 6);
    Report r;
    BuildListing(r);
    r.detail().beforePrint = [](Band&, const RowView& row) { return row.value("CODIGO").toInt() % 2 == 0; };
    r.beforePrint = [](Report& rep) { rep.titleBand().findAs<Label>("abertura")->text = "Trocado"; };
    r.setRowSource(src.get());
    const std::string all = AllText(r.prepare());
    EXPECT_EQ(all.find("Produto 1\n"), std::string::npos);
    EXPECT_NE(all.find("Produto 2\n"), std::string::npos);
    EXPECT_NE(all.find("Trocado\n"), std::string::npos);
}

TEST_F(ReportTest, AnElementBoundToAMissingFieldNamesIt) {
    auto src = Products(1, 1);
    Report r;
    r.detail().height = 5;
    r.detail().addDataText("x", {0, 0, 20, 5}, "NAO_EXISTE");
    r.setRowSource(src.get());
    try {
        r.prepare();
        FAIL() << "no exception";
    } catch (const core::Exception& e) {
        EXPECT_NE(e.message().find("NAO_EXISTE"), std::string::npos);
    }
}

TEST_F(ReportTest, WithoutRowsTheBandsAroundTheDataStillPrint) {
    Report r;
    BuildListing(r);
    const Document doc = r.prepare();
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_NE(doc.pageText(0).find("Lista de produtos\n"), std::string::npos);
    EXPECT_EQ(doc.pageText(0).find("Grupo"), std::string::npos);
}

TEST(FormatValue, FollowsTheFieldKindAndDisplayFormat) {
    struct Case { core::Variant value; FieldKind kind; const char* format; const char* expected; const char* why; };
    const Case cases[] = {
        {1234.5, FieldKind::Float, "#,##0.00", "1.234,50", "mask with thousands"},
        {1234.5, FieldKind::Float, "", "1234,5", "no mask: the settings' decimal separator"},
        {42, FieldKind::Integer, "", "42", "integer"},
        {42, FieldKind::Integer, "000000", "000042", "integer with a zero-padding mask"},
        {core::EncodeDate(2026, 3, 5), FieldKind::Date, "", "05/03/2026", "short date format"},
        {core::EncodeDateTime(2026, 3, 5, 14, 7, 0), FieldKind::DateTime, "dd/mm/yy hh:nn", "05/03/26 14:07", "date-time mask"},
        {true, FieldKind::Boolean, "Sim;Não", "Sim", "boolean texts"},
        {false, FieldKind::Boolean, "Sim;Não", "Não", "boolean texts"},
        {core::Variant(core::Null), FieldKind::Float, "#,##0.00", "", "null shows nothing"},
        {"Texto", FieldKind::Text, "", "Texto", "text as it is"},
        {"n/d", FieldKind::Float, "#,##0.00", "n/d", "a text the mask cannot read shows as it is, as in a grid"},
        {742.5, FieldKind::Other, "#,##0.000", "742,500", "a number in an untyped column takes its mask, as in a grid"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatValue(c.value, c.kind, c.format), c.expected) << c.why;
}

TEST_F(ReportTest, PdfHasEveryPageInItsOrientationAndReadableText) {
    auto src = Products();
    Report r;
    BuildListing(r);
    r.page.orientation = Orientation::Landscape;
    r.setRowSource(src.get());
    const Document doc = r.prepare();
    QTemporaryDir dir;
    const std::string path = dir.filePath("lista.pdf").toStdString();
    doc.savePdf(path);

    auto info = testsupport::RunTool("pdfinfo", {path});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    EXPECT_EQ(InfoField(info.out, "Pages"), std::to_string(doc.pageCount()));
    EXPECT_NE(info.out.find("842 x 595 pts"), std::string::npos) << "A4 landscape: " << info.out;
    EXPECT_NE(info.out.find("Lista de produtos"), std::string::npos) << "document title";

    auto text = testsupport::RunTool("pdftotext", {"-layout", path, "-"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    for (const char* s : {"Produto 1 ", "Produto 75", "Descrição", "Preço", "1.575,00", "Emissão: 17/12/2026"})
        EXPECT_NE(text.out.find(s), std::string::npos) << s;
}

// Plain cells of one font and colour go to the PDF together; a coloured, filled or clipped cell
// drawn between them keeps its place in the line (the clipped one stands last, as its whole
// text reads back).
TEST_F(ReportTest, PdfCellsOfMixedKindsReadBackInTheirPlaces) {
    MemoryRowSource src({{"NOME", FieldKind::Text}, {"VALOR", FieldKind::Float, "", "#,##0.00"}});
    src.addRow({"Alfa", 1234.5});
    src.addRow({"Zeta", 7.25});
    Report r;
    Band& d = r.detail();
    d.height = 6;
    d.addDataText("nome", {0, 0, 30, 5}, "NOME");
    d.addLabel("cor", {30, 0, 30, 5}, "Vermelho").color = 0xC00000;
    d.addLabel("longo", {170, 0, 12, 5}, "Cortado no fim da sua caixa");
    auto& fundo = d.addLabel("fundo", {80, 0, 30, 5}, "Fundo");
    fundo.transparent = false;
    fundo.background = 0xE0E0E0;
    d.addDataText("valor", {110, 0, 40, 5}, "VALOR").align = Align::Right;
    d.addLabel("fim", {150, 0, 30, 5}, "Fim");
    r.setRowSource(&src);
    const Document doc = r.prepare();
    QTemporaryDir dir;
    const std::string path = dir.filePath("celulas.pdf").toStdString();
    doc.savePdf(path);

    auto text = testsupport::RunTool("pdftotext", {"-layout", path, "-"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    for (const char* first : {"Alfa", "Zeta"}) {
        const std::size_t at = text.out.find(first);
        ASSERT_NE(at, std::string::npos) << first << "\n" << text.out;
        const std::string line = text.out.substr(at, text.out.find('\n', at) - at);
        std::size_t from = 0;
        for (const char* next : {"Vermelho", "Fundo", std::string(first) == "Alfa" ? "1.234,50" : "7,25", "Fim", "Cortado"}) {
            const std::size_t p = line.find(next, from);
            EXPECT_NE(p, std::string::npos) << next << " after " << from << " in: " << line;
            if (p != std::string::npos) from = p;
        }
    }
}

TEST_F(ReportTest, PngPagesHaveThePageSizeAtTheAskedResolution) {
    auto src = Products(1, 3);
    Report r;
    BuildListing(r);
    r.setRowSource(src.get());
    const Document doc = r.prepare();
    QTemporaryDir dir;
    const std::string path = dir.filePath("p1.png").toStdString();
    doc.savePng(0, path, 100);
    QImage img(QString::fromStdString(path));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.width(), 827);   // 210 mm at 100 dpi
    EXPECT_EQ(img.height(), 1169); // 297 mm
    // Something was drawn in the detail area (the first row's code near the left margin).
    bool ink = false;
    for (int y = 0; y < img.height() / 4 && !ink; ++y)
        for (int x = 0; x < img.width() / 4 && !ink; ++x) ink = qGray(img.pixel(x, y)) < 128;
    EXPECT_TRUE(ink);
}

}  // namespace
