// A database file shared with other programs keeps its locks while anything else in the process
// opens and closes the file (a file dialog peeking into the folder, an export): no write of
// either side is lost.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>
#include "platform/db/SqliteDriver.h"
#include "support/RunTool.h"
#include "support/TempDir.h"

namespace {

// Another program on the file: plain SQLite with its own Unix locks.
const char* kOtherWrites = R"PY(
import sqlite3, sys
c = sqlite3.connect(sys.argv[1], timeout=10)
c.execute("INSERT INTO T VALUES ('outro', 1)")
c.commit()
c.close()
)PY";
const char* kOtherReads = R"PY(
import sqlite3, sys
c = sqlite3.connect(sys.argv[1], timeout=10)
print(c.execute("PRAGMA integrity_check").fetchone()[0])
for k, v in c.execute("SELECT K, V FROM T ORDER BY K"):
    print(f"{k}={v}")
c.close()
)PY";

// What a file dialog does to each file it lists: open, read a little, close.
void Peek(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << path;
    char bytes[64];
    EXPECT_GE(::read(fd, bytes, sizeof bytes), 0) << path;
    ::close(fd);
}

std::string OtherReads(const std::string& path) {
    auto r = testsupport::RunTool(testsupport::kSystemPython, {"-c", kOtherReads, path});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

TEST(FileLocks, AForeignOpenInTheProcessLosesNoWriteOnEitherSide) {
    testsupport::TempDir dir("file-locks");
    const std::string path = dir.file("dados.db");
    {
        db::SqliteConnection setup(path);
        setup.executeScript("PRAGMA journal_mode=WAL; CREATE TABLE T (K TEXT PRIMARY KEY, V INTEGER)");
    }
    auto host = std::make_unique<db::SqliteConnection>(path);
    host->executeScript("INSERT INTO T VALUES ('host', 1)");
    for (const char* suffix : {"", "-wal", "-shm"}) Peek(path + suffix);

    // Another program writes and closes: it must not take itself for the file's last user.
    auto other = testsupport::RunTool(testsupport::kSystemPython, {"-c", kOtherWrites, path});
    ASSERT_EQ(other.exitCode, 0) << other.err;
    for (const char* suffix : {"", "-wal", "-shm"}) Peek(path + suffix);

    host->executeScript("UPDATE T SET V = 2 WHERE K = 'host'");
    EXPECT_EQ(OtherReads(path), "ok\nhost=2\noutro=1\n") << "the host's write after the other program's is seen by others";
    host.reset();
    EXPECT_EQ(OtherReads(path), "ok\nhost=2\noutro=1\n") << "closing the host loses nothing the other program wrote";
}

TEST(FileLocks, TwoConnectionsOfOneProcessStillShareTheFile) {
    testsupport::TempDir dir("file-locks");
    const std::string path = dir.file("dados.db");
    db::SqliteConnection a(path);
    a.executeScript("PRAGMA journal_mode=WAL; CREATE TABLE T (K TEXT PRIMARY KEY, V INTEGER)");
    db::SqliteConnection b(path);
    a.begin();
    a.executeScript("INSERT INTO T VALUES ('a', 1)");
    b.executeScript("SELECT * FROM T");  // a reader beside an open write
    a.commit();
    b.executeScript("INSERT INTO T VALUES ('b', 1)");
    Peek(path);
    EXPECT_EQ(OtherReads(path), "ok\na=1\nb=1\n");
}

}  // namespace
