/*
 * Reads CREATE TRIGGER statements, keeps their source in the ORA_TRIGGER table, and runs INSERT,
 * UPDATE and DELETE row by row through the triggers of their table. createTrigger and dropTrigger
 * change that table and clear triggersLoaded_; triggersOn parses the stored sources again when the
 * flag is clear or another connection has committed. firesTriggers finds a statement's table in
 * its translated SQL, while runTriggered splits the Oracle text and surrounds each row's write
 * with the row triggers, all under one savepoint. Meanwhile mutating_ lists the tables whose row
 * triggers are running, and checkMutating refuses statements that name them.
 */
#include "platform/db/oracle/Triggers.h"

#include <sqlite3.h>
#include <algorithm>
#include <set>
#include "platform/db/oracle/Engine.h"
#include "platform/db/oracle/OraError.h"
#include "platform/db/oracle/Translator.h"

namespace db::oracle {

// Walks the significant tokens with k, an index into sig rather than into t. Errors in the header
// are thrown, but a body that does not parse only fills d.error and leaves d.body null. The stored
// table name is not known here: triggersOn sets d.table from the catalog.
TriggerDef ParseTrigger(const std::string& sql) {
    TriggerDef d;
    d.source = sql;
    auto t = Tokenize(sql);
    auto sig = significantTokens(t);
    std::size_t k = 0;
    // Reading past the end gives a symbol that equals no keyword, so the lookahead below needs no
    // bounds checks and a cut-off statement falls into the ordinary syntax errors. It is static
    // because a reference to it is returned.
    auto at = [&](std::size_t n) -> const Token& {
        static const Token end{TokenKind::Symbol, "<end of input>", 0};
        return n < sig.size() ? t[sig[n]] : end;
    };
    auto fail = [&](int code, const std::string& text) -> core::DatabaseError { return OraError(code, text); };
    // The first words are stepped over unchecked; createTrigger has made sure of them with
    // isTriggerStatement before it parses or stores the text.
    k = 1;  // CREATE
    if (at(k).is("OR") && at(k + 1).is("REPLACE")) {
        d.replace = true;
        k += 2;
    }
    ++k;  // TRIGGER
    if (!isNameToken(at(k))) throw fail(4070, "invalid trigger name");
    d.name = at(k).name();
    if (at(k + 1).isSymbol(".") && isNameToken(at(k + 2))) {
        d.name += "." + at(k + 2).name();
        k += 2;
    }
    ++k;
    if (at(k).is("INSTEAD")) throw Unsupported("INSTEAD OF trigger", "");
    if (at(k).is("BEFORE")) d.before = true;
    else if (!at(k).is("AFTER")) throw fail(4071, "missing BEFORE, AFTER or INSTEAD OF keyword");
    ++k;
    // Reads events joined by OR, as in INSERT OR UPDATE OF A, B OR DELETE. Each branch leaves k on
    // the last token of its event, and the step after the branches moves to OR or ON.
    for (;;) {
        if (at(k).is("INSERT")) d.onInsert = true;
        else if (at(k).is("DELETE")) d.onDelete = true;
        else if (at(k).is("UPDATE")) {
            d.onUpdate = true;
            if (at(k + 1).is("OF")) {
                k += 2;
                // The loop stops on the last column rather than after it: for "OF A, B ON" k goes
                // to A, then B, and the shared step below reaches ON.
                while (isNameToken(at(k))) {
                    d.updateOf.push_back(at(k).name());
                    if (!at(k + 1).isSymbol(",")) break;
                    k += 2;
                }
            }
        } else {
            throw fail(4072, "invalid trigger type");
        }
        ++k;
        if (!at(k).is("OR")) break;
        ++k;
    }
    if (!at(k).is("ON")) throw fail(969, "missing ON keyword");
    ++k;
    if (!isNameToken(at(k))) throw fail(903, "invalid table name");
    // Keeps the text with its quotes, unlike d.name, because createTrigger puts it back into a
    // SELECT to find the table.
    d.tableText = at(k).text;
    if (at(k + 1).isSymbol(".") && isNameToken(at(k + 2))) {
        d.tableText += "." + at(k + 2).text;
        k += 2;
    }
    ++k;
    if (at(k).is("REFERENCING")) {
        ++k;
        while (at(k).is("NEW") || at(k).is("OLD") || at(k).is("PARENT")) {
            // A PARENT name is read for its syntax and then dropped; only the NEW and OLD names
            // are kept.
            bool isNew = at(k).is("NEW"), isOld = at(k).is("OLD");
            ++k;
            if (at(k).is("AS")) ++k;
            if (!isNameToken(at(k))) throw fail(4074, "invalid REFERENCING name");
            if (isNew) d.newName = at(k).name();
            if (isOld) d.oldName = at(k).name();
            ++k;
        }
    }
    if (at(k).is("FOR")) {
        if (!at(k + 1).is("EACH") || !at(k + 2).is("ROW")) throw fail(4073, "column list not valid for this trigger type");
        d.forEachRow = true;
        k += 3;
    }
    if (at(k).is("FOLLOWS") || at(k).is("PRECEDES")) throw Unsupported("FOLLOWS/PRECEDES of a trigger", "");
    if (at(k).is("ENABLE")) ++k;
    if (at(k).is("DISABLE")) throw Unsupported("a trigger created disabled", "");
    if (at(k).is("WHEN")) {
        if (!d.forEachRow) throw fail(4077, "WHEN clause cannot be used with table level triggers");
        if (!at(k + 1).isSymbol("(")) throw fail(906, "missing left parenthesis");
        // open and close index t, not sig, since the condition is copied with its spaces. k is
        // brought back in step after the copy.
        std::size_t open = sig[k + 1], close = MatchClose(t, open);
        // NEW.x and OLD.x in the condition are the row's values, as :NEW.x and :OLD.x in the body.
        for (std::size_t i = open + 1; i < close; ++i) {
            Token tk = t[i];
            // Only a bare word followed by a dot and not preceded by one is a row reference. With
            // the default names, NEW.QTD > 0 is kept as :NEW.QTD > 0, while a column that happens
            // to be called NEW, as in X.NEW, stays as it is.
            std::size_t n = NextSig(t, i + 1);
            std::size_t p = PrevSig(t, i);
            bool dotBefore = p != std::string::npos && t[p].isSymbol(".");
            if (tk.kind == TokenKind::Word && !dotBefore && n < close && t[n].isSymbol(".") &&
                (tk.name() == d.newName || tk.name() == d.oldName))
                tk = Token{TokenKind::Bind, ":" + tk.name(), tk.offset};
            d.when.push_back(tk);
        }
        while (k < sig.size() && sig[k] < close) ++k;
        // The loop above stops with k on the closing parenthesis; this moves past it to DECLARE or
        // BEGIN.
        ++k;
    }
    if (!(at(k).is("DECLARE") || at(k).is("BEGIN"))) {
        if (at(k).is("COMPOUND") || at(k).is("CALL")) throw Unsupported(Upper(at(k).text) + " trigger", "");
        throw fail(6550, "PLS-00103: Encountered the symbol \"" + at(k).text + "\"");
    }
    // Compares with the default names, so a table-level trigger that has REFERENCING NEW AS NEW
    // still passes.
    if (!d.forEachRow && (d.newName != "NEW" || d.oldName != "OLD")) throw fail(4082, "NEW or OLD references not allowed in table level triggers");
    // sig[k] turns the position back into one in t, so the body keeps its spaces and comments and
    // its tokens their offsets in the whole statement.
    std::vector<Token> body(t.begin() + static_cast<long>(sig[k]), t.end());
    // The error is kept instead of thrown so that createTrigger can store the trigger first, and
    // runTriggered can refuse the statement when the trigger is due.
    try {
        d.body = ParseBlock(body, d.name);
    } catch (const core::DatabaseError& e) {
        d.error = e.message();
    }
    return d;
}

// An UPDATE OF list needs one column in common with the SET list: a trigger on UPDATE OF PRECO
// fires for SET QTD, PRECO but not for SET QTD alone. Setting a column counts even if its value
// stays the same. Without a list each UPDATE fires it.
bool TriggerFires(const TriggerDef& t, const std::string& verb, const std::vector<std::string>& setColumns) {
    if (verb == "INSERT") return t.onInsert;
    if (verb == "DELETE") return t.onDelete;
    if (verb != "UPDATE" || !t.onUpdate) return false;
    if (t.updateOf.empty()) return true;
    for (const auto& c : t.updateOf)
        if (std::find(setColumns.begin(), setColumns.end(), c) != setColumns.end()) return true;
    return false;
}

// ---- the catalog ---------------------------------------------------------------------------

namespace {

// NAME holds the name with its schema when there is one. Being the primary key, it is what makes
// INSERT OR REPLACE take the place of the earlier definition.
constexpr const char* kTriggerTable =
    "CREATE TABLE IF NOT EXISTS ORA_TRIGGER (NAME TEXT PRIMARY KEY, TABLE_NAME TEXT NOT NULL, SOURCE TEXT NOT NULL)";

// The statement's words after CREATE [OR REPLACE] / DROP: whether it is about a trigger.
bool isTriggerStatement(const std::vector<Token>& t, const char* verb) {
    // Checks only the leading words, so a malformed trigger statement is still recognised here and
    // gets its error from the code that reads it in full.
    auto sig = significantTokens(t);
    if (sig.size() < 3 || !t[sig[0]].is(verb)) return false;
    std::size_t k = 1;
    if (t[sig[k]].is("OR") && sig.size() > 3 && t[sig[k + 1]].is("REPLACE")) k += 2;
    return k < sig.size() && t[sig[k]].is("TRIGGER");
}

}  // namespace

// Returns false when the statement is not about a trigger, so the caller can treat it otherwise; a
// trigger statement that fails throws.
bool Engine::createTrigger(const std::string& sql) {
    if (!isTriggerStatement(Tokenize(sql), "CREATE")) return false;
    // A trigger runs in every session that writes its table, the file owner's too: only those
    // who administer the file make or drop one.
    if (catalogProtected_ && session_->user != "ORVEK") throw OraError(1031, "insufficient privileges");
    TriggerDef d = ParseTrigger(sql);
    // dropTrigger completes a bare name in the same way; the two must agree or a trigger could not
    // be dropped by the name it was created with.
    if (d.name.find('.') == std::string::npos && !userSchema().empty()) d.name = userSchema() + "." + d.name;
    // The table as the session names it: its own schema first, then the names all sessions see.
    auto tr = translate("SELECT 1 FROM " + d.tableText);
    // The name after the first FROM of the translated query is the stored table name:
    // ORVEK_VEN.PEDIDO is found as ORVEK_VEN__PEDIDO. That form is what the catalog row holds and
    // what triggersOn looks up.
    auto st = Tokenize(tr->sql);
    std::string stored;
    for (std::size_t i = 0; i < st.size(); ++i)
        if (st[i].is("FROM")) {
            std::size_t n = NextSig(st, i + 1);
            if (n < st.size()) stored = st[n].name();
            break;
        }
    Binds b{{"N", stored}};
    Result kind = catalogRun("SELECT type FROM sqlite_master WHERE name = :N", b);
    if (kind.rows.empty()) throw OraError(942, "table or view does not exist");
    if (kind.rows[0][0].toString() != "table") throw OraError(25001, "cannot create this trigger type on this type of view");
    // The catalog table is made with the first trigger, so dropTrigger and triggersOn ask
    // sqlite_master for it before they read it.
    catalogRun(kTriggerTable, {});
    Binds n{{"N", d.name}};
    // Has to come before the insert, which would silently replace a trigger of the same name.
    if (!d.replace && !catalogRun("SELECT 1 FROM ORA_TRIGGER WHERE NAME = :N", n).rows.empty())
        throw OraError(4081, "trigger '" + d.name + "' already exists");
    // Stores the whole statement, since triggersOn rebuilds the definition by parsing it again. A
    // replaced row gets a new row id, which moves the trigger to the end of the firing order.
    catalogRun("INSERT OR REPLACE INTO ORA_TRIGGER (NAME, TABLE_NAME, SOURCE) VALUES (:N, :T, :S)", {{"N", d.name}, {"T", stored}, {"S", sql}});
    // Cleared before the body is checked, because the row is already written and the function may
    // leave by the compilation error below.
    triggersLoaded_ = false;
    // Kept even when its body does not compile, as Oracle keeps it (invalid until replaced).
    if (d.body) {
        try {
            CheckBlock(*this, *d.body, sql);
        } catch (const core::DatabaseError& e) {
            d.error = e.message();
        }
    }
    if (!d.body || !d.error.empty()) throw OraError(24344, "success with compilation error");
    return true;
}

// Returns false for a statement that is not DROP TRIGGER. The name is completed with the session's
// schema only when it is written without one.
bool Engine::dropTrigger(const std::string& sql) {
    auto t = Tokenize(sql);
    if (!isTriggerStatement(t, "DROP")) return false;
    if (catalogProtected_ && session_->user != "ORVEK") throw OraError(1031, "insufficient privileges");
    auto sig = significantTokens(t);
    std::size_t k = 2;
    if (k >= sig.size() || !isNameToken(t[sig[k]])) throw OraError(4070, "invalid trigger name");
    std::string name = t[sig[k]].name();
    if (k + 2 < sig.size() && t[sig[k + 1]].isSymbol(".")) name += "." + t[sig[k + 2]].name();
    else if (!userSchema().empty()) name = userSchema() + "." + name;
    Binds b{{"N", name}};
    bool present = !catalogRun("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'ORA_TRIGGER'", {}).rows.empty();
    // The presence test comes first, so a file that never had a trigger gives ORA-04080 rather
    // than SQLite's error about a missing table. Deleting no row means the name is unknown.
    if (!present || catalogRun("DELETE FROM ORA_TRIGGER WHERE NAME = :N", b).rowsAffected == 0)
        throw OraError(4080, "trigger '" + name + "' does not exist");
    triggersLoaded_ = false;
    return true;
}

// The result refers into triggers_, which a reload clears, so it must not be held while other
// statements run. A caller that needs the definitions longer copies the shared pointers, as
// runTriggered does.
const std::vector<std::shared_ptr<const TriggerDef>>& Engine::triggersOn(const std::string& storedTable) {
    static const std::vector<std::shared_ptr<const TriggerDef>> none;
    // Another session may have created or dropped one since: its commit changes the file's
    // version. So does this session's own commit, which leaves the list as it was (this
    // session's own trigger statements forget it): only what other connections committed
    // reads the catalog again.
    std::uint64_t version = 0;
    sqlite3_file_control(db_, "main", SQLITE_FCNTL_DATA_VERSION, &version);
    if (triggersLoaded_ && version != triggersVersion_) {
        // A negative answer is never taken as "unchanged"; it leads to a reload. When the number
        // matches, moving triggersVersion_ forward makes the test below keep the list.
        const std::int64_t others = othersDataVersion();
        if (others >= 0 && others == triggersOthersVersion_) triggersVersion_ = version;
    }
    if (!triggersLoaded_ || version != triggersVersion_) {
        triggers_.clear();
        triggersLoaded_ = true;
        triggersVersion_ = version;
        // Taken before the catalog is read: a commit in between is seen next time.
        triggersOthersVersion_ = othersDataVersion();
        if (!catalogRun("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'ORA_TRIGGER'", {}).rows.empty()) {
            // Row id order is the order in which the triggers of one table later fire.
            Result r = catalogRun("SELECT NAME, TABLE_NAME, SOURCE FROM ORA_TRIGGER ORDER BY ROWID", {});
            for (const auto& row : r.rows) {
                std::shared_ptr<TriggerDef> d;
                try {
                    d = std::make_shared<TriggerDef>(ParseTrigger(row[2].toString()));
                } catch (const core::DatabaseError& e) {
                    // A source that no longer parses still gets an entry with its error, so it
                    // does not keep the others from loading.
                    d = std::make_shared<TriggerDef>();
                    d->error = e.message();
                }
                // The name and table come from the catalog, because the parsed source may have the
                // name without its schema and never holds the stored table name.
                d->name = row[0].toString();
                d->table = row[1].toString();
                triggers_[d->table].push_back(std::move(d));
            }
        }
    }
    // Tries the upper-case form first, then the name as given, which finds a table stored under a
    // quoted mixed-case name.
    auto it = triggers_.find(Upper(storedTable));
    if (it == triggers_.end()) it = triggers_.find(storedTable);
    return it == triggers_.end() ? none : it->second;
}

// Reads the translated SQL, not the Oracle text, so the name is already the stored one that the
// trigger catalog uses. The result is empty when no table is found, and an empty name matches no
// trigger in practice.
std::string Engine::dmlTable(const Translation& tr) const {
    auto t = Tokenize(tr.sql);
    std::size_t first = NextSig(t, 0);
    for (std::size_t i = first; i < t.size(); ++i) {
        if (t[i].isTrivia()) continue;
        bool before = (tr.verb == "INSERT" && t[i].is("INTO")) || (tr.verb == "UPDATE" && i == first) ||
                      (tr.verb == "DELETE" && t[i].is("FROM"));
        if (!before) continue;
        std::size_t n = NextSig(t, i + 1);
        // UPDATE OR ..., INSERT OR ... are not Oracle's; "main"."T" would be.
        if (n + 2 < t.size() && t[n + 1].isSymbol(".")) n = NextSig(t, n + 2);
        return n < t.size() ? t[n].name() : std::string();
    }
    return {};
}

// The call with an empty name is made for its refresh of triggers_ alone. With no triggers in the
// file, the statement is then not tokenized to find its table.
bool Engine::firesTriggers(const Translation& tr) {
    if (tr.kind != StatementKind::Dml) return false;
    // No triggers at all: nothing to look up per statement.
    triggersOn("");
    if (triggers_.empty()) return false;
    return !triggersOn(dmlTable(tr)).empty();
}

// ---- running a statement through its triggers ------------------------------------------------

namespace {

// The parts of an INSERT, UPDATE or DELETE that running it row by row needs.
struct Dml {
    std::string verb;
    // Kept as the Oracle text has it, because the row statements built from it go through
    // translate again.
    std::string table;  // as written
    std::string alias;
    std::vector<std::string> columns;  // INSERT's column list
    std::string source;                // INSERT: the query of its rows
    bool oneRow = false;               // INSERT ... VALUES
    // Parallel to setValues: entry i of one is assigned entry i of the other.
    std::vector<std::string> setColumns;
    std::vector<std::string> setValues;
    std::string where;                 // from WHERE on, may be empty
};

// Splits the Oracle text, not the translation, since its pieces are put into new Oracle
// statements. Forms that cannot be run row by row, such as RETURNING after VALUES or (list) =
// (query), raise ORA-03001 instead of being run without their triggers.
Dml parseDml(const std::vector<Token>& t, const std::string& verb) {
    Dml d;
    d.verb = verb;
    std::size_t end = t.size();
    std::size_t last = PrevSig(t, end);
    if (last != std::string::npos && t[last].isSymbol(";")) end = last;
    // Capped at `end`, which leaves out a trailing semicolon, so one comparison with `end` covers
    // both cases.
    auto sig = [&](std::size_t i) { return std::min(NextSig(t, i), end); };
    auto bad = [&]() { return Unsupported(verb + " in this form on a table with triggers", ""); };
    std::size_t i = sig(0);
    i = sig(i + 1);
    if (verb == "INSERT" && i < end && t[i].is("INTO")) i = sig(i + 1);
    if (verb == "DELETE" && i < end && t[i].is("FROM")) i = sig(i + 1);
    if (i >= end || !isNameToken(t[i])) throw bad();
    std::size_t from = i;
    while (i + 2 < end && t[i + 1].isSymbol(".") && isNameToken(t[i + 2])) i += 2;
    d.table = Join(t, from, i + 1);
    i = sig(i + 1);
    // These words may follow the table directly; without this test, DELETE FROM PEDIDO WHERE ...
    // would take WHERE as the alias.
    auto keyword = [&](std::size_t k) {
        return k < end && (t[k].is("VALUES") || t[k].is("SELECT") || t[k].is("WITH") || t[k].is("SET") || t[k].is("WHERE") ||
                           t[k].is("RETURNING") || t[k].is("LOG"));
    };
    if (i < end && isNameToken(t[i]) && !keyword(i)) {
        d.alias = t[i].text;
        i = sig(i + 1);
    }
    if (verb == "INSERT") {
        // A parenthesis opening on SELECT or WITH is the query of the rows, not a column list.
        if (i < end && t[i].isSymbol("(") && !t[sig(i + 1)].is("SELECT") && !t[sig(i + 1)].is("WITH")) {
            std::size_t close = MatchClose(t, i);
            for (std::size_t k = i + 1; k < close; ++k)
                if (isNameToken(t[k])) d.columns.push_back(t[k].name());
            i = sig(close + 1);
        }
        if (i < end && t[i].is("VALUES")) {
            std::size_t open = sig(i + 1);
            if (open >= end || !t[open].isSymbol("(")) throw bad();
            std::size_t close = MatchClose(t, open);
            for (std::size_t k = open + 1; k < close; ++k)
                if (t[k].is("DEFAULT")) throw bad();
            // Turns the single row into a query, so both forms of INSERT share one path: VALUES
            // (1, SYSDATE) becomes SELECT 1, SYSDATE FROM DUAL.
            d.source = "SELECT " + Join(t, open + 1, close) + " FROM DUAL";
            d.oneRow = true;
            if (sig(close + 1) < end) throw bad();
        } else {
            d.source = Join(t, i, end);
        }
        return d;
    }
    if (verb == "UPDATE") {
        if (i >= end || !t[i].is("SET")) throw bad();
        i = sig(i + 1);
        int depth = 0;
        std::size_t item = i;
        // Splits the SET list at commas outside parentheses, and the stop closes the last item.
        // SET A = F(1, 2), B = 3 gives A with F(1, 2) and B with 3, because the comma in the call
        // is at depth 1.
        for (std::size_t k = i;; ++k) {
            bool stop = k >= end || (depth == 0 && (t[k].is("WHERE") || t[k].is("RETURNING")));
            if (!stop && t[k].isSymbol("(")) ++depth;
            if (!stop && t[k].isSymbol(")")) --depth;
            if (stop || (depth == 0 && t[k].isSymbol(","))) {
                // column = expression ([alias.]column; a (list) = (query) is not taken here)
                std::size_t c = sig(item);
                if (c >= k || !isNameToken(t[c])) throw bad();
                std::size_t eq = sig(c + 1);
                // Drops an alias before the column, so P.QTD = 1 is recorded as QTD and can be
                // matched with the table's columns.
                if (eq < k && t[eq].isSymbol(".")) {
                    c = sig(eq + 1);
                    eq = sig(c + 1);
                }
                if (eq >= k || !t[eq].isSymbol("=")) throw bad();
                d.setColumns.push_back(t[c].name());
                d.setValues.push_back(Join(t, eq + 1, k));
                item = k + 1;
            }
            if (stop) {
                if (k < end && t[k].is("RETURNING")) throw bad();
                if (k < end) d.where = Join(t, k, end);
                break;
            }
        }
        return d;
    }
    if (i < end) {
        if (!t[i].is("WHERE")) throw bad();
        d.where = Join(t, i, end);
    }
    return d;
}

}  // namespace

// Fires the BEFORE statement triggers, then for each row the BEFORE row triggers, the write and
// the AFTER row triggers, and finally the AFTER statement triggers. The rows are read in full
// before the first write, so the writes cannot change which rows are reached. The result carries
// the sum of the rows written.
Result Engine::runTriggered(const Translation& tr, const std::string& sql, Binds& binds,
                            const std::vector<std::shared_ptr<const TriggerDef>>& triggers) {
    // Stops triggers that write their own or each other's tables without end: the depth is 0 for
    // the outermost statement, so the 33rd nested call is refused.
    if (triggerDepth_ >= 32) throw OraError(36, "maximum number of recursive SQL levels (50) exceeded");
    Dml d = parseDml(Tokenize(sql), tr.verb);
    // The statements below write one row each past the triggers (runQueryOrDml), so they do
    // not fire them again.
    std::string stored = dmlTable(tr);
    // The position in this list is the common index for the old and new rows, the defaults and the
    // TRG_ binds.
    std::vector<std::string> cols = columns(stored);
    auto indexOf = [&](const std::string& c) {
        auto it = std::find(cols.begin(), cols.end(), c);
        if (it == cols.end()) throw OraError(904, "\"" + c + "\": invalid identifier");
        return static_cast<std::size_t>(it - cols.begin());
    };
    // Copies of the shared pointers keep these definitions alive if a statement inside a trigger
    // makes triggersOn reload the catalog.
    std::vector<std::shared_ptr<const TriggerDef>> firing;
    for (const auto& t : triggers)
        if (TriggerFires(*t, tr.verb, d.setColumns)) firing.push_back(t);
    std::set<std::string> setColumns(d.setColumns.begin(), d.setColumns.end());
    bool inserting = tr.verb == "INSERT", updating = tr.verb == "UPDATE", deleting = tr.verb == "DELETE";

    // Runs the firing triggers of one timing and level in catalog order. The rows are passed by
    // pointer, so what a BEFORE row trigger assigns to NEW is seen by the triggers after it and by
    // the write that follows.
    auto fire = [&](bool before, bool row, std::vector<core::Variant>* oldRow, std::vector<core::Variant>* newRow) {
        for (const auto& t : firing) {
            if (t->before != before || t->forEachRow != row) continue;
            // An invalid trigger is noticed only when its turn comes; the throw then undoes the
            // work of the triggers and rows before it.
            if (!t->body || !t->error.empty()) throw OraError(4098, "trigger '" + t->name + "' is invalid and failed re-validation");
            TriggerRow r;
            r.trigger = t->name;
            r.columns = row ? &cols : nullptr;
            r.oldRow = row ? oldRow : nullptr;
            r.newRow = row ? newRow : nullptr;
            r.inserting = inserting;
            r.updating = updating;
            r.deleting = deleting;
            r.before = before;
            r.setColumns = &setColumns;
            r.newName = t->newName;
            r.oldName = t->oldName;
            if (row && !t->when.empty()) {
                // WHEN (condition): a block of one IF, run with the row.
                Block test;
                Stmt s;
                s.kind = StmtKind::If;
                Expr cond;
                cond.tokens = t->when;
                Stmt fire;
                fire.kind = StmtKind::SubBlock;
                // The body is shared with the definition, not copied; the cast is needed only
                // because the statement's field is not const.
                fire.block = std::const_pointer_cast<Block>(t->body);
                Stmts then{fire};
                s.branches.emplace_back(std::move(cond), std::move(then));
                test.body.push_back(std::move(s));
                runTrigger(test, t->name, r);
                // The body has already run inside the IF if the condition held, so it must not run
                // again below.
                continue;
            }
            runTrigger(*t->body, t->name, r);
        }
    };
    // While a row trigger runs, its table is mutating; a single-row INSERT ... VALUES leaves
    // it consistent, as Oracle allows.
    auto fireRow = [&](bool before, std::vector<core::Variant>* oldRow, std::vector<core::Variant>* newRow) {
        bool mutating = !d.oneRow;
        // The autonomous depth is stored with the table so that checkMutating can tell statements
        // of this transaction from those of an autonomous one started inside the trigger. Pop
        // removes the entry when the trigger throws as well.
        if (mutating) mutating_.emplace_back(stored, autonomous_.size());
        struct Pop {
            Engine* e;
            bool on;
            ~Pop() {
                if (on) e->mutating_.pop_back();
            }
        } pop{this, mutating};
        fire(before, true, oldRow, newRow);
    };

    Result out;
    // Makes the statement all or nothing: an error in a late row also undoes the earlier rows and
    // what the triggers wrote for them.
    exec("SAVEPOINT ORA_TRIGGERED");
    ++blockDepth_;
    ++triggerDepth_;
    try {
        fire(true, false, nullptr, nullptr);
        // A copy, so the TRG_ values do not show up among the caller's binds. They are named by
        // column position: TRG_2 is the third column.
        Binds b = binds;
        auto bindRow = [&](const std::vector<core::Variant>& row, const std::vector<std::size_t>& which) {
            for (std::size_t k : which) b["TRG_" + std::to_string(k)] = row[k];
        };
        if (inserting) {
            // Each row as the statement gives it, the columns it leaves out at their defaults.
            std::vector<core::Variant> defaults(cols.size(), core::Variant(core::Null));
            {
                Binds tb{{"T", stored}};
                Result info = catalogRun("SELECT NAME, DFLT_VALUE FROM PRAGMA_TABLE_INFO(:T)", tb);
                for (const auto& r : info.rows) {
                    if (r[1].isNull()) continue;
                    auto it = std::find(cols.begin(), cols.end(), Upper(r[0].toString()));
                    if (it == cols.end()) continue;
                    // The declared default is SQL text, so SQLite evaluates it. This is done once
                    // per statement, and the rows share the value; a column without a default
                    // stays NULL.
                    Result v = catalogRun("SELECT " + r[1].toString(), {});
                    if (!v.rows.empty()) defaults[static_cast<std::size_t>(it - cols.begin())] = v.rows[0][0];
                }
            }
            // target[k] is the table position of the k-th value. With columns A, B, C and INSERT
            // (C, A), it is 2, 0, and B keeps its default.
            std::vector<std::size_t> target;
            for (const auto& c : d.columns.empty() ? cols : d.columns) target.push_back(indexOf(c));
            exactNumbers_ = true;  // the rows go to the triggers and back into the table whole
            Result src = run(d.source, binds);
            // The rows come from one query and have the same width, so the first one is enough to
            // check; a query without rows raises neither error.
            if (!src.rows.empty() && src.rows[0].size() < target.size()) throw OraError(947, "not enough values");
            if (!src.rows.empty() && src.rows[0].size() > target.size()) throw OraError(913, "too many values");
            // Names the columns of the table in full, not just those of the statement, because a
            // BEFORE trigger may fill a column the statement left out.
            std::string text = "INSERT INTO " + d.table + " (";
            std::vector<std::size_t> all;
            for (std::size_t k = 0; k < cols.size(); ++k) {
                text += (k ? ", " : "") + cols[k];
                all.push_back(k);
            }
            text += ") VALUES (";
            for (std::size_t k = 0; k < cols.size(); ++k) text += (k ? ", :TRG_" : ":TRG_") + std::to_string(k);
            text += ")";
            for (auto& srow : src.rows) {
                std::vector<core::Variant> row = defaults;
                for (std::size_t k = 0; k < target.size(); ++k) row[target[k]] = srow[k];
                fireRow(true, nullptr, &row);
                // Must follow the BEFORE triggers, since it is their version of the row that is
                // written.
                bindRow(row, all);
                out.rowsAffected += runQueryOrDml(*translate(text), b).rowsAffected;
                fireRow(false, nullptr, &row);
            }
        } else {
            // The rows the statement reaches, as they are, and (UPDATE) their new values.
            std::string prefix = d.alias.empty() ? "" : d.alias + ".";
            // Each result row holds the row id, then the table's columns, then the SET
            // expressions. With 3 columns and one assignment the new value is at 1 + 3 + 0 = 4. As
            // in a plain UPDATE, the expressions see the values before the change.
            std::string query = "SELECT " + prefix + "ROWID";
            for (const auto& c : cols) query += ", " + prefix + c;
            for (const auto& v : d.setValues) query += ", " + v;
            query += " FROM " + d.table + (d.alias.empty() ? "" : " " + d.alias) + (d.where.empty() ? "" : " " + d.where);
            exactNumbers_ = true;
            Result rows = run(query, binds);
            std::vector<std::size_t> setIndex;
            for (const auto& c : d.setColumns) setIndex.push_back(indexOf(c));
            for (const auto& r : rows.rows) {
                std::vector<core::Variant> oldRow(r.begin() + 1, r.begin() + 1 + static_cast<long>(cols.size()));
                std::vector<core::Variant> newRow = oldRow;
                for (std::size_t k = 0; k < setIndex.size(); ++k) newRow[setIndex[k]] = r[1 + cols.size() + k];
                // The writes below find their row by this id, so the statement's WHERE is not
                // evaluated a second time.
                b["TRG_ROWID"] = r[0];
                if (deleting) {
                    fireRow(true, &oldRow, nullptr);
                    out.rowsAffected += runQueryOrDml(*translate("DELETE FROM " + d.table + " WHERE ROWID = :TRG_ROWID"), b).rowsAffected;
                    fireRow(false, &oldRow, nullptr);
                    continue;
                }
                fireRow(true, &oldRow, &newRow);
                // The columns the statement sets and those its triggers changed.
                std::vector<std::size_t> write;
                // The type is compared along with the value, so a trigger that changes only the
                // type of a value still has it written.
                for (std::size_t k = 0; k < cols.size(); ++k)
                    if (setColumns.count(cols[k]) || !(newRow[k] == oldRow[k]) || newRow[k].type() != oldRow[k].type()) write.push_back(k);
                if (write.empty()) write.push_back(0);
                std::string text = "UPDATE " + d.table + " SET ";
                for (std::size_t k = 0; k < write.size(); ++k)
                    text += (k ? ", " : "") + cols[write[k]] + " = :TRG_" + std::to_string(write[k]);
                text += " WHERE ROWID = :TRG_ROWID";
                // b still holds values bound for earlier rows, but the text names only the
                // positions in `write`, and these are all bound anew here.
                bindRow(newRow, write);
                out.rowsAffected += runQueryOrDml(*translate(text), b).rowsAffected;
                fireRow(false, &oldRow, &newRow);
            }
        }
        // Runs even when no row was reached, as statement triggers fire once per statement.
        fire(false, false, nullptr, nullptr);
    } catch (...) {
        --triggerDepth_;
        --blockDepth_;
        // ROLLBACK TO undoes the changes but leaves the savepoint in place, hence the RELEASE
        // after it. Both call SQLite directly and ignore the outcome, so a failure here does not
        // replace the error being passed on.
        sqlite3_exec(db_, "ROLLBACK TO ORA_TRIGGERED", nullptr, nullptr, nullptr);
        restoreAutonomous();
        sqlite3_exec(db_, "RELEASE ORA_TRIGGERED", nullptr, nullptr, nullptr);
        throw;
    }
    --triggerDepth_;
    --blockDepth_;
    exec("RELEASE ORA_TRIGGERED");
    return out;
}

// Compares the words of the translated SQL with the stored table names, so a mention anywhere in
// the statement counts, also inside a subquery.
void Engine::checkMutating(const Translation& tr) const {
    for (const auto& [table, autonomous] : mutating_) {
        // An entry made at another autonomous depth belongs to a different transaction and does
        // not block this statement.
        if (autonomous != autonomous_.size()) continue;
        for (const auto& k : Tokenize(tr.sql)) {
            if ((k.kind != TokenKind::Word && k.kind != TokenKind::Quoted) || k.name() != table) continue;
            // Turns the stored name back into Oracle's for the message: ORVEK_VEN__PEDIDO becomes
            // ORVEK_VEN.PEDIDO. Only the first double underscore is the separator; later ones
            // belong to the table's name.
            std::string name = table;
            auto sep = name.find("__");
            if (sep != std::string::npos) name.replace(sep, 2, ".");
            throw OraError(4091, "table " + name + " is mutating, trigger/function may not see it");
        }
    }
}

}  // namespace db::oracle
