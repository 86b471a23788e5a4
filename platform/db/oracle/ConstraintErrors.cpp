// Constraint errors in Oracle's words, the constraint named: SQLite names a unique key by its
// columns, a check by its name or condition, and a foreign key not at all.
#include <sqlite3.h>
#include <algorithm>

#include "platform/db/oracle/Constraints.h"
#include "platform/db/oracle/Engine.h"
#include "platform/db/oracle/OraError.h"

namespace db::oracle {

namespace {

bool sameNames(std::vector<std::string> a, std::vector<std::string> b) {
    for (auto& n : a) n = Upper(n);
    for (auto& n : b) n = Upper(n);
    return a == b;
}

std::string compact(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') out += c;
    return out;
}

// An index is its table's owner's: one made without a schema has none in its stored name.
std::string indexName(const std::string& storedTable, const std::string& storedIndex) {
    const auto sep = storedTable.find("__");
    if (storedIndex.find("__") != std::string::npos || sep == std::string::npos) return OracleName(storedIndex);
    return OracleName(storedTable.substr(0, sep)) + "." + OracleName(storedIndex);
}

}  // namespace

std::string Engine::createTableText(const std::string& stored) {
    Binds b{{"N", stored}};
    Result r = catalogRun("SELECT sql FROM (SELECT type, name, sql FROM temp.sqlite_master UNION ALL"
                          " SELECT type, name, sql FROM main.sqlite_master) WHERE type = 'table' AND UPPER(name) = UPPER(:N) LIMIT 1",
                          b);
    return r.rows.empty() || r.rows[0][0].isNull() ? std::string() : r.rows[0][0].toString();
}

std::int64_t Engine::afterConstraintFailure(const Translation& tr, sqlite3_stmt* st, const Binds& binds, int ext, const std::string& msg) {
    sqlite3_reset(st);
    if (tr.verb == "UPDATE" && (ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY))
        if (auto rows = updateAtStatementEnd(tr, binds)) return *rows;
    throw constraintError(tr, st, ext, msg);
}

core::DatabaseError Engine::constraintError(const Translation& tr, sqlite3_stmt* st, int ext, const std::string& msg) {
    try {
        if (ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY) {
            std::string name = uniqueConstraintName(ext, msg);
            if (!name.empty()) return OraError(1, "unique constraint (" + name + ") violated");
        } else if (ext == SQLITE_CONSTRAINT_CHECK && std::string_view(msg).starts_with("CHECK constraint failed: ")) {
            const std::string failed = msg.substr(25);
            const std::string table = dmlTable(tr);
            for (const auto& c : ParseConstraints(createTableText(table)))
                if (c.kind == 'C' && ((!c.name.empty() && Upper(c.name) == Upper(failed)) || (c.name.empty() && compact(c.condition) == compact(failed))))
                    return OraError(2290, "check constraint (" + ConstraintName(table, c) + ") violated");
        } else if (ext == SQLITE_CONSTRAINT_FOREIGNKEY) {
            return foreignKeyError(tr, st);
        }
    } catch (const core::DatabaseError&) {
        // the catalog unreadable: the error without its constraint's name
    }
    return SqliteError(ext, msg, tr.verb);
}

// "UNIQUE constraint failed: T.A, T.B" (a key or plain unique index), or "... index 'I'" (an
// index on expressions: the one that keeps a key of several columns with NULLs).
std::string Engine::uniqueConstraintName(int ext, const std::string& msg) {
    const std::string_view head = "UNIQUE constraint failed: ";
    if (!std::string_view(msg).starts_with(head)) return {};
    std::string cols = msg.substr(head.size());
    if (std::string_view(cols).starts_with("index '")) {
        std::string index = cols.substr(7, cols.find('\'', 7) - 7);
        const std::string own = index;
        if (index.size() > 6 && index.compare(index.size() - 6, 6, "_ORA_N") == 0) index.resize(index.size() - 6);
        Binds ib{{"I", own}};
        Result of = catalogRun("SELECT tbl_name FROM (SELECT type, name, tbl_name FROM temp.sqlite_master UNION ALL"
                               " SELECT type, name, tbl_name FROM main.sqlite_master) WHERE type = 'index' AND name = :I",
                               ib);
        return indexName(of.rows.empty() ? std::string() : of.rows[0][0].toString(), index);
    }
    std::string table;
    std::vector<std::string> columns;
    for (std::size_t at = 0; at < cols.size();) {
        std::size_t end = cols.find(", ", at);
        if (end == std::string::npos) end = cols.size();
        std::string item = cols.substr(at, end - at);
        auto dot = item.rfind('.');
        if (dot == std::string::npos) return {};
        table = item.substr(0, dot);
        columns.push_back(item.substr(dot + 1));
        at = end + 2;
    }
    if (table.empty()) return {};
    const auto constraints = ParseConstraints(createTableText(table));
    auto declared = [&](char kind) {
        for (const auto& c : constraints)
            if (c.kind == kind && sameNames(c.columns, columns)) return ConstraintName(table, c);
        return std::string();
    };
    Binds b{{"T", table}};
    Result indexes = catalogRun("SELECT name, origin FROM pragma_index_list(:T) WHERE \"unique\" = 1 AND partial = 0", b);
    for (const auto& row : indexes.rows) {
        Binds ib{{"I", row[0].toString()}};
        std::vector<std::string> on;
        for (const auto& c : catalogRun("SELECT name FROM pragma_index_info(:I) ORDER BY seqno", ib).rows) on.push_back(c[0].toString());
        if (!sameNames(on, columns)) continue;
        const std::string origin = row[1].toString();
        if (origin == "c") return indexName(table, row[0].toString());
        std::string name = declared(origin == "pk" ? 'P' : 'U');
        if (!name.empty()) return name;
    }
    // A whole-number primary key is the row id: no index of its own.
    return ext == SQLITE_CONSTRAINT_PRIMARYKEY ? declared('P') : std::string();
}

std::pair<std::string, std::string> Engine::brokenForeignKey(const std::vector<std::string>& tables) {
    for (const auto& child : tables) {
        Result broken = catalogRun("PRAGMA foreign_key_check(" + QuotedIdentifier(child) + ")", {});
        if (broken.rows.empty()) continue;
        Binds b{{"T", child}, {"I", broken.rows[0][3]}};
        Result fk = catalogRun("SELECT \"from\", \"table\" FROM pragma_foreign_key_list(:T) WHERE id = :I ORDER BY seq", b);
        if (fk.rows.empty()) continue;
        std::vector<std::string> columns;
        for (const auto& r : fk.rows) columns.push_back(r[0].toString());
        const std::string parent = fk.rows[0][1].toString();
        for (const auto& c : ParseConstraints(createTableText(child)))
            if (c.kind == 'R' && Upper(c.parent) == Upper(parent) && sameNames(c.columns, columns)) return {ConstraintName(child, c), child};
    }
    return {};
}

// Which foreign key failed: the only one the statement can break, or else the statement run
// again with foreign keys checked at the end (undone) and the row left without its parent
// found; where it cannot run again (a stored function may write elsewhere), the error stays
// without the name.
core::DatabaseError Engine::foreignKeyError(const Translation& tr, sqlite3_stmt* st) {
    const std::string table = dmlTable(tr);
    const bool insert = tr.verb == "INSERT", remove = tr.verb == "DELETE";
    auto error = [&](const std::string& name, bool parentMissing) {
        if (!parentMissing) return OraError(2292, "integrity constraint (" + name + ") violated - child record found");
        return OraError(2291, "integrity constraint (" + name + ") violated - parent key not found");
    };
    struct Fk {
        std::string child;
        TableConstraint c;
    };
    std::vector<Fk> own, referencing;
    for (auto& c : ParseConstraints(createTableText(table)))
        if (c.kind == 'R') own.push_back({table, c});
    std::vector<std::string> children;
    if (!insert) {
        Result tables = catalogRun("SELECT name, sql FROM main.sqlite_master WHERE type = 'table' AND UPPER(sql) LIKE '%REFERENCES%'", {});
        for (const auto& row : tables.rows) {
            const std::string child = row[0].toString();
            for (auto& c : ParseConstraints(row[1].toString()))
                if (c.kind == 'R' && Upper(c.parent) == Upper(table)) {
                    if (Upper(child) != Upper(table) || remove) referencing.push_back({child, c});
                    if (std::find(children.begin(), children.end(), child) == children.end()) children.push_back(child);
                }
        }
    }
    std::vector<const Fk*> candidates;
    if (!remove)
        for (const auto& f : own) candidates.push_back(&f);
    for (const auto& f : referencing) candidates.push_back(&f);
    if (candidates.size() == 1) return error(ConstraintName(candidates[0]->child, candidates[0]->c), insert || (!remove && !own.empty()));
    if (candidates.empty() || st == nullptr || tr.sql.find("ORA_PLSQL_CALL") != std::string::npos || autonomous() != nullptr)
        return SqliteError(SQLITE_CONSTRAINT_FOREIGNKEY, "FOREIGN KEY constraint failed", tr.verb);
    std::pair<std::string, std::string> found;
    const bool deferred = catalogRun("PRAGMA defer_foreign_keys", {}).rows.at(0).at(0).toInt64() != 0;
    exec("SAVEPOINT ORA_FK_NAME; PRAGMA defer_foreign_keys = ON");
    ++blockDepth_;
    try {
        sqlite3_reset(st);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
        sqlite3_reset(st);
        std::vector<std::string> look;
        if (!remove) look.push_back(table);
        for (const auto& c : children)
            if (std::find(look.begin(), look.end(), c) == look.end()) look.push_back(c);
        if (rc == SQLITE_DONE) found = brokenForeignKey(look);
    } catch (const core::DatabaseError&) {
        found = {};
    }
    --blockDepth_;
    sqlite3_exec(db_, "ROLLBACK TO ORA_FK_NAME; RELEASE ORA_FK_NAME", nullptr, nullptr, nullptr);
    if (!deferred) sqlite3_exec(db_, "PRAGMA defer_foreign_keys = OFF", nullptr, nullptr, nullptr);
    restoreAutonomous();
    if (found.first.empty()) return SqliteError(SQLITE_CONSTRAINT_FOREIGNKEY, "FOREIGN KEY constraint failed", tr.verb);
    // A row of the statement's own table without its parent: the statement wrote the child.
    const bool parentMissing = !remove && Upper(found.second) == Upper(table) &&
                               std::any_of(own.begin(), own.end(), [&](const Fk& f) { return ConstraintName(table, f.c) == found.first; });
    return error(found.first, parentMissing);
}

}  // namespace db::oracle
