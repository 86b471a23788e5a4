#include "platform/db/SqliteDriver.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>
#include <sys/stat.h>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <utility>
#include "platform/core/Exceptions.h"
#include "platform/db/SqliteLocks.h"

namespace db {

namespace {

const bool registered = (RegisterDriver(std::make_shared<SqliteDriver>()), true);

bool isBlank(const char* p) {
    // Only white space and comments may follow the statement.
    while (*p) {
        if (std::isspace(static_cast<unsigned char>(*p)) || *p == ';') { ++p; continue; }
        if (p[0] == '-' && p[1] == '-') {
            while (*p && *p != '\n') ++p;
            continue;
        }
        if (p[0] == '/' && p[1] == '*') {
            const char* end = std::strstr(p + 2, "*/");
            if (!end) return true;
            p = end + 2;
            continue;
        }
        return false;
    }
    return true;
}

int digits(std::string_view s, size_t at, size_t count, bool& ok) {
    int v = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) { ok = false; return 0; }
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

}  // namespace

bool ParseIsoDateTime(std::string_view text, core::DateTime& out) {
    bool ok = true;
    int y = digits(text, 0, 4, ok), m = digits(text, 5, 2, ok), d = digits(text, 8, 2, ok);
    if (!ok || text[4] != '-' || text[7] != '-') return false;
    core::DateTime date;
    if (!core::TryEncodeDate(y, m, d, date)) return false;
    if (text.size() == 10) { out = date; return true; }
    if (text.size() < 19 || (text[10] != ' ' && text[10] != 'T')) return false;
    int h = digits(text, 11, 2, ok), n = digits(text, 14, 2, ok), s = digits(text, 17, 2, ok);
    if (!ok || h > 23 || n > 59 || s > 59) return false;
    out = core::DateTime(date.value + core::EncodeTime(h, n, s).value);
    return true;
}

// ---- connection ----

namespace {
// A database file a connection creates is its owner's only: it holds business rows and, for a
// moment, a host's hand-over. SQLite gives the -wal and -shm files the same mode. Memory
// databases and URIs are left to SQLite.
void createPrivateFile(const std::string& path) {
    if (path.empty() || path == ":memory:" || path.rfind("file:", 0) == 0) return;
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    // EEXIST: the file is there already; any other failure is SQLite's to report below.
}
struct Warnings {
    std::mutex mutex;
    FileWarning receiver;
    std::set<std::pair<dev_t, ino_t>> told;
};

Warnings& TheWarnings() {
    static Warnings w;
    return w;
}

// A database that others may read is said once: its rows are anyone's on this machine.
void warnIfShared(const std::string& path) {
    if (path.empty() || path == ":memory:" || path.rfind("file:", 0) == 0) return;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 077) == 0) return;
    Warnings& w = TheWarnings();
    FileWarning receiver;
    {
        std::lock_guard lock(w.mutex);
        if (!w.told.insert({st.st_dev, st.st_ino}).second) return;
        receiver = w.receiver;
    }
    char mode[8];
    std::snprintf(mode, sizeof mode, "%03o", static_cast<unsigned>(st.st_mode & 0777));
    const std::string text = "Aviso: o banco " + path + " pode ser lido por outros usuários (permissões " + mode +
                             "); só o dono deveria lê-lo (chmod 600 " + path + ").";
    if (receiver) receiver(text);
    else std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace

FileWarning SetFileWarning(FileWarning receiver) {
    std::lock_guard lock(TheWarnings().mutex);
    return std::exchange(TheWarnings().receiver, std::move(receiver));
}

SqliteConnection::SqliteConnection(const std::string& path) {
    InstallFileLocks();
    createPrivateFile(path);
    int rc = sqlite3_open_v2(path.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI |
                                 // One thread at a time per connection (Driver.h), so SQLite
                                 // need not lock around every column read.
                                 SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw core::DatabaseError(rc, message + ": " + path);
    }
    sqlite3_extended_result_codes(db_, 1);
    warnIfShared(path);
    // A second connection on the same file waits for the first one's lock instead of failing.
    sqlite3_busy_timeout(db_, 5000);
    // A double-quoted name is always an identifier: SQLite would otherwise read an unknown
    // one as a text literal and answer with wrong data instead of an error.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
}

SqliteConnection::~SqliteConnection() {
    clearStatementCache();
    // close_v2 waits for statements still borrowed by queries to be finalised.
    sqlite3_close_v2(db_);
}

void SqliteConnection::raise(sqlite3* db, int rc) {
    throw core::DatabaseError(sqlite3_extended_errcode(db) ? sqlite3_extended_errcode(db) : rc,
                              sqlite3_errmsg(db));
}

void SqliteConnection::executeScript(const std::string& sql) {
    char* error = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
    if (rc == SQLITE_OK) return;
    std::string message = error ? error : sqlite3_errstr(rc);
    sqlite3_free(error);
    throw core::DatabaseError(sqlite3_extended_errcode(db_), message);
}

void SqliteConnection::begin() {
    if (inTransaction()) throw core::DatabaseError(SQLITE_ERROR, "Transaction already active");
    executeScript("BEGIN");
}

void SqliteConnection::commit() { executeScript("COMMIT"); }

void SqliteConnection::rollback() {
    if (inTransaction()) executeScript("ROLLBACK");
}

bool SqliteConnection::inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

std::unique_ptr<Statement> SqliteConnection::createStatement(const std::string& sql) {
    return std::make_unique<SqliteStatement>(*this, sql, sql);
}

// ---- statement ----

SqliteStatement::SqliteStatement(SqliteConnection& connection, std::string sql, std::string_view engineSql)
    : Statement(std::move(sql)), db_(connection.handle()), parsed_(ParseSqlParams(engineSql)) {
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v3(db_, parsed_.numbered.c_str(),
                                static_cast<int>(parsed_.numbered.size() + 1), SQLITE_PREPARE_PERSISTENT,
                                &stmt_, &tail);
    if (rc != SQLITE_OK) SqliteConnection::raise(db_, rc);
    if (tail && !isBlank(tail)) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throw core::DatabaseError(SQLITE_ERROR, "Only one statement may be executed at a time: " + this->sql());
    }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

int SqliteStatement::indexOf(std::string_view name) const {
    std::string_view bare = (!name.empty() && name[0] == ':') ? name.substr(1) : name;
    // Binds mostly come in the statement's order (a row's values, one after another).
    if (nextBind_ < parsed_.names.size() && parsed_.names[nextBind_] == bare) return static_cast<int>(++nextBind_);
    for (size_t i = 0; i < parsed_.names.size(); ++i)
        if (SameText(parsed_.names[i], bare)) {
            nextBind_ = i + 1;
            return static_cast<int>(i) + 1;
        }
    throw core::Exception("Parameter '" + std::string(bare) + "' not found in statement");
}

// A statement that ran (even to its end) refuses new values until it is reset; a row's
// values bound one after another need the reset once.
void SqliteStatement::prepareToBind() {
    if (stepped_) {
        sqlite3_reset(stmt_);
        stepped_ = false;
    }
    rowPending_ = false;
    done_ = true;
}

void SqliteStatement::bind(std::string_view name, const core::Variant& value) { bindAt(indexOf(name), value); }

void SqliteStatement::bindIndex(std::size_t index, const core::Variant& value) {
    if (index >= parsed_.names.size()) throw core::Exception("Parameter " + std::to_string(index + 1) + " not found in statement");
    bindAt(static_cast<int>(index) + 1, value);
}

void SqliteStatement::bindAt(int i, const core::Variant& value) {
    if (!stmt_) return;
    prepareToBind();
    int rc = SQLITE_OK;
    using core::VarType;
    switch (value.type()) {
    case VarType::Empty:
    case VarType::Null: rc = sqlite3_bind_null(stmt_, i); break;
    case VarType::Boolean: rc = sqlite3_bind_int(stmt_, i, value.toBool() ? 1 : 0); break;
    case VarType::Integer:
    case VarType::Int64: rc = sqlite3_bind_int64(stmt_, i, value.toInt64()); break;
    case VarType::Double:
    case VarType::Currency:
    case VarType::Date: rc = sqlite3_bind_double(stmt_, i, value.toDouble()); break;
    case VarType::String: {
        const std::string& s = std::get<std::string>(value.raw());
        rc = sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        break;
    }
    }
    if (rc != SQLITE_OK) SqliteConnection::raise(db_, rc);
}

void SqliteStatement::bindBlob(std::string_view name, std::string_view bytes) { bindBlobAt(indexOf(name), bytes); }

void SqliteStatement::bindBlobAt(int i, std::string_view bytes) {
    if (!stmt_) return;
    prepareToBind();
    int rc = sqlite3_bind_blob64(stmt_, i, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) SqliteConnection::raise(db_, rc);
}

void SqliteStatement::clearBindings() {
    if (!stmt_) return;
    sqlite3_reset(stmt_);
    stepped_ = false;
    sqlite3_clear_bindings(stmt_);
    rowPending_ = false;
    done_ = true;
}

void SqliteStatement::execute() {
    rowPending_ = false;
    done_ = true;
    rowsAffected_ = 0;
    types_.clear();
    readKinds_.clear();
    if (!stmt_) return;  // only comments
    if (stepped_) sqlite3_reset(stmt_);
    stepped_ = true;
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        rowPending_ = true;
        done_ = false;
        return;
    }
    if (rc != SQLITE_DONE) {
        sqlite3_reset(stmt_);
        stepped_ = false;
        SqliteConnection::raise(db_, rc);
    }
    rowsAffected_ = sqlite3_column_count(stmt_) == 0 ? sqlite3_changes64(db_) : 0;
}

inline bool SqliteStatement::step() {
    if (rowPending_) {
        rowPending_ = false;
        return true;
    }
    if (done_) return false;
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    done_ = true;
    if (rc != SQLITE_DONE) {
        sqlite3_reset(stmt_);
        stepped_ = false;
        SqliteConnection::raise(db_, rc);
    }
    return false;
}

bool SqliteStatement::next() { return step(); }

int SqliteStatement::columnCount() const { return stmt_ ? sqlite3_column_count(stmt_) : 0; }

std::string SqliteStatement::columnName(int index) const {
    const char* n = sqlite3_column_name(stmt_, index);
    return n ? n : "";
}

std::string SqliteStatement::columnDeclType(int index) const {
    const char* d = sqlite3_column_decltype(stmt_, index);
    return d ? d : "";
}

const ColumnForms& SqliteStatement::forms() const {
    if (!forms_) forms_ = AnalyseColumnForms(parsed_.numbered, columnCount());
    return *forms_;
}

// A declared column keeps its declaration, except that a compound query declares only its first
// branch's type; an expression is typed by its form (SqliteColumnForms.h). Only text and blobs
// of an expression without a telling form are taken as the row gives them.
void SqliteStatement::learnTypes() const {
    int n = columnCount();
    types_.resize(n);
    for (int i = 0; i < n; ++i) {
        FieldType t = FieldTypeFromDecl(columnDeclType(i));
        if (t != FieldType::Unknown) {
            if (t == FieldType::Integer && forms().compound) t = FieldType::Float;
            types_[i] = t;
            continue;
        }
        switch (forms().columns.at(static_cast<std::size_t>(i))) {
        case ColumnForm::Integer: t = FieldType::Integer; break;
        case ColumnForm::Text: t = FieldType::String; break;
        case ColumnForm::Decimal:
            if (done_) break;
            switch (sqlite3_column_type(stmt_, i)) {
            case SQLITE_INTEGER:
            case SQLITE_FLOAT: t = FieldType::Float; break;
            case SQLITE_BLOB: t = FieldType::Blob; break;
            case SQLITE_TEXT: t = FieldType::String; break;
            default: break;
            }
            break;
        }
        types_[i] = t;
    }
}

FieldType SqliteStatement::columnType(int index) const {
    if (types_.empty()) learnTypes();
    return types_.at(index);
}

bool SqliteStatement::columnIsNull(int index) const {
    return sqlite3_column_type(stmt_, index) == SQLITE_NULL;
}

namespace {

std::string_view textOf(sqlite3_value* v) {
    // The text is built once, in the value, and copied once, into the cell.
    const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(v)));
}

std::string_view blobOf(sqlite3_value* v) {
    const char* p = static_cast<const char*>(sqlite3_value_blob(v));
    return std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(v)));
}

// A date column's text: ISO dates read as dates, any other text as it is.
__attribute__((noinline)) void readDateText(sqlite3_value* v, core::Variant& out) {
    std::string_view t = textOf(v);
    core::DateTime d;
    if (ParseIsoDateTime(t, d))
        out.emplace<core::DateTime>(d);
    else
        out.emplace<std::string>(t);
}

// One cell of the current row, read as its column reads (see readKinds()): the value as stored,
// by one dispatch on its storage class, or a date or blob column's own way.
inline void readCell(sqlite3_value* v, CellRead how, core::Variant& out) {
    const int storage = sqlite3_value_type(v);
    if (how == CellRead::AsStored) [[likely]] {
        switch (storage) {
        case SQLITE_INTEGER: out.emplace<std::int64_t>(sqlite3_value_int64(v)); return;
        case SQLITE_FLOAT: out.emplace<double>(sqlite3_value_double(v)); return;
        case SQLITE_TEXT: out.emplace<std::string>(textOf(v)); return;
        case SQLITE_BLOB: out.emplace<std::string>(blobOf(v)); return;
        default: out.emplace<core::NullValue>(); return;
        }
    }
    if (storage == SQLITE_NULL)
        out.emplace<core::NullValue>();
    else if (how == CellRead::Blob)
        out.emplace<std::string>(blobOf(v));
    else if (storage == SQLITE_TEXT)
        readDateText(v, out);
    else
        out.emplace<core::DateTime>(sqlite3_value_double(v));
}

}  // namespace

// Through the virtual columnType, so a driver built on this one (knowing which expression
// columns are dates) reads its cells the same way it types them. Decided once per execute.
void SqliteStatement::learnReadKinds() const {
    int n = columnCount();
    readKinds_.resize(n);
    for (int i = 0; i < n; ++i) {
        const FieldType t = columnType(i);
        readKinds_[i] = t == FieldType::DateTime ? CellRead::Date : t == FieldType::Blob ? CellRead::Blob : CellRead::AsStored;
    }
}

void SqliteStatement::readColumn(int index, core::Variant& out) const {
    readCell(sqlite3_column_value(stmt_, index), readKinds()[index], out);
}

core::Variant SqliteStatement::column(int index) const {
    core::Variant v;
    readCell(sqlite3_column_value(stmt_, index), readKinds()[index], v);
    return v;
}

// The value object saves an API call (and its checks) per read; reading it directly is only
// unsafe across threads, which a connection never is (Driver.h).
void SqliteStatement::readRow(core::Variant* out) const {
    const std::vector<CellRead>& kinds = readKinds();
    sqlite3_stmt* const stmt = stmt_;
    const CellRead* const kind = kinds.data();
    const int n = static_cast<int>(kinds.size());
    for (int c = 0; c < n; ++c) readCell(sqlite3_column_value(stmt, c), kind[c], out[c]);
}

std::size_t SqliteStatement::readRows(std::byte* first, std::size_t stride, std::size_t count, bool& ownsMemory) {
    const std::vector<CellRead>& kinds = readKinds();
    sqlite3_stmt* const stmt = stmt_;
    const CellRead* const kind = kinds.data();
    const int n = static_cast<int>(kinds.size());
    auto row = [&](std::size_t k) { return reinterpret_cast<core::Variant*>(first + k * stride); };
    std::size_t k = 0;
    int c = 0;
    bool owns = false;
    try {
        for (; k < count; ++k) {
            c = 0;
            if (!step()) break;
            core::Variant* out = row(k);
            for (; c < n; ++c) {
                // Made here: a value of its own type, not an Empty one replaced.
                core::Variant* v = new (out + c) core::Variant;
                readCell(sqlite3_column_value(stmt, c), kind[c], *v);
                owns |= HoldsMemory(*v);
            }
        }
    } catch (...) {
        for (std::size_t j = 0; j < k; ++j) std::destroy_n(row(j), n);
        std::destroy_n(row(k), c);
        throw;
    }
    ownsMemory = ownsMemory || owns;
    return k;
}

// ---- driver ----

std::shared_ptr<Connection> SqliteDriver::connect(const ParamList& params) {
    std::string path = FindParam(params, "DATABASE NAME").value_or(FindParam(params, "PATH").value_or(":memory:"));
    auto c = std::make_shared<SqliteConnection>(path);
    if (auto user = FindParam(params, "USER NAME")) c->setAttribute("USER NAME", *user);
    return c;
}

}  // namespace db
