// One embedded-database session on a SQLite connection: the Oracle built-ins and the server's
// routines registered on it, the translation cache, sequences, session state, and the runner
// for every kind of Oracle statement (queries, DML, MERGE, DDL, PL/SQL blocks, COMMIT ...).
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>
#include "platform/core/Exceptions.h"
#include "platform/core/Variant.h"
#include "platform/db/oracle/Routines.h"
#include "platform/db/oracle/Session.h"
#include "platform/db/oracle/Translator.h"

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_context;
struct sqlite3_value;

namespace db::oracle {

struct Block;
struct TriggerRow;
struct TriggerDef;
struct StoredRoutine;
struct ChangeLog;

// Named binds, names upper case without the colon. A block's assignments to a bind are
// written back here (OUT binds).
using Binds = std::map<std::string, core::Variant, std::less<>>;

struct Result {
    std::vector<std::string> columns;
    std::vector<bool> dateColumns;
    Rows rows;
    std::int64_t rowsAffected = 0;
    bool isQuery = false;
};

class Engine {
public:
    // Adopts `db` (not owned) and registers the built-ins and the server's routines on it.
    explicit Engine(sqlite3* db, std::shared_ptr<Session> session = nullptr);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    sqlite3* handle() const { return db_; }
    Session& session() { return *session_; }
    const Session& session() const { return *session_; }

    // The translation of an Oracle statement, cached by its text.
    std::shared_ptr<const Translation> translate(const std::string& sql);
    // A parsed anonymous block, cached by its text.
    std::shared_ptr<const Block> parseBlock(const std::string& sql);

    // Runs any Oracle statement with its binds and returns its rows (queries) or the rows it
    // changed. Errors are core::DatabaseError with the Oracle number and "ORA-nnnnn: text".
    Result run(const std::string& sql, Binds& binds);
    Result run(const std::string& sql);
    // The first column of the first row, Null without rows.
    core::Variant value(const std::string& sql, Binds binds = {});

    // Runs a parsed block with statement-level atomicity: on failure nothing it did since its
    // start (or its last COMMIT) remains. Returns SQL%ROWCOUNT of its last statement.
    // `keepOnError`: a failure leaves what the block did (a stored procedure whose caller may
    // handle its exception: Oracle does not undo the subprogram's changes).
    std::int64_t runBlock(const Block& block, const std::string& tag, Binds& binds, TriggerRow* trigger = nullptr,
                          bool keepOnError = false);
    // Runs a trigger's body for one row (or once, for a statement trigger).
    void runTrigger(const Block& block, const std::string& tag, TriggerRow& row);

    // Local functions of a running block, called from the SQL its expressions become by a
    // number (ORA_PLSQL_CALL(n, args...)); the error one raised, kept whole for the block.
    int addLocalCall(std::function<core::Variant(Args&)> call);
    void removeLocalCall(int id);
    std::exception_ptr takeLocalCallError();

    // PRAGMA AUTONOMOUS_TRANSACTION: the work from its start to each COMMIT inside it is
    // committed on its own, whatever the caller's transaction does afterwards. One connection
    // writes at a time, so it runs on the caller's connection: a savepoint undoes what it leaves
    // (ROLLBACK inside it), and what it commits is recorded row by row (SQLite's pre-update hook,
    // rows by their rowid, so tables without a primary key too) and put back whenever the
    // caller's rollback (whole, to a savepoint, or of a failed statement) takes it away; once
    // the caller's transaction ends, it stays. So it never waits for the caller's write lock.
    class Autonomous {
    public:
        explicit Autonomous(Engine& engine);
        ~Autonomous();
        Autonomous(const Autonomous&) = delete;
        Autonomous& operator=(const Autonomous&) = delete;
        void commit();
        void rollback();
        // Its normal end: ORA-06519 (and its open work undone) when it did not commit or roll back.
        void end();

    private:
        friend class Engine;
        friend void onPreupdate(void*, sqlite3*, int, const char*, const char*, long long, long long);
        void record();
        Engine& engine_;
        std::string savepoint_;
        std::shared_ptr<ChangeLog> log_;  // its changes since its start or last COMMIT
        bool recording_ = true;
        bool ended_ = false;
    };
    // The autonomous transaction running now (innermost), null outside one.
    Autonomous* autonomous() { return autonomous_.empty() ? nullptr : autonomous_.back(); }
    // After any rollback: the autonomous transactions' commits it took away are put back.
    void restoreAutonomous();

    // Whether an INSERT, UPDATE or DELETE writes a table that has triggers (the engine then runs
    // it row by row, firing them).
    bool firesTriggers(const Translation& tr);
    // After a rollback: the triggers and stored routines are read again from the catalog.
    void forgetTriggers() {
        triggersLoaded_ = false;
        routinesLoaded_ = false;
    }

    // Stored procedures and functions (CREATE [OR REPLACE] PROCEDURE / FUNCTION): the one a call
    // names ("ORVEK_VEN.GRAVA_LOG", or bare: the session user's schema), null when none; and a
    // call of one, its OUT arguments written back into `args`. A function gives its result.
    std::shared_ptr<const StoredRoutine> storedRoutine(const std::string& name);
    // `fromBlock`: called by a PL/SQL statement, whose block may handle its exception (the
    // routine's changes then stay, as Oracle keeps them).
    core::Variant callStored(const StoredRoutine& routine, Args& args, bool fromBlock = false);
    // The table (stored name) a DML statement writes, and whether it has triggers now.
    std::string dmlTable(const Translation& tr) const;
    bool hasTriggers(const std::string& storedTable) { return !triggersOn(storedTable).empty(); }
    // A DML statement refused by a constraint (SQLite's extended code and message; `st` the
    // statement, its binds still on it): the row count of an UPDATE run again with its unique
    // keys checked at the statement's end, or else the error naming the constraint, thrown.
    std::int64_t afterConstraintFailure(const Translation& tr, sqlite3_stmt* st, const Binds& binds, int ext, const std::string& msg);

    // A statement compiled once per SQLite text and reused; `busy` ones are never handed out
    // twice (a server routine may run SQL while an outer statement steps).
    sqlite3_stmt* acquire(const std::string& sqliteSql);
    std::int64_t othersDataVersion();
    void release(sqlite3_stmt* stmt);

    // Cancels the statement or block running on this session (ORA-01013); callable from any
    // thread (the UI's) and from a signal handler. Without one running, it does nothing.
    void cancel();
    // The longest one call (statement or block, with everything it runs) may take; zero: no
    // limit. Past it the call fails with ORA-02393.
    void setTimeLimit(std::chrono::milliseconds limit) { timeLimit_ = limit; }
    // Throws the error of a cancelled or overlong call; loops that run no SQL call it.
    void checkInterrupt();
    // Marks the start and the end of a call (nested ones count) and of a driver statement
    // from its execute to its last row.
    void beginCall();
    void endCall();
    void beginStatement();
    void endStatement();

    // Takes the write lock before a statement that writes or locks rows (DML, SELECT ... FOR
    // UPDATE) inside a transaction, waiting as the statement says or the session's lock wait;
    // an error names the table waited for. `oracleSql` is the statement as written.
    void lockFor(const Translation& tr, const std::string& oracleSql);
    // The error of a statement that waited `waitMs` (negative: the session's wait) in vain.
    core::DatabaseError lockTimeout(const Translation& tr, const std::string& oracleSql, int waitMs = -1) const;
    // The lock wait: the session's setting, applied to the connection.
    void setLockWait(int milliseconds);
    // One writer at a time per file: after each statement a session that holds the file's
    // write lock is noted as the file's writer (in this process), and forgotten when its
    // transaction ends, so a lock error can say who is writing.
    void noteWriter();
    void forgetWriter();

    // Empties the session's temporary tables of ON COMMIT DELETE ROWS (after a commit or rollback).
    void clearTemporaryRows();

    // Transactions as the session sees them.
    bool inTransaction() const;
    void begin();  // a transaction until COMMIT or ROLLBACK, when none is open
    void commit();
    void rollback();
    // SAVEPOINT name / ROLLBACK TO name: ORA-01086 when the transaction has no such savepoint.
    void savepoint(const std::string& name);
    void rollbackTo(const std::string& name);

    // Declared type of a column ("NUMBER(15,2)"), empty when unknown; for %TYPE and implicit
    // conversions. `table` in Oracle form ("ORVEK_VEN.PEDIDO").
    std::string columnType(const std::string& table, const std::string& column);
    // The column that is a stored table's row id (an INTEGER key of one column, no default),
    // upper case; empty when it has none.
    std::string rowidKey(const std::string& table);
    // The columns of a table in their order (empty when there is no such table).
    std::vector<std::string> columns(const std::string& table);

    // Creates the engine's own bookkeeping tables (sequences, roles, DUAL) when missing.
    static void InstallCatalog(sqlite3* db);

    // From here on the session is an ordinary user's: the catalog of users and roles is out of
    // reach of its SQL (ORA-00942), it changes only its own password (ALTER USER ... IDENTIFIED
    // BY) and creates or drops no user. The file owner's session (no user) and ORVEK administer.
    void protectCatalog();
    // The logged-in user's schema (its name), empty for the file owner's session.
    std::string userSchema() const { return catalogProtected_ ? session_->user : std::string(); }
    // A statement of the engine's own on its catalog (SQLite text), past the protection; never
    // cached, so no session's SQL reuses it.
    Result catalogRun(const std::string& sqliteSql, const Binds& binds);

private:
    friend class Interpreter;
    void registerRoutines();
    Result runStatement(const std::string& sql, Binds& binds, bool exactNumbers = false);
    // `wholeStatement`: the statement as the session gave it (not a row of it run by triggers).
    // `exactNumbers`: long numbers in the rows stay long (FromSqliteExact), for PL/SQL.
    Result runQueryOrDml(const Translation& tr, const Binds& binds, bool wholeStatement = false, bool exactNumbers = false);
    // Constraint errors naming the constraint as Oracle does (ConstraintErrors.cpp); `st` is the
    // statement that failed, reset.
    core::DatabaseError constraintError(const Translation& tr, sqlite3_stmt* st, int ext, const std::string& msg);
    std::string uniqueConstraintName(int ext, const std::string& msg);
    core::DatabaseError foreignKeyError(const Translation& tr, sqlite3_stmt* st);
    // The foreign key a row of `tables` breaks now ("OWNER.NAME" and the child table), empty when none.
    std::pair<std::string, std::string> brokenForeignKey(const std::vector<std::string>& tables);
    std::string createTableText(const std::string& stored);
    // An UPDATE refused for a duplicate key run again with the key checked at the statement's
    // end, as Oracle checks it (UniqueAtEnd.cpp): its row count, none where that is not sound.
    std::optional<std::int64_t> updateAtStatementEnd(const Translation& tr, const Binds& binds);
    Result runDdl(const Translation& tr, const std::string& sql);
    void createSequence(const std::string& sql);
    void uniqueWithNulls(const std::string& sqliteSql);
    bool createTemporaryTable(const std::string& sql);
    bool createTemporaryIndex(const std::string& sql);
    void installTemporaryTables();
    void alterSession(const std::string& sql);
    void setRole(const std::string& sql);
    void manageUser(const std::string& sql);
    friend int authorizeCatalog(void*, int, const char*, const char*, const char*, const char*);
    void exec(const char* sql);
    // Triggers: CREATE [OR REPLACE] TRIGGER and DROP TRIGGER (false: not such a statement), the
    // triggers of a table (stored name) as the catalog holds them now, and a DML statement run
    // row by row through them.
    bool createTrigger(const std::string& sql);
    bool dropTrigger(const std::string& sql);
    bool createRoutine(const std::string& sql);
    bool dropRoutine(const std::string& sql);
    void loadRoutines();
    friend void callStoredFunction(::sqlite3_context*, int, ::sqlite3_value**);
    const std::vector<std::shared_ptr<const TriggerDef>>& triggersOn(const std::string& storedTable);
    Result runTriggered(const Translation& tr, const std::string& sql, Binds& binds,
                        const std::vector<std::shared_ptr<const TriggerDef>>& triggers);
    // Set by the PL/SQL interpreter for the next statement it runs (taken by run()):
    // that statement's rows keep their long numbers.
    bool exactNumbers_ = false;
    std::map<int, std::function<core::Variant(Args&)>> localCalls_;
    int nextLocalCall_ = 0;
    std::exception_ptr localCallError_;
    std::vector<Autonomous*> autonomous_;
    std::vector<std::shared_ptr<ChangeLog>> autonomousCommitted_;  // until the transaction ends
    std::string file_;            // the database file, empty in memory
    bool writerNoted_ = false;    // noted as the file's writer
    std::vector<std::shared_ptr<ChangeLog>> autonomousLost_;       // taken away by a whole rollback
    friend void onPreupdate(void*, sqlite3*, int, const char*, const char*, long long, long long);
    friend int onCommit(void*);
    friend void onRollback(void*);
    friend void callLocalFunction(::sqlite3_context*, int, ::sqlite3_value**);
    std::map<std::string, std::vector<std::shared_ptr<const TriggerDef>>> triggers_;
    std::uint64_t triggersVersion_ = 0;
    std::int64_t triggersOthersVersion_ = 0;  // other connections' commits when last read
    bool triggersLoaded_ = false;
    int triggerDepth_ = 0;
    // Tables a row trigger fires for (stored names), with the autonomous transactions open
    // then: a statement of the trigger that reads or writes one raises ORA-04091 (one of an
    // autonomous transaction begun inside the trigger may).
    std::vector<std::pair<std::string, std::size_t>> mutating_;
    void checkMutating(const Translation& tr) const;
    std::map<std::string, std::shared_ptr<const StoredRoutine>> routines_;
    std::uint64_t routinesVersion_ = 0;
    bool routinesLoaded_ = false;
    std::map<std::string, std::shared_ptr<const StoredRoutine>> sqlFunctions_;  // registered: stored name -> routine

    sqlite3* db_;
    std::shared_ptr<Session> session_;
    std::unordered_map<std::string, std::shared_ptr<const Translation>> translations_;
    std::unordered_map<std::string, std::shared_ptr<const Block>> blocks_;
    struct Cached {
        sqlite3_stmt* stmt;
        bool busy;
    };
    std::unordered_multimap<std::string, Cached> statements_;
    std::map<std::string, std::string> columnTypes_;
    std::map<std::string, std::vector<std::string>> columns_;
    std::map<std::string, std::string> rowidKeys_;
    std::string schemaText(const std::string& stored);
    int blockDepth_ = 0;
    std::vector<std::string> deleteOnCommit_;  // temporary tables ON COMMIT DELETE ROWS
    void startFresh();
    std::atomic<int> callDepth_{0};
    std::atomic<int> openStatements_{0};
    std::atomic<bool> cancelled_{false};
    std::chrono::milliseconds timeLimit_{0};
    std::chrono::steady_clock::time_point deadline_{};
    std::size_t translationBytes_ = 0;
    bool catalogProtected_ = false;
    int catalogAccess_ = 0;
};

// The stored form of a role or user password (ORA_ROLE, ORA_USER): never the secret itself,
// a salted, slow hash (PBKDF2-HMAC-SHA256).
std::string PasswordHash(const std::string& password);
bool PasswordMatches(const std::string& stored, const std::string& password);
// A user's password as the login dialogs send it, in lower case: stored and compared so, a
// password typed with capitals logs in through every dialog alike.
std::string UserPassword(const std::string& typed);
std::string UserPasswordHash(const std::string& typed);
bool UserPasswordMatches(const std::string& stored, const std::string& typed);

// Binds `binds` to `stmt` by name; binds the statement has no use for are ignored, a missing
// one is NULL.
void BindAll(sqlite3_stmt* stmt, const Binds& binds);

}  // namespace db::oracle
