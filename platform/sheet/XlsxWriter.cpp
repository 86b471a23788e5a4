/*
 * Copies a Workbook sheet by sheet and cell by cell into a libxlsxwriter workbook, which reaches
 * the disk only at the closing call. A unique_ptr owns the library's workbook until then, and
 * sheets and formats belong to it. Library errors go through Check, which turns them into
 * exceptions naming the path.
 */
#include "platform/sheet/XlsxWriter.h"

#include <xlsxwriter.h>
#include <map>
#include <memory>
#include "platform/core/Exceptions.h"

namespace sheet {

namespace {

// On a failure the half-built workbook is dropped without writing anything.
struct BookFree {
    void operator()(lxw_workbook* book) const { lxw_workbook_free(book); }
};

[[noreturn]] void Fail(const std::string& path, const std::string& what) {
    throw core::Exception("Erro ao gravar a planilha '" + path + "': " + what);
}

void Check(lxw_error err, const std::string& path) {
    if (err != LXW_NO_ERROR) Fail(path, lxw_strerror(err));
}

}  // namespace

void WriteXlsx(const Workbook& book, const std::string& path) {
    std::unique_ptr<lxw_workbook, BookFree> wb(workbook_new(path.c_str()));
    if (!wb) Fail(path, "sem memória");

    // One format object per distinct number format: a thousand cells with the same format string
    // share one entry. An empty string gives nullptr, the library's default format.
    std::map<std::string, lxw_format*> formats;  // owned by the workbook
    auto formatFor = [&](const std::string& numFormat) -> lxw_format* {
        if (numFormat.empty()) return nullptr;
        auto [it, added] = formats.try_emplace(numFormat, nullptr);
        if (added) {
            it->second = workbook_add_format(wb.get());
            format_set_num_format(it->second, numFormat.c_str());
        }
        return it->second;
    };

    // A book without sheets still gets one, under the library's default name.
    if (book.sheets().empty()) workbook_add_worksheet(wb.get(), nullptr);
    for (const Worksheet& sh : book.sheets()) {
        const char* name = sh.name().empty() ? nullptr : sh.name().c_str();
        // Validated before adding because workbook_add_worksheet only returns null on a bad name,
        // while this check yields the reason.
        if (name) Check(workbook_validate_sheet_name(wb.get(), name), path);
        lxw_worksheet* ws = workbook_add_worksheet(wb.get(), name);
        if (!ws) Fail(path, "planilha '" + sh.name() + "' não pôde ser criada");

        // A width of zero or less keeps the default width.
        for (int c = 0; c < sh.widthCount(); ++c)
            if (sh.columnWidth(c) > 0)
                Check(worksheet_set_column(ws, c, c, sh.columnWidth(c), nullptr), path);

        for (int r = 0; r < sh.rowCount(); ++r) {
            for (int c = 0; c < sh.columnCount(); ++c) {
                const Cell& cell = sh.cell(r, c);
                switch (cell.type) {
                case CellType::Empty:
                    break;
                case CellType::Number:
                // A date goes out as its plain number; only the cell's format makes it show as a
                // date.
                case CellType::Date:
                    Check(worksheet_write_number(ws, r, c, cell.number, formatFor(cell.format)), path);
                    break;
                case CellType::Text:
                    // An empty text would be a blank cell without a format: leave it out.
                    if (!cell.text.empty())
                        Check(worksheet_write_string(ws, r, c, cell.text.c_str(), nullptr), path);
                    break;
                case CellType::Boolean:
                    Check(worksheet_write_boolean(ws, r, c, cell.number != 0.0, nullptr), path);
                    break;
                }
            }
        }
    }
    // workbook_close frees the workbook even when it fails, so ownership is released first;
    // otherwise BookFree would free it a second time while Check throws.
    lxw_error err = workbook_close(wb.release());
    Check(err, path);
}

}  // namespace sheet
