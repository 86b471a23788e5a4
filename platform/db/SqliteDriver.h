// The plain SQLite driver ("sqlite"): statements go to SQLite as written, with the layer's bind
// rules (":NAME", "::") and the date storage of Driver.h. The embedded engine builds on these
// classes: it can open a SqliteConnection and prepare its translated text through it.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include "platform/db/Driver.h"
#include "platform/db/SqliteColumnForms.h"
#include "platform/db/SqlText.h"

struct sqlite3;
struct sqlite3_stmt;

namespace db {

// Where the warning about a database file that others may read goes, once per file and
// process when it is opened: standard error unless set (tests, a host with a log). Returns the
// previous receiver.
using FileWarning = std::function<void(const std::string&)>;
FileWarning SetFileWarning(FileWarning receiver);

class SqliteConnection : public Connection {
public:
    // Opens `path` (a file, ":memory:", or a "file:" URI such as
    // "file:demo?mode=memory&cache=shared" that several connections can share).
    explicit SqliteConnection(const std::string& path);
    ~SqliteConnection() override;

    std::string driverName() const override { return "sqlite"; }
    std::string lockRowsClause() const override { return ""; }
    void begin() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;

    // Runs several ';'-separated statements without binds (schema scripts).
    void executeScript(const std::string& sql);
    sqlite3* handle() const { return db_; }

    // Throws core::DatabaseError with SQLite's extended code and message for `rc`.
    [[noreturn]] static void raise(sqlite3* db, int rc);

protected:
    std::unique_ptr<Statement> createStatement(const std::string& sql) override;

private:
    sqlite3* db_ = nullptr;
};

// How a column's cells are read: as SQLite stores them, or as the column's dates or blobs.
enum class CellRead : unsigned char { AsStored, Date, Blob };

class SqliteStatement : public Statement {
public:
    // `engineSql` is what SQLite compiles (the caller's text, or a driver's translation of it);
    // binds in it are named as ParseSqlParams finds them.
    SqliteStatement(SqliteConnection& connection, std::string sql, std::string_view engineSql);
    ~SqliteStatement() override;

    const std::vector<std::string>& paramNames() const override { return parsed_.names; }
    void bind(std::string_view name, const core::Variant& value) override;
    void bindBlob(std::string_view name, std::string_view bytes) override;
    void bindIndex(std::size_t index, const core::Variant& value) override;
    void clearBindings() override;
    void prepareToBind();
    void execute() override;
    bool next() override;
    std::int64_t rowsAffected() const override { return rowsAffected_; }
    int columnCount() const override;
    std::string columnName(int index) const override;
    std::string columnDeclType(int index) const override;
    FieldType columnType(int index) const override;
    core::Variant column(int index) const override;
    void readColumn(int index, core::Variant& out) const override;
    void readRow(core::Variant* out) const override;
    std::size_t readRows(std::byte* first, std::size_t stride, std::size_t count, bool& ownsMemory) override;
    bool columnIsNull(int index) const override;
    std::optional<core::Variant> outValue(std::string_view) const override { return std::nullopt; }

    sqlite3_stmt* handle() const { return stmt_; }

protected:
    // The position (from 1) of the bind `name`; throws when the statement has none of it.
    int indexOf(std::string_view name) const;
    void bindAt(int index, const core::Variant& value);
    void bindBlobAt(int index, std::string_view bytes);

private:
    // next() of this driver: readRows steps through it, so a derived statement that overrides
    // next() overrides readRows too.
    inline bool step();
    void learnTypes() const;
    // How each column's cells are read, decided once per execute.
    const std::vector<CellRead>& readKinds() const {
        if (readKinds_.empty()) learnReadKinds();
        return readKinds_;
    }
    void learnReadKinds() const;
    // The forms of the result columns, read once from the statement's text.
    const ColumnForms& forms() const;

    // The raw handle, not the connection: a borrowed statement may outlive its connection, and
    // sqlite3_close_v2 keeps the handle alive until the last statement is finalised.
    sqlite3* db_;
    ParsedSql parsed_;
    mutable std::size_t nextBind_ = 0;  // where indexOf looks first
    sqlite3_stmt* stmt_ = nullptr;
    bool rowPending_ = false;
    bool done_ = true;
    bool stepped_ = false;  // stepped since the last reset
    std::int64_t rowsAffected_ = 0;
    mutable std::vector<FieldType> types_;      // from declarations and the expressions' forms
    mutable std::optional<ColumnForms> forms_;
    mutable std::vector<CellRead> readKinds_;  // by columnType() as a derived driver answers it
};

class SqliteDriver : public Driver {
public:
    std::string name() const override { return "sqlite"; }
    // "DATABASE NAME" (or "PATH") is the file; ":memory:" when absent.
    std::shared_ptr<Connection> connect(const ParamList& params) override;
};

// Dates as Driver.h stores them: ISO text in a DATE column reads back as a date too.
bool ParseIsoDateTime(std::string_view text, core::DateTime& out);

}  // namespace db
