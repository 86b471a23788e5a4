// Writes a workbook as an Office Open XML spreadsheet (.xlsx) through libxlsxwriter.
#pragma once
#include <string>
#include "platform/sheet/Workbook.h"

namespace sheet {

// Throws core::Exception naming the file and the library's reason when it cannot be written.
void WriteXlsx(const Workbook& book, const std::string& path);

}  // namespace sheet
