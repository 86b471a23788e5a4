// Chooses the spreadsheet writer by the file name's extension.
#pragma once
#include <optional>
#include <string>
#include "platform/sheet/Workbook.h"

namespace sheet {

enum class FileFormat { Xlsx, Xls };

// ".xlsx" or ".xls", case ignored; nothing for any other name.
std::optional<FileFormat> FormatOfFileName(const std::string& path);

void Save(const Workbook& book, const std::string& path, FileFormat format);

}  // namespace sheet
