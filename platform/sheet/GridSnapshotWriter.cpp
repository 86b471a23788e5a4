#include "platform/sheet/GridSnapshotWriter.h"

#include <algorithm>
#include "platform/sheet/SheetFile.h"
#include "platform/ui/Grid.h"

namespace sheet {

Workbook WorkbookOfGridSnapshot(const ui::GridSnapshot& table) {
    Workbook book;
    Worksheet& sheet = book.addSheet("Plan1");
    int row = 0;
    if (std::any_of(table.bands.begin(), table.bands.end(), [](const std::string& b) { return !b.empty(); })) {
        for (std::size_t c = 0; c < table.bands.size(); ++c)
            if (!table.bands[c].empty()) sheet.setText(row, static_cast<int>(c), table.bands[c]);
        ++row;
    }
    for (std::size_t c = 0; c < table.captions.size(); ++c) {
        sheet.setText(row, static_cast<int>(c), table.captions[c]);
        if (c < table.widths.size() && !table.widths[c].isNullOrEmpty())
            sheet.setColumnWidth(static_cast<int>(c), std::max(1.0, (table.widths[c].toDouble() - 5) / 7.0));
    }
    ++row;
    for (const auto& line : table.rows) {
        for (std::size_t c = 0; c < line.size(); ++c)
            if (!line[c].empty()) sheet.setText(row, static_cast<int>(c), line[c]);
        ++row;
    }
    if (std::any_of(table.footers.begin(), table.footers.end(), [](const std::string& f) { return !f.empty(); }))
        for (std::size_t c = 0; c < table.footers.size(); ++c)
            if (!table.footers[c].empty()) sheet.setText(row, static_cast<int>(c), table.footers[c]);
    return book;
}

void WriteGridSnapshot(const ui::GridSnapshot& table, const std::string& path) {
    Save(WorkbookOfGridSnapshot(table), path, FormatOfFileName(path).value_or(FileFormat::Xlsx));
}

void InstallGridExporter() { ui::SetGridExporter(&WriteGridSnapshot); }

}  // namespace sheet
