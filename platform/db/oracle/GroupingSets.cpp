// GROUP BY ROLLUP (...) and CUBE (...), with GROUPING (...): SQLite groups by one set of
// expressions only, so a query block grouping by several sets becomes one block per set, joined
// by UNION ALL. In the block of a set, an expression grouped elsewhere but not in this set is
// NULL outside aggregates, and GROUPING (e) is 1 for it, 0 for an expression of the set.
//
//   SELECT A, B, SUM(X) S FROM T GROUP BY ROLLUP (A, B) ORDER BY A
// ->
//   SELECT ORA_R1 AS A, ORA_R2 AS B, ORA_R3 AS S FROM (
//     SELECT A AS ORA_R1, B AS ORA_R2, SUM(X) AS ORA_R3 FROM T GROUP BY A, B UNION ALL
//     SELECT A AS ORA_R1, NULL AS ORA_R2, SUM(X) AS ORA_R3 FROM T GROUP BY A UNION ALL
//     SELECT NULL AS ORA_R1, NULL AS ORA_R2, SUM(X) AS ORA_R3 FROM T) ORA_GS ORDER BY ORA_R1
//
// The first block groups by every expression, so the result columns take their types from it.
#include <cstdlib>
#include <set>
#include "platform/db/oracle/OraError.h"
#include "platform/db/oracle/TranslatorDetail.h"

namespace db::oracle::detail {
namespace {

// Oracle allows 4,096 grouping sets in one block; the copies of the block cost far more here.
constexpr std::size_t kMaxSets = 256;
constexpr std::size_t kMaxTokens = 200000;

using Expr = std::string;           // normalised text of a grouping expression
using Set = std::vector<Expr>;      // one grouping set, in order

std::string norm(const Tokens& t, std::size_t first, std::size_t last) {
    std::string out;
    for (std::size_t k = first; k < last && k < t.size(); ++k) {
        if (t[k].isTrivia()) continue;
        if (!out.empty()) out += ' ';
        out += t[k].kind == TokenKind::Word ? Upper(t[k].text) : t[k].text;
    }
    return out;
}

std::string text(const Tokens& t, std::size_t first, std::size_t last) {
    std::string out;
    for (std::size_t k = first; k < last && k < t.size(); ++k) out += t[k].text;
    return out;
}

// The significant tokens [first, last) of one expression, normalised token by token.
std::vector<std::string> normTokens(const Tokens& t, std::size_t first, std::size_t last) {
    std::vector<std::string> out;
    for (std::size_t k = first; k < last; ++k)
        if (!t[k].isTrivia()) out.push_back(t[k].kind == TokenKind::Word ? Upper(t[k].text) : t[k].text);
    return out;
}

struct Block {
    std::size_t select = npos;   // SELECT
    std::size_t itemsFirst = 0;  // after SELECT [DISTINCT]
    std::size_t from = npos;     // FROM
    std::size_t group = npos;    // GROUP
    std::size_t groupEnd = 0;    // HAVING, ORDER or the end
    std::size_t having = npos;   // HAVING
    std::size_t order = npos;    // ORDER
    std::size_t end = 0;         // one past the block
    bool compound = false;       // a later member of UNION, INTERSECT, MINUS
};

bool isSetOperator(const Token& k) { return k.is("UNION") || k.is("INTERSECT") || k.is("MINUS") || k.is("EXCEPT"); }

// The query block holding the GROUP at `group`; npos select when there is none.
Block blockOf(const Tokens& t, std::size_t group) {
    Block b;
    b.group = group;
    int depth = 0;
    for (std::size_t k = group; k-- > 0;) {
        if (t[k].isSymbol(")")) ++depth;
        else if (t[k].isSymbol("(")) {
            if (depth == 0) break;
            --depth;
        } else if (depth == 0 && t[k].is("FROM") && b.from == npos) b.from = k;
        else if (depth == 0 && t[k].is("SELECT")) {
            b.select = k;
            break;
        }
    }
    if (b.select == npos || b.from == npos) {
        b.select = npos;
        return b;
    }
    std::size_t before = PrevSig(t, b.select);
    if (before != npos && isSetOperator(t[before])) b.compound = true;
    b.itemsFirst = NextSig(t, b.select + 1);
    if (b.itemsFirst < t.size() && (t[b.itemsFirst].is("DISTINCT") || t[b.itemsFirst].is("UNIQUE") || t[b.itemsFirst].is("ALL")))
        b.itemsFirst = NextSig(t, b.itemsFirst + 1);
    depth = 0;
    std::size_t k = group;
    for (; k < t.size(); ++k) {
        if (t[k].isSymbol("(")) ++depth;
        else if (t[k].isSymbol(")")) {
            if (depth == 0) break;
            --depth;
        } else if (depth == 0 && t[k].is("HAVING") && b.having == npos && b.order == npos) b.having = k;
        else if (depth == 0 && t[k].is("ORDER") && b.order == npos) b.order = k;
        else if (depth == 0 && isSetOperator(t[k])) break;
    }
    b.end = k;
    // The ORDER BY after the last member of a compound query orders the whole of it.
    if (b.compound && b.order != npos) {
        b.end = b.order;
        b.order = npos;
    }
    b.groupEnd = b.having != npos ? b.having : b.order != npos ? b.order : b.end;
    return b;
}

// One element of a GROUP BY list: the sets it contributes, to be multiplied with the others'.
bool groupingSetsAt(const Tokens& t, std::size_t f, std::size_t last) {
    std::size_t sets = NextSig(t, f + 1), open = NextSig(t, sets + 1);
    return t[f].is("GROUPING") && sets < last && t[sets].is("SETS") && open < last && t[open].isSymbol("(");
}

// A parenthesised list grouped as one ("(A, B)", "()"), not a subquery.
bool compositeAt(const Tokens& t, std::size_t s, std::size_t e) {
    return t[s].isSymbol("(") && MatchClose(t, s) == e && !t[NextSig(t, s + 1)].is("SELECT");
}

std::vector<Set> elementSets(const Tokens& t, std::size_t first, std::size_t last, const std::string& tag) {
    std::size_t f = NextSig(t, first);
    if (groupingSetsAt(t, f, last)) {
        // GROUPING SETS (a, (b, c), (), ROLLUP (d)): each item its own sets.
        std::size_t open = NextSig(t, NextSig(t, f + 1) + 1), close = MatchClose(t, open);
        if (NextSig(t, close + 1) < last) throw OraError(979, "not a GROUP BY expression");
        std::vector<Set> sets;
        for (auto [a, z] : listItems(t, open + 1, close)) {
            std::size_t s = NextSig(t, a), e = PrevSig(t, z);
            if (s >= z) throw OraError(936, "missing expression");
            if (compositeAt(t, s, e)) {
                Set composite;
                if (NextSig(t, s + 1) < e)
                    for (auto [ca, cz] : listItems(t, s + 1, e)) composite.push_back(norm(t, ca, cz));
                sets.push_back(composite);
            } else {
                for (Set& one : elementSets(t, a, z, tag)) sets.push_back(std::move(one));
            }
        }
        if (sets.empty()) throw OraError(936, "missing expression");
        return sets;
    }
    bool rollup = t[f].is("ROLLUP"), cube = t[f].is("CUBE");
    std::size_t open = NextSig(t, f + 1);
    if (!(rollup || cube) || open >= last || !t[open].isSymbol("(")) return {Set{norm(t, first, last)}};
    std::size_t close = MatchClose(t, open);
    if (NextSig(t, close + 1) < last) throw OraError(979, "not a GROUP BY expression");
    // Each argument is one expression or a parenthesised list grouped as one.
    std::vector<Set> parts;
    for (auto [a, z] : listItems(t, open + 1, close)) {
        std::size_t s = NextSig(t, a);
        std::size_t e = PrevSig(t, z);
        if (s < z && t[s].isSymbol("(") && MatchClose(t, s) == e && !t[NextSig(t, s + 1)].is("SELECT")) {
            Set composite;
            for (auto [ca, cz] : listItems(t, s + 1, e)) composite.push_back(norm(t, ca, cz));
            parts.push_back(composite);
        } else {
            parts.push_back(Set{norm(t, a, z)});
        }
    }
    if (parts.empty()) throw OraError(936, "missing expression");
    std::vector<Set> sets;
    if (rollup) {
        for (std::size_t n = parts.size() + 1; n-- > 0;) {
            Set s;
            for (std::size_t i = 0; i < n; ++i) s.insert(s.end(), parts[i].begin(), parts[i].end());
            sets.push_back(s);
        }
    } else {
        if (parts.size() > 12) throw Unsupported("CUBE of more than 12 expressions", tag);
        // From the full set down to the empty one.
        std::size_t all = (std::size_t{1} << parts.size()) - 1;
        for (std::size_t mask = all + 1; mask-- > 0;) {
            Set s;
            for (std::size_t i = 0; i < parts.size(); ++i)
                if (mask & (std::size_t{1} << (parts.size() - 1 - i))) s.insert(s.end(), parts[i].begin(), parts[i].end());
            sets.push_back(s);
        }
    }
    return sets;
}

struct Grouping {
    std::vector<Set> sets;
    std::vector<std::vector<std::string>> all;  // every grouping expression, as tokens
    std::set<Expr> allNames;
    // The grouping expressions as written, by normalised text.
    std::vector<std::pair<Expr, std::string>> written;
};

Grouping groupingOf(const Tokens& t, const Block& b, const std::string& tag) {
    std::size_t by = NextSig(t, b.group + 1);
    Grouping g;
    g.sets = {Set{}};
    for (auto [a, z] : listItems(t, by + 1, b.groupEnd)) {
        std::vector<Set> mine = elementSets(t, a, z, tag);
        std::vector<Set> product;
        for (const Set& left : g.sets)
            for (const Set& right : mine) {
                Set s = left;
                s.insert(s.end(), right.begin(), right.end());
                product.push_back(s);
                if (product.size() > kMaxSets) throw Unsupported("GROUP BY of more than 256 grouping sets", tag);
            }
        g.sets = product;
    }
    // What each expression is written as, from the GROUP BY text.
    auto addExpr = [&](std::size_t a, std::size_t z) {
        Expr n = norm(t, a, z);
        if (n.empty() || g.allNames.count(n)) return;
        g.allNames.insert(n);
        g.all.push_back(normTokens(t, a, z));
        g.written.emplace_back(n, text(t, NextSig(t, a), PrevSig(t, z) + 1));
    };
    std::vector<std::pair<std::size_t, std::size_t>> elements = listItems(t, by + 1, b.groupEnd);
    // The items of GROUPING SETS are elements of their own.
    for (std::size_t i = 0; i < elements.size(); ++i) {
        std::size_t f = NextSig(t, elements[i].first);
        if (!groupingSetsAt(t, f, elements[i].second)) continue;
        std::size_t open = NextSig(t, NextSig(t, f + 1) + 1);
        auto inner = listItems(t, open + 1, MatchClose(t, open));
        elements.erase(elements.begin() + static_cast<long>(i));
        for (auto [a, z] : inner) {
            std::size_t s = NextSig(t, a), e = PrevSig(t, z);
            if (s < z && compositeAt(t, s, e)) {
                if (NextSig(t, s + 1) < e)
                    for (auto item : listItems(t, s + 1, e)) elements.push_back(item);
            } else {
                elements.push_back({a, z});
            }
        }
        --i;
    }
    for (auto [a, z] : elements) {
        std::size_t f = NextSig(t, a);
        std::size_t open = NextSig(t, f + 1);
        if ((t[f].is("ROLLUP") || t[f].is("CUBE")) && open < z && t[open].isSymbol("(")) {
            std::size_t close = MatchClose(t, open);
            for (auto [ia, iz] : listItems(t, open + 1, close)) {
                std::size_t s = NextSig(t, ia), e = PrevSig(t, iz);
                if (t[s].isSymbol("(") && MatchClose(t, s) == e && !t[NextSig(t, s + 1)].is("SELECT"))
                    for (auto [ca, cz] : listItems(t, s + 1, e)) addExpr(ca, cz);
                else
                    addExpr(ia, iz);
            }
        } else {
            addExpr(a, z);
        }
    }
    return g;
}

// The text of [first, last) for the grouping set `set`: grouping expressions outside it are NULL
// outside aggregate calls, GROUPING (e) is 1 or 0.
// Inside an aggregate (`rows`) only GROUPING () changes.
std::string forSet(const Tokens& t, std::size_t first, std::size_t last, const Set& set, const Grouping& g, bool rows = false) {
    std::set<Expr> in(set.begin(), set.end());
    std::string out;
    for (std::size_t k = first; k < last; ++k) {
        const Token& x = t[k];
        if (x.isTrivia()) {
            out += x.text;
            continue;
        }
        std::size_t n = NextSig(t, k + 1);
        bool call = n < last && t[n].isSymbol("(");
        if (call && x.is("GROUPING")) {
            std::size_t close = MatchClose(t, n);
            Expr arg = norm(t, n + 1, close);
            if (!g.allNames.count(arg)) throw OraError(979, "not a GROUP BY expression");
            out += in.count(arg) ? "0" : "1";
            k = close;
            continue;
        }
        // GROUPING_ID (a, b, ...): the GROUPING bits of its arguments as one number, a's first.
        if (call && x.is("GROUPING_ID")) {
            std::size_t close = MatchClose(t, n);
            long id = 0;
            for (auto [a, z] : listItems(t, n + 1, close)) {
                Expr arg = norm(t, a, z);
                if (!g.allNames.count(arg)) throw OraError(979, "not a GROUP BY expression");
                id = id * 2 + (in.count(arg) ? 0 : 1);
            }
            out += std::to_string(id);
            k = close;
            continue;
        }
        // Aggregates and subqueries read the rows, not the grouped values.
        if ((call && isAggregateName(x)) || (x.isSymbol("(") && n < last && t[n].is("SELECT"))) {
            std::size_t open = x.isSymbol("(") ? k : n;
            std::size_t close = MatchClose(t, open);
            if (x.isSymbol("(")) {
                out += text(t, k, close + 1);
            } else {
                out += text(t, k, open + 1) + forSet(t, open + 1, close + 1, set, g, true);
                std::size_t over = NextSig(t, close + 1);
                if (over < last && t[over].is("OVER")) {
                    std::size_t o = NextSig(t, over + 1);
                    if (o < last && t[o].isSymbol("(")) {
                        std::size_t end = MatchClose(t, o);
                        out += text(t, close + 1, o + 1) + forSet(t, o + 1, end + 1, set, g, true);
                        close = end;
                    }
                }
            }
            k = close;
            continue;
        }
        if (rows) {
            out += x.text;
            continue;
        }
        // A grouping expression starting here, not part of a dotted name; the longest wins.
        std::size_t before = PrevSig(t, k);
        std::size_t matchEnd = npos;
        std::size_t matchLen = 0;
        std::size_t which = 0;
        if (before == npos || !t[before].isSymbol(".")) {
            for (std::size_t e = 0; e < g.all.size(); ++e) {
                const auto& want = g.all[e];
                std::size_t p = k, i = 0;
                for (; i < want.size() && p < last; ++i, p = NextSig(t, p + 1))
                    if ((t[p].kind == TokenKind::Word ? Upper(t[p].text) : t[p].text) != want[i]) break;
                if (i < want.size()) continue;
                std::size_t after = p;  // first significant token past the match
                if (after < last && (t[after].isSymbol(".") || t[after].isSymbol("("))) continue;
                if (want.size() > matchLen) {
                    matchLen = want.size();
                    matchEnd = PrevSig(t, after < last ? after : last);
                    which = e;
                }
            }
        }
        if (matchEnd != npos) {
            Expr name;
            for (const auto& w : g.all[which]) name += (name.empty() ? "" : " ") + w;
            out += in.count(name) ? text(t, k, matchEnd + 1) : "NULL";
            k = matchEnd;
            continue;
        }
        out += x.text;
    }
    return out;
}

// The result column's name: its alias, a plain column's own name, or (in a nested block, where
// nobody named it) the expression's text as Oracle heads it.
std::string columnName(const Tokens& t, const Item& it, std::size_t& exprLast) {
    exprLast = it.last;
    if (hasAlias(t, it)) {
        std::size_t p = PrevSig(t, it.last);
        exprLast = t[p].is("AS") ? PrevSig(t, p) : p;
        return t[it.last].text;
    }
    bool plain = true;
    for (std::size_t k = it.first; k <= it.last; ++k)
        if (!t[k].isTrivia() && !isName(t[k]) && !t[k].isSymbol(".")) plain = false;
    if (plain) return t[it.last].text;
    std::string q = "\"";
    for (std::size_t k = it.first; k <= it.last; ++k) {
        if (t[k].isTrivia()) continue;
        for (char c : t[k].kind == TokenKind::Word ? Upper(t[k].text) : t[k].text) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return q + "\"";
}

bool needsExpansion(const Tokens& t, const Block& b) {
    std::size_t by = NextSig(t, b.group + 1);
    for (auto [a, z] : listItems(t, by + 1, b.groupEnd)) {
        std::size_t f = NextSig(t, a);
        if (f < z && (t[f].is("ROLLUP") || t[f].is("CUBE") || groupingSetsAt(t, f, z))) return true;
    }
    // GROUPING () of a plain GROUP BY is 0: one set.
    int depth = 0;
    for (std::size_t k = b.itemsFirst; k < b.end; ++k) {
        if (t[k].isSymbol("(")) ++depth;
        else if (t[k].isSymbol(")")) --depth;
        else if (t[k].is("SELECT") && depth > 0) {
            std::size_t open = PrevSig(t, k);
            if (open != npos && t[open].isSymbol("(")) {
                k = MatchClose(t, open);
                --depth;
            }
        } else if (t[k].is("GROUPING") || t[k].is("GROUPING_ID")) {
            std::size_t n = NextSig(t, k + 1);
            if (n < t.size() && t[n].isSymbol("(")) return true;
        }
    }
    return false;
}

std::string expand(const Tokens& t, const Block& b, const std::string& tag) {
    Grouping g = groupingOf(t, b, tag);
    std::string head = text(t, b.select, b.itemsFirst);
    std::vector<Item> items;
    for (auto [a, z] : listItems(t, b.itemsFirst, b.from)) {
        std::size_t f = NextSig(t, a), l = PrevSig(t, z);
        if (f >= z) throw OraError(936, "missing expression");
        if (t[l].isSymbol("*")) throw OraError(979, "not a GROUP BY expression");
        items.push_back({f, l});
    }
    std::vector<std::string> names, exprs;
    std::vector<std::size_t> exprLasts;
    for (const Item& it : items) {
        std::size_t el = 0;
        names.push_back(columnName(t, it, el));
        exprLasts.push_back(el);
        exprs.push_back(norm(t, it.first, el + 1));
    }
    // ORDER BY terms: a position, a column's name or expression, or an expression of its own
    // carried along in a hidden column.
    struct Term { std::string key; std::size_t first, last; std::string rest; };
    std::vector<Term> terms;
    std::vector<std::pair<std::size_t, std::size_t>> hidden;
    if (b.order != npos) {
        std::size_t by = NextSig(t, b.order + 1);
        for (auto [a, z] : listItems(t, by + 1, b.end)) {
            std::size_t f = NextSig(t, a);
            std::size_t e = z;
            int depth = 0;
            for (std::size_t k = f; k < z; ++k) {
                if (t[k].isSymbol("(")) ++depth;
                else if (t[k].isSymbol(")")) --depth;
                else if (depth == 0 && (t[k].is("ASC") || t[k].is("DESC") || t[k].is("NULLS"))) {
                    e = k;
                    break;
                }
            }
            Term term{"", f, e, text(t, e, z)};
            std::string n = norm(t, f, e);
            if (f + 1 == PrevSig(t, e) + 1 && t[f].kind == TokenKind::Number) {
                std::size_t pos = std::strtoul(t[f].text.c_str(), nullptr, 10);
                if (pos < 1 || pos > items.size()) throw OraError(1785, "ORDER BY item must be the number of a SELECT-list expression");
                term.key = "ORA_R" + std::to_string(pos);
            } else {
                for (std::size_t i = 0; i < items.size() && term.key.empty(); ++i) {
                    bool named = hasAlias(t, items[i]) && norm(t, items[i].last, items[i].last + 1) == n;
                    if (named || exprs[i] == n) term.key = "ORA_R" + std::to_string(i + 1);
                }
                if (term.key.empty()) {
                    hidden.emplace_back(f, e);
                    term.key = "ORA_O" + std::to_string(hidden.size());
                }
            }
            terms.push_back(term);
        }
    }
    std::string out = "SELECT ";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + std::string("ORA_R") + std::to_string(i + 1) + " AS " + names[i];
    out += " FROM (";
    for (std::size_t s = 0; s < g.sets.size(); ++s) {
        const Set& set = g.sets[s];
        if (s) out += " UNION ALL ";
        out += head;
        for (std::size_t i = 0; i < items.size(); ++i)
            out += (i ? ", " : "") + forSet(t, items[i].first, exprLasts[i] + 1, set, g) + " AS ORA_R" + std::to_string(i + 1);
        for (std::size_t h = 0; h < hidden.size(); ++h)
            out += ", " + forSet(t, hidden[h].first, hidden[h].second, set, g) + " AS ORA_O" + std::to_string(h + 1);
        // The empty set is one group even without an aggregate in the list (one row also for no
        // rows at all): an aggregate column makes SQLite give it.
        out += ", COUNT(*) AS ORA_N";
        out += " " + text(t, b.from, b.group);
        std::set<Expr> seen;
        std::string by;
        for (const Expr& e : set) {
            if (!seen.insert(e).second) continue;
            for (const auto& [n, w] : g.written)
                if (n == e) by += (by.empty() ? "" : ", ") + w;
        }
        std::string having = b.having == npos ? "" : forSet(t, b.having + 1, b.order != npos ? b.order : b.end, set, g);
        if (!by.empty()) out += " GROUP BY " + by;
        if (!having.empty()) out += " HAVING " + having;
    }
    out += ") ORA_GS";
    for (std::size_t i = 0; i < terms.size(); ++i) out += (i ? ", " : " ORDER BY ") + terms[i].key + " " + terms[i].rest;
    return out + " ";
}

}  // namespace

void expandGroupingSets(Tokens& t, const std::string& tag) {
    int expanded = 0;
    for (std::size_t k = 0; k < t.size(); ++k) {
        if (!t[k].is("GROUP")) continue;
        std::size_t by = NextSig(t, k + 1);
        if (by >= t.size() || !t[by].is("BY")) continue;
        Block b = blockOf(t, k);
        if (b.select == npos || !needsExpansion(t, b)) continue;
        if (++expanded > 64) throw Unsupported("more than 64 query blocks grouping by sets", tag);
        Tokens replacement = Tokenize(expand(t, b, tag));
        if (t.size() + replacement.size() > kMaxTokens) throw Unsupported("GROUP BY ROLLUP/CUBE this large", tag);
        t.erase(t.begin() + static_cast<long>(b.select), t.begin() + static_cast<long>(b.end));
        t.insert(t.begin() + static_cast<long>(b.select), replacement.begin(), replacement.end());
        // The expanded blocks group plainly; look again from the start for the rest.
        k = 0;
    }
}

}  // namespace db::oracle::detail
