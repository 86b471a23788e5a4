// The database file as the machine sees it: opening one never creates it, its side files are
// its owner's only, one that others may read is said, and a full disk is named.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/db/Driver.h"
#include "platform/db/SqliteDriver.h"
#include "server/Database.h"
#include "server/Packages.h"
#include "support/RunTool.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

const std::string kOracleRun = std::string(CORVANTA_BINARY_DIR) + "/tools/oracle-run/oracle-run";

db::ParamList Vendas01(const std::string& path) {
    return {{"DATABASE NAME", path}, {"USER NAME", "VENDAS01"}, {"PASSWORD", "vendas01"}};
}

unsigned ModeOf(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return 01000;  // no such file
    return st.st_mode & 0777;
}

TEST(DatabaseFiles, OpeningAMissingFileSaysItIsMissingAndCreatesNothing) {
    testsupport::TempDir pasta("banco-falta");
    const std::string arquivo = pasta.file("vendsa.db");  // mistyped
    server::InstallPackages();
    try {
        db::FindDriver("embedded")->connect(Vendas01(arquivo));
        ADD_FAILURE() << "a missing database was opened";
    } catch (const core::DatabaseError& e) {
        EXPECT_EQ(e.code(), 27037) << e.what();
        EXPECT_NE(std::string(e.what()).find("does not exist"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(arquivo));

    const auto r = testsupport::RunTool(kOracleRun, {"--db", arquivo}, 60000);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find("no database at " + arquivo), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--new"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("ORA-01017"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(arquivo)) << "the runner created the file";
    const auto dono = testsupport::RunTool(kOracleRun, {"--db", arquivo, "--dono"}, 60000);
    EXPECT_EQ(dono.exitCode, 2) << dono.err;
    EXPECT_FALSE(fs::exists(arquivo)) << "the runner created the file for its owner";
}

TEST(DatabaseFiles, AnEmptyFileIsSaidEmptyAndNoCatalogIsWrittenIntoIt) {
    testsupport::TempDir pasta("banco-vazio");
    const std::string arquivo = pasta.file("vazio.db");
    std::ofstream(arquivo).close();
    server::InstallPackages();
    try {
        db::FindDriver("embedded")->connect(Vendas01(arquivo));
        ADD_FAILURE() << "an empty file was opened as a database";
    } catch (const core::DatabaseError& e) {
        EXPECT_EQ(e.code(), 27048) << e.what();
        EXPECT_NE(std::string(e.what()).find("is empty (0 bytes)"), std::string::npos) << e.what();
    }
    EXPECT_EQ(fs::file_size(arquivo), 0u);
    const auto r = testsupport::RunTool(kOracleRun, {"--db", arquivo}, 60000);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find("is empty (0 bytes)"), std::string::npos) << r.err;
    EXPECT_EQ(fs::file_size(arquivo), 0u) << "the runner wrote into the empty file";
}

class DatabaseFilesShared : public ::testing::Test {
protected:
    void SetUp() override {
        arquivo_ = pasta_.file("compartilhado.db");
        server::DatabaseOptions o;
        o.path = arquivo_;
        o.demoData = true;
        server::Database::Create(o);
        previous_ = db::SetFileWarning([this](const std::string& text) { warnings_.push_back(text); });
    }
    void TearDown() override { db::SetFileWarning(std::move(previous_)); }

    testsupport::TempDir pasta_{"banco-modos"};
    std::string arquivo_;
    std::vector<std::string> warnings_;
    db::FileWarning previous_;
};

TEST_F(DatabaseFilesShared, SideFilesAreTheOwnersOnlyAndASharedDatabaseIsSaidOnce) {
    ASSERT_EQ(ModeOf(arquivo_), 0600u) << "a database the system creates is its owner's only";
    ASSERT_FALSE(fs::exists(arquivo_ + "-wal")) << "the last connection removed its log";
    ASSERT_EQ(chmod(arquivo_.c_str(), 0644), 0);
    {
        auto first = db::FindDriver("embedded")->connect(Vendas01(arquivo_));
        auto second = db::FindDriver("embedded")->connect(Vendas01(arquivo_));
        auto s = first->prepare("UPDATE ORVEK.USUARIO SET USERNAME = USERNAME WHERE USERNAME = 'VENDAS01'");
        s->execute();
        EXPECT_EQ(ModeOf(arquivo_ + "-wal"), 0600u) << "the write-ahead log holds the rows too";
        EXPECT_EQ(ModeOf(arquivo_ + "-shm"), 0600u);
    }
    ASSERT_EQ(warnings_.size(), 1u) << "said once, however many connections open it";
    EXPECT_NE(warnings_[0].find(arquivo_), std::string::npos) << warnings_[0];
    EXPECT_NE(warnings_[0].find("644"), std::string::npos) << warnings_[0];
    EXPECT_NE(warnings_[0].find("outros usuários"), std::string::npos) << warnings_[0];
}

TEST_F(DatabaseFilesShared, AnOwnersOnlyDatabaseIsNotSaid) {
    auto c = db::FindDriver("embedded")->connect(Vendas01(arquivo_));
    EXPECT_TRUE(warnings_.empty()) << warnings_.front();
}

// A small file system of its own, filled to the last block (root only: mount).
class FullDisk {
public:
    explicit FullDisk(const std::string& folder, std::uintmax_t bytes) : folder_(folder) {
        fs::create_directories(folder_);
        const std::string options = "size=" + std::to_string(bytes);
        mounted_ = mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) == 0;
        if (!mounted_) problem_ = std::string("cannot mount a small file system here: ") + std::strerror(errno);
    }
    ~FullDisk() {
        if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
    }
    bool ok() const { return mounted_; }
    const std::string& problem() const { return problem_; }
    // Takes every free block that is left.
    void fill() {
        std::ofstream f(folder_ + "/enche", std::ios::binary);
        const std::string block(4096, 'x');
        while (f.write(block.data(), static_cast<std::streamsize>(block.size()))) f.flush();
    }

private:
    std::string folder_;
    std::string problem_;
    bool mounted_ = false;
};

TEST_F(DatabaseFilesShared, OnAFullDiskTheDatabaseIsReadOrTheFullDiskIsNamed) {
    ASSERT_EQ(chmod(arquivo_.c_str(), 0600), 0);
    const std::string cheio = pasta_.file("cheio");
    FullDisk disk(cheio, fs::file_size(arquivo_) + (256u << 10));
    if (!disk.ok()) GTEST_SKIP() << disk.problem();
    const std::string copia = cheio + "/vendas.db";
    fs::copy_file(arquivo_, copia);
    ASSERT_FALSE(fs::exists(copia + "-wal"));
    disk.fill();
    try {
        auto c = db::FindDriver("embedded")->connect(Vendas01(copia));
        auto s = c->prepare("SELECT COUNT(*) FROM ORVEK.USUARIO");
        s->execute();
        ASSERT_TRUE(s->next());
        EXPECT_GT(s->column(0).toInt64(), 0);
    } catch (const core::DatabaseError& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("the disk holding '" + copia + "' is full"), std::string::npos) << text;
        EXPECT_EQ(text.find("ORA-00600"), std::string::npos) << text;
    }
}

}  // namespace
