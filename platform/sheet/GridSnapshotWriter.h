// The spreadsheet writer behind ui::Grid::ExportToFile: the grid's rows as shown (texts), its
// captions and widths, to ".xls" or (any other name) ".xlsx". A library's start-up installs it
// with InstallGridExporter.
#pragma once
#include <string>
#include "platform/sheet/Workbook.h"

namespace ui {
struct GridSnapshot;
}

namespace sheet {

Workbook WorkbookOfGridSnapshot(const ui::GridSnapshot& table);
void WriteGridSnapshot(const ui::GridSnapshot& table, const std::string& path);
void InstallGridExporter();

}  // namespace sheet
