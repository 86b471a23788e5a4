#include "server/Database.h"

#include <unistd.h>
#include <array>
#include <atomic>
#include <filesystem>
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

// An in-memory database is a private file on the RAM-backed /dev/shm, removed with its object:
// SQLite's own memory databases either cannot be shared by two sessions or block a reader while
// another session writes, where Oracle lets the reader see the last committed data.
std::string memoryPath() {
    static std::atomic<int> counter{0};
    std::filesystem::path dir = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    return (dir / ("corvanta-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".db")).string();
}

void removeDatabaseFiles(const std::string& path) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(path + suffix, ec);
}

}  // namespace

std::shared_ptr<Database> Database::Create(const DatabaseOptions& options) {
    InstallPackages();
    std::shared_ptr<Database> db(new Database());
    db->temporary_ = options.path.empty();
    db->name_ = db->temporary_ ? memoryPath() : options.path;
    removeDatabaseFiles(db->name_);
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
        for (const auto& [user, password] : options.userPasswords) {
            db::oracle::Binds b{{"U", user}, {"H", db::oracle::PasswordHash(password)}};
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
    if (!password.empty()) p.emplace_back("PASSWORD", password);
    return p;
}

std::shared_ptr<db::oracle::EmbeddedConnection> Database::connect(const std::string& user, const std::string& password) const {
    InstallPackages();
    auto driver = db::FindDriver("embedded");
    auto c = std::dynamic_pointer_cast<db::oracle::EmbeddedConnection>(driver->connect(params(user, password)));
    return c;
}

}  // namespace server
