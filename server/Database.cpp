#include "server/Database.h"

#include "platform/db/oracle/Sequences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <filesystem>
#include "platform/db/SqlText.h"
#include "platform/db/oracle/OraError.h"
#include "platform/db/oracle/Script.h"
#include "server/Packages.h"
#include "server/Scripts.h"

namespace server {
namespace {

// Schemas in the order their DDL runs; the demo data runs last.
constexpr std::array<const char*, 10> kSchemaOrder{"ORVEK_FIS", "ORVEK",     "ORVEK_RH",  "ORVEK_FIN", "ORVEK_MAT",
                                                   "ORVEK_VEN", "ORVEK_PCP", "ORVEK_PEC", "ORVEK_NFE", "ORVEK_FRO"};

void runScript(db::oracle::Engine& engine, const Script& script) {
    for (const auto& st : db::oracle::SplitScript(script.text)) {
        try {
            engine.run(st.text);
        } catch (const core::DatabaseError& e) {
            throw core::DatabaseError(e.code(), e.message() + " (" + script.path + ", line " + std::to_string(st.line) + ")");
        }
    }
}

void runFolder(db::oracle::Engine& engine, const std::string& folder) {
    for (const auto& s : Scripts())
        if (s.path.rfind(folder + "/", 0) == 0) runScript(engine, s);
}

// The demo users' passwords, named in the README; in lower case, as the login dialogs send what
// is typed. A password the options give for the same user replaces its demo password.
constexpr std::pair<const char*, const char*> kDemoPasswords[] = {
    {"ORVEK", "orvek"},
    {"VENDAS01", "vendas01"},
    {"CONSULTA", "consulta"},
};

void removeDatabaseFiles(const std::string& path) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(path + suffix, ec);
    db::oracle::SequenceStore::RemoveFiles(path);
}

constexpr const char* kMemoryPrefix = "corvanta-";

std::filesystem::path memoryDir() {
    return std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
}

// Files of in-memory databases whose process died without removing them ("corvanta-<pid>-...").
void removeOrphans(const std::filesystem::path& dir) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        std::string name = entry.path().filename().string();
        if (name.rfind(kMemoryPrefix, 0) != 0 || name.size() < 4 || name.substr(name.size() - 3) != ".db") continue;
        struct stat st{};
        if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) continue;
        long pid = std::strtol(name.c_str() + std::strlen(kMemoryPrefix), nullptr, 10);
        if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)) removeDatabaseFiles(entry.path().string());
    }
}

// An in-memory database is a private file on the RAM-backed /dev/shm, removed with its object:
// SQLite's own memory databases either cannot be shared by two sessions or block a reader while
// another session writes, where Oracle lets the reader see the last committed data. The file is
// created here, exclusively and readable by its owner only, under a name nobody can guess.
std::string createMemoryFile() {
    std::filesystem::path dir = memoryDir();
    removeOrphans(dir);
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        char name[64];
        std::snprintf(name, sizeof name, "%s%ld-%08x%08x.db", kMemoryPrefix, static_cast<long>(::getpid()), random(), random());
        std::string path = (dir / name).string();
        int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) break;
    }
    throw db::oracle::OraError(600, "internal error code, arguments: [cannot create the in-memory database in " + dir.string() + "]");
}

}  // namespace

std::shared_ptr<Database> Database::Create(const DatabaseOptions& options) {
    InstallPackages();
    std::shared_ptr<Database> db(new Database());
    db->temporary_ = options.path.empty();
    if (db->temporary_) {
        db->name_ = createMemoryFile();
    } else {
        db->name_ = options.path;
        removeDatabaseFiles(db->name_);
    }
    if (options.demoData)
        for (const auto& [user, password] : kDemoPasswords) db->passwords_[user] = password;
    for (const auto& [user, password] : options.userPasswords) db->passwords_[db::UpperCase(user)] = password;
    auto keeper = std::make_shared<db::oracle::EmbeddedConnection>(db->name_);
    auto& engine = keeper->engine();
    // Write-ahead logging: a reader sees the last commit while another session writes.
    keeper->executeScript("PRAGMA journal_mode=WAL");
    keeper->begin();
    try {
        for (const char* schema : kSchemaOrder) runFolder(engine, schema);
        db::oracle::Binds role{{"H", options.rolePassword.empty() ? core::Variant(core::Null)
                                                                  : core::Variant(db::oracle::PasswordHash(options.rolePassword))}};
        engine.run("INSERT INTO ORA_ROLE (NAME, PASSWORD_HASH) VALUES ('ORVEK_USER', :H)", role);
        engine.run("INSERT INTO ORA_USER (USERNAME, USER_ID) VALUES ('ORVEK', 50)");
        if (options.demoData) {
            runFolder(engine, "demo");
            engine.run("INSERT INTO ORA_USER (USERNAME, USER_ID)"
                       " SELECT USERNAME, 100 + ROWID FROM ORVEK.USUARIO WHERE USERNAME <> 'ORVEK'");
        }
        // A user named only by the options is created with the next free id.
        for (const auto& [user, password] : db->passwords_) {
            db::oracle::Binds b{{"U", user}, {"H", db::oracle::UserPasswordHash(password)}};
            if (engine.value("SELECT COUNT(*) FROM ORA_USER WHERE USERNAME = :U", b).toInt64() == 0)
                engine.run("INSERT INTO ORA_USER (USERNAME, USER_ID, PASSWORD_HASH)"
                           " SELECT :U, COALESCE(MAX(USER_ID), 100) + 1, :H FROM ORA_USER",
                           b);
            else
                engine.run("UPDATE ORA_USER SET PASSWORD_HASH = :H WHERE USERNAME = :U", b);
        }
        keeper->commit();
    } catch (...) {
        keeper->rollback();
        throw;
    }
    return db;
}

Database::~Database() {
    if (temporary_) removeDatabaseFiles(name_);
}

db::ParamList Database::params(const std::string& user, const std::string& password) const {
    db::ParamList p{{"DRIVER NAME", "embedded"}, {"DATABASE NAME", name_}, {"USER NAME", user}};
    auto known = passwords_.find(db::UpperCase(user));
    if (!password.empty()) p.emplace_back("PASSWORD", password);
    else if (known != passwords_.end()) p.emplace_back("PASSWORD", known->second);
    return p;
}

std::shared_ptr<db::oracle::EmbeddedConnection> Database::connect(const std::string& user, const std::string& password) const {
    InstallPackages();
    auto driver = db::FindDriver("embedded");
    auto c = std::dynamic_pointer_cast<db::oracle::EmbeddedConnection>(driver->connect(params(user, password)));
    return c;
}

}  // namespace server
