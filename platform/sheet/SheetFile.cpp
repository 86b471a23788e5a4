#include "platform/sheet/SheetFile.h"

#include <algorithm>
#include <cctype>
#include "platform/sheet/XlsWriter.h"
#include "platform/sheet/XlsxWriter.h"

namespace sheet {

namespace {

bool EndsWithNoCase(const std::string& text, const std::string& suffix) {
    if (text.size() < suffix.size()) return false;
    return std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                      [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

}  // namespace

std::optional<FileFormat> FormatOfFileName(const std::string& path) {
    if (EndsWithNoCase(path, ".xlsx")) return FileFormat::Xlsx;
    if (EndsWithNoCase(path, ".xls")) return FileFormat::Xls;
    return std::nullopt;
}

void Save(const Workbook& book, const std::string& path, FileFormat format) {
    if (format == FileFormat::Xlsx)
        WriteXlsx(book, path);
    else
        WriteXls(book, path);
}

}  // namespace sheet
