// A spreadsheet file as another program sees it: tests/support/read_sheet.py under the system
// Python lists its cells and column widths, one line each ("cell|sheet|row|col|type|value",
// "width|sheet|col|characters"). A reader that fails fails the running test.
#pragma once
#include <set>
#include <string>
#include <string_view>

namespace testsupport {

// Every line, or only those that start with `onlyPrefix` ("cell|" leaves the widths out).
std::set<std::string> ReadSheet(const std::string& path, std::string_view onlyPrefix = {});

}  // namespace testsupport
