#include "platform/db/oracle/Engine.h"

#include <sqlite3.h>
#include <QCryptographicHash>
#include "platform/db/oracle/Functions.h"
#include "platform/db/oracle/OraError.h"
#include "platform/db/oracle/Pipelined.h"
#include "platform/db/oracle/PlSql.h"

namespace db::oracle {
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
        for (int i = 0; i < argc; ++i) args.push_back(FromSqlite(argv[i]));
        SetResult(ctx, r.call(*data->engine, args));
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void freeFunctionData(void* p) { delete static_cast<FunctionData*>(p); }

std::string passwordHash(const std::string& password) {
    return QCryptographicHash::hash(QByteArray::fromStdString(password), QCryptographicHash::Sha256).toHex().toStdString();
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
        " INCREMENT_BY INTEGER NOT NULL DEFAULT 1);"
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

void Engine::endCall() { callDepth_.fetch_sub(1, std::memory_order_acq_rel); }

void Engine::beginStatement() {
    if (callDepth_.load(std::memory_order_relaxed) == 0) startFresh();
    openStatements_.fetch_add(1, std::memory_order_acq_rel);
}

void Engine::endStatement() { openStatements_.fetch_sub(1, std::memory_order_acq_rel); }

Engine::Engine(sqlite3* db, std::shared_ptr<Session> session)
    : db_(db), session_(session ? std::move(session) : std::make_shared<Session>()) {
    sqlite3_progress_handler(db_, 1000, progress, this);
    // Oracle's LIKE tells upper from lower case; SQLite's does not unless asked.
    sqlite3_exec(db_, "PRAGMA foreign_keys = ON; PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr);
    // Pages are read through a memory map rather than copied in by a system call each: a search
    // that walks the same indexes per product rereads them thousands of times.
    sqlite3_exec(db_, "PRAGMA mmap_size = 1073741824", nullptr, nullptr, nullptr);
    RegisterBuiltins(db_, session_.get());
    registerRoutines();
}

Engine::~Engine() {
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
    RoutineKind routineKind(const std::string& qualified) const override { return Routines::Instance().routineKind(qualified); }
    std::string routineReturnType(const std::string& storedName) const override {
        return Routines::Instance().routineReturnType(storedName);
    }
    std::string columnType(const std::string& storedTable, const std::string& column) const override {
        return engine_.columnType(storedTable, column);
    }
    std::vector<std::string> columns(const std::string& storedTable) const override { return engine_.columns(storedTable); }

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

Result Engine::runQueryOrDml(const Translation& tr, const Binds& binds) {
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
        if (rc != SQLITE_ROW) throw SqliteError(db_, rc, tr.verb);
        std::vector<core::Variant> row;
        for (int i = 0; i < cols; ++i) {
            core::Variant v = FromSqlite(sqlite3_column_value(st, i));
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
void Engine::commit() {
    if (inTransaction()) exec("COMMIT");
}
void Engine::rollback() {
    if (inTransaction()) exec("ROLLBACK");
}

Result Engine::run(const std::string& sql) {
    Binds none;
    return run(sql, none);
}

Result Engine::run(const std::string& sql, Binds& binds) {
    beginCall();
    struct End {
        Engine* e;
        ~End() { e->endCall(); }
    } end{this};
    // Nothing from the C++ library leaves the engine as anything but an Oracle error.
    try {
        return runStatement(sql, binds);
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

Result Engine::runStatement(const std::string& sql, Binds& binds) {
    auto tr = translate(sql);
    Result r;
    switch (tr->kind) {
    case StatementKind::Query:
    case StatementKind::Dml: return runQueryOrDml(*tr, binds);
    case StatementKind::Merge: {
        exec("SAVEPOINT ORA_MERGE");
        try {
            r.rowsAffected = RunMerge(*this, Tokenize(sql), tr->tag, binds);
        } catch (...) {
            exec("ROLLBACK TO ORA_MERGE; RELEASE ORA_MERGE");
            throw;
        }
        exec("RELEASE ORA_MERGE");
        return r;
    }
    case StatementKind::Block: r.rowsAffected = runBlock(*parseBlock(sql), tr->tag, binds); return r;
    case StatementKind::Ddl: return runDdl(*tr, sql);
    case StatementKind::CreateSequence: createSequence(sql); return r;
    case StatementKind::AlterSession: alterSession(sql); return r;
    case StatementKind::Commit: commit(); return r;
    case StatementKind::Rollback: rollback(); return r;
    case StatementKind::SetRole: setRole(sql); return r;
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
    exec(tr.sql.c_str());
    // Cached translations may have seen the old columns (implicit conversions).
    translations_.clear();
    return {};
}

void Engine::createSequence(const std::string& sql) {
    auto t = Tokenize(sql);
    std::vector<Token> sig;
    for (auto& k : t)
        if (!k.isTrivia() && !k.isSymbol(";")) sig.push_back(k);
    // CREATE SEQUENCE [schema.]name [START WITH n] [INCREMENT BY n] [other options ignored]
    if (sig.size() < 3 || !(sig[2].kind == TokenKind::Word || sig[2].kind == TokenKind::Quoted)) throw OraError(2277, "invalid sequence name");
    std::string name = sig[2].name();
    std::size_t i = 3;
    if (i + 1 < sig.size() && sig[i].isSymbol(".")) {
        name = StoredName(name, sig[i + 1].name());
        i += 2;
    }
    std::int64_t start = 1, increment = 1;
    for (; i < sig.size(); ++i) {
        auto number = [&](std::size_t k) {
            bool neg = k < sig.size() && sig[k].isSymbol("-");
            if (neg) ++k;
            if (k >= sig.size() || sig[k].kind != TokenKind::Number) throw OraError(2283, "cannot alter starting sequence number");
            return (neg ? -1 : 1) * std::stoll(sig[k].text);
        };
        if (sig[i].is("START") && i + 2 < sig.size()) start = number(i + 2);
        if (sig[i].is("INCREMENT") && i + 2 < sig.size()) increment = number(i + 2);
    }
    Binds b{{"N", name}, {"V", start - increment}, {"I", increment}};
    sqlite3_stmt* st = acquire("INSERT INTO ORA_SEQUENCE (NAME, LAST_VALUE, INCREMENT_BY) VALUES (:N, :V, :I)");
    BindAll(st, b);
    int rc = sqlite3_step(st);
    release(st);
    if (rc == SQLITE_CONSTRAINT || (rc & 0xff) == SQLITE_CONSTRAINT) throw OraError(955, "name is already used by an existing object");
    if (rc != SQLITE_DONE) throw SqliteError(db_, rc, "INSERT");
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
    Result r = runQueryOrDml(*translate("SELECT PASSWORD_HASH FROM ORA_ROLE WHERE NAME = :R"), b);
    if (r.rows.empty()) throw OraError(1919, "role '" + role + "' does not exist");
    const core::Variant& stored = r.rows[0][0];
    if (!stored.isNull() && stored.toString() != passwordHash(password))
        throw OraError(1979, "missing or invalid password for role '" + role + "'");
    session_->roleEnabled = true;
}

std::string Engine::columnType(const std::string& table, const std::string& column) {
    std::string key = Upper(table) + "." + Upper(column);
    auto it = columnTypes_.find(key);
    if (it != columnTypes_.end()) return it->second;
    std::string stored = Upper(table);
    auto dot = stored.find('.');
    if (dot != std::string::npos) stored = StoredName(stored.substr(0, dot), stored.substr(dot + 1));
    std::string type;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT NAME, TYPE FROM PRAGMA_TABLE_INFO(?1)", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, stored.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW)
            if (Upper(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == Upper(column))
                type = sqlite3_column_text(st, 1) ? reinterpret_cast<const char*>(sqlite3_column_text(st, 1)) : "";
    }
    sqlite3_finalize(st);
    columnTypes_[key] = type;
    return type;
}

std::vector<std::string> Engine::columns(const std::string& table) {
    std::string stored = Upper(table);
    auto dot = stored.find('.');
    if (dot != std::string::npos) stored = StoredName(stored.substr(0, dot), stored.substr(dot + 1));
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

}  // namespace db::oracle
