// Local functions called from SQL, and autonomous transactions (Engine.h says how they work).
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include <sqlite3.h>

#include <map>
#include <vector>

#include "platform/db/oracle/Engine.h"
#include "platform/db/oracle/Functions.h"
#include "platform/db/oracle/OraError.h"

namespace db::oracle {

void callLocalFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    auto* e = static_cast<Engine*>(sqlite3_user_data(ctx));
    try {
        if (argc < 1) throw OraError(6553, "PLS-306: wrong number or types of arguments in call to 'ORA_PLSQL_CALL'");
        auto it = e->localCalls_.find(sqlite3_value_int(argv[0]));
        if (it == e->localCalls_.end()) throw OraError(6550, "PLS-00231: function may not be used in SQL");
        Args args;
        for (int i = 1; i < argc; ++i) args.push_back(FromSqliteExact(argv[i]));  // PL/SQL keeps long numbers
        auto call = it->second;  // the call may declare or drop others
        SetResult(ctx, call(args));
    } catch (const std::exception& ex) {
        e->localCallError_ = std::current_exception();
        sqlite3_result_error(ctx, ex.what(), -1);
    }
}

int Engine::addLocalCall(std::function<core::Variant(Args&)> call) {
    if (nextLocalCall_ == 0)
        sqlite3_create_function_v2(db_, "ORA_PLSQL_CALL", -1, SQLITE_UTF8, this, callLocalFunction, nullptr, nullptr, nullptr);
    int id = ++nextLocalCall_;
    localCalls_[id] = std::move(call);
    return id;
}

void Engine::removeLocalCall(int id) { localCalls_.erase(id); }

std::exception_ptr Engine::takeLocalCallError() {
    std::exception_ptr e = localCallError_;
    localCallError_ = nullptr;
    return e;
}

// ---- autonomous transactions ----------------------------------------------------------------

// The rows an autonomous transaction changed, in order, with their values before and after.
struct ChangeLog {
    struct ValueFree {
        void operator()(sqlite3_value* v) const { sqlite3_value_free(v); }
    };
    using Value = std::unique_ptr<sqlite3_value, ValueFree>;
    struct Change {
        std::string table;
        int op = 0;  // SQLITE_INSERT, SQLITE_UPDATE, SQLITE_DELETE
        sqlite3_int64 oldKey = 0, newKey = 0;
        std::vector<Value> oldValues, newValues;
    };
    std::vector<Change> changes;
};

void onPreupdate(void* p, sqlite3* db, int op, const char* schema, const char* table, long long oldKey, long long newKey) {
    auto* e = static_cast<Engine*>(p);
    if (std::string_view(schema) != "main") return;  // the session's temporary tables are its own
    // The innermost one did it: an outer one that only called it has no work of its own.
    if (e->autonomous_.empty()) return;
    Engine::Autonomous* a = e->autonomous_.back();
    if (!a->recording_ || !a->log_) return;
    ChangeLog::Change c;
    c.table = table;
    c.op = op;
    c.oldKey = oldKey;
    c.newKey = newKey;
    int n = sqlite3_preupdate_count(db);
    for (int i = 0; i < n; ++i) {
        sqlite3_value* v = nullptr;
        if (op != SQLITE_INSERT && sqlite3_preupdate_old(db, i, &v) == SQLITE_OK) c.oldValues.emplace_back(sqlite3_value_dup(v));
        if (op != SQLITE_DELETE && sqlite3_preupdate_new(db, i, &v) == SQLITE_OK) c.newValues.emplace_back(sqlite3_value_dup(v));
    }
    a->log_->changes.push_back(std::move(c));
}

int onCommit(void* p) {
    // What the autonomous transactions committed is now committed with the rest.
    static_cast<Engine*>(p)->autonomousCommitted_.clear();
    static_cast<Engine*>(p)->forgetWriter();
    return 0;
}

void onRollback(void* p) {
    auto* e = static_cast<Engine*>(p);
    e->forgetWriter();
    for (auto& c : e->autonomousCommitted_) e->autonomousLost_.push_back(std::move(c));
    e->autonomousCommitted_.clear();
}

namespace {

// Puts the logged changes back in order. A change still in place, or whose row has changed
// since, is left as it is: an insert of a rowid that exists, an update or delete of a row that
// no longer holds the old values.
void apply(sqlite3* db, const ChangeLog& log) {
    std::map<std::string, std::vector<std::string>> columns;
    for (const auto& c : log.changes) {
        auto& cols = columns[c.table];
        if (cols.empty()) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info(?)", -1, &st, nullptr) == SQLITE_OK) {
                sqlite3_bind_text(st, 1, c.table.c_str(), -1, SQLITE_TRANSIENT);
                while (sqlite3_step(st) == SQLITE_ROW) cols.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            }
            sqlite3_finalize(st);
        }
        const auto& values = c.op == SQLITE_DELETE ? c.oldValues : c.newValues;
        if (cols.empty() || cols.size() != values.size() || (c.op == SQLITE_UPDATE && c.oldValues.size() != cols.size())) continue;
        std::string sql;
        std::vector<sqlite3_value*> binds;
        std::vector<sqlite3_int64> keys;
        auto matchOld = [&]() {
            std::string w = " WHERE rowid = ?";
            for (std::size_t i = 0; i < cols.size(); ++i) w += " AND " + QuotedIdentifier(cols[i]) + " IS ?";
            return w;
        };
        if (c.op == SQLITE_INSERT) {
            sql = "INSERT OR IGNORE INTO " + QuotedIdentifier(c.table) + " (rowid";
            for (const auto& col : cols) sql += ", " + QuotedIdentifier(col);
            sql += ") VALUES (?";
            for (std::size_t i = 0; i < cols.size(); ++i) sql += ", ?";
            sql += ")";
        } else if (c.op == SQLITE_DELETE) {
            sql = "DELETE FROM " + QuotedIdentifier(c.table) + matchOld();
        } else {
            sql = "UPDATE OR IGNORE " + QuotedIdentifier(c.table) + " SET rowid = ?";
            for (const auto& col : cols) sql += ", " + QuotedIdentifier(col) + " = ?";
            sql += matchOld();
        }
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            continue;
        }
        int at = 1;
        if (c.op != SQLITE_DELETE) {
            sqlite3_bind_int64(st, at++, c.newKey);
            for (const auto& v : c.newValues) sqlite3_bind_value(st, at++, v.get());
        }
        if (c.op != SQLITE_INSERT) {
            sqlite3_bind_int64(st, at++, c.oldKey);
            for (const auto& v : c.oldValues) sqlite3_bind_value(st, at++, v.get());
        }
        sqlite3_step(st);  // a constraint the row no longer meets: it stays out, as a conflict
        sqlite3_finalize(st);
    }
}

}  // namespace

void Engine::restoreAutonomous() {
    if (autonomousLost_.empty() && autonomousCommitted_.empty()) return;
    // What is put back is no autonomous transaction's new work.
    std::vector<bool> recording;
    for (auto* a : autonomous_) {
        recording.push_back(a->recording_);
        a->recording_ = false;
    }
    std::vector<std::shared_ptr<ChangeLog>> lost;
    lost.swap(autonomousLost_);
    bool inside = inTransaction();
    for (const auto& c : lost) apply(db_, *c);
    for (const auto& c : autonomousCommitted_) apply(db_, *c);
    // Put back inside a transaction, they wait for its end again; outside one, they are committed.
    if (inside)
        for (auto& c : lost) autonomousCommitted_.push_back(std::move(c));
    for (std::size_t i = 0; i < autonomous_.size(); ++i) autonomous_[i]->recording_ = recording[i];
}

Engine::Autonomous::Autonomous(Engine& engine) : engine_(engine) {
    if (engine_.autonomous_.size() >= 32) throw OraError(36, "maximum number of recursive SQL levels (32) exceeded");
    savepoint_ = "ORA_AUTONOMOUS" + std::to_string(engine_.autonomous_.size());
    engine_.exec(("SAVEPOINT " + savepoint_).c_str());
    ++engine_.blockDepth_;
    record();
    // The hook is there only while an autonomous transaction runs: other writes pay nothing.
    if (engine_.autonomous_.empty()) sqlite3_preupdate_hook(engine_.db_, onPreupdate, &engine_);
    engine_.autonomous_.push_back(this);
}

void Engine::Autonomous::record() { log_ = std::make_shared<ChangeLog>(); }

Engine::Autonomous::~Autonomous() {
    if (!ended_) {
        // Failing: its open work goes; what it committed stays.
        recording_ = false;
        sqlite3_exec(engine_.db_, ("ROLLBACK TO " + savepoint_).c_str(), nullptr, nullptr, nullptr);
    }
    log_.reset();
    engine_.autonomous_.pop_back();
    if (engine_.autonomous_.empty()) sqlite3_preupdate_hook(engine_.db_, nullptr, nullptr);
    --engine_.blockDepth_;
    if (!ended_) {
        engine_.restoreAutonomous();
        sqlite3_exec(engine_.db_, ("RELEASE " + savepoint_).c_str(), nullptr, nullptr, nullptr);
    }
}

void Engine::Autonomous::commit() {
    if (!log_->changes.empty()) engine_.autonomousCommitted_.push_back(log_);
    // From here a ROLLBACK inside it undoes only what follows.
    engine_.exec(("RELEASE " + savepoint_ + "; SAVEPOINT " + savepoint_).c_str());
    record();
}

void Engine::Autonomous::rollback() {
    recording_ = false;
    engine_.exec(("ROLLBACK TO " + savepoint_).c_str());
    recording_ = true;
    record();
    engine_.restoreAutonomous();
}

void Engine::Autonomous::end() {
    ended_ = true;
    if (!log_->changes.empty()) {
        recording_ = false;
        sqlite3_exec(engine_.db_, ("ROLLBACK TO " + savepoint_).c_str(), nullptr, nullptr, nullptr);
        engine_.restoreAutonomous();
        sqlite3_exec(engine_.db_, ("RELEASE " + savepoint_).c_str(), nullptr, nullptr, nullptr);
        throw OraError(6519, "active autonomous transaction detected and rolled back");
    }
    engine_.exec(("RELEASE " + savepoint_).c_str());
}

}  // namespace db::oracle
