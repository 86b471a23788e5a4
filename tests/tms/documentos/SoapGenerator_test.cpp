// The regeneration check: generated code that differs from what the tables make, a missing
// generated file and a stray one in a generated folder are each reported by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/RunTool.h"
#include "support/TempDir.h"

namespace {

using testsupport::RunTool;

// Runs the soapgen.py script as a separate process and judges it by its exit code and error text.
// The test generates a fresh tree in a temporary folder, confirms that it and the checked-in
// sources pass, then damages the copy in three ways and expects each damaged file to be named.
const std::string kGenerator = std::string(CORVANTA_SOURCE_DIR) + "/tools/soapgen/soapgen.py";

testsupport::ToolResult Check(const std::string& root) {
    return RunTool(testsupport::kSystemPython, {kGenerator, "--check", root}, 120000);
}

TEST(SoapGenerator, TheCheckNamesEveryGeneratedFileThatWouldChange) {
    testsupport::TempDir root("soapgen");
    auto made = RunTool(testsupport::kSystemPython, {kGenerator, "--out", root.path}, 120000);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // A passing baseline ties the later exit code of 1 to the three changes below.
    ASSERT_EQ(Check(root.path).exitCode, 0) << "freshly generated code is up to date";
    EXPECT_EQ(Check(CORVANTA_SOURCE_DIR).exitCode, 0) << "the checked-in code is what the tables make";

    // Appending keeps the generated content, and the temporary stream closes at the end of the
    // statement, before the check reads the file.
    std::ofstream(root.file("tms/generated/CTeTypes.h"), std::ios::app) << "// edited by hand\n";
    std::filesystem::remove(root.file("services/generated/PamCardTypes.cpp"));
    std::ofstream(root.file("services/generated/Stray.cpp")) << "\n";
    auto stale = Check(root.path);
    EXPECT_EQ(stale.exitCode, 1);
    for (const char* name : {"tms/generated/CTeTypes.h", "services/generated/PamCardTypes.cpp",
                             "services/generated/Stray.cpp"})
        EXPECT_NE(stale.err.find(name), std::string::npos) << name << " in: " << stale.err;
    EXPECT_EQ(stale.err.find("CargasTypes"), std::string::npos) << "untouched files are not named";
}

}  // namespace
