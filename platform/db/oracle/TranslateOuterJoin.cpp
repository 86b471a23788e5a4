// Oracle's outer join marker (+) in WHERE, rewritten to LEFT JOIN.
#include "platform/db/oracle/TranslatorDetail.h"

#include <algorithm>
#include <map>
#include "platform/db/oracle/OraError.h"

namespace db::oracle::detail {

// ---- Oracle's outer join: WHERE a.x = b.y(+) -> FROM ... LEFT JOIN b ON a.x = b.y ----------

bool isLevelEnd(const Token& t) {
    return t.isSymbol(";") || t.is("GROUP") || t.is("ORDER") || t.is("HAVING") || t.is("UNION") || t.is("EXCEPT") ||
           t.is("INTERSECT") || t.is("LIMIT");
}

// Rewrites the SELECT level holding the first (+); false when there is none.
bool rewriteOneOuterJoin(Tokens& t, const Ctx& ctx) {
    std::size_t plus = npos;
    for (std::size_t i = 0; i < t.size(); ++i)
        if (t[i].isSymbol("(+)")) { plus = i; break; }
    if (plus == npos) return false;
    auto fail = [&]() { return Unsupported("outer join operator (+) in this form", ctx.tag); };
    auto orError = []() { return OraError(1719, "outer join operator (+) not allowed in operand of OR or IN"); };
    // The WHERE of this level, then its FROM, found walking back at the same depth.
    int depth = 0;
    std::size_t where = npos, from = npos;
    for (std::size_t k = plus; k-- > 0;) {
        if (t[k].isSymbol(")")) ++depth;
        else if (t[k].isSymbol("(")) {
            if (depth == 0) break;
            --depth;
        } else if (depth == 0 && t[k].is("WHERE") && where == npos) where = k;
        else if (depth == 0 && t[k].is("FROM") && where != npos) { from = k; break; }
    }
    if (where == npos || from == npos) {
        // (a.x = b.y(+) OR ...): the operator inside an operand of OR.
        std::size_t open = plus;
        for (int d = 0; open-- > 0;) {
            if (t[open].isSymbol(")")) ++d;
            else if (t[open].isSymbol("(") && d-- == 0) break;
        }
        if (open != npos)
            for (std::size_t k = open; k < t.size() && k <= MatchClose(t, open); ++k)
                if (t[k].is("OR")) throw orError();
        throw fail();
    }
    std::size_t end = where + 1;
    depth = 0;
    for (; end < t.size(); ++end) {
        if (t[end].isSymbol("(")) ++depth;
        else if (t[end].isSymbol(")")) {
            if (depth == 0) break;
            --depth;
        } else if (depth == 0 && isLevelEnd(t[end])) break;
    }
    // Split FROM items and WHERE conditions at this depth.
    auto split = [&](std::size_t a, std::size_t b, bool byAnd) {
        std::vector<std::pair<std::size_t, std::size_t>> parts;
        int d = 0;
        std::size_t start = a;
        for (std::size_t k = a; k < b; ++k) {
            if (t[k].isSymbol("(")) ++d;
            else if (t[k].isSymbol(")")) --d;
            else if (d == 0 && byAnd && t[k].is("OR")) throw orError();
            else if (d == 0 && byAnd && t[k].is("BETWEEN")) {  // its AND is not a separator
                for (++k; k < b && !t[k].is("AND"); ++k) {}
            } else if (d == 0 && (byAnd ? t[k].is("AND") : t[k].isSymbol(","))) {
                parts.emplace_back(start, k);
                start = k + 1;
            }
        }
        parts.emplace_back(start, b);
        return parts;
    };
    auto items = split(from + 1, where, false);
    auto conds = split(where + 1, end, true);
    auto text = [&](std::size_t a, std::size_t b, bool dropPlus) {
        std::size_t first = NextSig(t, a), last = PrevSig(t, b);
        std::string out;
        for (std::size_t k = first; last != npos && k <= last && k < b; ++k)
            if (!(dropPlus && t[k].isSymbol("(+)"))) out += t[k].text;
        while (!out.empty() && out.back() == ' ') out.pop_back();
        return out;
    };
    // The alias an item is known by: its last name.
    auto aliasOf = [&](std::size_t a, std::size_t b) {
        std::size_t last = PrevSig(t, b);
        for (std::size_t k = a; k < b; ++k)
            if (t[k].is("JOIN")) throw fail();
        return last != npos && last >= a && isName(t[last]) ? t[last].name() : std::string();
    };
    std::vector<std::string> order;
    std::map<std::string, std::vector<std::string>> onConds;
    std::vector<bool> moved(conds.size(), false);
    for (std::size_t c = 0; c < conds.size(); ++c) {
        std::string outer;
        bool hasOr = false;
        for (std::size_t k = conds[c].first; k < conds[c].second; ++k) hasOr = hasOr || t[k].is("OR") || t[k].is("IN");
        for (std::size_t k = conds[c].first; k < conds[c].second; ++k) {
            if (!t[k].isSymbol("(+)")) continue;
            if (hasOr) throw orError();
            std::size_t col = PrevSig(t, k), dot = PrevSig(t, col), alias = PrevSig(t, dot);
            if (alias == npos || !t[dot].isSymbol(".")) throw fail();
            if (!outer.empty() && outer != t[alias].name()) throw OraError(1468, "a predicate may reference only one outer-joined table");
            outer = t[alias].name();
        }
        if (outer.empty()) continue;
        if (!onConds.count(outer)) order.push_back(outer);
        onConds[outer].push_back(text(conds[c].first, conds[c].second, true));
        moved[c] = true;
    }
    // A (+) outside this WHERE's conditions (select list, ORDER BY ...) is no outer join.
    if (order.empty()) throw fail();
    std::string fromText, joins;
    for (const auto& outer : order) {
        bool found = false;
        for (const auto& it : items)
            if (aliasOf(it.first, it.second) == outer) {
                std::string on;
                for (const auto& cnd : onConds[outer]) on += (on.empty() ? "" : " AND ") + std::string("(") + cnd + ")";
                joins += " LEFT JOIN " + text(it.first, it.second, false) + " ON " + on;
                found = true;
            }
        if (!found) throw fail();
    }
    for (const auto& it : items) {
        if (std::find(order.begin(), order.end(), aliasOf(it.first, it.second)) != order.end()) continue;
        fromText += (fromText.empty() ? "" : ", ") + text(it.first, it.second, false);
    }
    if (fromText.empty()) throw fail();
    std::string whereText;
    for (std::size_t c = 0; c < conds.size(); ++c)
        whereText += (c ? " AND " : "") + (moved[c] ? std::string("1 = 1") : text(conds[c].first, conds[c].second, false));
    std::string rebuilt = Join(t, 0, from + 1) + " " + fromText + joins + " " + Join(t, where, where + 1) + " " + whereText + " " +
                          Join(t, end, t.size());
    t = Tokenize(rebuilt);
    return true;
}

void rewriteOuterJoins(Tokens& t, const Ctx& ctx) {
    while (rewriteOneOuterJoin(t, ctx)) {}
}

}  // namespace db::oracle::detail
