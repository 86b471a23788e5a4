#include "platform/db/oracle/Sequences.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <map>
#include "platform/db/SqliteLocks.h"
#include "platform/db/oracle/OraError.h"

namespace db::oracle {
namespace {

std::mutex registryMutex;
std::map<std::string, std::weak_ptr<SequenceStore>>& registry() {
    static auto* stores = new std::map<std::string, std::weak_ptr<SequenceStore>>();
    return *stores;
}

unsigned long inodeOf(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<unsigned long>(st.st_ino) : 0;
}

[[noreturn]] void fail(sqlite3* db, const char* what) {
    throw OraError(600, std::string("internal error code, arguments: [sequence store: ") + what + ": " +
                            (db ? sqlite3_errmsg(db) : "out of memory") + "]");
}

}  // namespace

std::shared_ptr<SequenceStore> SequenceStore::For(sqlite3* db) {
    const char* file = sqlite3_db_filename(db, "main");
    if (!file || !*file) return nullptr;
    std::string path = std::string(file) + "-seq";
    std::lock_guard lock(registryMutex);
    auto& stores = registry();
    for (auto it = stores.begin(); it != stores.end();) it = it->second.expired() ? stores.erase(it) : std::next(it);
    if (auto found = stores[path].lock()) return found;
    auto store = std::make_shared<SequenceStore>(path);
    stores[path] = store;
    return store;
}

void SequenceStore::RemoveFiles(const std::string& path) {
    std::error_code ec;
    for (const char* suffix : {"-seq", "-seq-wal", "-seq-shm", "-seq-journal"}) std::filesystem::remove(path + suffix, ec);
}

SequenceStore::SequenceStore(std::string path) : path_(std::move(path)) {}

SequenceStore::~SequenceStore() { sqlite3_close_v2(db_); }

void SequenceStore::open() {
    // A file removed (or replaced) under an open store is opened again: its counters are gone.
    if (db_ && inode_ == inodeOf(path_)) return;
    InstallFileLocks();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    int fd = ::open(path_.c_str(), O_CREAT | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) ::close(fd);
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        fail(db_, "open");
    sqlite3_busy_timeout(db_, 30000);
    // Write-ahead, synced at checkpoints: a process that dies keeps every number it drew.
    if (sqlite3_exec(db_,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                     "CREATE TABLE IF NOT EXISTS SEQUENCE_VALUE (NAME TEXT PRIMARY KEY, LAST_VALUE INTEGER NOT NULL)",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(db_, "create");
    inode_ = inodeOf(path_);
}

std::int64_t NextSequenceValue(const std::string& name, std::int64_t last, const SequenceDef& def) {
    __int128 next = static_cast<__int128>(last) + def.increment;
    bool up = def.increment >= 0;
    const __int128 maxv = def.maxValue ? *def.maxValue : (up ? INT64_MAX : -1);
    const __int128 minv = def.minValue ? *def.minValue : (up ? 1 : INT64_MIN + 1);
    if (next > maxv || next < minv) {
        if (!def.cycle)
            throw OraError(8004, "sequence " + OracleName(name) + ".NEXTVAL " + (up ? "exceeds MAXVALUE" : "goes below MINVALUE") +
                                     " and cannot be instantiated");
        next = up ? minv : maxv;
    }
    return static_cast<std::int64_t>(next);
}

std::int64_t SequenceStore::next(const std::string& name, const SequenceDef& def) {
    std::lock_guard lock(mutex_);
    open();
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) fail(db_, "begin");
    try {
        std::int64_t last = def.lastValue;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, "SELECT LAST_VALUE FROM SEQUENCE_VALUE WHERE NAME = ?1", -1, &st, nullptr) != SQLITE_OK)
            fail(db_, "read");
        sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) last = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        std::int64_t value = NextSequenceValue(name, last, def);
        if (sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO SEQUENCE_VALUE (NAME, LAST_VALUE) VALUES (?1, ?2)", -1, &st, nullptr) !=
            SQLITE_OK)
            fail(db_, "write");
        sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 2, value);
        int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) fail(db_, "write");
        if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) fail(db_, "commit");
        return value;
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void SequenceStore::forget(const std::string& name) {
    std::lock_guard lock(mutex_);
    open();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "DELETE FROM SEQUENCE_VALUE WHERE NAME = ?1", -1, &st, nullptr) != SQLITE_OK) fail(db_, "forget");
    sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) fail(db_, "forget");
}

}  // namespace db::oracle
