// Which rows and in what order: ROWNUM limits and Oracle's NULL ordering.
#include "platform/db/oracle/TranslatorDetail.h"

#include <algorithm>
#include <set>

namespace db::oracle::detail {

// ---- ROWNUM ------------------------------------------------------------------------------

bool isClauseEnd(const Token& t) {
    return t.isSymbol(")") || t.isSymbol(";") || t.is("AND") || t.is("ORDER") || t.is("GROUP") || t.is("UNION") ||
           t.is("EXCEPT") || t.is("INTERSECT") || t.is("HAVING");
}

// The query block around token i: its SELECT, its WHERE and the end of its WHERE clause (all at
// the same parenthesis depth); npos where there is none.
struct BlockSpan {
    std::size_t select = npos, where = npos, whereEnd = npos, end = npos;
};

BlockSpan blockAround(const Tokens& t, std::size_t i) {
    BlockSpan b;
    int depth = 0;
    for (std::size_t k = i; k-- > 0;) {
        if (t[k].isSymbol(")")) ++depth;
        else if (t[k].isSymbol("(")) {
            if (depth == 0) break;
            --depth;
        } else if (depth == 0 && t[k].is("WHERE") && b.where == npos) b.where = k;
        else if (depth == 0 && t[k].is("SELECT")) {
            b.select = k;
            break;
        }
    }
    depth = 0;
    std::size_t k = i;
    for (; k < t.size(); ++k) {
        if (t[k].isSymbol("(")) ++depth;
        else if (t[k].isSymbol(")")) {
            if (depth == 0) break;
            --depth;
        } else if (depth == 0 && b.whereEnd == npos &&
                   (t[k].is("GROUP") || t[k].is("ORDER") || t[k].is("HAVING") || t[k].isSymbol(";") || t[k].is("LIMIT")))
            b.whereEnd = k;
        if (depth == 0 && (t[k].is("UNION") || t[k].is("EXCEPT") || t[k].is("INTERSECT") || t[k].isSymbol(";"))) break;
    }
    if (b.whereEnd == npos) b.whereEnd = k;
    b.end = k;
    return b;
}

// A block that SQLite's LIMIT cuts as Oracle's ROWNUM does: nothing between the WHERE and
// the rows it hands out (no grouping, aggregate, analytic function, DISTINCT, ordering), not
// a member of a compound query.
bool limitFits(const Tokens& t, const BlockSpan& b) {
    static const std::set<std::string, std::less<>> kAggregates{"COUNT", "SUM", "AVG", "MIN", "MAX", "LISTAGG", "OVER"};
    if (b.select == npos || b.whereEnd != b.end) return false;
    if (b.end < t.size() && !t[b.end].isSymbol(")") && !t[b.end].isSymbol(";")) return false;  // UNION ...
    std::size_t before = PrevSig(t, b.select);
    while (before != npos && t[before].isSymbol("(")) before = PrevSig(t, before);
    if (before != npos && (t[before].is("UNION") || t[before].is("ALL") || t[before].is("EXCEPT") || t[before].is("INTERSECT")))
        return false;
    int depth = 0;
    for (std::size_t k = b.select + 1; k < b.where; ++k) {
        if (t[k].isSymbol("(")) ++depth;
        else if (t[k].isSymbol(")")) --depth;
        else if (depth == 0 && (t[k].is("DISTINCT") || t[k].is("UNIQUE"))) return false;
        else if (depth == 0 && t[k].is("FROM")) break;
        else if (depth == 0 && t[k].kind == TokenKind::Word && kAggregates.count(Upper(t[k].text))) return false;
    }
    return true;
}

// ROWNUM as Oracle assigns it: to each row that passed the block's other conditions, before
// grouping, aggregates, analytic functions and ordering; a row failing the ROWNUM condition
// takes no number (so ROWNUM > 1 never matches). Simple blocks get a LIMIT; the others count
// their rows with ORA_ROWNUM(id, op, value, other conditions).
// A subquery's ORDER BY is the order the outer ROWNUM counts in (Oracle's top-N form). SQLite
// would flatten such a subquery into the outer query, or push the outer conditions (the ROWNUM
// counter among them) down into it before it sorts; a subquery with an OFFSET it does neither.
void keepSubqueryOrder(Tokens& t) {
    for (std::size_t i = t.size(); i-- > 0;) {
        if (!t[i].isSymbol("(")) continue;
        std::size_t s = NextSig(t, i + 1);
        if (s >= t.size() || !t[s].is("SELECT")) continue;
        std::size_t close = MatchClose(t, i);
        if (close >= t.size()) continue;
        int depth = 0;
        bool ordered = false, limited = false;
        for (std::size_t k = s; k < close; ++k) {
            if (t[k].isSymbol("(")) ++depth;
            else if (t[k].isSymbol(")")) --depth;
            else if (depth == 0 && t[k].is("ORDER")) ordered = true;
            else if (depth == 0 && (t[k].is("LIMIT") || t[k].is("UNION") || t[k].is("EXCEPT") || t[k].is("INTERSECT") || t[k].is("MINUS")))
                limited = true;
        }
        if (!ordered || limited) continue;
        t.insert(t.begin() + static_cast<long>(close), {space(), word("LIMIT"), space(), sym("-"), Token{TokenKind::Number, "1", 0},
                                                        space(), word("OFFSET"), space(), Token{TokenKind::Number, "0", 0}});
    }
}

void rewriteRownum(Tokens& t, const Ctx& ctx) {
    if (std::any_of(t.begin(), t.end(), [](const Token& k) { return k.kind == TokenKind::Word && k.is("ROWNUM"); }))
        keepSubqueryOrder(t);
    int counters = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (!(t[i].kind == TokenKind::Word && t[i].is("ROWNUM"))) continue;
        std::size_t p = PrevSig(t, i), n = NextSig(t, i + 1);
        auto isCmp = [&](std::size_t k) {
            return k < t.size() && (t[k].isSymbol("=") || t[k].isSymbol("<") || t[k].isSymbol("<=") || t[k].isSymbol(">") ||
                                    t[k].isSymbol(">=") || t[k].isSymbol("<>") || t[k].isSymbol("!="));
        };
        auto isValue = [&](std::size_t k) { return k < t.size() && (t[k].kind == TokenKind::Number || t[k].kind == TokenKind::Bind); };
        std::size_t predStart = npos, predEnd = npos, valueAt = npos;
        std::string op;
        if (isCmp(n) && isValue(NextSig(t, n + 1))) {  // ROWNUM op v
            valueAt = NextSig(t, n + 1);
            predStart = i;
            predEnd = valueAt;
            op = t[n].text;
        } else if (p != npos && isCmp(p) && isValue(PrevSig(t, p))) {  // v op ROWNUM
            valueAt = PrevSig(t, p);
            predStart = valueAt;
            predEnd = i;
            op = t[p].text;
            if (op == ">=") op = "<=";
            else if (op == ">") op = "<";
            else if (op == "<=") op = ">=";
            else if (op == "<") op = ">";
        } else if (isCmp(n) || (p != npos && isCmp(p))) {
            throw Unsupported("ROWNUM in this condition", ctx.tag);
        } else {
            Tokens rn{word("ROW_NUMBER"), sym("("), sym(")"), space(), word("OVER"), space(), sym("("), sym(")")};
            t.erase(t.begin() + static_cast<long>(i));
            t.insert(t.begin() + static_cast<long>(i), rn.begin(), rn.end());
            continue;
        }
        if (op == "!=" || op == "^=") op = "<>";
        std::size_t before = PrevSig(t, predStart), next = NextSig(t, predEnd + 1);
        bool andChain = before != npos && (t[before].is("WHERE") || t[before].is("AND")) && (next >= t.size() || isClauseEnd(t[next]));
        BlockSpan block = blockAround(t, i);
        if (!andChain || block.where == npos) throw Unsupported("ROWNUM in this condition", ctx.tag);
        const Token v = t[valueAt];
        Tokens trueExpr{Token{TokenKind::Number, "1", 0}, space(), sym("="), space(), Token{TokenKind::Number, "1", 0}};
        if ((op == "=" || op == "<=" || op == "<") && limitFits(t, block)) {
            Tokens limit{space(), word("LIMIT"), space()};
            if (op == "=") {
                if (v.kind == TokenKind::Number) limit.push_back(Token{TokenKind::Number, v.text == "1" ? "1" : "0", 0});
                else limit.insert(limit.end(), {sym("("), v, sym("="), Token{TokenKind::Number, "1", 0}, sym(")")});
            } else if (op == "<=") {
                limit.push_back(v);
            } else {
                limit.insert(limit.end(), {sym("("), v, sym("-"), Token{TokenKind::Number, "1", 0}, sym(")")});
            }
            std::size_t at = block.end;
            while (at > predEnd + 1 && t[at - 1].isTrivia()) --at;
            t.insert(t.begin() + static_cast<long>(at), limit.begin(), limit.end());
            t.erase(t.begin() + static_cast<long>(predStart), t.begin() + static_cast<long>(predEnd) + 1);
            t.insert(t.begin() + static_cast<long>(predStart), trueExpr.begin(), trueExpr.end());
            continue;
        }
        // The counted form: the predicate becomes true and the counter joins the WHERE's end,
        // given the other conditions so it numbers only the rows that pass them.
        t.erase(t.begin() + static_cast<long>(predStart), t.begin() + static_cast<long>(predEnd) + 1);
        t.insert(t.begin() + static_cast<long>(predStart), trueExpr.begin(), trueExpr.end());
        std::size_t whereEnd = block.whereEnd + trueExpr.size() - (predEnd + 1 - predStart);
        Tokens others(t.begin() + static_cast<long>(block.where) + 1, t.begin() + static_cast<long>(whereEnd));
        Tokens counter{space(), word("AND"), space(), word("ORA_ROWNUM"), sym("("),
                       Token{TokenKind::String, "'R" + std::to_string(++counters) + "'", 0}, sym(","), space(),
                       Token{TokenKind::String, "'" + op + "'", 0}, sym(","), space(), v, sym(","), space(), sym("(")};
        counter.insert(counter.end(), others.begin(), others.end());
        counter.insert(counter.end(), {sym(")"), sym(")"), space()});
        std::size_t at = whereEnd;
        while (at > block.where + 1 && t[at - 1].isTrivia()) --at;
        t.insert(t.begin() + static_cast<long>(at), counter.begin(), counter.end());
        i = at + counter.size() - 1;
    }
}

// ---- NULL ordering: Oracle sorts NULL last ascending and first descending --------------

void addNullOrdering(Tokens& t) {
    std::vector<std::pair<std::size_t, std::string>> inserts;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (!t[i].is("ORDER")) continue;
        std::size_t by = NextSig(t, i + 1);
        if (by >= t.size() || !t[by].is("BY")) continue;
        int depth = 0;
        std::size_t itemLast = npos;
        auto finish = [&]() {
            if (itemLast == npos) return;
            std::size_t pl = PrevSig(t, itemLast);
            if (pl != npos && t[pl].is("NULLS")) return;
            inserts.emplace_back(itemLast + 1, t[itemLast].is("DESC") ? " NULLS FIRST" : " NULLS LAST");
            itemLast = npos;
        };
        std::size_t k = by + 1;
        for (; k < t.size(); ++k) {
            const Token& x = t[k];
            if (x.isTrivia()) continue;
            if (x.isSymbol("(")) ++depth;
            else if (x.isSymbol(")")) {
                if (depth == 0) break;
                --depth;
            } else if (depth == 0 && (x.isSymbol(";") || x.is("LIMIT") || x.is("UNION") || x.is("EXCEPT") || x.is("INTERSECT") ||
                                      x.is("ROWS") || x.is("RANGE")))
                break;
            else if (depth == 0 && x.isSymbol(",")) {
                finish();
                continue;
            }
            itemLast = k;
        }
        finish();
        i = k == t.size() ? k - 1 : k - 1;
    }
    std::sort(inserts.begin(), inserts.end(), [](auto& a, auto& b) { return a.first > b.first; });
    for (auto& [at, text] : inserts) t.insert(t.begin() + static_cast<long>(at), word(text));
}

}  // namespace db::oracle::detail
