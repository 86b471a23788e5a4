#include "platform/db/oracle/EmbeddedDriver.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include "platform/db/oracle/OraError.h"

namespace db::oracle {
namespace {

const bool registered = (RegisterDriver(std::make_shared<EmbeddedDriver>()), true);

// A query or DML statement: SQLite runs the translation; errors read as Oracle's.
class EmbeddedSqlStatement final : public SqliteStatement {
public:
    EmbeddedSqlStatement(SqliteConnection& c, Engine& engine, const std::string& sql, std::shared_ptr<const Translation> tr)
        : SqliteStatement(c, sql, tr->sql), engine_(engine), tr_(std::move(tr)),
          tracksBindTypes_(std::any_of(tr_->columnBinds.begin(), tr_->columnBinds.end(), [](const std::string& b) { return !b.empty(); })) {
        if (tr_->kind == StatementKind::Dml) values_.assign(paramNames().size(), core::Variant(core::Null));
    }

    // A statement that ran to its end must be reset before it takes new binds. What a save
    // binds row after row is kept by position, without a name made for it.
    void bind(std::string_view name, const core::Variant& value) override { bindIndex(static_cast<std::size_t>(indexOf(name) - 1), value); }
    void bindIndex(std::size_t index, const core::Variant& value) override {
        if (index >= paramNames().size()) throw core::Exception("Parameter " + std::to_string(index + 1) + " not found in statement");
        finish();
        bindAt(static_cast<int>(index) + 1, value);
        if (tracksBindTypes_) {
            std::string n = UpperCase(paramNames()[index]);
            if (value.type() == core::VarType::Date) dateBinds_.insert(n);
            else dateBinds_.erase(n);
            bindTypes_[n] = value.type();
        }
        if (tr_->kind == StatementKind::Dml) values_[index] = value;
    }
    void bindBlob(std::string_view name, std::string_view bytes) override {
        const int index = indexOf(name);
        bindBlobAt(index, bytes);
        if (tr_->kind == StatementKind::Dml) values_[static_cast<std::size_t>(index - 1)] = std::string(bytes);
    }
    void clearBindings() override {
        SqliteStatement::clearBindings();
        std::fill(values_.begin(), values_.end(), core::Variant(core::Null));
    }
    std::int64_t rowsAffected() const override { return engineRows_ ? *engineRows_ : SqliteStatement::rowsAffected(); }
    ~EmbeddedSqlStatement() override { finish(); }

    // From execute to its last row the statement is a call of the session: it can be
    // cancelled and has the session's time limit. Nothing is added per row.
    void execute() override {
        finish();
        engineRows_.reset();
        // A trigger made on the table since this statement was prepared: the engine runs it
        // row by row, as a statement prepared now would be.
        if (tr_->kind == StatementKind::Dml) {
            if (table_.empty()) table_ = engine_.dmlTable(*tr_);
            if (engine_.hasTriggers(table_)) {
                Binds b;
                for (std::size_t i = 0; i < values_.size(); ++i) b.try_emplace(UpperCase(paramNames()[i]), values_[i]);
                engineRows_ = engine_.run(sql(), b).rowsAffected;
                return;
            }
        }
        engine_.lockFor(*tr_, sql());
        engine_.beginStatement();
        active_ = true;
        try {
            SqliteStatement::execute();
            engine_.noteWriter();
        } catch (const core::DatabaseError& e) {
            finish();
            if ((e.code() & 0xff) == 5 /* SQLITE_BUSY */ && e.code() != 517 /* BUSY_SNAPSHOT */) throw engine_.lockTimeout(*tr_, sql());
            // A constraint: a unique key checked at the statement's end, or the error naming it.
            if ((e.code() & 0xff) == 19 /* SQLITE_CONSTRAINT */ && tr_->kind == StatementKind::Dml && columnCount() == 0) {
                Binds b;
                for (std::size_t i = 0; i < values_.size(); ++i) b.try_emplace(UpperCase(paramNames()[i]), values_[i]);
                engineRows_ = engine_.afterConstraintFailure(*tr_, handle(), b, e.code(), e.message());
                engine_.noteWriter();
                return;
            }
            throw SqliteError(e.code(), e.message(), tr_->verb);
        }
    }
    bool next() override {
        if (engineRows_) return false;
        try {
            if (SqliteStatement::next()) return true;
        } catch (const core::DatabaseError& e) {
            finish();
            throw SqliteError(e.code(), e.message(), tr_->verb);
        }
        finish();
        return false;
    }
    std::size_t readRows(std::byte* first, std::size_t stride, std::size_t count, bool& ownsMemory) override {
        if (engineRows_) return 0;
        std::size_t read = 0;
        try {
            read = SqliteStatement::readRows(first, stride, count, ownsMemory);
        } catch (const core::DatabaseError& e) {
            finish();
            throw SqliteError(e.code(), e.message(), tr_->verb);
        }
        if (read < count) finish();
        return read;
    }
    // A date column's cells read as dates through this type (SqliteStatement::readColumn).
    // A declared column keeps its declaration; an expression takes the type it has by its
    // operators and the columns it reads, never the type of the values it happens to return: a
    // sum whose first row is whole is still a decimal that the next rows (and the user) fill
    // with fractions.
    FieldType columnType(int index) const override {
        if (isDate(index)) return FieldType::DateTime;
        std::string decl = columnDeclType(index);
        if (!decl.empty()) return FieldTypeFromDecl(decl);
        char kind = index >= 0 && static_cast<std::size_t>(index) < tr_->columnKinds.size() ? tr_->columnKinds[static_cast<std::size_t>(index)] : 0;
        switch (kind) {
        case 'I': return FieldType::Integer;
        case 'N': return FieldType::Float;
        case 'S': return FieldType::String;
        default: break;
        }
        // A lone bind is of the bound value's type.
        if (static_cast<std::size_t>(index) < tr_->columnBinds.size() && !tr_->columnBinds[static_cast<std::size_t>(index)].empty()) {
            auto b = bindTypes_.find(tr_->columnBinds[static_cast<std::size_t>(index)]);
            if (b != bindTypes_.end()) {
                switch (b->second) {
                case core::VarType::Integer:
                case core::VarType::Int64:
                case core::VarType::Boolean: return FieldType::Integer;
                case core::VarType::Double:
                case core::VarType::Currency: return FieldType::Float;
                case core::VarType::String: return FieldType::String;
                default: break;
                }
            }
        }
        // Unknown to the translation (NULL, a bound NULL): a number is a decimal, whatever the
        // first row holds.
        FieldType t = SqliteStatement::columnType(index);
        return t == FieldType::Integer ? FieldType::Float : t;
    }

private:
    bool isDate(int index) const {
        if (index < 0) return false;
        auto i = static_cast<std::size_t>(index);
        if (i < tr_->dateColumns.size() && tr_->dateColumns[i]) return true;
        // :DATA selected as a column is a date when a date is bound.
        return i < tr_->columnBinds.size() && !tr_->columnBinds[i].empty() && dateBinds_.count(tr_->columnBinds[i]) > 0;
    }
    void finish() {
        if (!active_) return;
        active_ = false;
        engine_.endStatement();
    }

    Engine& engine_;
    bool active_ = false;
    std::shared_ptr<const Translation> tr_;
    bool tracksBindTypes_;                     // a bind read back as a column
    std::set<std::string> dateBinds_;
    std::map<std::string, core::VarType> bindTypes_;
    std::vector<core::Variant> values_;        // a DML statement's values by position, for the engine
    std::string table_;                        // the table a DML statement writes
    std::optional<std::int64_t> engineRows_;   // rows the engine changed, when it ran it
};

// Blocks, MERGE, DDL and session statements: the engine runs them; a block's assignments to
// binds are its OUT values.
class EngineStatement : public Statement {
public:
    EngineStatement(Engine& engine, const std::string& sql) : Statement(sql), engine_(engine), names_(ParseSqlParams(sql).names) {
        for (const auto& n : names_) binds_[n] = core::Null;
    }

    const std::vector<std::string>& paramNames() const override { return names_; }
    void bind(std::string_view name, const core::Variant& value) override { binds_[find(name)] = value; }
    void bindBlob(std::string_view name, std::string_view bytes) override { binds_[find(name)] = std::string(bytes); }
    void clearBindings() override {
        for (auto& [n, v] : binds_) v = core::Null;
    }
    void execute() override {
        result_ = {};
        row_ = -1;
        Binds before = binds_;
        result_ = engine_.run(sql(), binds_);
        assigned_.clear();
        for (const auto& [n, v] : binds_) {
            auto it = before.find(n);
            if (it == before.end() || !(it->second == v) || it->second.type() != v.type()) assigned_.push_back(n);
        }
    }
    bool next() override {
        if (row_ + 1 >= static_cast<long>(result_.rows.size())) {
            row_ = static_cast<long>(result_.rows.size());
            return false;
        }
        ++row_;
        return true;
    }
    std::int64_t rowsAffected() const override { return result_.rowsAffected; }
    int columnCount() const override { return static_cast<int>(result_.columns.size()); }
    std::string columnName(int index) const override { return result_.columns.at(static_cast<std::size_t>(index)); }
    std::string columnDeclType(int) const override { return ""; }
    FieldType columnType(int index) const override {
        if (result_.dateColumns.at(static_cast<std::size_t>(index))) return FieldType::DateTime;
        for (const auto& r : result_.rows) {
            const auto& v = r[static_cast<std::size_t>(index)];
            if (v.isNull()) continue;
            if (v.type() == core::VarType::Int64 || v.type() == core::VarType::Integer) return FieldType::Integer;
            if (v.isNumeric()) return FieldType::Float;
            return FieldType::String;
        }
        return FieldType::Unknown;
    }
    core::Variant column(int index) const override { return current().at(static_cast<std::size_t>(index)); }
    bool columnIsNull(int index) const override { return column(index).isNull(); }
    std::optional<core::Variant> outValue(std::string_view name) const override {
        std::string n = UpperCase(!name.empty() && name[0] == ':' ? name.substr(1) : name);
        for (const auto& a : assigned_)
            if (a == n) return binds_.at(n);
        return std::nullopt;
    }

private:
    std::string find(std::string_view name) const {
        std::string n = UpperCase(!name.empty() && name[0] == ':' ? name.substr(1) : name);
        if (!binds_.count(n)) throw core::Exception("Parameter '" + std::string(name) + "' not found in statement");
        return n;
    }
    const std::vector<core::Variant>& current() const {
        if (row_ < 0 || row_ >= static_cast<long>(result_.rows.size())) throw core::Exception("No current row");
        return result_.rows[static_cast<std::size_t>(row_)];
    }

    Engine& engine_;
    std::vector<std::string> names_;
    Binds binds_;
    Result result_;
    long row_ = -1;
    std::vector<std::string> assigned_;
};

}  // namespace

EmbeddedConnection::EmbeddedConnection(const std::string& path, std::shared_ptr<Session> session) : SqliteConnection(path) {
    Engine::InstallCatalog(handle());
    engine_ = std::make_unique<Engine>(handle(), std::move(session));
}

EmbeddedConnection::~EmbeddedConnection() {
    clearStatementCache();
    engine_.reset();
}

void EmbeddedConnection::begin() {
    try {
        SqliteConnection::begin();
    } catch (const core::DatabaseError& e) {
        throw SqliteError(e.code(), e.message(), "BEGIN");
    }
}

void EmbeddedConnection::commit() {
    // Oracle commits nothing quietly.
    if (!inTransaction()) return;
    try {
        SqliteConnection::commit();
        engine_->clearTemporaryRows();
    } catch (const core::DatabaseError& e) {
        throw SqliteError(e.code(), e.message(), "COMMIT");
    }
}

void EmbeddedConnection::rollback() {
    engine_->forgetTriggers();
    try {
        SqliteConnection::rollback();
        engine_->restoreAutonomous();
        engine_->clearTemporaryRows();
    } catch (const core::DatabaseError& e) {
        throw SqliteError(e.code(), e.message(), "ROLLBACK");
    }
}

std::unique_ptr<Statement> EmbeddedConnection::createStatement(const std::string& sql) {
    auto tr = engine_->translate(sql);
    // A statement that fires triggers runs row by row in the engine.
    if (tr->kind == StatementKind::Query || (tr->kind == StatementKind::Dml && !engine_->firesTriggers(*tr))) {
        try {
            return std::make_unique<EmbeddedSqlStatement>(*this, *engine_, sql, tr);
        } catch (const core::DatabaseError& e) {
            throw SqliteError(e.code(), e.message(), tr->verb);
        }
    }
    return std::make_unique<EngineStatement>(*engine_, sql);
}

namespace {

// Less free room than the shared index of a write-ahead log takes (32 KB) by the file.
bool DiskFull(const std::string& path) {
    if (path == ":memory:" || path.rfind("file:", 0) == 0) return false;
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct statvfs vfs {};
    if (::statvfs(folder.c_str(), &vfs) != 0) return false;
    return static_cast<unsigned long long>(vfs.f_bavail) * vfs.f_frsize < (64u << 10);
}

std::shared_ptr<Connection> OpenSession(const std::string& path, const ParamList& params);

}  // namespace

std::shared_ptr<Connection> EmbeddedDriver::connect(const ParamList& params) {
    // The embedded engine's server is its database file: parameters that name only the server
    // (a session's, as DBSync leaves them) open the same file. DATABASE NAME, when given, wins.
    std::string path = ":memory:";
    for (const char* name : {"PATH", "SERVER NAME", "DATABASE NAME"})
        if (auto value = FindParam(params, name); value && !value->empty()) path = *value;
    // A user's session opens a database that exists: it never creates one (building a
    // database is the owner's, without a user name), nor writes a catalog into an empty file.
    if (FindParam(params, "USER NAME") && path != ":memory:" && path.rfind("file:", 0) != 0) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0)
            throw OraError(27037, "unable to obtain file status: the database file '" + path + "' does not exist");
        if (S_ISREG(st.st_mode) && st.st_size == 0)
            throw OraError(27048, "file header information is invalid: the database file '" + path +
                                      "' is empty (0 bytes), not a database");
    }
    try {
        return OpenSession(path, params);
    } catch (const core::DatabaseError& e) {
        // Reading a file in write-ahead mode needs room for its shared index: on a full disk
        // SQLite only says "disk I/O error".
        if (std::string(e.what()).find("disk") == std::string::npos || !DiskFull(path)) throw;
        throw OraError(27072, "File I/O error: the disk holding '" + path +
                                  "' is full; free some space on it and open the database again");
    }
}

namespace {

std::shared_ptr<Connection> OpenSession(const std::string& path, const ParamList& params) {
    auto c = std::make_shared<EmbeddedConnection>(path);
    // How long a writer waits for another session's lock: a setting of the connection.
    if (auto wait = FindParam(params, "LOCK WAIT"); wait && !wait->empty()) {
        try {
            c->engine().setLockWait(static_cast<int>(std::stod(*wait) * 1000));
        } catch (const std::exception&) {
            throw OraError(2097, "parameter cannot be modified because specified value is invalid (LOCK WAIT)");
        }
    }
    // A session that names a user must prove it: an empty or unknown name, a user without a
    // stored password and a wrong password are refused alike, as Oracle does. Without a user
    // name the session is the file owner's (building the database, maintenance tools).
    if (auto user = FindParam(params, "USER NAME")) {
        const std::string name = UpperCase(*user);
        const std::string password = FindParam(params, "PASSWORD").value_or("");
        Binds b{{"U", name}};
        Result r = c->engine().catalogRun("SELECT USER_ID, PASSWORD_HASH FROM ORA_USER WHERE USERNAME = :U", b);
        if (name.empty() || r.rows.empty() || r.rows[0][1].isNull() || !UserPasswordMatches(r.rows[0][1].toString(), password))
            throw OraError(1017, "invalid username/password; logon denied");
        c->session().uid = r.rows[0][0].toInt64();
        c->setAttribute("USER NAME", name);
        c->session().user = name;
        c->engine().protectCatalog();
    }
    return c;
}

}  // namespace

Session* EmbeddedSession(Connection& connection) {
    auto* e = dynamic_cast<EmbeddedConnection*>(&connection);
    return e ? &e->session() : nullptr;
}

}  // namespace db::oracle
