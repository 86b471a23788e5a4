// Runs an outside program from a test (a spreadsheet reader, pdftotext) and hands back what it
// wrote, so a test can check a file the way another program sees it.
#pragma once
#include <string>
#include <vector>

namespace testsupport {

struct ToolResult {
    int exitCode = -1;      // -1 when the program could not start or timed out
    std::string out;        // standard output
    std::string err;        // standard error
};

ToolResult RunTool(const std::string& program, const std::vector<std::string>& args,
                   int timeoutMs = 60000);

// The system Python (with the Debian python3-openpyxl and python3-xlrd modules), never a
// user's own interpreter earlier on the PATH.
inline constexpr const char* kSystemPython = "/usr/bin/python3";

}  // namespace testsupport
