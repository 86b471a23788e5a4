// A 10,000-row listing rendered to a PDF file: layout (prepare) and writing, with the file's
// size as a counter. Goal: the listing written to PDF in at most 0.5 s.
#include <benchmark/benchmark.h>
#include "bench/Goals.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include "platform/core/DateTime.h"
#include "platform/report/MemoryRowSource.h"
#include "platform/report/Report.h"

namespace {

using namespace report;

// Fills an in-memory row source, describes a five-column banded report over it and times that
// report under Google Benchmark. BM_Listing10kToPdf prepares the document and saves it, while
// BM_Listing10kLayoutOnly stops after prepare, so the gap between them is the cost of writing the
// file. Both create the Qt application first and generate the rows once, outside the timed loop,
// then build a new Report in each iteration. The report takes the rows by address, so the source
// is declared before the loop and outlives every report.
QApplication& App() {
    // QApplication keeps a reference to argc and uses argv for its whole life, so all three are
    // static like the application itself.
    static int argc = 1;
    static char name[] = "bench_report_pdf";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);  // a listing needs no display
    static QApplication app(argc, argv);
    return app;
}

MemoryRowSource Rows(int count) {
    MemoryRowSource src({{"CODIGO", FieldKind::Integer},
                         {"DESCRICAO", FieldKind::Text},
                         {"QUANTIDADE", FieldKind::Float, "", "###,###,##0.000"},
                         {"VALOR", FieldKind::Float, "", "#,##0.00"},
                         {"EMISSAO", FieldKind::Date}});
    // Row 2, for example, holds 2.75 and 24.68; the day offset runs from 0 to 364 and starts over
    // at row 365.
    for (int i = 1; i <= count; ++i)
        src.addRow({i, "Produto de teste número " + std::to_string(i), i * 1.375, i * 12.34,
                    core::EncodeDate(2026, 1, 1) + (i % 365)});
    return src;
}

void BuildListing(Report& r) {
    r.title = "Listagem";
    r.pageHeader().height = 10;
    r.pageHeader().addSysData("t", {0, 0, 190, 8}, SysVar::ReportTitle).font.pointSize = 12;
    r.columnHeader().height = 5.3;
    const char* titles[] = {"Código", "Descrição", "Quantidade", "Valor", "Emissão"};
    const char* fields[] = {"CODIGO", "DESCRICAO", "QUANTIDADE", "VALOR", "EMISSAO"};
    const double widths[] = {20, 80, 30, 30, 25};
    // The running left edge goes 0, 20, 100, 130, 160 and ends at 185, inside the title's width of
    // 190. Heading and data share it, so they stay lined up.
    double left = 0;
    for (int c = 0; c < 5; ++c) {
        auto& l = r.columnHeader().addLabel(std::string("h") + fields[c], {left, 0, widths[c], 5}, titles[c]);
        l.font.bold = true;
        auto& d = r.detail().addDataText(std::string("d") + fields[c], {left, 0, widths[c], 4.5}, fields[c]);
        if (c == 0 || c == 2 || c == 3) l.align = d.align = Align::Right;
        left += widths[c];
    }
    r.detail().height = 4.5;
    r.pageFooter().height = 6;
    r.pageFooter().addSysData("e", {0, 1, 60, 5}, SysVar::DateTime).text = "Emissão: ";
    r.pageFooter().addSysData("p", {150, 1, 40, 5}, SysVar::PageNumber).text = "Página: ";
}

void BM_Listing10kToPdf(benchmark::State& state) {
    App();
    MemoryRowSource src = Rows(bench::Size(10000, 200));
    // Deletes the folder when it goes out of scope, so the file size has to be read before the
    // function returns.
    QTemporaryDir dir;
    const std::string path = dir.filePath("listagem.pdf").toStdString();
    int pages = 0;
    for (auto _ : state) {
        Report r;
        BuildListing(r);
        r.setRowSource(&src);
        Document doc = r.prepare();
        doc.savePdf(path);
        pages = doc.pageCount();
    }
    state.counters["pages"] = pages;
    state.counters["file_bytes"] = static_cast<double>(QFileInfo(QString::fromStdString(path)).size());
}
BENCHMARK(BM_Listing10kToPdf)->Unit(benchmark::kMillisecond);

void BM_Listing10kLayoutOnly(benchmark::State& state) {
    App();
    MemoryRowSource src = Rows(bench::Size(10000, 200));
    for (auto _ : state) {
        Report r;
        BuildListing(r);
        r.setRowSource(&src);
        benchmark::DoNotOptimize(r.prepare());
    }
}
BENCHMARK(BM_Listing10kLayoutOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunWithGoals(argc, argv, {{"a 10,000-row listing written to PDF in at most 0.5 s", "BM_Listing10kToPdf", "", "", 0.5}});
}
