/*
 * Runs the Python reader on a spreadsheet and splits its output into a set, so line order and
 * repeats are lost.
 */
#include "support/SheetReader.h"

#include <gtest/gtest.h>

#include "support/RunTool.h"

namespace testsupport {

std::set<std::string> ReadSheet(const std::string& path, std::string_view onlyPrefix) {
    static const std::string kReader = CORVANTA_SOURCE_DIR "/tests/support/read_sheet.py";
    auto r = RunTool(kSystemPython, {kReader, path});
    // Not fatal: whatever was printed before a failure is still split and returned.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::set<std::string> lines;
    std::size_t start = 0;
    while (start < r.out.size()) {
        std::size_t end = r.out.find('\n', start);
        if (end == std::string::npos) end = r.out.size();
        std::string line = r.out.substr(start, end - start);
        if (line.starts_with(onlyPrefix)) lines.insert(std::move(line));
        start = end + 1;
    }
    return lines;
}

}  // namespace testsupport
