// The driver interface under the data-access layer (what the original's database engine and its
// SQL links were): a Driver opens Connections, a Connection is one database session and prepares
// Statements. Database, Query and the rest of platform/db talk to a driver only through these
// three classes.
//
// How a driver plugs in
//   1. Derive from Driver, Connection and Statement.
//   2. Register an instance once, before any Database connects; a file-scope registrar in the
//      driver's .cpp is enough because the platform library's static objects all run at load:
//          static const bool registered = (db::RegisterDriver(std::make_shared<MyDriver>()), true);
//   3. Databases pick a driver by its name (Database::DriverName, an alias, or the parameter
//      "DRIVER NAME"), matched without regard to case. DefaultDriverName() is "embedded" once a
//      driver of that name is registered, else "sqlite".
//
// Contract every driver keeps
//   - SQL text reaches the driver exactly as the caller wrote it. Binds are ":NAME" (letters,
//     digits, '_', '$', '#'; matched without regard to case); one name used several times is
//     one value; "::" outside quotes and comments is a literal colon (PL/SQL writes ":=" as
//     "::="). ParseSqlParams() in SqlText.h does this scan so every driver agrees on it.
//   - A failing call throws core::DatabaseError(code, message) with the driver's own code and
//     text ("ORA-20001: Pedido bloqueado" for the embedded engine, SQLite's message for plain
//     SQLite) and leaves the data as it was before the statement.
//   - Outside begin()/commit() every statement commits on its own (auto-commit).
//   - Dates: a DATE value is stored in SQLite as a REAL, the days since 1899-12-30 with the time
//     as the fraction, the same number core::DateTime holds. So date arithmetic (d + 1, d2 - d1)
//     and comparison work on the stored values. A column is read as core::DateTime when its
//     declared type is DATE, DATETIME or TIMESTAMP (or the driver otherwise knows the
//     expression is a date). Text in such a column is read as ISO "yyyy-mm-dd[ hh:nn:ss]".
//   - Binding: core::Variant kinds map to SQL values as Null/Empty -> NULL, Boolean -> 1/0,
//     integer kinds -> INTEGER, Double and Currency -> REAL, Date -> REAL (days), String ->
//     TEXT as given. The layer turns an empty string into NULL before it binds (Oracle's rule);
//     drivers bind exactly what they get.
//   - Statements are not shared between threads; a connection is used by one thread at a time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>
#include "platform/core/Variant.h"

namespace db {

// What a column holds, as the layer builds its fields from it.
enum class FieldType { Unknown, String, Integer, Float, Currency, DateTime, Blob, Memo, Boolean };

const char* FieldTypeName(FieldType t);

// Maps a declared column type ("NUMBER(10)", "NUMBER(15,2)", "VARCHAR2(40)", "DATE", "BLOB",
// "INTEGER", "REAL", "TEXT" ...) to a field type; both drivers use it so they agree. Unknown
// for an empty declaration (an expression column).
FieldType FieldTypeFromDecl(std::string_view declaredType);
// The length of a declared text type ("VARCHAR2(40)" -> 40); 0 when it gives none.
int FieldSizeFromDecl(std::string_view declaredType);

// Connection parameters: NAME=VALUE pairs in their order; a lookup finds the first match, names
// matched without regard to case.
using ParamList = std::vector<std::pair<std::string, std::string>>;
std::optional<std::string> FindParam(const ParamList& params, std::string_view name);

// One prepared statement. Use: bind values, execute(), then for a query next() until false,
// reading columns of the current row. execute() may be called again with new binds.
class Statement {
public:
    virtual ~Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    const std::string& sql() const { return sql_; }
    // The text's hash, made once: a cached statement is found by it.
    std::size_t sqlHash() const { return sqlHash_; }

    // The distinct bind names in order of first appearance, upper case, without the colon.
    virtual const std::vector<std::string>& paramNames() const = 0;
    // Binds by name (without the colon, any case). An unknown name throws core::Exception
    // naming it. Values stay bound until rebound or clearBindings().
    virtual void bind(std::string_view name, const core::Variant& value) = 0;
    virtual void bindBlob(std::string_view name, std::string_view bytes) = 0;
    // Binds the bind `index` of paramNames() (from 0), for a caller that found its binds once
    // and binds row after row; the same as bind() by that name.
    virtual void bindIndex(std::size_t index, const core::Variant& value) { bind(paramNames().at(index), value); }
    virtual void clearBindings() = 0;

    // Runs the statement with the current binds. For a statement returning rows the cursor
    // stands before the first row.
    virtual void execute() = 0;
    // Moves to the next row; false when there is none (and after the last).
    virtual bool next() = 0;
    // Rows changed by the last execute() of an INSERT/UPDATE/DELETE/MERGE (or SQL%ROWCOUNT of
    // a block's last statement, as the engine defines it).
    virtual std::int64_t rowsAffected() const = 0;

    // Result columns; valid after execute() (a driver may also know them after prepare).
    virtual int columnCount() const = 0;
    virtual std::string columnName(int index) const = 0;  // as the database names it
    virtual std::string columnDeclType(int index) const = 0;  // "" for an expression
    // The type the layer gives the column's field: from the declared type, else the driver's
    // best knowledge (SQLite: the storage class of the first row's value).
    virtual FieldType columnType(int index) const = 0;
    // The current row's value; NULL is core::Null. A BLOB column gives its bytes as a String.
    virtual core::Variant column(int index) const = 0;
    virtual bool columnIsNull(int index) const = 0;
    // column() written into `out`: what the layer calls for every cell it reads, so a driver
    // may override it to skip the temporary.
    virtual void readColumn(int index, core::Variant& out) const { out = column(index); }
    // The current row's columns 0 .. columnCount()-1 into out[0 ..]: what the layer calls once
    // per row it reads, so a driver may decide per-column work once instead of per cell.
    virtual void readRow(core::Variant* out) const {
        for (int c = 0, n = columnCount(); c < n; ++c) readColumn(c, out[c]);
    }
    // next() and readRow() for up to `count` rows, into memory the caller lays out: row k's
    // columns are the Variants this makes at `first` + k * `stride` bytes. Returns the rows
    // read, fewer than `count` when the result ended; `ownsMemory` is set when a value made
    // holds memory of its own (see HoldsMemory). A throw leaves no value made in the block.
    // What a dataset calls to read a result, so a driver may walk its rows in one loop; a
    // driver that overrides next() and not this one is read through it.
    virtual std::size_t readRows(std::byte* first, std::size_t stride, std::size_t count, bool& ownsMemory);

    // The value an anonymous block assigned to a bind (an OUT or IN OUT parameter), after
    // execute(); nullopt when the statement did not assign it (plain SQL never does).
    virtual std::optional<core::Variant> outValue(std::string_view name) const = 0;
    // Declares a bound name an OUT (`input` false) or IN OUT parameter of a block or procedure
    // call, after its bind() and before execute(): a driver that must ask the server for the
    // values a call gives back (ODBC) binds it for output; `type` is the kind of value the
    // caller expects (Unknown: the bound value's kind). Drivers that see every assignment
    // ignore it.
    virtual void bindOutput(std::string_view name, FieldType type, bool input) {
        (void)name, (void)type, (void)input;
    }

protected:
    explicit Statement(std::string sql) : sql_(std::move(sql)), sqlHash_(std::hash<std::string>{}(sql_)) {}

private:
    std::string sql_;
    std::size_t sqlHash_;
};

// What a string holds in place; read at start-up (not every compiler takes it as a constant).
inline const std::size_t kStringInPlace = std::string().capacity();

// A value keeping memory outside itself: a text or blob longer than a string holds in place.
inline bool HoldsMemory(const core::Variant& v) {
    auto* s = std::get_if<std::string>(&v.raw());
    return s && s->capacity() > kStringInPlace;
}

inline std::size_t Statement::readRows(std::byte* first, std::size_t stride, std::size_t count, bool& ownsMemory) {
    const auto n = static_cast<std::size_t>(columnCount());
    auto row = [&](std::size_t k) { return reinterpret_cast<core::Variant*>(first + k * stride); };
    std::size_t k = 0;
    try {
        for (; k < count; ++k) {
            core::Variant* cells = row(k);
            std::uninitialized_default_construct_n(cells, n);
            bool read = false;
            try {
                read = next();
                if (read) readRow(cells);
            } catch (...) {
                std::destroy_n(cells, n);
                throw;
            }
            if (!read) {
                std::destroy_n(cells, n);
                break;
            }
            for (std::size_t c = 0; c < n; ++c) ownsMemory = ownsMemory || HoldsMemory(cells[c]);
        }
    } catch (...) {
        for (std::size_t j = 0; j < k; ++j) std::destroy_n(row(j), n);
        throw;
    }
    return k;
}

class Connection;
struct StatementCache;

// A statement borrowed from a connection's cache; going out of scope returns it there (or frees
// it when the connection is gone).
class StatementRelease {
public:
    StatementRelease() = default;
    explicit StatementRelease(std::weak_ptr<StatementCache> cache) : cache_(std::move(cache)) {}
    void operator()(Statement* s) const;

private:
    std::weak_ptr<StatementCache> cache_;
};
using StatementPtr = std::unique_ptr<Statement, StatementRelease>;

// One database session. The layer's Database holds it through a shared_ptr: a host can hand
// its connection to a library, which adopts and later releases it without closing it.
class Connection {
public:
    virtual ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    virtual std::string driverName() const = 0;

    // A statement for `sql`: an idle one from this connection's cache when the same text was
    // prepared before (so a driver's translation and SQLite's compilation happen once per text),
    // else a new one from createStatement(). Throws core::DatabaseError on a bad statement.
    StatementPtr prepare(const std::string& sql);
    // The same, for a caller that keeps the text's std::hash (one text run row after row).
    StatementPtr prepare(const std::string& sql, std::size_t sqlHash);
    // Drops every idle cached statement (after schema changes, before closing).
    void clearStatementCache();

    // What ends a SELECT that locks the rows it reads until the transaction ends (" FOR
    // UPDATE"); empty where the database has no such clause (plain SQLite, whose writer locks
    // the whole file anyway).
    virtual std::string lockRowsClause() const { return " FOR UPDATE"; }

    virtual void begin() = 0;     // throws when a transaction is already active
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;
    // Stops the statement running on this connection, from another thread (the UI's); the
    // statement fails with the driver's cancel error. Without one running it does nothing.
    virtual void cancel() {}

    // Session attributes, names upper case: "USER NAME" (what USER returns), "SESSION NAME"
    // (the layer's session that made the connection; a database refuses a handle of another
    // session), and whatever a driver keeps per session.
    core::Variant attribute(std::string_view name) const;
    void setAttribute(std::string_view name, core::Variant value);

protected:
    Connection();
    virtual std::unique_ptr<Statement> createStatement(const std::string& sql) = 0;

private:
    std::shared_ptr<StatementCache> cache_;
    std::map<std::string, core::Variant, std::less<>> attributes_;
};

class Driver {
public:
    virtual ~Driver() = default;
    virtual std::string name() const = 0;
    // Opens a session from the database's parameters. Common names: "DATABASE NAME" (a file
    // path, or ":memory:"), "USER NAME", "PASSWORD"; a driver ignores names it does not know.
    virtual std::shared_ptr<Connection> connect(const ParamList& params) = 0;
};

// Registry by name (without regard to case); registering a name again replaces the driver.
void RegisterDriver(std::shared_ptr<Driver> driver);
// Throws core::Exception "Driver not found: NAME".
std::shared_ptr<Driver> FindDriver(std::string_view name);
bool HasDriver(std::string_view name);
std::string DefaultDriverName();

}  // namespace db
