#include "platform/db/oracle/Engine.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include "platform/db/oracle/Sequences.h"

#include <sqlite3.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <QCryptographicHash>
#include <QString>
#include "platform/db/oracle/Constraints.h"
#include "platform/db/oracle/Functions.h"
#include "platform/db/oracle/OraError.h"
#include "platform/db/oracle/Pipelined.h"
#include "platform/db/oracle/PlSql.h"
#include "platform/db/oracle/StoredRoutines.h"

namespace db::oracle {

int onCommit(void*);
void onRollback(void*);

namespace {

struct FunctionData {
    Engine* engine;
    std::shared_ptr<const Routine> routine;
};

void callRoutine(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    auto* data = static_cast<FunctionData*>(sqlite3_user_data(ctx));
    const Routine& r = *data->routine;
    try {
        if (argc < r.minArgs || argc > r.maxArgs)
            throw OraError(6553, "PLS-306: wrong number or types of arguments in call to '" + r.name + "'");
        Args args;
        args.reserve(static_cast<std::size_t>(argc));
        for (int i = 0; i < argc; ++i) args.push_back(FromSqlite(argv[i]));
        SetResult(ctx, r.call(*data->engine, args));
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void freeFunctionData(void* p) { delete static_cast<FunctionData*>(p); }

// PBKDF2-HMAC-SHA256 with a salt of its own per password, written
// "PBKDF2-SHA256$iterations$salt$hash" (hex); the iteration count travels with the hash so it
// can grow without invalidating stored ones.
constexpr int kPbkdf2Iterations = 120000;
constexpr const char* kPbkdf2Tag = "PBKDF2-SHA256";

std::string hex(const unsigned char* p, std::size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    return out;
}

std::string derive(const std::string& password, const std::string& saltHex, int iterations) {
    QByteArray salt = QByteArray::fromHex(QByteArray::fromStdString(saltHex));
    unsigned char out[32];
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), sizeof out, out) != 1)
        throw OraError(600, "internal error code, arguments: [PBKDF2]");
    return hex(out, sizeof out);
}

std::string passwordHash(const std::string& password) {
    unsigned char salt[16];
    if (RAND_bytes(salt, sizeof salt) != 1) throw OraError(600, "internal error code, arguments: [RAND_bytes]");
    std::string saltHex = hex(salt, sizeof salt);
    return std::string(kPbkdf2Tag) + "$" + std::to_string(kPbkdf2Iterations) + "$" + saltHex + "$" +
           derive(password, saltHex, kPbkdf2Iterations);
}

bool sameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

bool passwordMatches(const std::string& stored, const std::string& password) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at; (at = stored.find('$', from)) != std::string::npos; from = at + 1) parts.push_back(stored.substr(from, at - from));
    parts.push_back(stored.substr(from));
    if (parts.size() == 4 && parts[0] == kPbkdf2Tag) {
        char* end = nullptr;
        long iterations = std::strtol(parts[1].c_str(), &end, 10);
        if (*end || iterations < 1 || iterations > 10000000 || parts[2].empty()) return false;
        return sameText(derive(password, parts[2], static_cast<int>(iterations)), parts[3]);
    }
    // Files written before salted hashes: an unsalted SHA-256.
    if (stored.size() == 64)
        return sameText(QCryptographicHash::hash(QByteArray::fromStdString(password), QCryptographicHash::Sha256).toHex().toStdString(),
                        stored);
    return false;
}

}  // namespace

core::DateTime Session::sysdate() const {
    core::DateTime now = clock ? clock->now() : core::Now();
    // Oracle's DATE has no fraction of a second.
    std::int64_t ms = now.totalMilliseconds();
    return core::DateTime::fromMilliseconds(ms - ((ms % 1000) + 1000) % 1000);
}

void Engine::InstallCatalog(sqlite3* db) {
    // Opening a session must not write: another session may hold the write lock.
    sqlite3_stmt* st = nullptr;
    int present = 0;
    if (sqlite3_prepare_v2(db,
                           "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'"
                           " AND name IN ('ORA_SEQUENCE', 'ORA_ROLE', 'ORA_USER', 'DUAL')",
                           -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        present = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    if (present == 4) return;
    const char* ddl =
        "CREATE TABLE IF NOT EXISTS ORA_SEQUENCE (NAME TEXT PRIMARY KEY, LAST_VALUE INTEGER NOT NULL,"
        " INCREMENT_BY INTEGER NOT NULL DEFAULT 1, MIN_VALUE INTEGER, MAX_VALUE INTEGER, CYCLE_FLAG INTEGER DEFAULT 0);"
        "CREATE TABLE IF NOT EXISTS ORA_ROLE (NAME TEXT PRIMARY KEY, PASSWORD_HASH TEXT);"
        "CREATE TABLE IF NOT EXISTS ORA_USER (USERNAME TEXT PRIMARY KEY, USER_ID INTEGER NOT NULL, PASSWORD_HASH TEXT);"
        "CREATE TABLE IF NOT EXISTS DUAL (DUMMY VARCHAR2(1));"
        "INSERT INTO DUAL SELECT 'X' WHERE NOT EXISTS (SELECT 1 FROM DUAL);";
    char* err = nullptr;
    if (sqlite3_exec(db, ddl, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "catalog";
        sqlite3_free(err);
        throw OraError(600, "internal error code, arguments: [" + msg + "]");
    }
}

namespace {

// Every so many SQLite instructions: a cancelled or overlong call stops there.
int progress(void* engine) {
    try {
        static_cast<Engine*>(engine)->checkInterrupt();
        return 0;
    } catch (const core::DatabaseError&) {
        return 1;
    }
}

core::DatabaseError cancelledError() { return OraError(1013, "user requested cancel of current operation"); }
core::DatabaseError overtimeError() { return OraError(2393, "exceeded call limit on CPU usage"); }

}  // namespace

void Engine::cancel() {
    if (callDepth_.load(std::memory_order_acquire) == 0 && openStatements_.load(std::memory_order_acquire) == 0) return;
    cancelled_.store(true, std::memory_order_relaxed);
    sqlite3_interrupt(db_);
}

void Engine::checkInterrupt() {
    if (cancelled_.load(std::memory_order_relaxed)) throw cancelledError();
    if (timeLimit_.count() > 0 &&
        (callDepth_.load(std::memory_order_relaxed) > 0 || openStatements_.load(std::memory_order_relaxed) > 0) &&
        std::chrono::steady_clock::now() > deadline_)
        throw overtimeError();
}

// A new outermost call starts without an old cancel and with its own time.
void Engine::startFresh() {
    cancelled_.store(false, std::memory_order_relaxed);
    if (timeLimit_.count() > 0) deadline_ = std::chrono::steady_clock::now() + timeLimit_;
}

void Engine::beginCall() {
    if (callDepth_.load(std::memory_order_relaxed) == 0) startFresh();
    callDepth_.fetch_add(1, std::memory_order_acq_rel);
}

void Engine::endCall() {
    callDepth_.fetch_sub(1, std::memory_order_acq_rel);
    noteWriter();
}

void Engine::beginStatement() {
    if (callDepth_.load(std::memory_order_relaxed) == 0) startFresh();
    openStatements_.fetch_add(1, std::memory_order_acq_rel);
}

void Engine::endStatement() {
    openStatements_.fetch_sub(1, std::memory_order_acq_rel);
    noteWriter();
}

namespace {

// The session of this process that holds each file's write lock, by file: who it is.
struct Writers {
    std::mutex mutex;
    std::map<std::string, std::pair<const Engine*, std::string>> byFile;
};
Writers& writers() {
    static Writers w;
    return w;
}

}  // namespace

void Engine::noteWriter() {
    if (file_.empty()) return;
    const bool writing = sqlite3_txn_state(db_, "main") == SQLITE_TXN_WRITE;
    if (writing == writerNoted_) return;
    if (!writing) return forgetWriter();
    Writers& w = writers();
    std::lock_guard<std::mutex> lock(w.mutex);
    std::string who = "usuário " + session_->user;
    auto module = session_->attributes.find("USERENV.MODULE");
    if (module != session_->attributes.end() && !module->second.isNull()) who += ", " + module->second.toString();
    w.byFile[file_] = {this, who};
    writerNoted_ = true;
}

void Engine::forgetWriter() {
    if (!writerNoted_) return;
    Writers& w = writers();
    std::lock_guard<std::mutex> lock(w.mutex);
    auto it = w.byFile.find(file_);
    if (it != w.byFile.end() && it->second.first == this) w.byFile.erase(it);
    writerNoted_ = false;
}

Engine::Engine(sqlite3* db, std::shared_ptr<Session> session)
    : db_(db), session_(session ? std::move(session) : std::make_shared<Session>()) {
    sqlite3_progress_handler(db_, 1000, progress, this);
    // Oracle's LIKE tells upper from lower case; SQLite's does not unless asked.
    sqlite3_exec(db_, "PRAGMA foreign_keys = ON; PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr);
    if (!session_->sequences) session_->sequences = SequenceStore::For(db_);
    // Pages are read through a memory map rather than copied in by a system call each: a search
    // that walks the same indexes per product rereads them thousands of times. The map covers
    // the first 64 MB only: every mapped page read counts as this process's memory, and a
    // long period walks the whole file; what lies beyond is read through the system's cache.
    sqlite3_exec(db_, "PRAGMA mmap_size = 67108864", nullptr, nullptr, nullptr);
    // The session's temporary tables live in a private file that goes when the session closes:
    // overwriting what they delete with zeros (the system library's default, kept for the
    // database itself) only makes clearing a long key list write every page of it twice.
    sqlite3_exec(db_, "PRAGMA temp.secure_delete = OFF", nullptr, nullptr, nullptr);
    RegisterBuiltins(db_, session_.get());
    // What autonomous transactions committed is kept until the caller's transaction ends.
    sqlite3_commit_hook(db_, onCommit, this);
    sqlite3_rollback_hook(db_, onRollback, this);
    registerRoutines();
    installTemporaryTables();
    if (const char* f = sqlite3_db_filename(db_, "main")) file_ = f;
}

Engine::~Engine() {
    // The connection closes after the engine: its rollback of an open transaction must not call
    // back into an engine that is gone.
    sqlite3_commit_hook(db_, nullptr, nullptr);
    sqlite3_rollback_hook(db_, nullptr, nullptr);
    forgetWriter();
    for (auto& [text, c] : statements_) sqlite3_finalize(c.stmt);
}

void Engine::registerRoutines() {
    for (const auto& r : Routines::Instance().all()) {
        std::string name = StoredRoutineName(r->name);
        if (r->kind == RoutineKind::Function)
            sqlite3_create_function_v2(db_, name.c_str(), -1, SQLITE_UTF8, new FunctionData{this, r}, callRoutine, nullptr,
                                       nullptr, freeFunctionData);
        else if (r->kind == RoutineKind::Pipelined)
            RegisterPipelined(db_, this, r);
    }
}

namespace {

// The server's routines and this database's column types.
class EngineCatalog : public Catalog {
public:
    explicit EngineCatalog(Engine& e) : engine_(e) {}
    RoutineKind routineKind(const std::string& qualified) const override {
        RoutineKind k = Routines::Instance().routineKind(qualified);
        if (k != RoutineKind::None) return k;
        auto r = engine_.storedRoutine(qualified);
        return !r ? RoutineKind::None : r->function ? RoutineKind::Function : RoutineKind::Procedure;
    }
    std::string routineReturnType(const std::string& storedName) const override {
        std::string t = Routines::Instance().routineReturnType(storedName);
        return t.empty() ? StoredReturnType(engine_, storedName) : t;
    }
    std::string storedFunction(const std::string& bareName) const override {
        auto r = engine_.storedRoutine(bareName);
        if (!r || !r->function) return {};
        // A built-in of the same name is the one a bare name calls, as in Oracle.
        Binds b{{"N", Upper(bareName)}};
        if (!engine_.catalogRun("SELECT 1 FROM pragma_function_list WHERE upper(name) = :N", b).rows.empty()) return {};
        return r->name;
    }
    std::string columnType(const std::string& storedTable, const std::string& column) const override {
        return engine_.columnType(storedTable, column);
    }
    std::vector<std::string> columns(const std::string& storedTable) const override { return engine_.columns(storedTable); }
    std::string rowidKey(const std::string& storedTable) const override { return engine_.rowidKey(storedTable); }
    std::string userSchema() const override { return engine_.userSchema(); }

private:
    Engine& engine_;
};

}  // namespace

std::shared_ptr<const Translation> Engine::translate(const std::string& sql) {
    auto it = translations_.find(sql);
    if (it != translations_.end()) return it->second;
    EngineCatalog catalog(*this);
    std::shared_ptr<const Translation> tr;
    try {
        tr = std::make_shared<const Translation>(Translate(sql, catalog));
    } catch (const core::DatabaseError&) {
        throw;
    } catch (const std::exception& e) {
        throw OraError(600, std::string("internal error code, arguments: [") + e.what() + "]");
    }
    // Bounded in entries and in text kept: statements built with literals would pile up.
    translationBytes_ += sql.size() + tr->sql.size();
    if (translations_.size() > 4000 || translationBytes_ > (32u << 20)) {
        translations_.clear();
        translationBytes_ = sql.size() + tr->sql.size();
    }
    translations_.emplace(sql, tr);
    return tr;
}

std::shared_ptr<const Block> Engine::parseBlock(const std::string& sql) {
    auto it = blocks_.find(sql);
    if (it != blocks_.end()) return it->second;
    auto tokens = Tokenize(sql);
    std::shared_ptr<const Block> b = ParseBlock(tokens, ProgramTag(tokens));
    CheckBlock(*this, *b, sql);
    if (blocks_.size() > 1000) blocks_.clear();
    blocks_.emplace(sql, b);
    return b;
}

sqlite3_stmt* Engine::acquire(const std::string& sqliteSql) {
    auto range = statements_.equal_range(sqliteSql);
    for (auto it = range.first; it != range.second; ++it)
        if (!it->second.busy) {
            it->second.busy = true;
            return it->second.stmt;
        }
    if (statements_.size() > 1000) {  // texts with literals would pile up: drop the idle ones
        for (auto& [text, c] : statements_)
            if (!c.busy) sqlite3_finalize(c.stmt);
        std::erase_if(statements_, [](const auto& e) { return !e.second.busy; });
    }
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v3(db_, sqliteSql.c_str(), static_cast<int>(sqliteSql.size()), SQLITE_PREPARE_PERSISTENT, &st, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        throw SqliteError(db_, rc, "");
    }
    if (!st) throw OraError(900, "invalid SQL statement");
    // One statement per call, as Oracle takes it: anything after the first is an error.
    for (const auto& k : Tokenize(tail ? tail : ""))
        if (!k.isTrivia() && !k.isSymbol(";")) {
            sqlite3_finalize(st);
            throw OraError(911, "invalid character");
        }
    statements_.emplace(sqliteSql, Cached{st, true});
    return st;
}

// Changes only with what other connections commit, never with this one's own commits.
std::int64_t Engine::othersDataVersion() {
    sqlite3_stmt* st = acquire("PRAGMA main.data_version");
    const std::int64_t v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    release(st);
    return v;
}

void Engine::release(sqlite3_stmt* stmt) {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    for (auto& [text, c] : statements_)
        if (c.stmt == stmt) {
            c.busy = false;
            return;
        }
}

void BindAll(sqlite3_stmt* stmt, const Binds& binds) {
    int n = sqlite3_bind_parameter_count(stmt);
    for (int i = 1; i <= n; ++i) {
        const char* name = sqlite3_bind_parameter_name(stmt, i);
        if (!name) continue;
        auto it = binds.find(Upper(name + 1));
        if (it == binds.end()) throw OraError(1008, std::string("not all variables bound (") + name + ")");
        BindValue(stmt, i, it->second);
    }
}

Result Engine::runQueryOrDml(const Translation& tr, const Binds& binds, bool wholeStatement, bool exactNumbers) {
    sqlite3_stmt* st = acquire(tr.sql);
    struct Guard {
        Engine* e;
        sqlite3_stmt* s;
        ~Guard() { e->release(s); }
    } guard{this, st};
    BindAll(st, binds);
    Result r;
    int cols = sqlite3_column_count(st);
    r.isQuery = cols > 0;
    for (int i = 0; i < cols; ++i) r.columns.emplace_back(sqlite3_column_name(st, i));
    r.dateColumns = tr.dateColumns;
    r.dateColumns.resize(static_cast<std::size_t>(cols), false);
    for (int i = 0; i < cols; ++i) {
        auto c = static_cast<std::size_t>(i);
        const char* decl = sqlite3_column_decltype(st, i);
        if (decl && (Upper(decl) == "DATE" || Upper(decl) == "TIMESTAMP")) r.dateColumns[c] = true;
        if (c < tr.columnBinds.size() && !tr.columnBinds[c].empty()) {
            auto b = binds.find(tr.columnBinds[c]);
            if (b != binds.end() && b->second.type() == core::VarType::Date) r.dateColumns[c] = true;
        }
    }
    for (;;) {
        int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) {
            const int ext = sqlite3_extended_errcode(db_);
            if ((ext & 0xff) != SQLITE_CONSTRAINT || r.isQuery) throw SqliteError(db_, rc, tr.verb);
            const std::string msg = sqlite3_errmsg(db_);
            if (!wholeStatement) {
                sqlite3_reset(st);
                throw constraintError(tr, st, ext, msg);
            }
            r.rowsAffected = afterConstraintFailure(tr, st, binds, ext, msg);
            return r;
        }
        std::vector<core::Variant> row;
        for (int i = 0; i < cols; ++i) {
            core::Variant v = exactNumbers ? FromSqliteExact(sqlite3_column_value(st, i)) : FromSqlite(sqlite3_column_value(st, i));
            if (r.dateColumns[static_cast<std::size_t>(i)] && v.isNumeric()) {
                core::DateTime d(v.toDouble());
                if (!d.representable()) throw OraError(1841, "(full) year must be between -4713 and +9999, and not be 0");
                v = d;
            }
            row.push_back(std::move(v));
        }
        r.rows.push_back(std::move(row));
    }
    if (!r.isQuery) r.rowsAffected = sqlite3_changes64(db_);
    return r;
}

void Engine::exec(const char* sql) {
    char* err = nullptr;
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &err);
    if (rc == SQLITE_OK) return;
    sqlite3_free(err);
    throw SqliteError(db_, rc, "");
}

bool Engine::inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

namespace {

// The statement's first word in upper case, past blanks and comments; empty when it starts
// otherwise. Only a CREATE or a DROP can be one the engine keeps itself (temporary tables,
// triggers, stored routines): the others, every query among them, need not be read whole to
// know it.
std::string firstWord(std::string_view sql) {
    std::size_t i = 0;
    while (i < sql.size()) {
        const unsigned char c = static_cast<unsigned char>(sql[i]);
        if (std::isspace(c)) {
            ++i;
        } else if (sql.substr(i, 2) == "--") {
            i = sql.find('\n', i);
        } else if (sql.substr(i, 2) == "/*") {
            const std::size_t end = sql.find("*/", i + 2);
            i = end == std::string_view::npos ? end : end + 2;
        } else {
            break;
        }
    }
    if (i >= sql.size()) return {};
    std::size_t j = i;
    while (j < sql.size() && std::isalpha(static_cast<unsigned char>(sql[j]))) ++j;
    return Upper(sql.substr(i, j - i));
}

// The table a statement writes or locks, as its text names it (for the lock-wait message).
std::string lockedTable(const std::string& oracleSql) {
    auto t = Tokenize(oracleSql);
    std::string verb;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i].isTrivia()) continue;
        if (verb.empty()) verb = Upper(t[i].text);
        bool before = (verb == "UPDATE" && t[i].is("UPDATE")) || t[i].is("INTO") || t[i].is("FROM");
        if (!before) continue;
        std::string name;
        for (std::size_t k = i + 1; k < t.size(); ++k) {
            if (t[k].isTrivia()) {
                if (!name.empty()) break;
                continue;
            }
            if (t[k].kind == TokenKind::Word || t[k].kind == TokenKind::Quoted || t[k].isSymbol(".")) name += t[k].kind == TokenKind::Quoted ? t[k].name() : Upper(t[k].text);
            else break;
        }
        if (!name.empty()) return name;
    }
    return verb;
}

}  // namespace

void Engine::setLockWait(int milliseconds) {
    session_->lockWaitMs = std::max(0, milliseconds);
    sqlite3_busy_timeout(db_, session_->lockWaitMs);
}

void Engine::lockFor(const Translation& tr, const std::string& oracleSql) {
    bool locking = tr.kind == StatementKind::Query && tr.lockWait != Translation::kNoLock;
    if (!locking && tr.kind != StatementKind::Dml) return;
    bool inside = inTransaction();
    // Outside a transaction a DML statement is its own transaction and waits as any writer.
    if (!locking && !inside) return;
    if (sqlite3_txn_state(db_, "main") == SQLITE_TXN_WRITE) return;
    int waitMs = !locking || tr.lockWait == Translation::kLockWaitSetting ? session_->lockWaitMs : tr.lockWait * 1000;
    sqlite3_busy_timeout(db_, waitMs);
    int rc = SQLITE_OK;
    if (!inside) {
        // The lock of a statement outside a transaction ends with it: only whether it can be had.
        rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    } else {
        // Any write statement takes the write lock when it starts, whether it changes a row.
        rc = sqlite3_exec(db_, "DELETE FROM DUAL WHERE 0 = 1", nullptr, nullptr, nullptr);
        // A transaction that has only read keeps the data as it was when it began; Oracle's
        // statements each see the last commit, so a reading transaction may move on to it.
        if (rc == SQLITE_BUSY_SNAPSHOT && openStatements_.load() == 0 && blockDepth_ == 0 &&
            sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
            rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    }
    sqlite3_busy_timeout(db_, session_->lockWaitMs);
    if (rc == SQLITE_OK) return;
    if ((rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED) throw SqliteError(db_, rc, tr.verb);
    if (rc == SQLITE_BUSY_SNAPSHOT)
        throw OraError(8177, "can't serialize access for this transaction (" + lockedTable(oracleSql) + " foi gravada por outra sessão)");
    throw lockTimeout(tr, oracleSql, waitMs);
}

core::DatabaseError Engine::lockTimeout(const Translation& tr, const std::string&, int waitMs) const {
    if (waitMs < 0) waitMs = session_->lockWaitMs;
    std::string waited = waitMs == 0 ? "sem esperar" : "esperou " + std::to_string(waitMs / 1000) + (waitMs % 1000 ? "," + std::to_string(waitMs % 1000 / 100) : "") + " s";
    // The file has one write lock: whoever holds it blocks every table, so the error names the
    // session that writes (when it is one of this process's) rather than a table.
    std::string quem;
    if (!file_.empty()) {
        Writers& w = writers();
        std::lock_guard<std::mutex> lock(w.mutex);
        auto it = w.byFile.find(file_);
        if (it != w.byFile.end() && it->second.first != this) quem = " (" + it->second.second + ")";
    }
    std::string text = "outra sessão" + quem + " está gravando no banco de dados; " + waited;
    if (tr.kind == StatementKind::Query && tr.lockWaitGiven && waitMs > 0) return OraError(30006, "resource busy; acquire with WAIT timeout expired (" + text + ")");
    return OraError(54, "resource busy and acquire with NOWAIT specified or timeout expired (" + text + ")");
}

void Engine::commit() {
    if (inTransaction()) exec("COMMIT");
    clearTemporaryRows();
}
void Engine::rollback() {
    triggersLoaded_ = false;  // a trigger created in the transaction may be gone
    if (inTransaction()) exec("ROLLBACK");
    restoreAutonomous();
    clearTemporaryRows();
}
void Engine::begin() {
    if (!inTransaction()) exec("BEGIN");
}

namespace {

std::string savepointName(const std::string& name) { return QuotedIdentifier("ORA_SP_" + name); }

// The name after SAVEPOINT or after ROLLBACK [WORK] TO [SAVEPOINT]; empty for a plain ROLLBACK.
std::string savepointOf(const std::string& sql) {
    auto t = Tokenize(sql);
    std::vector<const Token*> sig;
    for (const auto& k : t)
        if (!k.isTrivia() && !k.isSymbol(";")) sig.push_back(&k);
    std::size_t i = 1;
    if (!sig.empty() && sig[0]->is("ROLLBACK")) {
        if (i < sig.size() && sig[i]->is("WORK")) ++i;
        if (i >= sig.size()) return {};
        if (!sig[i]->is("TO")) throw OraError(933, "SQL command not properly ended");
        ++i;
        if (i < sig.size() && sig[i]->is("SAVEPOINT") && i + 1 < sig.size()) ++i;
    }
    if (i + 1 != sig.size() || !(sig[i]->kind == TokenKind::Word || sig[i]->kind == TokenKind::Quoted))
        throw OraError(933, "SQL command not properly ended");
    return sig[i]->name();
}

}  // namespace

void Engine::savepoint(const std::string& name) {
    begin();
    exec(("SAVEPOINT " + savepointName(name)).c_str());
}

void Engine::rollbackTo(const std::string& name) {
    // SQLite keeps the savepoint after rolling back to it, as Oracle does; one the transaction
    // never set (or that a COMMIT ended) is unknown to both.
    if (!inTransaction() || sqlite3_exec(db_, ("ROLLBACK TO " + savepointName(name)).c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw OraError(1086, "savepoint '" + name + "' never established in this session or is invalid");
    restoreAutonomous();
}

Result Engine::run(const std::string& sql) {
    Binds none;
    return run(sql, none);
}

Result Engine::run(const std::string& sql, Binds& binds) {
    const bool exactNumbers = std::exchange(exactNumbers_, false);
    beginCall();
    struct End {
        Engine* e;
        ~End() { e->endCall(); }
    } end{this};
    // Nothing from the C++ library leaves the engine as anything but an Oracle error.
    try {
        return runStatement(sql, binds, exactNumbers);
    } catch (const core::DatabaseError& e) {
        // SQLite reports an interrupt one way for both causes: say which it was.
        if (e.code() == 1013 && !cancelled_.load() && timeLimit_.count() > 0 && std::chrono::steady_clock::now() > deadline_)
            throw overtimeError();
        throw;
    } catch (const std::bad_alloc&) {
        throw OraError(4030, "out of process memory when trying to allocate memory");
    } catch (const core::ConvertError& e) {
        // A value that does not convert (a date, a number) is a value error, not a fault.
        throw OraError(6502, std::string("PL/SQL: numeric or value error: ") + e.what());
    } catch (const std::exception& e) {
        throw OraError(600, std::string("internal error code, arguments: [") + e.what() + "]");
    }
}

// CREATE GLOBAL TEMPORARY TABLE t (...) [ON COMMIT {PRESERVE | DELETE} ROWS]: the table's
// definition is the database's, its rows each session's own. The definition is kept in
// ORA_TEMP_TABLE and every session makes its private copy (a SQLite TEMP table, which the
// table's name finds before any other) when it starts.
bool Engine::createTemporaryTable(const std::string& sql) {
    auto t = Tokenize(sql);
    const std::vector<std::size_t> sig = significantTokens(t);
    if (sig.size() < 5 || !t[sig[0]].is("CREATE") || !t[sig[1]].is("GLOBAL") || !t[sig[2]].is("TEMPORARY") || !t[sig[3]].is("TABLE"))
        return false;
    bool deleteRows = true;  // Oracle's default
    std::size_t end = t.size();
    for (std::size_t k = 0; k + 3 < sig.size(); ++k)
        if (t[sig[k]].is("ON") && t[sig[k + 1]].is("COMMIT") && t[sig[k + 3]].is("ROWS")) {
            deleteRows = t[sig[k + 2]].is("DELETE");
            end = sig[k];
            break;
        }
    std::string plain = "CREATE TABLE";
    for (std::size_t i = sig[3] + 1; i < end; ++i) plain += t[i].text;
    auto tr = translate(plain);
    std::string ddl = tr->sql;
    auto at = Upper(ddl).find("CREATE TABLE");
    if (at == std::string::npos) throw OraError(900, "invalid SQL statement");
    ddl.replace(at, 12, "CREATE TEMP TABLE IF NOT EXISTS");
    std::string name = t[sig[4]].name();
    if (sig.size() > 6 && t[sig[5]].isSymbol(".")) name = StoredName(name, t[sig[6]].name());
    exec("CREATE TABLE IF NOT EXISTS ORA_TEMP_TABLE (NAME TEXT PRIMARY KEY, DDL TEXT NOT NULL, DELETE_ROWS INTEGER NOT NULL)");
    Binds b{{"N", name}, {"D", ddl}, {"R", deleteRows ? 1 : 0}};
    sqlite3_stmt* st = acquire("INSERT INTO ORA_TEMP_TABLE (NAME, DDL, DELETE_ROWS) VALUES (:N, :D, :R)");
    BindAll(st, b);
    int rc = sqlite3_step(st);
    release(st);
    if ((rc & 0xff) == SQLITE_CONSTRAINT) throw OraError(955, "name is already used by an existing object");
    if (rc != SQLITE_DONE) throw SqliteError(db_, rc, "CREATE");
    for (auto& [text, c] : statements_)
        if (!c.busy) sqlite3_finalize(c.stmt);
    std::erase_if(statements_, [](const auto& e) { return !e.second.busy; });
    columnTypes_.clear();
    columns_.clear();
    rowidKeys_.clear();
    exec(ddl.c_str());
    translations_.clear();
    if (deleteRows) deleteOnCommit_.push_back(name);
    return true;
}

// CREATE [UNIQUE] INDEX i ON t (...) where t is a global temporary table: every session's copy
// of the table has the index, so its definition is kept with the table's.
bool Engine::createTemporaryIndex(const std::string& sql) {
    auto t = Tokenize(sql);
    const std::vector<std::size_t> sig = significantTokens(t);
    std::size_t k = 1;
    if (sig.size() > k && t[sig[k]].is("UNIQUE")) ++k;
    if (sig.size() < k + 4 || !t[sig[0]].is("CREATE") || !t[sig[k]].is("INDEX")) return false;
    ++k;
    if (k + 1 < sig.size() && t[sig[k + 1]].isSymbol(".")) k += 2;  // the index's schema
    if (++k >= sig.size() || !t[sig[k]].is("ON") || ++k >= sig.size()) return false;
    std::string table = t[sig[k]].name();
    if (k + 2 < sig.size() && t[sig[k + 1]].isSymbol(".")) table = StoredName(table, t[sig[k + 2]].name());
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT 1 FROM ORA_TEMP_TABLE WHERE NAME = ?1", -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return false;  // a database without temporary tables
    }
    sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    const bool temporary = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    if (!temporary) return false;
    std::string ddl = translate(sql)->sql;
    const auto words = Tokenize(ddl);
    const auto index = std::find_if(words.begin(), words.end(), [](const Token& w) { return w.is("INDEX"); });
    if (index == words.end()) throw OraError(900, "invalid SQL statement");
    // an index of a temporary table lives in the session's own schema
    ddl.insert(index->offset + index->text.size(), " IF NOT EXISTS");
    Binds b{{"N", table}, {"D", ";\n" + ddl}};
    st = acquire("UPDATE ORA_TEMP_TABLE SET DDL = DDL || :D WHERE NAME = :N");
    BindAll(st, b);
    const int rc = sqlite3_step(st);
    release(st);
    if (rc != SQLITE_DONE) throw SqliteError(db_, rc, "CREATE");
    exec(ddl.c_str());
    return true;
}

void Engine::installTemporaryTables() {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT NAME, DDL, DELETE_ROWS FROM ORA_TEMP_TABLE", -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return;  // a database without temporary tables
    }
    std::vector<std::string> ddls;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ddls.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        if (sqlite3_column_int(st, 2)) deleteOnCommit_.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    }
    sqlite3_finalize(st);
    for (const auto& ddl : ddls) exec(ddl.c_str());
}

void Engine::clearTemporaryRows() {
    for (const auto& name : deleteOnCommit_) sqlite3_exec(db_, ("DELETE FROM temp.\"" + name + "\"").c_str(), nullptr, nullptr, nullptr);
}

Result Engine::runStatement(const std::string& sql, Binds& binds, bool exactNumbers) {
    const std::string first = firstWord(sql);
    const bool own = first.empty() || first == "CREATE" || first == "DROP";
    if (own && (createTemporaryTable(sql) || createTemporaryIndex(sql) || createTrigger(sql) || dropTrigger(sql) || createRoutine(sql) || dropRoutine(sql)))
        return {};
    auto tr = translate(sql);
    Result r;
    switch (tr->kind) {
    case StatementKind::Query:
        if (!mutating_.empty()) checkMutating(*tr);
        lockFor(*tr, sql);
        return runQueryOrDml(*tr, binds, false, exactNumbers);
    case StatementKind::Dml: {
        if (!mutating_.empty()) checkMutating(*tr);
        lockFor(*tr, sql);
        if (firesTriggers(*tr)) return runTriggered(*tr, sql, binds, triggersOn(dmlTable(*tr)));
        return runQueryOrDml(*tr, binds, true);
    }
    case StatementKind::Merge: {
        exec("SAVEPOINT ORA_MERGE");
        ++blockDepth_;  // a savepoint is open: the transaction must not be ended under it
        try {
            r.rowsAffected = RunMerge(*this, Tokenize(sql), tr->tag, binds);
        } catch (...) {
            --blockDepth_;
            exec("ROLLBACK TO ORA_MERGE");
            restoreAutonomous();
            exec("RELEASE ORA_MERGE");
            throw;
        }
        --blockDepth_;
        exec("RELEASE ORA_MERGE");
        return r;
    }
    case StatementKind::Block:
        r.rowsAffected = runBlock(*parseBlock(sql), tr->tag, binds);
        // A caller's bind holds numbers as doubles: a long number leaves as the nearest one.
        if (!exactNumbers)
            for (auto& [name, value] : binds)
                if (IsLongNumber(value)) value = BinaryNumber(value);
        return r;
    case StatementKind::Ddl: return runDdl(*tr, sql);
    case StatementKind::CreateSequence: createSequence(sql); return r;
    case StatementKind::AlterSession: alterSession(sql); return r;
    case StatementKind::Commit: commit(); return r;
    case StatementKind::Rollback: {
        std::string to = savepointOf(sql);
        if (to.empty()) rollback();
        else rollbackTo(to);
        return r;
    }
    case StatementKind::Savepoint: savepoint(savepointOf(sql)); return r;
    case StatementKind::SetRole: setRole(sql); return r;
    case StatementKind::User: manageUser(sql); return r;
    }
    return r;
}

core::Variant Engine::value(const std::string& sql, Binds binds) {
    Result r = run(sql, binds);
    if (r.rows.empty() || r.rows[0].empty()) return core::Null;
    return r.rows[0][0];
}

Result Engine::runDdl(const Translation& tr, const std::string&) {
    for (auto& [text, c] : statements_)
        if (!c.busy) sqlite3_finalize(c.stmt);
    std::erase_if(statements_, [](const auto& e) { return !e.second.busy; });
    columnTypes_.clear();
    columns_.clear();
    rowidKeys_.clear();
    exec(tr.sql.c_str());
    uniqueWithNulls(tr.sql);
    // Cached translations may have seen the old columns (implicit conversions).
    translations_.clear();
    // A table's triggers go with it.
    if (tr.verb == "DROP" &&
        !catalogRun("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'ORA_TRIGGER'", {}).rows.empty() &&
        catalogRun("DELETE FROM ORA_TRIGGER WHERE TABLE_NAME NOT IN (SELECT name FROM sqlite_master WHERE type = 'table')", {})
                .rowsAffected > 0)
        triggersLoaded_ = false;
    return {};
}

// A unique key of several columns: Oracle refuses a second row with the same non-null values
// whatever NULLs the others hold, where SQLite's own index lets NULLs differ. A second index
// over the columns with NULL as a value no column holds (the byte 0 alone) keeps Oracle's
// rule; it is named after the key (NAME_ORA_N) so the error names the key, and goes with it.
void Engine::uniqueWithNulls(const std::string& sqliteSql) {
    auto all = Tokenize(sqliteSql);
    std::vector<Token> t;
    for (auto& k : all)
        if (!k.isTrivia()) t.push_back(k);
    auto create = [&](const std::string& table, const std::string& name, const std::vector<std::string>& cols) {
        if (cols.size() < 2) return;
        std::string on, where;
        for (const auto& c : cols) {
            on += (on.empty() ? "" : ", ") + std::string("IFNULL(\"") + c + "\", X'00')";
            where += (where.empty() ? "" : " OR ") + std::string("\"") + c + "\" IS NOT NULL";
        }
        exec(("CREATE UNIQUE INDEX IF NOT EXISTS \"" + name + "_ORA_N\" ON \"" + table + "\" (" + on + ") WHERE " + where).c_str());
    };
    // The plain names of a parenthesised list at t[open], empty when an item is no name.
    auto names = [&](std::size_t open, std::size_t& close) {
        std::vector<std::string> out;
        close = open;
        for (std::size_t k = open + 1; k < t.size(); k += 2) {
            if (!isNameToken(t[k]) || k + 1 >= t.size()) return std::vector<std::string>{};
            out.push_back(t[k].name());
            if (t[k + 1].isSymbol(")")) {
                close = k + 1;
                return out;
            }
            if (!t[k + 1].isSymbol(",")) return std::vector<std::string>{};
        }
        return std::vector<std::string>{};
    };
    if (t.size() >= 3 && t[0].is("DROP") && t[1].is("INDEX")) {
        exec(("DROP INDEX IF EXISTS \"" + t.back().name() + "_ORA_N\"").c_str());
        return;
    }
    if (t.size() > 6 && t[0].is("CREATE") && t[1].is("UNIQUE") && t[2].is("INDEX")) {
        std::size_t k = 3;
        if (t[k].is("IF")) k += 3;
        if (k + 3 >= t.size() || !t[k + 1].is("ON") || !t[k + 3].isSymbol("(")) return;
        std::size_t close = 0;
        auto cols = names(k + 3, close);
        if (close + 1 == t.size()) create(t[k + 2].name(), t[k].name(), cols);
        return;
    }
    if (t.size() < 4 || !t[0].is("CREATE") || !(t[1].is("TABLE") || (t[2].is("TABLE")))) return;
    std::size_t k = t[1].is("TABLE") ? 2 : 3;
    if (t[k].is("IF")) k += 3;
    if (k >= t.size()) return;
    const std::string table = t[k].name();
    const std::string prefix = table.find("__") == std::string::npos ? std::string() : table.substr(0, table.find("__") + 2);
    int depth = 0;
    for (std::size_t i = k + 1; i < t.size(); ++i) {
        if (t[i].isSymbol("(")) ++depth;
        else if (t[i].isSymbol(")")) --depth;
        else if (depth == 1 && t[i].is("UNIQUE") && i + 1 < t.size() && t[i + 1].isSymbol("(")) {
            std::size_t close = 0;
            const auto cols = names(i + 1, close);
            std::string definition;
            for (const auto& c : cols) definition += (definition.empty() ? "" : ",") + Upper(c);
            // Named as the key's errors name it (an unnamed one as Oracle would: SYS_C...).
            std::string name = i >= 2 && t[i - 2].is("CONSTRAINT") ? prefix + t[i - 1].name()
                                                                   : prefix + GeneratedConstraintName(table, 'U', definition);
            create(table, name, cols);
        }
    }
}

void Engine::createSequence(const std::string& sql) {
    auto t = Tokenize(sql);
    std::vector<Token> sig;
    for (auto& k : t)
        if (!k.isTrivia() && !k.isSymbol(";")) sig.push_back(k);
    // CREATE SEQUENCE [schema.]name [START WITH n] [INCREMENT BY n] [MAXVALUE n | NOMAXVALUE]
    // [MINVALUE n | NOMINVALUE] [CYCLE | NOCYCLE] [other options ignored]
    if (sig.size() < 3 || !(sig[2].kind == TokenKind::Word || sig[2].kind == TokenKind::Quoted)) throw OraError(2277, "invalid sequence name");
    std::string name = sig[2].name();
    std::size_t i = 3;
    if (i + 1 < sig.size() && sig[i].isSymbol(".")) {
        name = StoredName(name, sig[i + 1].name());
        i += 2;
    }
    std::optional<std::int64_t> start, minValue, maxValue;
    std::int64_t increment = 1;
    bool cycle = false;
    for (; i < sig.size(); ++i) {
        auto number = [&](std::size_t k) {
            bool neg = k < sig.size() && sig[k].isSymbol("-");
            if (neg) ++k;
            if (k >= sig.size() || sig[k].kind != TokenKind::Number) throw OraError(2283, "cannot alter starting sequence number");
            return (neg ? -1 : 1) * std::stoll(sig[k].text);
        };
        if (sig[i].is("START") && i + 2 < sig.size()) start = number(i + 2);
        if (sig[i].is("INCREMENT") && i + 2 < sig.size()) increment = number(i + 2);
        if (sig[i].is("MAXVALUE")) maxValue = number(i + 1);
        if (sig[i].is("MINVALUE")) minValue = number(i + 1);
        if (sig[i].is("CYCLE")) cycle = true;
        if (sig[i].is("NOCYCLE")) cycle = false;
    }
    if (increment == 0) throw OraError(4002, "INCREMENT must be a non-zero integer");
    if (minValue && maxValue && *minValue >= *maxValue) throw OraError(4004, "MINVALUE must be less than MAXVALUE");
    // Oracle starts an ascending sequence at its MINVALUE, a descending one at its MAXVALUE.
    std::int64_t first = start ? *start : increment > 0 ? minValue.value_or(1) : maxValue.value_or(-1);
    if (minValue && first < *minValue) throw OraError(4006, "START WITH cannot be less than MINVALUE");
    if (maxValue && first > *maxValue) throw OraError(4008, "START WITH cannot be more than MAXVALUE");
    auto optional = [](const std::optional<std::int64_t>& v) { return v ? core::Variant(*v) : core::Variant(core::Null); };
    Binds b{{"N", name}, {"V", first - increment}, {"I", increment}, {"MN", optional(minValue)}, {"MX", optional(maxValue)},
            {"C", cycle ? 1 : 0}};
    const char* insert = "INSERT INTO ORA_SEQUENCE (NAME, LAST_VALUE, INCREMENT_BY, MIN_VALUE, MAX_VALUE, CYCLE_FLAG)"
                         " VALUES (:N, :V, :I, :MN, :MX, :C)";
    sqlite3_stmt* st = nullptr;
    try {
        st = acquire(insert);
    } catch (const core::DatabaseError&) {
        // A database made before sequences had limits gets their columns.
        exec("ALTER TABLE ORA_SEQUENCE ADD COLUMN MIN_VALUE INTEGER; ALTER TABLE ORA_SEQUENCE ADD COLUMN MAX_VALUE INTEGER;"
             " ALTER TABLE ORA_SEQUENCE ADD COLUMN CYCLE_FLAG INTEGER DEFAULT 0");
        st = acquire(insert);
    }
    BindAll(st, b);
    int rc = sqlite3_step(st);
    release(st);
    if (rc == SQLITE_CONSTRAINT || (rc & 0xff) == SQLITE_CONSTRAINT) throw OraError(955, "name is already used by an existing object");
    if (rc != SQLITE_DONE) throw SqliteError(db_, rc, "INSERT");
    // Numbers drawn under this name before (a sequence dropped with its database) do not count.
    if (session_->sequences) session_->sequences->forget(name);
}

void Engine::alterSession(const std::string& sql) {
    auto t = Tokenize(sql);
    std::vector<Token> sig;
    for (auto& k : t)
        if (!k.isTrivia() && !k.isSymbol(";")) sig.push_back(k);
    for (std::size_t i = 3; i + 2 < sig.size(); i += 3) {
        std::string param = sig[i].name();
        std::string value = sig[i + 2].kind == TokenKind::String ? sig[i + 2].stringValue() : sig[i + 2].name();
        Nls& nls = session_->nls;
        if (param == "NLS_DATE_FORMAT") nls.dateFormat = value;
        else if (param == "NLS_NUMERIC_CHARACTERS" && value.size() >= 2) { nls.decimal = value[0]; nls.group = value[1]; }
        else if (param == "NLS_CURRENCY") nls.currency = value;
        else if (param == "NLS_LANGUAGE") nls.language = value;
        else if (param == "NLS_TERRITORY") nls.territory = value;
        else if (param == "NLS_SORT" || param == "NLS_COMP" || param == "CURRENT_SCHEMA" || param == "TIME_ZONE") continue;
        else throw OraError(2248, "invalid option for ALTER SESSION (" + param + ")");
    }
}

void Engine::setRole(const std::string& sql) {
    auto t = Tokenize(sql);
    std::vector<Token> sig;
    for (auto& k : t)
        if (!k.isTrivia() && !k.isSymbol(";")) sig.push_back(k);
    // SET ROLE name [IDENTIFIED BY password]
    if (sig.size() < 3) throw OraError(1919, "role does not exist");
    std::string role = sig[2].name();
    // The password as written after BY (case kept); "quoted" when it holds blanks.
    std::string password;
    if (sig.size() >= 6 && sig[3].is("IDENTIFIED")) {
        if (sig[5].kind == TokenKind::Quoted) password = sig[5].name();
        else
            for (std::size_t k = 5; k < sig.size(); ++k) password += sig[k].text;
    }
    Binds b{{"R", role}};
    Result r = catalogRun("SELECT PASSWORD_HASH FROM ORA_ROLE WHERE NAME = :R", b);
    if (r.rows.empty()) throw OraError(1919, "role '" + role + "' does not exist");
    const core::Variant& stored = r.rows[0][0];
    if (!stored.isNull() && !passwordMatches(stored.toString(), password))
        throw OraError(1979, "missing or invalid password for role '" + role + "'");
    session_->roleEnabled = true;
}

// ---- the protected catalog ------------------------------------------------------------------

static bool isProtectedTable(const char* name) {
    if (!name) return false;
    std::string n = Upper(name);
    return n == "ORA_USER" || n == "ORA_ROLE" || n == "ORA_TRIGGER";
}

int authorizeCatalog(void* p, int action, const char* a, const char* b, const char*, const char*) {
    auto* e = static_cast<Engine*>(p);
    if (!e->catalogProtected_ || e->catalogAccess_ > 0) return SQLITE_OK;
    switch (action) {
    case SQLITE_READ:
    case SQLITE_UPDATE:
    case SQLITE_INSERT:
    case SQLITE_DELETE:
    case SQLITE_DROP_TABLE:
        return isProtectedTable(a) ? SQLITE_DENY : SQLITE_OK;
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_ALTER_TABLE:
        return isProtectedTable(b) || (action == SQLITE_ALTER_TABLE && isProtectedTable(a)) ? SQLITE_DENY : SQLITE_OK;
    case SQLITE_PRAGMA:
        // Writing the schema by hand would go round the rest.
        return a && (Upper(a) == "WRITABLE_SCHEMA" || Upper(a) == "SCHEMA_VERSION") ? SQLITE_DENY : SQLITE_OK;
    case SQLITE_ATTACH:
        return SQLITE_DENY;
    default:
        return SQLITE_OK;
    }
}

void Engine::protectCatalog() {
    catalogProtected_ = true;
    sqlite3_set_authorizer(db_, authorizeCatalog, this);
    // Statements compiled before were not checked.
    for (auto& [text, c] : statements_)
        if (!c.busy) sqlite3_finalize(c.stmt);
    std::erase_if(statements_, [](const auto& e) { return !e.second.busy; });
}

Result Engine::catalogRun(const std::string& sqliteSql, const Binds& binds) {
    ++catalogAccess_;
    struct Leave {
        int& n;
        ~Leave() { --n; }
    } leave{catalogAccess_};
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sqliteSql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        auto e = SqliteError(db_, sqlite3_errcode(db_), "");
        sqlite3_finalize(st);
        throw e;
    }
    BindAll(st, binds);
    Result r;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::vector<core::Variant> row;
        for (int i = 0; i < sqlite3_column_count(st); ++i) row.push_back(FromSqlite(sqlite3_column_value(st, i)));
        r.rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        auto e = SqliteError(db_, rc, "");
        sqlite3_finalize(st);
        throw e;
    }
    r.rowsAffected = sqlite3_changes64(db_);
    sqlite3_finalize(st);
    return r;
}

// CREATE USER name IDENTIFIED BY password / ALTER USER name IDENTIFIED BY password
// [REPLACE old] / DROP USER name [CASCADE]. The password is written as after BY (case is kept
// on the way in and folded as the dialogs fold it); "quoted" when it holds blanks.
void Engine::manageUser(const std::string& sql) {
    auto t = Tokenize(sql);
    std::vector<Token> sig;
    for (auto& k : t)
        if (!k.isTrivia() && !k.isSymbol(";")) sig.push_back(k);
    if (sig.size() < 3 || !(sig[2].kind == TokenKind::Word || sig[2].kind == TokenKind::Quoted))
        throw OraError(922, "missing or invalid option");
    std::string verb = Upper(sig[0].text), user = sig[2].name();
    // The file owner's session (no user) and ORVEK, the schema owner, administer users.
    bool administrator = !catalogProtected_ || session_->user == "ORVEK";
    if (verb != "ALTER" && !administrator) throw OraError(1031, "insufficient privileges");
    if (verb == "ALTER" && !administrator && user != session_->user) throw OraError(1031, "insufficient privileges");
    Binds b{{"U", user}};
    bool exists = catalogRun("SELECT 1 FROM ORA_USER WHERE USERNAME = :U", b).rows.size() == 1;
    if (verb == "DROP") {
        if (!exists) throw OraError(1918, "user '" + user + "' does not exist");
        if (sig.size() > 4 || (sig.size() == 4 && !sig[3].is("CASCADE"))) throw OraError(922, "missing or invalid option");
        catalogRun("DELETE FROM ORA_USER WHERE USERNAME = :U", b);
        return;
    }
    if (sig.size() < 6 || !sig[3].is("IDENTIFIED") || !sig[4].is("BY")) throw OraError(922, "missing or invalid option");
    auto passwordAt = [&](std::size_t k) {
        if (k >= sig.size()) throw OraError(988, "missing or invalid password(s)");
        return sig[k].kind == TokenKind::Quoted ? sig[k].name() : sig[k].text;
    };
    std::string password = passwordAt(5);
    if (password.empty()) throw OraError(988, "missing or invalid password(s)");
    std::size_t next = 6;
    if (verb == "ALTER" && next < sig.size() && sig[next].is("REPLACE")) {
        Result r = catalogRun("SELECT PASSWORD_HASH FROM ORA_USER WHERE USERNAME = :U", b);
        if (r.rows.empty() || r.rows[0][0].isNull() || !UserPasswordMatches(r.rows[0][0].toString(), passwordAt(next + 1)))
            throw OraError(28008, "invalid old password");
        next += 2;
    }
    if (next != sig.size()) throw OraError(922, "missing or invalid option");
    b["H"] = UserPasswordHash(password);
    if (verb == "CREATE") {
        if (exists) throw OraError(1920, "user name '" + user + "' conflicts with another user or role name");
        catalogRun("INSERT INTO ORA_USER (USERNAME, USER_ID, PASSWORD_HASH) SELECT :U, COALESCE(MAX(USER_ID), 100) + 1, :H FROM ORA_USER", b);
        return;
    }
    if (!exists) throw OraError(1918, "user '" + user + "' does not exist");
    catalogRun("UPDATE ORA_USER SET PASSWORD_HASH = :H WHERE USERNAME = :U", b);
}

namespace {

// The Oracle type a row id key was declared with, kept in the table's definition as
// "INTEGER /*ORACLE NUMBER(10)*/"; empty when the definition has none.
std::string OracleKeyType(const std::string& createTable) {
    const std::string mark = "/*ORACLE ";
    auto at = createTable.find(mark);
    if (at == std::string::npos) return {};
    auto end = createTable.find("*/", at);
    if (end == std::string::npos) return {};
    return createTable.substr(at + mark.size(), end - at - mark.size());
}

// "ORVEK_VEN.PEDIDO" (or the stored name itself) -> "ORVEK_VEN__PEDIDO".
std::string storedTable(const std::string& table) {
    std::string stored = Upper(table);
    auto dot = stored.find('.');
    if (dot != std::string::npos) stored = StoredName(stored.substr(0, dot), stored.substr(dot + 1));
    return stored;
}

}  // namespace

std::string Engine::columnType(const std::string& table, const std::string& column) {
    const std::string prefix = Upper(table) + ".";
    const std::string key = prefix + Upper(column);
    auto it = columnTypes_.find(key);
    if (it != columnTypes_.end()) return it->second;
    // One reading of the table's columns answers for all of them (the table's name alone marks
    // it read): a statement naming many columns of a wide table, or of a subquery's alias that
    // is no table, would otherwise read a column list once per column.
    if (!columnTypes_.contains(prefix)) {
        const std::string stored = storedTable(table);
        std::vector<std::pair<std::string, std::string>> types;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, "SELECT NAME, TYPE FROM PRAGMA_TABLE_INFO(?1)", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, stored.c_str(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(st) == SQLITE_ROW) {
                const char* type = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
                types.emplace_back(Upper(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))), type ? type : "");
            }
        }
        sqlite3_finalize(st);
        for (auto& [name, type] : types) {
            // An INTEGER key is SQLite's rowid: the type Oracle knows is in the table's text.
            if (Upper(type) == "INTEGER" && rowidKey(table) == name) {
                std::string oracle = OracleKeyType(schemaText(stored));
                if (!oracle.empty()) type = oracle;
            }
            columnTypes_.try_emplace(prefix + name, type);
        }
        columnTypes_.try_emplace(prefix, std::string());
    }
    // A name the table lacks (or a name that is no table) has no type.
    return columnTypes_.try_emplace(key, std::string()).first->second;
}

std::string Engine::rowidKey(const std::string& table) {
    const std::string stored = storedTable(table);
    auto it = rowidKeys_.find(stored);
    if (it != rowidKeys_.end()) return it->second;
    std::string key;
    int keyColumns = 0;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT NAME, TYPE, DFLT_VALUE, PK FROM PRAGMA_TABLE_INFO(?1) WHERE PK > 0", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, stored.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++keyColumns;
            const char* type = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            if (type && Upper(type) == "INTEGER" && sqlite3_column_type(st, 2) == SQLITE_NULL)
                key = Upper(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        }
    }
    sqlite3_finalize(st);
    if (keyColumns != 1) key.clear();
    rowidKeys_[stored] = key;
    return key;
}

// The CREATE TABLE text of a stored table, a session's temporary one first.
std::string Engine::schemaText(const std::string& stored) {
    std::string text;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_,
                           "SELECT sql FROM sqlite_temp_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"
                           " UNION ALL SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE",
                           -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, stored.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0)) text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    }
    sqlite3_finalize(st);
    return text;
}

std::vector<std::string> Engine::columns(const std::string& table) {
    const std::string stored = storedTable(table);
    auto it = columns_.find(stored);
    if (it != columns_.end()) return it->second;
    std::vector<std::string> out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT NAME FROM PRAGMA_TABLE_INFO(?1)", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, stored.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) out.push_back(Upper(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
    }
    sqlite3_finalize(st);
    columns_[stored] = out;
    return out;
}

std::string PasswordHash(const std::string& password) { return passwordHash(password); }
bool PasswordMatches(const std::string& stored, const std::string& password) { return passwordMatches(stored, password); }

std::string UserPassword(const std::string& typed) { return QString::fromStdString(typed).toLower().toStdString(); }
std::string UserPasswordHash(const std::string& typed) { return passwordHash(UserPassword(typed)); }
bool UserPasswordMatches(const std::string& stored, const std::string& typed) {
    return passwordMatches(stored, UserPassword(typed)) || passwordMatches(stored, typed);
}

}  // namespace db::oracle
