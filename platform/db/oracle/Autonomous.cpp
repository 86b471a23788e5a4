// Local functions called from SQL, and autonomous transactions (Engine.h says how they work).
#define SQLITE_ENABLE_SESSION 1
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include <sqlite3.h>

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
        for (int i = 1; i < argc; ++i) args.push_back(FromSqlite(argv[i]));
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

int onCommit(void* p) {
    // What the autonomous transactions committed is now committed with the rest.
    static_cast<Engine*>(p)->autonomousCommitted_.clear();
    return 0;
}

void onRollback(void* p) {
    auto* e = static_cast<Engine*>(p);
    for (auto& c : e->autonomousCommitted_) e->autonomousLost_.push_back(std::move(c));
    e->autonomousCommitted_.clear();
}

namespace {

int omit(void*, int, sqlite3_changeset_iter*) { return SQLITE_CHANGESET_OMIT; }

}  // namespace

void Engine::restoreAutonomous() {
    if (autonomousLost_.empty() && autonomousCommitted_.empty()) return;
    // What is put back is no autonomous transaction's new work.
    for (auto* a : autonomous_)
        if (a->session_) sqlite3session_enable(a->session_, 0);
    auto apply = [&](const std::string& changes) {
        // A change still in place (not undone) conflicts and is left as it is.
        sqlite3changeset_apply(db_, static_cast<int>(changes.size()), const_cast<char*>(changes.data()), nullptr, omit, nullptr);
    };
    std::vector<std::string> lost;
    lost.swap(autonomousLost_);
    bool inside = inTransaction();
    for (const auto& c : lost) apply(c);
    for (const auto& c : autonomousCommitted_) apply(c);
    // Put back inside a transaction, they wait for its end again; outside one, they are committed.
    if (inside)
        for (auto& c : lost) autonomousCommitted_.push_back(std::move(c));
    for (auto* a : autonomous_)
        if (a->session_) sqlite3session_enable(a->session_, 1);
}

Engine::Autonomous::Autonomous(Engine& engine) : engine_(engine) {
    if (engine_.autonomous_.size() >= 32) throw OraError(36, "maximum number of recursive SQL levels (32) exceeded");
    savepoint_ = "ORA_AUTONOMOUS" + std::to_string(engine_.autonomous_.size());
    engine_.exec(("SAVEPOINT " + savepoint_).c_str());
    ++engine_.blockDepth_;
    record();
    engine_.autonomous_.push_back(this);
}

void Engine::Autonomous::record() {
    if (session_) sqlite3session_delete(session_);
    session_ = nullptr;
    if (sqlite3session_create(engine_.db_, "main", &session_) != SQLITE_OK || sqlite3session_attach(session_, nullptr) != SQLITE_OK)
        throw OraError(600, "internal error code, arguments: [autonomous transaction]");
}

Engine::Autonomous::~Autonomous() {
    if (!ended_) {
        // Failing: its open work goes; what it committed stays.
        sqlite3_exec(engine_.db_, ("ROLLBACK TO " + savepoint_).c_str(), nullptr, nullptr, nullptr);
    }
    if (session_) sqlite3session_delete(session_);
    session_ = nullptr;
    engine_.autonomous_.pop_back();
    --engine_.blockDepth_;
    if (!ended_) {
        engine_.restoreAutonomous();
        sqlite3_exec(engine_.db_, ("RELEASE " + savepoint_).c_str(), nullptr, nullptr, nullptr);
    }
}

void Engine::Autonomous::commit() {
    if (!sqlite3session_isempty(session_)) {
        int n = 0;
        void* p = nullptr;
        if (sqlite3session_changeset(session_, &n, &p) != SQLITE_OK)
            throw OraError(600, "internal error code, arguments: [autonomous commit]");
        engine_.autonomousCommitted_.emplace_back(static_cast<const char*>(p), static_cast<std::size_t>(n));
        sqlite3_free(p);
    }
    // From here a ROLLBACK inside it undoes only what follows.
    engine_.exec(("RELEASE " + savepoint_ + "; SAVEPOINT " + savepoint_).c_str());
    record();
}

void Engine::Autonomous::rollback() {
    engine_.exec(("ROLLBACK TO " + savepoint_).c_str());
    record();
    engine_.restoreAutonomous();
}

void Engine::Autonomous::end() {
    ended_ = true;
    if (!sqlite3session_isempty(session_)) {
        sqlite3_exec(engine_.db_, ("ROLLBACK TO " + savepoint_).c_str(), nullptr, nullptr, nullptr);
        sqlite3session_enable(session_, 0);
        engine_.restoreAutonomous();
        sqlite3_exec(engine_.db_, ("RELEASE " + savepoint_).c_str(), nullptr, nullptr, nullptr);
        throw OraError(6519, "active autonomous transaction detected and rolled back");
    }
    engine_.exec(("RELEASE " + savepoint_).c_str());
}

}  // namespace db::oracle
