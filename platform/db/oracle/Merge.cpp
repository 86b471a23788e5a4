// MERGE statements: Oracle's MERGE INTO ... USING ... ON ... WHEN [NOT] MATCHED, run row by row.
#include <sqlite3.h>
#include <cmath>
#include <functional>
#include <set>
#include "platform/db/oracle/Functions.h"
#include "platform/db/oracle/OraError.h"
#include "platform/db/oracle/PlSql.h"
#include "platform/db/oracle/StoredRoutines.h"

namespace db::oracle {

using core::Variant;

// ---- MERGE -------------------------------------------------------------------------------

namespace {

std::string joinRange(const std::vector<Token>& t, std::size_t a, std::size_t b) { return Join(t, a, b); }

// Replaces alias.COLUMN of the source row by binds MRG_n.
std::string withRow(const std::vector<Token>& t, std::size_t a, std::size_t b, const std::string& alias,
                    const std::vector<std::string>& columns, const std::vector<Variant>& row, Binds& out) {
    std::string text;
    for (std::size_t i = a; i < b; ++i) {
        const Token& k = t[i];
        if ((k.kind == TokenKind::Word || k.kind == TokenKind::Quoted) && k.name() == alias && i + 2 < b && t[i + 1].isSymbol(".")) {
            std::string col = t[i + 2].name();
            for (std::size_t c = 0; c < columns.size(); ++c)
                if (Upper(columns[c]) == col) {
                    std::string name = "MRG_" + std::to_string(c);
                    out[name] = row[c];
                    text += ":" + name;
                    i += 2;
                    goto next;
                }
        }
        text += k.text;
    next:;
    }
    return text;
}

}  // namespace

// ORA-38104: a column the ON clause reads cannot be set by the MERGE.
void checkMergeSet(const std::vector<Token>& t, std::size_t setFrom, std::size_t setTo, std::size_t onOpen, std::size_t onClose,
                   const std::string& targetAlias, const std::string& sourceAlias, const std::string& target) {
    std::set<std::string> onColumns;
    for (std::size_t k = onOpen; k < onClose; ++k) {
        if (t[k].kind != TokenKind::Word && t[k].kind != TokenKind::Quoted) continue;
        std::size_t d = NextSig(t, k + 1);
        if (d < onClose && t[d].isSymbol(".")) {
            std::size_t c = NextSig(t, d + 1);
            if (c < onClose && (t[k].name() == targetAlias || (targetAlias.empty() && t[k].name() != sourceAlias)))
                onColumns.insert(t[c].name());
            k = c;
            continue;
        }
        onColumns.insert(t[k].name());  // a bare name reads the target's column when it has one
    }
    int depth = 0;
    bool atColumn = true;
    for (std::size_t k = setFrom; k < setTo; ++k) {
        if (t[k].isTrivia()) continue;
        if (t[k].isSymbol("(")) ++depth;
        else if (t[k].isSymbol(")")) --depth;
        else if (depth == 0 && t[k].isSymbol(",")) { atColumn = true; continue; }
        if (!atColumn || depth != 0) continue;
        atColumn = false;
        std::string column = t[k].name();
        std::size_t d = NextSig(t, k + 1);
        if (d < setTo && t[d].isSymbol(".")) {
            std::size_t c = NextSig(t, d + 1);
            if (c >= setTo) break;  // an incomplete SET list fails where it runs
            column = t[c].name();
        }
        if (onColumns.count(column)) {
            std::string owner = targetAlias.empty() ? target : targetAlias;
            throw OraError(38104, "Columns referenced in the ON Clause cannot be updated: \"" + Upper(owner) + "\".\"" + column + "\"");
        }
    }
}

std::int64_t RunMerge(Engine& engine, const std::vector<Token>& t, const std::string& tag, Binds& binds) {
    auto sig = [&](std::size_t i) { return NextSig(t, i); };
    auto bad = [&]() { return Unsupported("MERGE in this form", tag); };
    // A statement may end anywhere: past its end reads as an empty token.
    auto at = [&](std::size_t k) -> const Token& {
        static const Token end{TokenKind::Symbol, "", 0};
        return k < t.size() ? t[k] : end;
    };
    std::size_t i = sig(0);                     // MERGE
    i = sig(i + 1);                             // INTO
    if (i >= t.size() || !t[i].is("INTO")) throw bad();
    std::size_t targetStart = sig(i + 1), k = targetStart;
    while (k + 2 < t.size() && t[k + 1].isSymbol(".")) k += 2;
    std::string target = joinRange(t, targetStart, k + 1);
    std::size_t n = sig(k + 1);
    std::string targetAlias;
    if (n < t.size() && !at(n).is("USING")) { targetAlias = at(n).name(); n = sig(n + 1); }
    if (n >= t.size() || !at(n).is("USING")) throw bad();
    n = sig(n + 1);
    std::string source;
    if (at(n).isSymbol("(")) {
        std::size_t close = MatchClose(t, n);
        source = joinRange(t, n + 1, close);
        n = sig(close + 1);
    } else {
        std::size_t s0 = n;
        while (n + 2 < t.size() && t[n + 1].isSymbol(".")) n += 2;
        source = "SELECT * FROM " + joinRange(t, s0, n + 1);
        n = sig(n + 1);
    }
    std::string sourceAlias;
    if (n < t.size() && !at(n).is("ON")) { sourceAlias = at(n).name(); n = sig(n + 1); }
    if (n >= t.size() || !at(n).is("ON")) throw bad();
    n = sig(n + 1);
    if (!at(n).isSymbol("(")) throw bad();
    std::size_t onOpen = n, onClose = MatchClose(t, n);
    n = sig(onClose + 1);
    struct Range { std::size_t a = 0, b = 0; bool set = false; };
    Range setList, matchedWhere, deleteWhere, cols, vals, insertWhere;
    bool hasMatched = false, hasInsert = false;
    auto clauseEnd = [&](std::size_t from) {
        int depth = 0;
        std::size_t m = from;
        for (; m < t.size(); ++m) {
            if (t[m].isSymbol("(")) ++depth;
            else if (t[m].isSymbol(")")) --depth;
            else if (depth == 0 && (t[m].is("WHEN") || t[m].is("WHERE") || t[m].is("DELETE") || t[m].isSymbol(";"))) break;
        }
        return m;
    };
    while (n < t.size() && at(n).is("WHEN")) {
        n = sig(n + 1);
        bool notMatched = at(n).is("NOT");
        if (notMatched) n = sig(n + 1);
        n = sig(n + 1);  // MATCHED
        n = sig(n + 1);  // THEN
        if (!notMatched) {
            if (!at(n).is("UPDATE")) throw bad();
            n = sig(n + 1);  // SET
            hasMatched = true;
            setList = {n + 1, clauseEnd(n + 1), true};
            n = setList.b;
            if (n < t.size() && at(n).is("WHERE")) { matchedWhere = {n + 1, clauseEnd(n + 1), true}; n = matchedWhere.b; }
            if (n < t.size() && at(n).is("DELETE")) {
                n = sig(n + 1);
                if (!at(n).is("WHERE")) throw bad();
                deleteWhere = {n + 1, clauseEnd(n + 1), true};
                n = deleteWhere.b;
            }
        } else {
            if (!at(n).is("INSERT")) throw bad();
            hasInsert = true;
            n = sig(n + 1);
            if (!at(n).isSymbol("(")) throw bad();
            std::size_t c = MatchClose(t, n);
            cols = {n + 1, c, true};
            n = sig(c + 1);  // VALUES
            n = sig(n + 1);
            std::size_t v = MatchClose(t, n);
            vals = {n + 1, v, true};
            n = sig(v + 1);
            if (n < t.size() && at(n).is("WHERE")) { insertWhere = {n + 1, clauseEnd(n + 1), true}; n = insertWhere.b; }
        }
        n = sig(n);
    }
    if (n < t.size() && !at(n).isSymbol(";")) throw bad();

    if (hasMatched) checkMergeSet(t, setList.a, setList.b, onOpen, onClose, targetAlias, sourceAlias, target);

    Result src = engine.run(source, binds);
    std::string aliasAs = targetAlias.empty() ? "" : " " + targetAlias;
    std::int64_t count = 0;
    std::set<std::int64_t> updated;  // target rows this statement changed, by ROWID
    for (const auto& row : src.rows) {
        Binds b = binds;
        std::string cond = withRow(t, onOpen, onClose + 1, sourceAlias, src.columns, row, b);
        Result matching = engine.run("SELECT ROWID FROM " + target + aliasAs + " WHERE " + cond, b);
        if (!matching.rows.empty()) {
            if (!hasMatched) continue;
            if (matchedWhere.set)
                cond += " AND (" + withRow(t, matchedWhere.a, matchedWhere.b, sourceAlias, src.columns, row, b) + ")";
            Result rows = matchedWhere.set ? engine.run("SELECT ROWID FROM " + target + aliasAs + " WHERE " + cond, b) : matching;
            if (rows.rows.empty()) continue;
            std::string ids;
            for (const auto& r : rows.rows) {
                // Two source rows for one target row: which one wins would depend on their order.
                if (!updated.insert(r[0].toInt64()).second) throw OraError(30926, "unable to get a stable set of rows in the source tables");
                ids += (ids.empty() ? "" : ", ") + std::to_string(r[0].toInt64());
            }
            std::string sql = "UPDATE " + target + aliasAs + " SET " + withRow(t, setList.a, setList.b, sourceAlias, src.columns, row, b) +
                              " WHERE ROWID IN (" + ids + ")";
            count += engine.run(sql, b).rowsAffected;
            if (deleteWhere.set)
                engine.run("DELETE FROM " + target + aliasAs + " WHERE ROWID IN (" + ids + ") AND (" +
                               withRow(t, deleteWhere.a, deleteWhere.b, sourceAlias, src.columns, row, b) + ")",
                           b);
        } else if (hasInsert) {
            if (insertWhere.set &&
                engine.value("SELECT CASE WHEN " + withRow(t, insertWhere.a, insertWhere.b, sourceAlias, src.columns, row, b) +
                                 " THEN 1 ELSE 0 END FROM DUAL", b).toInt64() != 1)
                continue;
            std::string sql = "INSERT INTO " + target + " (" + joinRange(t, cols.a, cols.b) + ") VALUES (" +
                              withRow(t, vals.a, vals.b, sourceAlias, src.columns, row, b) + ")";
            count += engine.run(sql, b).rowsAffected;
        }
    }
    return count;
}

}  // namespace db::oracle
