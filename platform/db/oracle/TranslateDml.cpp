// Writing statements and DDL: DELETE without FROM, aliases of UPDATE and DELETE, binds and values
// written into typed columns, primary keys NOT NULL, FOR UPDATE.
#include "platform/db/oracle/TranslatorDetail.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include "platform/db/oracle/OraError.h"

namespace db::oracle::detail {

// ---- DELETE without FROM ---------------------------------------------------------------

void addDeleteFrom(Tokens& t) {
    std::size_t d = NextSig(t, 0);
    if (d >= t.size() || !t[d].is("DELETE")) return;
    std::size_t n = NextSig(t, d + 1);
    if (n < t.size() && !t[n].is("FROM")) t.insert(t.begin() + static_cast<long>(d) + 1, {space(), word("FROM")});
}

// ---- UPDATE t a SET a.x = ... / DELETE FROM t a: SQLite wants "AS a" and bare columns --------

void fixDmlAliases(Tokens& t) {
    std::size_t v = NextSig(t, 0);
    if (v >= t.size() || !(t[v].is("UPDATE") || t[v].is("DELETE"))) return;
    bool update = t[v].is("UPDATE");
    std::size_t table = NextSig(t, v + 1);
    if (!update && table < t.size() && t[table].is("FROM")) table = NextSig(t, table + 1);
    std::size_t a = NextSig(t, table + 1);
    std::string alias;
    if (a < t.size() && isName(t[a]) && !t[a].is("SET") && !t[a].is("WHERE") && !t[a].is("AS")) {
        alias = t[a].name();
        t.insert(t.begin() + static_cast<long>(a), {word("AS"), space()});
    }
    if (!update || alias.empty()) return;
    int depth = 0;
    for (std::size_t i = a; i < t.size(); ++i) {
        if (t[i].isSymbol("(")) ++depth;
        else if (t[i].isSymbol(")")) --depth;
        else if (depth == 0 && t[i].is("WHERE")) return;
        else if (isName(t[i]) && t[i].name() == alias && i + 2 < t.size() && t[i + 1].isSymbol(".")) {
            std::size_t p = PrevSig(t, i);
            std::size_t eq = NextSig(t, i + 3);
            bool target = p != npos && (t[p].is("SET") || (depth == 0 && t[p].isSymbol(",")) || (depth == 1 && t[p].isSymbol("(")) ||
                                        (depth == 1 && t[p].isSymbol(",")));
            if (target && eq < t.size() && (t[eq].isSymbol("=") || t[eq].isSymbol(",") || t[eq].isSymbol(")")))
                t.erase(t.begin() + static_cast<long>(i), t.begin() + static_cast<long>(i) + 2);
        }
    }
}

// ---- INSERT ... VALUES (:B) / UPDATE SET c = :B: text binds into NUMBER and DATE columns ------

// Wraps a lone bind so a text converts by the session's NLS ("31/12/2026", "1,5").
void wrapBind(Tokens& t, std::size_t at, const std::string& type) {
    std::size_t open = PrevSig(t, at), wrapper = open == npos ? npos : PrevSig(t, open);
    if (wrapper != npos && (t[wrapper].is("ORA_AS_DATE") || t[wrapper].is("ORA_AS_NUMBER"))) return;
    std::string u = Upper(type);
    const char* fn = u.rfind("DATE", 0) == 0 || u.rfind("TIMESTAMP", 0) == 0 ? "ORA_AS_DATE"
                     : u.rfind("NUMBER", 0) == 0 || u.rfind("INTEGER", 0) == 0 || u.rfind("FLOAT", 0) == 0 ? "ORA_AS_NUMBER"
                                                                                                             : nullptr;
    if (!fn) return;
    Token b = t[at];
    t.erase(t.begin() + static_cast<long>(at));
    t.insert(t.begin() + static_cast<long>(at), {word(fn), sym("("), b, sym(")")});
}

// A bind or a text literal alone: what Oracle converts implicitly to the column's type.
bool loneBind(const Tokens& t, std::size_t first, std::size_t last) {  // [first, last)
    std::size_t a = NextSig(t, first);
    return a < last && (t[a].kind == TokenKind::Bind || t[a].kind == TokenKind::String) && NextSig(t, a + 1) >= last;
}

void convertBinds(Tokens& t, const Catalog& catalog) {
    std::size_t v = NextSig(t, 0);
    if (v >= t.size()) return;
    if (t[v].is("INSERT")) {
        std::size_t into = NextSig(t, v + 1), table = NextSig(t, into + 1), open = NextSig(t, table + 1);
        if (table >= t.size() || open >= t.size() || !t[open].isSymbol("(")) return;
        std::string stored = t[table].name();
        std::size_t close = MatchClose(t, open);
        std::vector<std::string> cols;
        for (std::size_t k = open + 1; k < close; ++k)
            if (isName(t[k])) cols.push_back(t[k].name());
        std::size_t values = NextSig(t, close + 1);
        if (values >= t.size() || !t[values].is("VALUES")) return;
        std::size_t vo = NextSig(t, values + 1);
        if (vo >= t.size() || !t[vo].isSymbol("(")) return;
        // Walk the values backwards so insertions keep the earlier positions valid.
        std::size_t vc = MatchClose(t, vo);
        std::vector<std::pair<std::size_t, std::size_t>> items;
        int depth = 0;
        std::size_t start = vo + 1;
        for (std::size_t k = vo + 1; k <= vc; ++k) {
            if (t[k].isSymbol("(")) ++depth;
            else if (t[k].isSymbol(")") && depth > 0) --depth;
            else if ((t[k].isSymbol(",") && depth == 0) || k == vc) {
                items.emplace_back(start, k);
                start = k + 1;
            }
        }
        for (std::size_t i = items.size(); i-- > 0;)
            if (i < cols.size() && loneBind(t, items[i].first, items[i].second))
                wrapBind(t, NextSig(t, items[i].first), catalog.columnType(stored, cols[i]));
        return;
    }
    if (t[v].is("UPDATE")) {
        std::size_t table = NextSig(t, v + 1);
        if (table >= t.size()) return;
        std::string stored = t[table].name();
        int depth = 0;
        std::vector<std::pair<std::string, std::size_t>> targets;  // column, bind position
        for (std::size_t k = table + 1; k < t.size(); ++k) {
            if (t[k].isSymbol("(")) ++depth;
            else if (t[k].isSymbol(")")) --depth;
            else if (depth == 0 && t[k].is("WHERE")) break;
            else if (depth == 0 && t[k].isSymbol("=")) {
                std::size_t c = PrevSig(t, k), b = NextSig(t, k + 1);
                std::size_t after = NextSig(t, b + 1);
                if (c != npos && isName(t[c]) && b < t.size() && (t[b].kind == TokenKind::Bind || t[b].kind == TokenKind::String) &&
                    (after >= t.size() || t[after].isSymbol(",") || t[after].is("WHERE")))
                    targets.emplace_back(t[c].name(), b);
            }
        }
        for (std::size_t i = targets.size(); i-- > 0;) wrapBind(t, targets[i].second, catalog.columnType(stored, targets[i].first));
    }
}


// ---- values written into a column: its declared type applies, as in Oracle ---------------

// "NUMBER(15,2)" -> ('N', 15, 2); "VARCHAR2(10)" -> ('V', 10, 0 bytes / 1 characters);
// "CHAR(3)" -> ('C', 3, ..); "DATE" -> ('D'); kind 0 for types written as they come.

StoreType storeType(const std::string& declared) {
    std::string u = Upper(declared);
    StoreType st;
    auto open = u.find('(');
    std::string base = u.substr(0, open);
    while (!base.empty() && base.back() == ' ') base.pop_back();
    std::vector<long> args;
    bool chars = false;
    if (open != std::string::npos) {
        std::string inside = u.substr(open + 1, u.find(')', open) - open - 1);
        chars = inside.find("CHAR") != std::string::npos;
        std::size_t k = 0;
        while (k < inside.size()) {
            while (k < inside.size() && !std::isdigit(static_cast<unsigned char>(inside[k])) && inside[k] != '-' && inside[k] != ',') ++k;
            if (k < inside.size() && inside[k] == ',') {
                if (args.empty()) args.push_back(38);  // NUMBER(*, s)
                ++k;
                continue;
            }
            std::size_t b = k;
            while (k < inside.size() && (std::isdigit(static_cast<unsigned char>(inside[k])) || inside[k] == '-')) ++k;
            if (k > b) args.push_back(std::strtol(inside.substr(b, k - b).c_str(), nullptr, 10));
        }
    }
    if (base == "VARCHAR2" || base == "VARCHAR" || base == "NVARCHAR2") {
        if (args.empty()) return {};
        return {'V', args[0], base == "NVARCHAR2" || chars ? 1 : 0};
    }
    if (base == "CHAR" || base == "NCHAR" || base == "CHARACTER") return {'C', args.empty() ? 1 : args[0], base == "NCHAR" || chars ? 1 : 0};
    if (base == "NUMBER" || base == "NUMERIC" || base == "DECIMAL")
        return {'N', args.empty() ? 0 : args[0], args.size() > 1 ? args[1] : 0};
    if (base == "INTEGER" || base == "INT" || base == "SMALLINT") return {'N', 38, 0};
    if (base == "DATE" || base.rfind("TIMESTAMP", 0) == 0) return {'D', 0, 0};
    return {};
}

std::string quotedColumn(const std::string& stored, const std::string& column) {
    std::string path = OracleName(stored) + "." + column, out = "\"";
    for (char c : path) out += c == '.' ? std::string("\".\"") : c == '\'' ? std::string("''") : std::string(1, c);
    return out + "\"";
}

// Wraps the value tokens [first, last) written into `column` of `stored`.
// A table's row id key (see integerKeysAsRowIds) takes kind 'K' written by an INSERT, 'U' by an
// UPDATE: SQLite would number a NULL key itself, Oracle refuses it.
void wrapStore(Tokens& t, std::size_t first, std::size_t last, const std::string& stored, const std::string& column,
               const Catalog& catalog, char key = 0) {
    first = NextSig(t, first);
    last = PrevSig(t, last);
    if (last == npos || first > last) return;
    if (first == last && t[first].is("DEFAULT")) return;  // the column's own default
    StoreType st = storeType(catalog.columnType(stored, column));
    if (key) st = {key, st.kind == 'N' ? st.size : 0, st.kind == 'N' ? st.scale : 0};
    if (!st.kind) return;
    Tokens tail{sym(","), space(), Token{TokenKind::String, std::string("'") + st.kind + "'", 0}, sym(","), space(),
                Token{TokenKind::Number, std::to_string(st.size), 0}, sym(","), space(),
                Token{TokenKind::Number, std::to_string(st.scale), 0}, sym(","), space(),
                Token{TokenKind::String, "'" + quotedColumn(stored, column) + "'", 0}, sym(")")};
    t.insert(t.begin() + static_cast<long>(last) + 1, tail.begin(), tail.end());
    t.insert(t.begin() + static_cast<long>(first), {word("ORA_STORE"), sym("(")});
}

// The value ranges [first, last) of a comma list between open and close (exclusive), depth 0.
std::vector<std::pair<std::size_t, std::size_t>> listItems(const Tokens& t, std::size_t from, std::size_t to) {
    std::vector<std::pair<std::size_t, std::size_t>> items;
    int depth = 0;
    std::size_t start = from;
    for (std::size_t k = from; k < to; ++k) {
        if (t[k].isSymbol("(")) ++depth;
        else if (t[k].isSymbol(")")) --depth;
        else if (depth == 0 && t[k].isSymbol(",")) {
            items.emplace_back(start, k);
            start = k + 1;
        }
    }
    items.emplace_back(start, to);
    return items;
}

// INSERT ... (A, B) VALUES (1, DEFAULT): SQLite has no DEFAULT among values; leaving the
// column out gives it its default.
void dropDefaultValues(Tokens& t, const Catalog& catalog, const std::string& tag) {
    std::size_t v = NextSig(t, 0);
    if (v < t.size() && t[v].is("UPDATE")) {
        // SET c = DEFAULT would need the column's default written into the statement.
        for (std::size_t k = v; k < t.size(); ++k)
            if (t[k].is("DEFAULT") && PrevSig(t, k) != npos && t[PrevSig(t, k)].isSymbol("=")) throw Unsupported("DEFAULT in SET", tag);
        return;
    }
    if (v >= t.size() || !t[v].is("INSERT")) return;
    std::size_t into = NextSig(t, v + 1), table = NextSig(t, into + 1), colOpen = NextSig(t, table + 1);
    // VALUES (..., DEFAULT, ...) without a column list: the table's columns in their order.
    if (colOpen < t.size() && t[colOpen].is("VALUES") && isName(t[table])) {
        bool hasDefault = false;
        for (std::size_t k = colOpen; k < t.size(); ++k) hasDefault = hasDefault || t[k].is("DEFAULT");
        auto cols = catalog.columns(t[table].name());
        if (!hasDefault || cols.empty()) return;
        Tokens list{space(), sym("(")};
        for (std::size_t c = 0; c < cols.size(); ++c) {
            if (c) list.insert(list.end(), {sym(","), space()});
            list.push_back(word(cols[c]));
        }
        list.insert(list.end(), {sym(")"), space()});
        t.insert(t.begin() + static_cast<long>(table) + 1, list.begin(), list.end());
        colOpen = NextSig(t, table + 1);
    }
    if (colOpen >= t.size() || !t[colOpen].isSymbol("(")) return;
    std::size_t colClose = MatchClose(t, colOpen), values = NextSig(t, colClose + 1);
    if (values >= t.size() || !t[values].is("VALUES")) return;
    std::size_t valOpen = NextSig(t, values + 1);
    if (valOpen >= t.size() || !t[valOpen].isSymbol("(")) return;
    std::size_t valClose = MatchClose(t, valOpen);
    auto cols = listItems(t, colOpen + 1, colClose), vals = listItems(t, valOpen + 1, valClose);
    if (cols.size() != vals.size()) return;
    std::vector<std::size_t> drop;
    for (std::size_t i = 0; i < vals.size(); ++i) {
        std::size_t a = NextSig(t, vals[i].first);
        if (a < vals[i].second && t[a].is("DEFAULT") && NextSig(t, a + 1) >= vals[i].second) drop.push_back(i);
    }
    if (drop.empty()) return;
    if (drop.size() == vals.size()) {  // every column at its default
        t.erase(t.begin() + static_cast<long>(colOpen), t.begin() + static_cast<long>(valClose) + 1);
        t.insert(t.begin() + static_cast<long>(colOpen), {word("DEFAULT"), space(), word("VALUES")});
        return;
    }
    auto erase = [&](const std::vector<std::pair<std::size_t, std::size_t>>& items, std::size_t i) {
        // The item with the comma before it (after it, for the first one).
        std::size_t a = i > 0 ? items[i - 1].second : items[0].first;
        std::size_t b = i > 0 ? items[i].second : items[1].first;
        t.erase(t.begin() + static_cast<long>(a), t.begin() + static_cast<long>(b));
    };
    for (std::size_t k = drop.size(); k-- > 0;) {
        erase(vals, drop[k]);
        erase(cols, drop[k]);
        cols = listItems(t, colOpen + 1, MatchClose(t, colOpen));
        std::size_t vo = NextSig(t, NextSig(t, MatchClose(t, colOpen) + 1) + 1);
        vals = listItems(t, vo + 1, MatchClose(t, vo));
    }
}

namespace {

// A UNION, INTERSECT or MINUS at depth 0 from `from` on.
bool compoundAfter(const Tokens& t, std::size_t from) {
    int depth = 0;
    for (std::size_t k = from; k < t.size(); ++k) {
        if (t[k].isSymbol("(")) ++depth;
        else if (t[k].isSymbol(")")) --depth;
        else if (depth == 0 && (t[k].is("UNION") || t[k].is("INTERSECT") || t[k].is("MINUS") || t[k].is("EXCEPT"))) return true;
    }
    return false;
}

// A row of VALUES computes a row id key after its other columns. The sequence a row draws
// (oneNextvalPerRow) is drawn by the reference computed first, the others read it back.
void drawSequencesInValueOrder(Tokens& t, const std::vector<std::pair<std::size_t, std::size_t>>& items, std::size_t key) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (i != key) order.push_back(i);
    if (key < items.size()) order.push_back(key);
    std::map<std::string, std::vector<std::size_t>> uses;
    std::set<std::string> drawn;
    for (std::size_t i : order)
        for (std::size_t m = items[i].first; m + 2 < items[i].second; ++m) {
            bool next = t[m].is("ORA_NEXTVAL");
            if ((!next && !t[m].is("ORA_CURRVAL")) || !t[m + 1].isSymbol("(") || t[m + 2].kind != TokenKind::String) continue;
            uses[t[m + 2].text].push_back(m);
            if (next) drawn.insert(t[m + 2].text);
        }
    for (const auto& [seq, at] : uses)
        if (drawn.count(seq))
            for (std::size_t n = 0; n < at.size(); ++n) t[at[n]] = word(n == 0 ? "ORA_NEXTVAL" : "ORA_CURRVAL");
}

}  // namespace

void enforceColumnTypes(Tokens& t, const Catalog& catalog) {
    std::size_t v = NextSig(t, 0);
    if (v >= t.size()) return;
    if (t[v].is("INSERT")) {
        std::size_t into = NextSig(t, v + 1), table = NextSig(t, into + 1);
        if (table >= t.size() || !isName(t[table])) return;
        std::string stored = t[table].name();
        std::size_t k = NextSig(t, table + 1);
        std::vector<std::string> cols;
        if (k < t.size() && t[k].isSymbol("(")) {
            std::size_t close = MatchClose(t, k);
            for (std::size_t c = k + 1; c < close; ++c)
                if (isName(t[c])) cols.push_back(t[c].name());
            k = NextSig(t, close + 1);
        } else {
            cols = catalog.columns(stored);
        }
        if (cols.empty() || k >= t.size()) return;
        std::size_t open = npos, close = npos;
        if (t[k].is("VALUES")) {
            open = NextSig(t, k + 1);
            if (open >= t.size() || !t[open].isSymbol("(")) return;
            close = MatchClose(t, open);
        } else if (t[k].is("SELECT")) {
            std::size_t s = NextSig(t, k + 1);
            if (s < t.size() && (t[s].is("DISTINCT") || t[s].is("ALL"))) s = NextSig(t, s + 1);
            open = s - 1;
            int depth = 0;
            for (close = s; close < t.size(); ++close) {
                if (t[close].isSymbol("(")) ++depth;
                else if (t[close].isSymbol(")")) --depth;
                else if (depth == 0 && (t[close].is("FROM") || t[close].isSymbol(";"))) break;
            }
        } else {
            return;
        }
        auto items = listItems(t, open + 1, close);
        if (items.size() != cols.size()) return;  // the count error comes from the database
        const std::string key = catalog.rowidKey(stored);
        // A row id key left out is NULL to Oracle: it goes in as NULL, to be refused. A
        // compound source keeps the database's own numbering (its branches would all need it).
        if (!key.empty() && std::find(cols.begin(), cols.end(), key) == cols.end() && !compoundAfter(t, close) &&
            PrevSig(t, k) != npos && t[PrevSig(t, k)].isSymbol(")")) {
            std::size_t listClose = PrevSig(t, k);
            Tokens nullKey{sym(","), space(), word("NULL"), space()};
            t.insert(t.begin() + static_cast<long>(close), nullKey.begin(), nullKey.end());
            items.emplace_back(close + 1, close + 3);
            t.insert(t.begin() + static_cast<long>(listClose), {sym(","), space(), word(key)});
            for (auto& [a, b] : items) a += 3, b += 3;
            cols.push_back(key);
        }
        if (!key.empty() && t[k].is("VALUES")) {
            auto at = std::find(cols.begin(), cols.end(), key);
            drawSequencesInValueOrder(t, items, static_cast<std::size_t>(at - cols.begin()));
        }
        for (std::size_t i = items.size(); i-- > 0;) {
            std::size_t first = items[i].first, last = items[i].second;
            if (t[k].is("SELECT")) {  // leave an alias outside
                std::size_t l = PrevSig(t, last);
                Item it{NextSig(t, first), l};
                if (l != npos && it.first <= l && hasAlias(t, it)) {
                    std::size_t p = PrevSig(t, l);
                    last = t[p].is("AS") ? p : l;
                }
            }
            wrapStore(t, first, last, stored, cols[i], catalog, cols[i] == key ? 'K' : 0);
        }
        return;
    }
    if (t[v].is("UPDATE")) {
        std::size_t table = NextSig(t, v + 1);
        if (table >= t.size() || !isName(t[table])) return;
        std::string stored = t[table].name();
        std::size_t set = table + 1;
        while (set < t.size() && !t[set].is("SET")) ++set;
        if (set >= t.size()) return;
        std::size_t end = set + 1;
        int depth = 0;
        for (; end < t.size(); ++end) {
            if (t[end].isSymbol("(")) ++depth;
            else if (t[end].isSymbol(")")) --depth;
            else if (depth == 0 && (t[end].is("WHERE") || t[end].is("RETURNING") || t[end].isSymbol(";"))) break;
        }
        auto items = listItems(t, set + 1, end);
        const std::string key = catalog.rowidKey(stored);
        for (std::size_t i = items.size(); i-- > 0;) {
            std::size_t c = NextSig(t, items[i].first), eq = NextSig(t, c + 1);
            if (c >= items[i].second || !isName(t[c])) continue;
            while (eq + 1 < items[i].second && t[eq].isSymbol(".")) eq = NextSig(t, eq + 2), c = PrevSig(t, eq);
            if (eq >= items[i].second || !t[eq].isSymbol("=")) continue;
            wrapStore(t, eq + 1, items[i].second, stored, t[c].name(), catalog, t[c].name() == key ? 'U' : 0);
        }
    }
}

// ---- CREATE TABLE: its primary key ------------------------------------------------------

namespace {

using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;

// The definitions of CREATE TABLE name (...), each a range for listItems; none for any other
// statement, CREATE TABLE ... AS SELECT included.
Ranges tableDefinitions(const Tokens& t) {
    std::size_t c = NextSig(t, 0), tb = NextSig(t, c + 1);
    if (c >= t.size() || !t[c].is("CREATE") || tb >= t.size() || !t[tb].is("TABLE")) return {};
    std::size_t name = NextSig(t, tb + 1), open = NextSig(t, name + 1);
    if (open >= t.size() || !t[open].isSymbol("(")) return {};
    return listItems(t, open + 1, MatchClose(t, open));
}

// The primary key of those definitions: its columns, declared with a column or by a table
// constraint (PRIMARY KEY (a, b)); which definition declares it with its column, and whether a
// column of it is in descending order.
struct PrimaryKey {
    std::vector<std::string> columns;
    std::size_t inlineDefinition = npos;
    bool descending = false;
};

PrimaryKey primaryKeyOf(const Tokens& t, const Ranges& defs) {
    PrimaryKey key;
    for (std::size_t d = 0; d < defs.size(); ++d) {
        auto [a, b] = defs[d];
        std::size_t f = NextSig(t, a), k = f;
        if (k < b && t[k].is("CONSTRAINT")) k = NextSig(t, NextSig(t, k + 1) + 1);
        if (k < b && t[k].is("PRIMARY")) {
            std::size_t list = k;
            while (list < b && !t[list].isSymbol("(")) ++list;
            for (std::size_t m = list + 1; list < b && m < MatchClose(t, list); ++m) {
                if (t[m].is("DESC")) key.descending = true;
                else if (isName(t[m]) && !t[m].is("ASC")) key.columns.push_back(t[m].name());
            }
            continue;
        }
        for (std::size_t m = f; m < b; ++m)
            if (t[m].is("PRIMARY") && isName(t[f])) {
                key.columns.push_back(t[f].name());
                key.inlineDefinition = d;
                break;
            }
    }
    return key;
}

}  // namespace

// A primary key's columns are NOT NULL, as in Oracle (SQLite lets NULL in).
void primaryKeysNotNull(Tokens& t) {
    const Ranges defs = tableDefinitions(t);
    const std::vector<std::string> keyColumns = primaryKeyOf(t, defs).columns;
    for (std::size_t i = defs.size(); i-- > 0;) {
        auto [a, b] = defs[i];
        std::size_t f = NextSig(t, a);
        if (f >= b || !isName(t[f])) continue;
        bool hasNotNull = false, inlineKey = false;
        std::size_t keyAt = npos;
        for (std::size_t m = f; m < b; ++m) {
            if (t[m].is("NOT") && NextSig(t, m + 1) < b && t[NextSig(t, m + 1)].is("NULL")) hasNotNull = true;
            if (t[m].is("PRIMARY") && keyAt == npos) {
                keyAt = m;
                inlineKey = true;
            }
        }
        if (hasNotNull || t[f].is("CONSTRAINT") || t[f].is("PRIMARY") || t[f].is("UNIQUE") || t[f].is("FOREIGN") || t[f].is("CHECK"))
            continue;
        if (!inlineKey && std::find(keyColumns.begin(), keyColumns.end(), t[f].name()) == keyColumns.end()) continue;
        std::size_t at = inlineKey ? keyAt : PrevSig(t, b) + 1;
        t.insert(t.begin() + static_cast<long>(at), {space(), word("NOT"), space(), word("NULL"), space()});
    }
}

// A whole-number key of one column is the row's own id. SQLite finds a row by its id in one
// lookup and keeps the table in that order; any other key is an index beside the table, and
// each row found by it costs a second lookup. The column is declared INTEGER for that, and its
// Oracle type stays beside it as a comment ("/*ORACLE NUMBER(10)*/", the type the catalog
// gives: OracleKeyType). A NULL key, which SQLite would number itself, is refused by
// enforceColumnTypes. Keys with a default are left as written.
void integerKeysAsRowIds(Tokens& t) {
    const Ranges defs = tableDefinitions(t);
    const PrimaryKey key = primaryKeyOf(t, defs);
    if (key.columns.size() != 1 || key.descending) return;
    std::size_t keyDef = key.inlineDefinition;
    for (std::size_t d = 0; d < defs.size() && keyDef == npos; ++d) {
        std::size_t f = NextSig(t, defs[d].first);
        if (f < defs[d].second && isName(t[f]) && t[f].name() == key.columns[0]) keyDef = d;
    }
    if (keyDef == npos) return;
    auto [a, b] = defs[keyDef];
    for (std::size_t m = a; m < b; ++m)
        if (t[m].is("DEFAULT") || t[m].is("GENERATED") || t[m].is("AS")) return;
    // NUMBER(p) or NUMBER(p, 0), with p small enough for a 64-bit id.
    std::size_t ty = NextSig(t, NextSig(t, a) + 1);
    if (ty >= b || !t[ty].is("NUMBER")) return;
    std::size_t p = NextSig(t, ty + 1), n = NextSig(t, p + 1);
    if (p >= b || !t[p].isSymbol("(") || n >= b || t[n].kind != TokenKind::Number) return;
    std::size_t digits = static_cast<std::size_t>(std::atol(t[n].text.c_str()));
    if (t[n].text.find_first_not_of("0123456789") != std::string::npos || digits < 1 || digits > 18) return;
    std::size_t end = NextSig(t, n + 1);
    std::string oracle = "NUMBER(" + t[n].text;
    if (end < b && t[end].isSymbol(",")) {
        std::size_t s = NextSig(t, end + 1);
        if (s >= b || t[s].text != "0") return;
        oracle += ",0";
        end = NextSig(t, s + 1);
    }
    if (end >= b || !t[end].isSymbol(")")) return;
    oracle += ")";
    t.erase(t.begin() + static_cast<long>(ty), t.begin() + static_cast<long>(end) + 1);
    t.insert(t.begin() + static_cast<long>(ty), {word("INTEGER"), space(), Token{TokenKind::Comment, "/*ORACLE " + oracle + "*/", 0}});
}

// ---- FOR UPDATE ------------------------------------------------------------------------

// SQLite locks the whole file for a writer: the clause goes, and the translation says how the
// statement waits for the lock the engine takes before it runs (one writer at a time).
// FOR UPDATE [OF columns] [NOWAIT | WAIT n | SKIP LOCKED].
void takeForUpdate(Tokens& t, Translation& tr) {
    int depth = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i].isSymbol("(")) ++depth;
        else if (t[i].isSymbol(")")) --depth;
        else if (depth == 0 && t[i].is("FOR")) {
            std::size_t n = NextSig(t, i + 1);
            if (n < t.size() && t[n].is("UPDATE")) {
                tr.lockWait = Translation::kLockWaitSetting;
                std::size_t end = i;
                while (end < t.size() && !t[end].isSymbol(";")) {
                    if (t[end].is("NOWAIT")) tr.lockWait = 0;
                    if (t[end].is("WAIT")) {
                        std::size_t k = NextSig(t, end + 1);
                        if (k >= t.size() || t[k].kind != TokenKind::Number) throw OraError(30005, "missing or invalid WAIT interval");
                        tr.lockWait = std::max(0, std::atoi(t[k].text.c_str()));
                        tr.lockWaitGiven = true;
                    }
                    ++end;
                }
                t.erase(t.begin() + static_cast<long>(i), t.begin() + static_cast<long>(end));
                return;
            }
        }
    }
}

}  // namespace db::oracle::detail

namespace db::oracle::detail {

// ---- UPDATE t SET c = (SELECT ... FROM t ...): the statement sees the table as at its start ---

// SQLite works out each row's new values as it reaches the row, so a subquery on the table
// being updated would see the rows already changed. Oracle's statement sees the data as of
// its start: the new values are computed first, from an UPDATE ... FROM over a SELECT of
// them (which SQLite fills completely before it writes a row).
void readConsistentUpdate(Tokens& t) {
    std::size_t v = NextSig(t, 0);
    if (v >= t.size() || !t[v].is("UPDATE")) return;
    std::size_t table = NextSig(t, v + 1);
    if (table >= t.size() || !isName(t[table]) || (NextSig(t, table + 1) < t.size() && t[NextSig(t, table + 1)].isSymbol(".")))
        return;
    const std::string stored = t[table].name();
    std::size_t k = NextSig(t, table + 1);
    std::string alias;
    if (k < t.size() && t[k].is("AS")) {
        std::size_t a = NextSig(t, k + 1);
        if (a >= t.size() || !isName(t[a])) return;
        alias = t[a].name();
        k = NextSig(t, a + 1);
    }
    if (k >= t.size() || !t[k].is("SET")) return;
    const std::size_t set = k;
    // The SET list up to the WHERE (or the end), split at its top-level commas.
    std::size_t where = npos, end = t.size();
    int depth = 0;
    std::vector<std::size_t> commas;
    bool readsItself = false;
    for (std::size_t i = set + 1; i < t.size(); ++i) {
        if (t[i].isSymbol("(")) ++depth;
        else if (t[i].isSymbol(")")) --depth;
        else if (depth == 0 && t[i].is("WHERE")) {
            where = i;
            break;
        } else if (depth == 0 && (t[i].is("RETURNING") || t[i].isSymbol(";"))) return;
        else if (depth == 0 && t[i].isSymbol(",")) commas.push_back(i);
        else if (depth > 0 && isName(t[i]) && t[i].name() == stored) readsItself = true;
    }
    if (!readsItself) return;
    if (where != npos) {
        depth = 0;
        for (std::size_t i = where + 1; i < t.size(); ++i) {
            if (t[i].isSymbol("(")) ++depth;
            else if (t[i].isSymbol(")")) --depth;
            else if (depth == 0 && (t[i].is("RETURNING") || t[i].isSymbol(";"))) return;
        }
    }
    std::size_t setEnd = where == npos ? end : where;
    std::vector<std::pair<std::size_t, std::size_t>> items;  // [first, last) of each "col = expr"
    std::size_t from = set + 1;
    for (std::size_t c : commas) {
        items.emplace_back(from, c);
        from = c + 1;
    }
    items.emplace_back(from, setEnd);
    const std::string name = alias.empty() ? stored : alias;
    const std::string values = "ORA_UPD";
    Tokens select{sym("("), word("SELECT"), space(), word(name), sym("."), word("rowid"), space(), word("AS"), space(), word("ORA_RID")};
    Tokens assigns;
    for (std::size_t n = 0; n < items.size(); ++n) {
        std::size_t col = NextSig(t, items[n].first);
        std::size_t eq = NextSig(t, col + 1);
        if (col >= items[n].second || !isName(t[col]) || eq >= items[n].second || !t[eq].isSymbol("=")) return;  // (a, b) = ...
        std::string as = "ORA_V" + std::to_string(n + 1);
        select.insert(select.end(), {sym(","), space(), sym("(")});
        select.insert(select.end(), t.begin() + static_cast<long>(eq) + 1, t.begin() + static_cast<long>(items[n].second));
        select.insert(select.end(), {sym(")"), space(), word("AS"), space(), word(as)});
        if (n) assigns.insert(assigns.end(), {sym(","), space()});
        assigns.insert(assigns.end(), {t[col], space(), sym("="), space(), word(values), sym("."), word(as)});
    }
    select.insert(select.end(), {space(), word("FROM"), space(), word(stored)});
    if (!alias.empty()) select.insert(select.end(), {space(), word("AS"), space(), word(alias)});
    if (where != npos) {
        select.push_back(space());
        select.insert(select.end(), t.begin() + static_cast<long>(where), t.end());
    }
    select.insert(select.end(), {sym(")"), space(), word("AS"), space(), word(values)});
    Tokens out(t.begin(), t.begin() + static_cast<long>(set) + 1);
    out.push_back(space());
    out.insert(out.end(), assigns.begin(), assigns.end());
    out.insert(out.end(), {space(), word("FROM"), space()});
    out.insert(out.end(), select.begin(), select.end());
    out.insert(out.end(), {space(), word("WHERE"), space(), word(name), sym("."), word("rowid"), space(), sym("="), space(), word(values),
                           sym("."), word("ORA_RID")});
    t = std::move(out);
}

}  // namespace db::oracle::detail
