// A folder of the test's own under the system temporary folder, removed with all it holds when
// the object goes, so a test leaves nothing behind.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

class TempDir {
public:
    explicit TempDir(const std::string& prefix = "corvanta-test") {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (mkdtemp(pattern.data())) path = pattern;
        else ADD_FAILURE() << "no temporary folder from " << pattern;
    }
    ~TempDir() {
        if (path.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // A name inside the folder.
    std::string file(const std::string& name) const { return path + "/" + name; }

    std::string path;
};

}  // namespace testsupport
