// Writes a workbook in the old Excel 97-2003 format (.xls): BIFF8 records in a compound
// document. Numbers and dates are NUMBER cells (dates through a date format), texts go through
// the shared string table, booleans are BOOLERR cells; column widths are COLINFO records.
#pragma once
#include <string>
#include "platform/sheet/Workbook.h"

namespace sheet {

// The format's limits: 65,536 rows, 256 columns, texts of 32,767 characters.
inline constexpr int kXlsMaxRows = 65536;
inline constexpr int kXlsMaxColumns = 256;

// The file's bytes. Throws core::Exception when a sheet is past the format's limits.
std::string BuildXls(const Workbook& book);
// Throws core::Exception naming the file when it cannot be written.
void WriteXls(const Workbook& book, const std::string& path);

}  // namespace sheet
