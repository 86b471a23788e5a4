/*
 * Writes workbooks to temporary files and reads them back with Python tools that share no code
 * with the writers, comparing plain text lines. SampleBook fills the cells and kSampleCells lists
 * what the reader should print for them, so a change to one needs the matching change in the
 * other. ReadBack returns a set, which means the order and repetition of lines go unchecked. Other
 * tests cover refusals, a raw compound file and the export of a grid snapshot, the last through
 * the same read-back helper.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <set>
#include <string>
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/sheet/CompoundFile.h"
#include "platform/sheet/SheetFile.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/XlsWriter.h"
#include "support/RunTool.h"

namespace {

using sheet::FileFormat;
using testsupport::RunTool;

// The macro has to expand to a string literal, as the path is attached by joining adjacent
// literals.
const std::string kReader = CORVANTA_SOURCE_DIR "/tests/platform/sheet/read_sheet.py";

// Runs the reader script and splits its output at line feeds, keeping a last line that has none. A
// failing script is recorded with EXPECT, because ASSERT cannot be used in a function that returns
// a value, and whatever was printed is still returned.
std::set<std::string> ReadBack(const std::string& path) {
    auto r = RunTool(testsupport::kSystemPython, {kReader, path});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::set<std::string> lines;
    std::size_t start = 0;
    while (start < r.out.size()) {
        std::size_t end = r.out.find('\n', start);
        if (end == std::string::npos) end = r.out.size();
        lines.insert(r.out.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// One sheet with every cell kind, as a listing export fills it.
sheet::Workbook SampleBook() {
    sheet::Workbook book;
    auto& s = book.addSheet("Relatório");
    s.setText(0, 0, "Código");
    s.setText(0, 1, "Descrição");
    s.setText(0, 2, "Valor");
    s.setText(0, 3, "Emissão");
    s.setText(0, 4, "Ativo");
    // Integers come back as floating-point numbers, so 123 is expected as 123.0 with the same type
    // letter as setNumber.
    s.setInteger(1, 0, 123);
    s.setText(1, 1, "Picanha maturada");
    s.setNumber(1, 2, 1234.56, "#,##0.00");
    // A date without a time reads back as midnight of that day, while the one in the next row has
    // to keep its 13:45:30.
    s.setDate(1, 3, core::EncodeDate(2026, 12, 17));
    s.setBoolean(1, 4, true);
    s.setInteger(2, 0, -7);
    s.setText(2, 1, "00123");  // a text of digits stays text
    s.setNumber(2, 2, 0.5);
    s.setDate(2, 3, core::EncodeDateTime(2026, 1, 2, 13, 45, 30));
    s.setBoolean(2, 4, false);
    s.setColumnWidth(0, 10);
    s.setColumnWidth(1, 25);
    return book;
}

// The fields are sheet, zero-based row, zero-based column, type letter and value. The letters s,
// n, d and b stand for text, number, date and boolean.
const std::set<std::string> kSampleCells = {
    "cell|Relatório|0|0|s|Código",
    "cell|Relatório|0|1|s|Descrição",
    "cell|Relatório|0|2|s|Valor",
    "cell|Relatório|0|3|s|Emissão",
    "cell|Relatório|0|4|s|Ativo",
    "cell|Relatório|1|0|n|123.0",
    "cell|Relatório|1|1|s|Picanha maturada",
    "cell|Relatório|1|2|n|1234.56",
    "cell|Relatório|1|3|d|2026-12-17 00:00:00",
    "cell|Relatório|1|4|b|1",
    "cell|Relatório|2|0|n|-7.0",
    "cell|Relatório|2|1|s|00123",
    "cell|Relatório|2|2|n|0.5",
    "cell|Relatório|2|3|d|2026-01-02 13:45:30",
    "cell|Relatório|2|4|b|0",
};

// Drops the other lines the reader prints, such as column widths, so that whole sets of cells can
// be compared.
std::set<std::string> CellsOnly(const std::set<std::string>& lines) {
    std::set<std::string> out;
    for (const auto& l : lines)
        if (l.rfind("cell|", 0) == 0) out.insert(l);
    return out;
}

TEST(SheetFiles, BothFormatsReadBackWithTheirCellTypesAndWidths) {
    struct Case { const char* file; FileFormat format; const char* why; };
    const Case cases[] = {
        {"dados.xlsx", FileFormat::Xlsx, "Office Open XML through libxlsxwriter"},
        {"dados.xls", FileFormat::Xls, "BIFF8 in a compound document"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // One expected set serves both formats: the same book must give the same cells whichever
    // writer produced the file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string path = dir.filePath(c.file).toStdString();
        sheet::Save(SampleBook(), path, c.format);
        const auto lines = ReadBack(path);
        EXPECT_EQ(CellsOnly(lines), kSampleCells);
        EXPECT_TRUE(lines.count("width|Relatório|0|10")) << "column A keeps its width";
        EXPECT_TRUE(lines.count("width|Relatório|1|25")) << "column B keeps its width";
    }
}

TEST(SheetFiles, FormatFollowsTheExtensionWhateverItsCase) {
    struct Case { const char* name; std::optional<FileFormat> expected; const char* why; };
    const Case cases[] = {
        {"a.xlsx", FileFormat::Xlsx, "lower case"},
        {"/tmp/A.XLSX", FileFormat::Xlsx, "upper case"},
        {"b.Xls", FileFormat::Xls, "mixed case"},
        {"c.csv", std::nullopt, "another kind of file"},
        {"xls", std::nullopt, "no extension at all"},
        {"d.xlsx.bak", std::nullopt, "extension not at the end"},
    };
    for (const auto& c : cases) EXPECT_EQ(sheet::FormatOfFileName(c.name), c.expected) << c.why;
}

// Long and many texts push the shared string table over several CONTINUE records, with
// strings split across them; a reader must still see every text whole.
TEST(SheetFiles, XlsKeepsTextsThatSpanSeveralRecords) {
    sheet::Workbook book;
    auto& s = book.addSheet("Textos");
    std::set<std::string> expected;
    // Every seventh row, 58 of the 400, carries 5000 repeated letters and the others 30. That is
    // about 290,000 characters from the long rows alone, far above the 8224 bytes one BIFF8 record
    // can hold.
    for (int r = 0; r < 400; ++r) {
        std::string text = "Linha " + std::to_string(r) + " ";
        text += std::string(static_cast<std::size_t>(r % 7 == 0 ? 5000 : 30), static_cast<char>('a' + r % 26));
        text += " é";
        s.setText(r, 0, text);
        s.setInteger(r, 1, r);
        expected.insert("cell|Textos|" + std::to_string(r) + "|0|s|" + text);
        expected.insert("cell|Textos|" + std::to_string(r) + "|1|n|" + std::to_string(r) + ".0");
    }
    // Row 1 has this same text, since 'a' + 1 is 'b' and 1 is not a multiple of 7. Both cells must
    // read back even if they share one table entry.
    s.setText(400, 0, "Linha 1 " + std::string(30, 'b') + " é");  // a repeated text
    expected.insert("cell|Textos|400|0|s|Linha 1 " + std::string(30, 'b') + " é");
    QTemporaryDir dir;
    const std::string path = dir.filePath("textos.xls").toStdString();
    sheet::WriteXls(book, path);
    EXPECT_EQ(CellsOnly(ReadBack(path)), expected);
}

TEST(SheetFiles, XlsRefusesASheetPastTheFormatsRowLimit) {
    sheet::Workbook book;
    // Rows count from zero, so index kXlsMaxRows is the first one past the limit. Filling the book
    // is allowed; building the file is what throws.
    book.addSheet("Grande").setInteger(sheet::kXlsMaxRows, 0, 1);
    EXPECT_THROW(sheet::BuildXls(book), core::Exception);
}

TEST(SheetFiles, XlsxReportsAFileThatCannotBeWritten) {
    QTemporaryDir dir;
    // The folders sem/pasta are not created inside the temporary directory, so the file cannot be
    // opened.
    const std::string path = dir.filePath("sem/pasta/dados.xlsx").toStdString();
    EXPECT_THROW(sheet::Save(SampleBook(), path, FileFormat::Xlsx), core::Exception);
}

// A stream big enough to need FAT sectors beyond the header's own list (over 7 MB) comes back
// byte for byte through an independent reader.
TEST(CompoundFile, LargeStreamReadsBackWhole) {
    // With 512-byte sectors the header's 109 FAT entries cover 109 * 128 * 512 = 7,143,424 bytes,
    // which this size exceeds. The odd 123 bytes leave the last sector partly filled.
    std::string data(8 * 1024 * 1024 + 123, '\0');
    // The product alone repeats every 256 bytes and would make all 512-byte blocks equal. Mixing
    // in i >> 9 makes neighbouring blocks differ, so swapped sectors change the digest.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 131) ^ (i >> 9));
    QTemporaryDir dir;
    const std::string path = dir.filePath("grande.bin").toStdString();
    {
        // The block closes the file before the script opens it, so no bytes are left in the stdio
        // buffer.
        const std::string bytes = sheet::BuildCompoundFile({{"Workbook", data}});
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // Only the length and a digest are printed, which keeps eight megabytes of binary data out of
    // the captured output. With -c the path arrives as sys.argv[1].
    const char* script =
        "import sys, hashlib\n"
        "from xlrd import compdoc\n"
        "doc = compdoc.CompDoc(open(sys.argv[1], 'rb').read(), logfile=sys.stderr)\n"
        "s = doc.get_named_stream('Workbook')\n"
        "print(len(s), hashlib.md5(s).hexdigest())\n";
    auto r = RunTool(testsupport::kSystemPython, {"-c", script, path});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string md5 =
        QCryptographicHash::hash(QByteArray::fromStdString(data), QCryptographicHash::Md5).toHex().toStdString();
    EXPECT_EQ(r.out, std::to_string(data.size()) + " " + md5 + "\n");
}

}  // namespace

#include "platform/sheet/GridSnapshotWriter.h"
#include "platform/ui/Grid.h"

namespace {

// The snapshot becomes sheet Plan1 from the top down: bands in row 0, captions in row 1, data from
// row 2, footers after the last data row. Values stay text even when they are digits, and an empty
// string writes no cell, which is why rows 3 and 4 have nothing in column 1.
TEST(GridSnapshotWriter, GridExportWritesBandsCaptionsRowsAndFooters) {
    ui::GridSnapshot table;
    table.bands = {"Pedido", "Pedido"};
    table.captions = {"Número", "Cliente"};
    // Both widths fit 7 units per character plus 5: 10 * 7 + 5 = 75 and 30 * 7 + 5 = 215. The
    // sheet is expected to hold the character counts 10 and 30.
    table.widths = {core::Variant(75), core::Variant(215)};
    table.rows = {{"1", "Açougue"}, {"2", ""}};
    table.footers = {"2", ""};
    QTemporaryDir dir;
    const std::string path = dir.filePath("grid.xls").toStdString();
    sheet::WriteGridSnapshot(table, path);
    const auto lines = ReadBack(path);
    const std::set<std::string> expected = {
        "cell|Plan1|0|0|s|Pedido", "cell|Plan1|0|1|s|Pedido", "cell|Plan1|1|0|s|Número", "cell|Plan1|1|1|s|Cliente",
        "cell|Plan1|2|0|s|1", "cell|Plan1|2|1|s|Açougue", "cell|Plan1|3|0|s|2", "cell|Plan1|4|0|s|2",
    };
    EXPECT_EQ(CellsOnly(lines), expected);
    EXPECT_TRUE(lines.count("width|Plan1|0|10"));
    EXPECT_TRUE(lines.count("width|Plan1|1|30"));
}

}  // namespace
