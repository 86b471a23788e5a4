#include "platform/db/oracle/StoredRoutines.h"

#include <sqlite3.h>
#include <vector>
#include "platform/db/oracle/Engine.h"
#include "platform/db/oracle/Functions.h"
#include "platform/db/oracle/OraError.h"
#include "platform/db/oracle/Translator.h"

namespace db::oracle {
namespace {

constexpr const char* kRoutineTable =
    "CREATE TABLE IF NOT EXISTS ORA_ROUTINE (NAME TEXT PRIMARY KEY, KIND TEXT NOT NULL, SOURCE TEXT NOT NULL)";

// Where PROCEDURE or FUNCTION stands in "verb [OR REPLACE] [EDITIONABLE] {PROCEDURE | FUNCTION}",
// 0 when the statement is none of these.
std::size_t kindAt(const std::vector<Token>& t, const std::vector<std::size_t>& sig, const char* verb) {
    if (sig.size() < 3 || !t[sig[0]].is(verb)) return 0;
    std::size_t k = 1;
    if (t[sig[k]].is("OR") && t[sig[k + 1]].is("REPLACE")) k += 2;
    if (k < sig.size() && (t[sig[k]].is("EDITIONABLE") || t[sig[k]].is("NONEDITIONABLE"))) ++k;
    if (k + 1 < sig.size() && (t[sig[k]].is("PROCEDURE") || t[sig[k]].is("FUNCTION"))) return k;
    return 0;
}

// [schema.]name at sig[k]: the qualified name (a bare one in `schema`), k moved past it.
std::string qualifiedAt(const std::vector<Token>& t, const std::vector<std::size_t>& sig, std::size_t& k, const std::string& schema,
                        std::string& bare) {
    if (k >= sig.size() || !isNameToken(t[sig[k]])) throw OraError(6550, "PLS-00103: Encountered the symbol \"" +
                                                                          (k < sig.size() ? t[sig[k]].text : std::string("end-of-file")) + "\"");
    bare = t[sig[k]].name();
    std::string owner = schema;
    if (k + 2 < sig.size() && t[sig[k + 1]].isSymbol(".") && isNameToken(t[sig[k + 2]])) {
        owner = bare;
        bare = t[sig[k + 2]].name();
        k += 2;
    }
    ++k;
    return owner + "." + bare;
}

// The parsed form of a stored routine from its CREATE statement.
std::shared_ptr<StoredRoutine> parseRoutine(const std::string& sql, const std::string& schema) {
    auto t = Tokenize(sql);
    auto sig = significantTokens(t);
    std::size_t k = kindAt(t, sig, "CREATE");
    auto r = std::make_shared<StoredRoutine>();
    r->source = sql;
    r->function = t[sig[k]].is("FUNCTION");
    std::size_t n = k + 1;
    std::string bare;
    r->name = qualifiedAt(t, sig, n, schema, bare);
    // The rest as a block would declare it: the name alone, AUTHID left out (a call runs with
    // the caller's rights, the only rights a session of the file has).
    std::string decl = std::string(r->function ? "FUNCTION " : "PROCEDURE ") + bare + " ";
    std::size_t from = n < sig.size() ? sig[n] : t.size();
    std::size_t end = t.size();
    // A script's closing "/" is no part of it.
    if (!sig.empty() && t[sig.back()].isSymbol("/")) end = sig.back();
    for (std::size_t i = from; i < end; ++i) {
        if (t[i].is("AUTHID")) {
            std::size_t w = NextSig(t, i + 1);
            if (w < end) i = w;
            continue;
        }
        decl += t[i].text;
    }
    std::size_t last = PrevSig(t, end);
    if (last == std::string::npos || !t[last].isSymbol(";")) decl += ";";
    r->decl = decl;
    try {
        auto block = ParseBlock(Tokenize("DECLARE " + decl + " BEGIN NULL; END;"), r->name);
        if (block->decls.size() != 1 || !block->decls[0].subprogram || !block->decls[0].subprogram->body)
            throw OraError(6550, "PLS-00103: Encountered the symbol \";\"");
        r->sub = block->decls[0].subprogram;
    } catch (const core::DatabaseError& e) {
        r->error = e.message();
    }
    return r;
}

struct SqlFunction {
    Engine* engine;
    std::string name;  // qualified
};

void freeSqlFunction(void* p) { delete static_cast<SqlFunction*>(p); }

std::string upperName(const std::string& name) {
    std::string out;
    for (char c : name) out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    return out;
}

}  // namespace

// A stored function called from SQL.
void callStoredFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    auto* f = static_cast<SqlFunction*>(sqlite3_user_data(ctx));
    Engine& e = *f->engine;
    bool inBlock = e.blockDepth_ > 0;
    try {
        auto r = e.storedRoutine(f->name);
        if (!r || !r->function) throw OraError(904, "\"" + f->name + "\": invalid identifier");
        if (!r->sub) throw OraError(6575, "Package or function " + r->name.substr(r->name.find('.') + 1) + " is in an invalid state");
        Args args;
        for (int i = 0; i < argc; ++i) args.push_back(FromSqliteExact(argv[i]));  // PL/SQL keeps long numbers
        SetResult(ctx, e.callStored(*r, args));
    } catch (const std::exception& ex) {
        // A block calling it gets the exception itself (a user-defined one keeps its name).
        if (inBlock) e.localCallError_ = std::current_exception();
        sqlite3_result_error(ctx, ex.what(), -1);
    }
}

bool Engine::createRoutine(const std::string& sql) {
    auto t = Tokenize(sql);
    auto sig = significantTokens(t);
    std::size_t k = kindAt(t, sig, "CREATE");
    if (k == 0) return false;
    bool replace = t[sig[1]].is("OR");
    auto r = parseRoutine(sql, session_->user);
    std::string schema = r->name.substr(0, r->name.find('.'));
    // A routine runs in every session that calls it: an ordinary user makes them in its own
    // schema only.
    if (catalogProtected_ && session_->user != "ORVEK" && schema != userSchema()) throw OraError(1031, "insufficient privileges");
    if (!IsSchema(schema) && schema != session_->user) throw OraError(1918, "user '" + schema + "' does not exist");
    catalogRun(kRoutineTable, {});
    Binds n{{"N", r->name}};
    Result old = catalogRun("SELECT KIND FROM ORA_ROUTINE WHERE NAME = :N", n);
    if (!old.rows.empty() && !replace) throw OraError(955, "name is already used by an existing object");
    // A table or view of that name: every statement naming it would call the routine instead.
    if (!columns(r->name).empty()) throw OraError(955, "name is already used by an existing object");
    std::string kind = r->function ? "FUNCTION" : "PROCEDURE";
    if (!old.rows.empty() && old.rows[0][0].toString() != kind) throw OraError(955, "name is already used by an existing object");
    catalogRun("INSERT OR REPLACE INTO ORA_ROUTINE (NAME, KIND, SOURCE) VALUES (:N, :K, :S)", {{"N", r->name}, {"K", kind}, {"S", sql}});
    routinesLoaded_ = false;
    translations_.clear();
    blocks_.clear();
    // Kept even when it does not compile, as Oracle keeps it (invalid until replaced).
    if (r->sub) {
        try {
            CheckBlock(*this, *ParseBlock(Tokenize("DECLARE " + r->decl + " BEGIN NULL; END;"), r->name), "DECLARE " + r->decl);
        } catch (const core::DatabaseError& e) {
            r->error = e.message();
        }
    }
    if (!r->sub || !r->error.empty()) throw OraError(24344, "success with compilation error");
    return true;
}

bool Engine::dropRoutine(const std::string& sql) {
    auto t = Tokenize(sql);
    auto sig = significantTokens(t);
    std::size_t k = kindAt(t, sig, "DROP");
    if (k == 0) return false;
    std::string kind = Upper(t[sig[k]].text), bare;
    std::size_t n = k + 1;
    std::string name = qualifiedAt(t, sig, n, session_->user, bare);
    std::string schema = name.substr(0, name.find('.'));
    if (catalogProtected_ && session_->user != "ORVEK" && schema != userSchema()) throw OraError(1031, "insufficient privileges");
    bool present = !catalogRun("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'ORA_ROUTINE'", {}).rows.empty();
    if (!present || catalogRun("DELETE FROM ORA_ROUTINE WHERE NAME = :N AND KIND = :K", {{"N", name}, {"K", kind}}).rowsAffected == 0)
        throw OraError(4043, "object " + name + " does not exist");
    routinesLoaded_ = false;
    translations_.clear();
    blocks_.clear();
    return true;
}

void Engine::loadRoutines() {
    // Another session may have created, replaced or dropped one since: its commit changes the
    // version.
    std::uint64_t version = 0;
    sqlite3_file_control(db_, "main", SQLITE_FCNTL_DATA_VERSION, &version);
    if (routinesLoaded_ && version == routinesVersion_) return;
    routinesLoaded_ = true;
    routinesVersion_ = version;
    std::map<std::string, std::shared_ptr<const StoredRoutine>> loaded;
    if (!catalogRun("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'ORA_ROUTINE'", {}).rows.empty()) {
        Result rows = catalogRun("SELECT NAME, SOURCE FROM ORA_ROUTINE", {});
        for (const auto& row : rows.rows) {
            std::string name = row[0].toString();
            std::shared_ptr<StoredRoutine> r;
            try {
                r = parseRoutine(row[1].toString(), name.substr(0, name.find('.')));
            } catch (const core::DatabaseError& e) {
                r = std::make_shared<StoredRoutine>();
                r->error = e.message();
            }
            r->name = name;
            loaded[name] = std::move(r);
        }
    }
    bool changed = loaded.size() != routines_.size();
    for (const auto& [name, r] : loaded) {
        auto it = routines_.find(name);
        if (it == routines_.end() || it->second->source != r->source) changed = true;
        if (!r->function) continue;
        std::string stored = StoredRoutineName(name);
        if (sqlFunctions_.count(stored)) continue;
        sqlite3_create_function_v2(db_, stored.c_str(), -1, SQLITE_UTF8, new SqlFunction{this, name}, callStoredFunction, nullptr,
                                   nullptr, freeSqlFunction);
        sqlFunctions_[stored] = r;
    }
    for (const auto& [name, r] : loaded)
        if (r->function) sqlFunctions_[StoredRoutineName(name)] = r;
    routines_ = std::move(loaded);
    // Statements translated before saw other routines.
    if (changed) {
        translations_.clear();
        blocks_.clear();
    }
}

std::shared_ptr<const StoredRoutine> Engine::storedRoutine(const std::string& name) {
    std::string n = upperName(name);
    if (n.empty() || n.find_first_of(" (") != std::string::npos) return nullptr;
    if (n.find('.') == std::string::npos) n = session_->user + "." + n;
    loadRoutines();
    auto it = routines_.find(n);
    return it == routines_.end() ? nullptr : it->second;
}

core::Variant Engine::callStored(const StoredRoutine& r, Args& args, bool fromBlock) {
    if (!r.sub) throw OraError(6550, "PLS-00905: object " + r.name + " is invalid");
    // The routine as the local subprogram of a block that calls it with binds.
    std::string bare = r.name.substr(r.name.find('.') + 1);
    std::string call = bare;
    Binds b;
    if (!args.empty()) {
        call += "(";
        for (std::size_t i = 0; i < args.size(); ++i) {
            std::string bind = "ORA_ARG" + std::to_string(i);
            call += (i ? ", :" : ":") + bind;
            b[bind] = args[i];
        }
        call += ")";
    }
    b["ORA_RESULT"] = core::Variant(core::Null);
    std::string text = "DECLARE " + r.decl + " BEGIN " + (r.function ? ":ORA_RESULT := " + call : call) + "; END;";
    // Compiled at its call, as Oracle revalidates it: what it names may exist by now.
    std::shared_ptr<const Block> block;
    try {
        block = parseBlock(text);
    } catch (const core::DatabaseError&) {
        throw OraError(6550, "PLS-00905: object " + r.name + " is invalid");
    }
    runBlock(*block, r.name, b, nullptr, fromBlock);
    for (std::size_t i = 0; i < args.size(); ++i) args[i] = b["ORA_ARG" + std::to_string(i)];
    return b["ORA_RESULT"];
}

std::string StoredReturnType(Engine& engine, const std::string& storedName) {
    auto sep = storedName.find("__");
    if (sep == std::string::npos) return {};
    auto r = engine.storedRoutine(storedName.substr(0, sep) + "." + storedName.substr(sep + 2));
    return r && r->sub && r->function ? Upper(r->sub->returns) : std::string();
}

}  // namespace db::oracle
