// The "odbc" driver: a company's database server through unixODBC and the server vendor's ODBC
// driver. Statements go to the server as written (Oracle SQL and PL/SQL blocks, no
// translation); only the layer's ":NAME" binds are turned into the positional markers ODBC
// knows, once per prepared statement, each marker bound to its name's one value.
//
// Values: NUMBER travels as decimal text both ways, so no amount ever passes through a double;
// DATE and TIMESTAMP carry the time of day; a column's type comes from the server's description
// of the result. Errors become core::DatabaseError: the ORA code when the server's text holds
// one (Oracle's driver reports "ORA-nnnnn: ..." with the code as its native error), else the
// driver's native code with its text; a lost connection is ORA-03113 and stays lost.
//
// Connection parameters: "ODBC" (a connection string "DSN=...;..." or "Driver=...;...", or a
// bare data source name), else "SERVER NAME"; "USER NAME" and "PASSWORD" are added as UID and
// PWD when the string does not give them (the password is handed to the driver, never kept);
// "QUERY TIMEOUT": the session's time limit in seconds. A server that stops answering is
// bounded too: "LOGIN TIMEOUT" for the connect (15 s), the session's limit and 2 s more for a
// statement (300 s without one), "COMMIT TIMEOUT" for a commit or rollback (30 s); past it the
// connection is cut and the call fails with ORA-03156 (ORA-12170 for the connect), nothing
// reported saved. "0" turns the connect or commit limit off.
#pragma once
#include <atomic>
#include <memory>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/db/Driver.h"
#include "platform/db/OdbcWatchdog.h"
#include "platform/db/SqlText.h"

namespace db {

class OdbcStatement;

class OdbcConnection : public Connection {
public:
    // Connects with a full ODBC connection string; throws core::DatabaseError when the server
    // or the driver refuses.
    explicit OdbcConnection(const std::string& connectionString,
                            std::chrono::seconds loginLimit = std::chrono::seconds(15));
    ~OdbcConnection() override;

    std::string driverName() const override { return "odbc"; }
    void begin() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override { return inTransaction_; }
    // SQLCancel on the statement running now (callable from another thread); it fails with
    // ORA-01013.
    void cancel() override;

    // The longest one statement may run (the server's query time-out, whole seconds, rounded
    // up); past it the statement fails with ORA-02393. Zero: no limit.
    void setTimeLimit(std::chrono::milliseconds limit) { timeLimit_ = limit; }
    std::chrono::milliseconds timeLimit() const { return timeLimit_; }
    // How long a call waits on a server that gives no answer at all before the connection is
    // cut: a statement without a session limit, and a commit or rollback. Zero: no end.
    void setWaitLimits(std::chrono::milliseconds statement, std::chrono::milliseconds commit) {
        statementWait_ = statement;
        commitWait_ = commit;
    }

    // The server's product name as the driver reports it ("PostgreSQL", "Oracle").
    std::string serverName() const;
    bool lost() const { return lost_; }

    void* handle() const { return dbc_; }

    // What the server's driver lets SQLGetData do (SQL_GETDATA_EXTENSIONS), asked once.
    unsigned getDataExtensions();
    // Whether the driver positions on a row of a fetched block (SQLSetPos, SQL_POSITION) on a
    // forward-only cursor: found on the first result that needs it.
    enum class Positioning { Unknown, Yes, No };
    Positioning positioning() const { return positioning_; }
    void setPositioning(Positioning p) { positioning_ = p; }

    // The error the last call on `handle` (of `handleType`) left, as described above; marks
    // the connection lost when it is.
    core::DatabaseError error(short handleType, void* handle);
    // Throws when the connection was lost before: nothing more goes to the server then.
    void checkAlive() const;

protected:
    std::unique_ptr<Statement> createStatement(const std::string& sql) override;

private:
    friend class OdbcStatement;
    void setAutoCommit(bool on);
    // The statement running now, for cancel(); guarded so it is not freed while cancelled.
    void startRunning(void* stmt);
    void stopRunning();
    // A call that waits on the server, under the watchdog: `what` names it in the error when
    // its limit passes.
    void startWaiting(std::chrono::milliseconds limit, const char* what);
    void stopWaiting();
    std::chrono::milliseconds statementWait() const;

    void* dbc_ = nullptr;
    // False once the connection is gone: disconnecting freed its statements' handles, so a
    // statement borrowed past that must not free its own again.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool inTransaction_ = false;
    bool lost_ = false;
    std::chrono::milliseconds timeLimit_{0};
    std::chrono::milliseconds statementWait_{std::chrono::seconds(300)};
    std::chrono::milliseconds commitWait_{std::chrono::seconds(30)};
    OdbcWatchdog watchdog_;
    std::chrono::milliseconds waitingLimit_{0};
    const char* waitingFor_ = "";
    bool timedOut_ = false;  // the last call's limit passed: its error says so
    long getDataExtensions_ = -1;
    Positioning positioning_ = Positioning::Unknown;
    std::mutex runningMutex_;
    void* running_ = nullptr;
    std::atomic<bool> cancelled_{false};
    std::chrono::steady_clock::time_point started_{};
};

class OdbcStatement : public Statement {
public:
    OdbcStatement(OdbcConnection& connection, std::string sql);
    ~OdbcStatement() override;

    const std::vector<std::string>& paramNames() const override { return names_; }
    void bind(std::string_view name, const core::Variant& value) override;
    void bindBlob(std::string_view name, std::string_view bytes) override;
    void clearBindings() override;
    void execute() override;
    bool next() override;
    std::int64_t rowsAffected() const override { return rowsAffected_; }
    int columnCount() const override { return static_cast<int>(columns_.size()); }
    std::string columnName(int index) const override { return columns_.at(index).name; }
    std::string columnDeclType(int index) const override { return columns_.at(index).decl; }
    FieldType columnType(int index) const override { return columns_.at(index).type; }
    core::Variant column(int index) const override;
    void readColumn(int index, core::Variant& out) const override;
    void readRow(core::Variant* out) const override;
    bool columnIsNull(int index) const override;
    // OUT and IN OUT binds go to the server as output parameters (SQL_PARAM_OUTPUT /
    // SQL_PARAM_INPUT_OUTPUT); what the call gave back is read after execute(): numbers as
    // decimal text (exact), dates with their time, text up to PL/SQL's 32767 bytes, NULL.
    void bindOutput(std::string_view name, FieldType type, bool input) override;
    std::optional<core::Variant> outValue(std::string_view name) const override;

    // The text sent to the server: each bind replaced by "?".
    const std::string& serverSql() const { return serverSql_; }

    struct Column {
        std::string name;
        std::string decl;  // as the server describes it, in Oracle's words ("NUMBER(15,2)")
        FieldType type = FieldType::Unknown;
        short sqlType = 0;
        std::uint64_t size = 0;
        short scale = 0;
        short readAs = 0;  // the C type the cell is fetched as
        // Read with SQLGetData row by row (long text, blobs, unknown sizes), not bound.
        bool late = false;
        // Bound buffers of a block fetch: `width` bytes a row, and each row's indicator.
        std::size_t width = 0;
        std::vector<char> data;
        std::vector<long> indicators;
    };

    // One bind name's value, in the form the driver reads at execute.
    struct Value {
        short cType = 0;
        short sqlType = 0;
        std::uint64_t size = 0;
        short scale = 0;
        std::int64_t integer = 0;
        double real = 0;
        std::string bytes;                  // text, decimal text or blob
        alignas(8) unsigned char stamp[16] = {};  // SQL_TIMESTAMP_STRUCT
        long length = 0;                    // the SQLLEN indicator
        bool set = false;
        short direction = 1;                // SQL_PARAM_INPUT, _OUTPUT or _INPUT_OUTPUT
    };

private:
    int indexOf(std::string_view name) const;
    void closeCursor();
    void describe();
    void loadRow();
    void readLate(size_t index);
    void bindColumns();
    void setRowset(unsigned long rows);
    void readOutputs();
    void convert(const Column& c, const char* data, long indicator, core::Variant& out) const;
    [[noreturn]] void fail(const char* what);

    OdbcConnection* connection_;
    std::shared_ptr<bool> connectionAlive_;
    void* stmt_ = nullptr;
    std::vector<std::string> names_;
    std::string serverSql_;
    std::vector<int> markers_;
    std::vector<Value> values_;
    std::vector<std::optional<core::Variant>> outs_;  // each name's value after execute()
    std::vector<Column> columns_;
    // Rows come a block at a time into buffers bound once per result shape; the columns that
    // cannot be bound are read into row_ for the current row, as is a bound text that did not
    // fit its buffer. fromRow_: the current row's cell of that column is in row_.
    std::vector<core::Variant> row_;
    std::vector<char> fromRow_;
    std::vector<unsigned short> status_;  // each fetched row's SQL_ROW_* status
    bool late_ = false;                   // some column is read row by row
    bool overflowed_ = false;             // fromRow_ holds a bound column of this block
    bool withInfo_ = false;               // the block's fetch warned (cut text, a row's error)
    unsigned long blockRows_ = 1;         // the most rows a fetch may bring for this shape
    unsigned long rowset_ = 1;            // SQL_ATTR_ROW_ARRAY_SIZE as set now
    unsigned long fetched_ = 0;           // rows in the block
    unsigned long position_ = 0;          // the current row's index in it
    unsigned long errorRow_ = 0;          // a row of the block the driver could not give
    std::optional<core::DatabaseError> rowError_;
    std::string buffer_;
    bool cursorOpen_ = false;
    bool described_ = false;
    std::int64_t rowsAffected_ = 0;
    long timeoutSet_ = 0;  // the query time-out the statement handle carries, in seconds
};

class OdbcDriver : public Driver {
public:
    std::string name() const override { return "odbc"; }
    std::shared_ptr<Connection> connect(const ParamList& params) override;
};

// The connection string the driver connects with: the data source ("DSN=name" for a bare
// name), then UID and PWD from the user and password unless the string names them. Values
// are braced so a ';' in a password cannot add a keyword.
std::string OdbcConnectionString(const ParamList& params);

// The text with "?" markers for the layer's binds (read as ParseSqlParams reads them: outside
// quotes and comments, "::" a literal colon); markers receives each one's index in `names`
// (ParseSqlParams' names of the same text) in order.
std::string OdbcMarkers(std::string_view sql, const std::vector<std::string>& names, std::vector<int>& markers);

// An exact decimal read from the server's text: an integer when it has no fraction (and fits),
// else core::Currency when four decimals hold it, else a double.
core::Variant OdbcDecimal(std::string_view text);

}  // namespace db
