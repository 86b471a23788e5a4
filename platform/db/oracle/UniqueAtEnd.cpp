// Oracle checks a unique key (not deferrable) when the statement ends; SQLite checks each row as
// it writes it, so UPDATE T SET ID = ID + 1 stops at the first row whose new key the next row
// still holds. Such an UPDATE is run again in two steps inside a savepoint: every new value is
// computed first, the rows' key columns are moved to values no row can hold, and then the new
// values are written. A key still taken at the end is a true duplicate: ORA-00001, nothing
// changed. Only a plain statement is run again: no triggers on the table (they would fire
// twice), no stored function or sequence in it (it would run twice), no RETURNING.
#include <sqlite3.h>
#include <algorithm>
#include <set>

#include "platform/db/oracle/Engine.h"
#include "platform/db/oracle/Lexer.h"
#include "platform/db/oracle/OraError.h"

namespace db::oracle {

namespace {

// UPDATE table [[AS] alias] SET c = e, ... [FROM ...] [WHERE ...] taken apart; empty table when
// the statement has another form.
struct UpdateParts {
    std::string table, ref;
    std::vector<std::pair<std::string, std::string>> sets;  // column, expression
    std::string from, where;
};

UpdateParts splitUpdate(const std::string& sql) {
    auto t = Tokenize(sql);
    std::vector<std::size_t> s = significantTokens(t);
    UpdateParts out;
    auto text = [&](std::size_t a, std::size_t b) {  // significant positions [a, b)
        return a >= b ? std::string() : Join(t, s[a], s[b - 1] + 1);
    };
    if (s.size() < 5 || !t[s[0]].is("UPDATE") || !isNameToken(t[s[1]]) || t[s[2]].isSymbol(".")) return {};
    std::size_t k = 2;
    std::string ref = t[s[1]].text;
    if (t[s[k]].is("AS")) ++k;
    if (k < s.size() && !t[s[k]].is("SET") && isNameToken(t[s[k]])) ref = t[s[k++]].text;
    if (k >= s.size() || !t[s[k]].is("SET")) return {};
    std::size_t from = s.size(), where = s.size(), itemStart = ++k;
    int depth = 0;
    std::vector<std::pair<std::size_t, std::size_t>> items;
    for (; k < s.size(); ++k) {
        const Token& w = t[s[k]];
        if (w.isSymbol("(")) ++depth;
        else if (w.isSymbol(")")) --depth;
        else if (depth == 0 && (w.is("RETURNING") || w.is("ORDER") || w.is("LIMIT") || w.isSymbol(";"))) return {};
        else if (depth == 0 && w.is("FROM") && from == s.size() && where == s.size()) from = k;
        else if (depth == 0 && w.is("WHERE") && where == s.size()) where = k;
        else if (depth == 0 && w.isSymbol(",") && from == s.size() && where == s.size()) {
            items.emplace_back(itemStart, k);
            itemStart = k + 1;
        }
    }
    items.emplace_back(itemStart, std::min(from, where));
    for (auto [a, b] : items) {
        if (b < a + 3 || !isNameToken(t[s[a]]) || !t[s[a + 1]].isSymbol("=")) return {};  // (a, b) = ...
        out.sets.emplace_back(t[s[a]].name(), text(a + 2, b));
    }
    out.table = t[s[1]].text;
    out.ref = ref;
    if (from < s.size()) out.from = text(from + 1, std::min(where, s.size()));
    if (where < s.size()) out.where = text(where, s.size());
    return out;
}

}  // namespace

std::optional<std::int64_t> Engine::updateAtStatementEnd(const Translation& tr, const Binds& binds) {
    if (autonomous() != nullptr || tr.sql.find("ORA_PLSQL_CALL") != std::string::npos || tr.sql.find("ORA_NEXTVAL") != std::string::npos)
        return std::nullopt;
    const UpdateParts u = splitUpdate(tr.sql);
    if (u.table.empty()) return std::nullopt;
    const std::string stored = dmlTable(tr);
    Binds tb{{"T", stored}};
    // SQLite's own triggers (none the engine makes) would fire for both steps.
    if (!catalogRun("SELECT 1 FROM (SELECT type, tbl_name FROM temp.sqlite_master UNION ALL SELECT type, tbl_name FROM main.sqlite_master)"
                    " WHERE type = 'trigger' AND UPPER(tbl_name) = UPPER(:T)",
                    tb)
             .rows.empty())
        return std::nullopt;
    int pending = 0, high = 0;
    sqlite3_db_status(db_, SQLITE_DBSTATUS_DEFERRED_FKS, &pending, &high, 0);
    if (pending != 0) return std::nullopt;  // foreign keys already waiting for the commit
    // The columns of the SET that a unique key holds, and the row id's own column.
    std::set<std::string> keyed;
    for (const auto& ix : catalogRun("SELECT name FROM pragma_index_list(:T) WHERE \"unique\" = 1", tb).rows) {
        Binds ib{{"I", ix[0]}};
        for (const auto& c : catalogRun("SELECT name FROM pragma_index_info(:I) WHERE name IS NOT NULL", ib).rows) keyed.insert(Upper(c[0].toString()));
    }
    std::string rowidColumn;
    Result pk = catalogRun("SELECT name, type FROM pragma_table_info(:T) WHERE pk > 0", tb);
    if (pk.rows.size() == 1 && Upper(pk.rows[0][1].toString()) == "INTEGER") rowidColumn = Upper(pk.rows[0][0].toString());
    if (!rowidColumn.empty()) keyed.insert(rowidColumn);
    std::vector<std::string> moved;
    for (const auto& [col, e] : u.sets)
        if (keyed.count(Upper(col))) moved.push_back(col);
    if (moved.empty()) return std::nullopt;

    const bool deferred = catalogRun("PRAGMA defer_foreign_keys", {}).rows.at(0).at(0).toInt64() != 0;
    // Outside a transaction the statement was its own: so are its two steps, under one write lock.
    const bool own = !inTransaction();
    if (own && sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return std::nullopt;
    exec("SAVEPOINT ORA_UNIQUE_END; PRAGMA defer_foreign_keys = ON");
    ++blockDepth_;
    auto undo = [&] {
        --blockDepth_;
        sqlite3_exec(db_, "PRAGMA ignore_check_constraints = OFF; ROLLBACK TO ORA_UNIQUE_END; RELEASE ORA_UNIQUE_END", nullptr, nullptr, nullptr);
        if (!deferred) sqlite3_exec(db_, "PRAGMA defer_foreign_keys = OFF", nullptr, nullptr, nullptr);
        if (own) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        restoreAutonomous();
    };
    std::int64_t rows = 0;
    bool undone = false;
    try {
        // The new values, as of the statement's start.
        std::string columns = "ORA_RID", select = "SELECT " + u.ref + ".rowid";
        for (std::size_t n = 0; n < u.sets.size(); ++n) {
            columns += ", ORA_V" + std::to_string(n + 1);
            select += ", (" + u.sets[n].second + ")";
        }
        select += " FROM " + u.table + (u.ref != u.table ? " AS " + u.ref : std::string()) + (u.from.empty() ? "" : ", " + u.from) +
                  (u.where.empty() ? "" : " " + u.where);
        exec(("CREATE TEMP TABLE ORA_UNIQUE_END_ROWS (" + columns + ")").c_str());
        {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db_, ("INSERT INTO temp.ORA_UNIQUE_END_ROWS " + select).c_str(), -1, &st, nullptr) != SQLITE_OK) {
                sqlite3_finalize(st);
                throw SqliteError(db_, sqlite3_errcode(db_), "UPDATE");
            }
            BindAll(st, binds);
            const int rc = sqlite3_step(st);
            sqlite3_finalize(st);
            if (rc != SQLITE_DONE) throw SqliteError(db_, rc, "UPDATE");
        }
        // Out of the way: a whole-number row id below every row's, other keys a value no column
        // holds (a BLOB made of the row id). Checks would refuse those: they are checked with the
        // values written last.
        std::int64_t shift = 0;
        std::string away;
        for (const auto& col : moved) {
            const std::string q = QuotedIdentifier(col);
            if (Upper(col) == rowidColumn) {
                shift = catalogRun("SELECT MAX(" + q + ") - MIN(" + q + ") + 1 FROM " + u.table, {}).rows.at(0).at(0).toInt64();
                away += (away.empty() ? "" : ", ") + q + " = " + q + " - " + std::to_string(shift);
            } else {
                away += (away.empty() ? "" : ", ") + q + " = CAST(X'00' || rowid AS BLOB)";
            }
        }
        exec("PRAGMA ignore_check_constraints = ON");
        exec(("UPDATE " + u.table + " SET " + away + " WHERE rowid IN (SELECT ORA_RID FROM temp.ORA_UNIQUE_END_ROWS)").c_str());
        exec("PRAGMA ignore_check_constraints = OFF");
        std::string set;
        for (std::size_t n = 0; n < u.sets.size(); ++n)
            set += (n ? ", " : "") + QuotedIdentifier(u.sets[n].first) + " = ORA_NEW.ORA_V" + std::to_string(n + 1);
        std::string write = "UPDATE " + u.table + " SET " + set + " FROM temp.ORA_UNIQUE_END_ROWS AS ORA_NEW WHERE " + u.table +
                            ".rowid = ORA_NEW.ORA_RID - " + std::to_string(shift);
        if (sqlite3_exec(db_, write.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            const int ext = sqlite3_extended_errcode(db_);
            const std::string msg = sqlite3_errmsg(db_);
            core::DatabaseError e = constraintError(tr, nullptr, ext, msg);
            undo();
            undone = true;
            throw e;
        }
        rows = sqlite3_changes64(db_);
        sqlite3_db_status(db_, SQLITE_DBSTATUS_DEFERRED_FKS, &pending, &high, 0);
        if (pending != 0) {
            // A child left without its parent key (or the key written a parent it lacks).
            std::vector<std::string> look{stored};
            for (const auto& row : catalogRun("SELECT name FROM main.sqlite_master WHERE type = 'table' AND UPPER(sql) LIKE '%REFERENCES%'", {}).rows)
                if (Upper(row[0].toString()) != Upper(stored)) look.push_back(row[0].toString());
            auto [name, child] = brokenForeignKey(look);
            core::DatabaseError e = name.empty() ? OraError(2292, "integrity constraint violated - child record found")
                                    : Upper(child) == Upper(stored)
                                        ? OraError(2291, "integrity constraint (" + name + ") violated - parent key not found")
                                        : OraError(2292, "integrity constraint (" + name + ") violated - child record found");
            undo();
            undone = true;
            throw e;
        }
        exec("DROP TABLE temp.ORA_UNIQUE_END_ROWS");
    } catch (const std::exception&) {
        if (undone) throw;
        undo();  // a step that could not run: the statement's own error stands
        return std::nullopt;
    }
    --blockDepth_;
    exec("RELEASE ORA_UNIQUE_END");
    if (!deferred) exec("PRAGMA defer_foreign_keys = OFF");
    if (own) exec("COMMIT");
    return rows;
}

}  // namespace db::oracle
