#include "platform/db/oracle/Translator.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include "platform/db/oracle/Decimal.h"
#include "platform/db/oracle/OraError.h"
#include "platform/db/oracle/TranslatorDetail.h"

namespace db::oracle {
namespace detail {


constexpr std::array<std::string_view, 10> kSchemas{"ORVEK",     "ORVEK_VEN", "ORVEK_FIN", "ORVEK_MAT", "ORVEK_FIS",
                                                    "ORVEK_PCP", "ORVEK_RH",  "ORVEK_PEC", "ORVEK_NFE", "ORVEK_FRO"};

Token word(std::string text) { return Token{TokenKind::Word, std::move(text), 0}; }
Token sym(std::string text) { return Token{TokenKind::Symbol, std::move(text), 0}; }
Token space() { return Token{TokenKind::Space, " ", 0}; }

bool isName(const Token& t) { return t.kind == TokenKind::Word || t.kind == TokenKind::Quoted; }

// Identifiers are written back upper case so result columns carry Oracle's names.
Token nameToken(const std::string& name, bool quoted) {
    bool plain = !name.empty() && name.find_first_of("#\" ") == std::string::npos;
    if (plain && !quoted) return word(name);
    return Token{TokenKind::Quoted, "\"" + name + "\"", 0};
}

struct Ctx {
    const Catalog& catalog;
    std::string tag;
};

// ---- names, pseudo-columns, literals ----------------------------------------------------

// A schema-qualified table in a FROM list (after FROM, JOIN or a comma, but not DELETE FROM)
// followed by no alias of its own.
bool needsBareAlias(const Tokens& in, std::size_t prev, std::size_t next) {
    if (prev == npos) return false;
    if (in[prev].is("FROM")) {
        std::size_t pp = PrevSig(in, prev);
        if (pp != npos && in[pp].is("DELETE")) return false;
    } else if (!in[prev].is("JOIN") && !in[prev].isSymbol(",")) {
        return false;
    }
    if (next >= in.size()) return true;
    const Token& t = in[next];
    if (t.isSymbol(",") || t.isSymbol(")") || t.isSymbol(";")) return true;
    if (t.kind != TokenKind::Word) return false;
    static constexpr const char* kFollowers[] = {"WHERE", "JOIN",  "LEFT",   "RIGHT", "INNER",   "FULL",  "CROSS",
                                                 "ON",    "GROUP", "ORDER",  "UNION", "HAVING",  "MINUS", "INTERSECT",
                                                 "EXCEPT", "NATURAL", "OUTER", "FOR",  "CONNECT", "START", "LIMIT"};
    for (const char* k : kFollowers)
        if (t.is(k)) return true;
    return false;
}

// A name where a table goes: after FROM, JOIN, INTO, UPDATE, USING, TABLE, INDEX ... ON, or a
// comma of a FROM list.
bool isTablePosition(const Tokens& in, std::size_t prev) {
    if (prev == npos) return false;
    const Token& p = in[prev];
    if (p.is("FROM") || p.is("JOIN") || p.is("INTO") || p.is("UPDATE") || p.is("USING") || p.is("TABLE")) return true;
    if (p.is("ON")) {
        std::size_t n = PrevSig(in, prev), idx = n == npos ? npos : PrevSig(in, n);
        return idx != npos && in[idx].is("INDEX");
    }
    if (!p.isSymbol(",")) return false;
    int depth = 0;
    for (std::size_t k = prev; k-- > 0;) {
        if (in[k].isSymbol(")")) ++depth;
        else if (in[k].isSymbol("(")) {
            if (depth == 0) return false;
            --depth;
        } else if (depth == 0 && (in[k].is("SELECT") || in[k].is("WHERE") || in[k].is("SET") || in[k].is("BY") || in[k].is("VALUES")))
            return false;
        else if (depth == 0 && in[k].is("FROM")) return true;
    }
    return false;
}

Tokens rewriteNames(const Tokens& in, const Ctx& ctx) {
    const std::string userSchema = ctx.catalog.userSchema();
    Tokens out;
    std::set<std::size_t> drop;  // closing parentheses of TABLE( ... ) to leave out
    for (std::size_t i = 0; i < in.size(); ++i) {
        const Token& t = in[i];
        if (drop.count(i)) continue;
        if (t.kind == TokenKind::String) {
            out.push_back(t.text == "''" ? word("NULL") : t);
            continue;
        }
        if (t.kind == TokenKind::Bind) {
            out.push_back(Token{TokenKind::Bind, BindText(t.name()), t.offset});
            continue;
        }
        if (!isName(t)) {
            out.push_back(t);
            continue;
        }
        std::size_t p = PrevSig(in, i);
        if (p != npos && in[p].isSymbol(".")) {  // member of a chain already handled
            out.push_back(t.kind == TokenKind::Word ? word(t.name()) : t);
            continue;
        }
        if (t.is("TABLE")) {
            std::size_t open = NextSig(in, i + 1);
            if (open < in.size() && in[open].isSymbol("(")) {
                std::size_t close = MatchClose(in, open);
                drop.insert(close);
                i = open;
                continue;
            }
        }
        if (t.kind == TokenKind::Word) {
            if (t.is("CONNECT") || t.is("PRIOR")) throw Unsupported("hierarchical query (" + t.name() + ")", ctx.tag);
            if (t.is("MINUS")) { out.push_back(word("EXCEPT")); continue; }
            if (t.is("DATE")) {
                std::size_t n = NextSig(in, i + 1);
                if (n < in.size() && in[n].kind == TokenKind::String) {
                    out.push_back(word("TO_DATE"));
                    out.push_back(sym("("));
                    out.push_back(in[n]);
                    out.push_back(sym(","));
                    out.push_back(Token{TokenKind::String, "'YYYY-MM-DD'", 0});
                    out.push_back(sym(")"));
                    i = n;
                    continue;
                }
            }
        }
        // Gather the dotted chain a.b.c (dots written without blanks, as the statements do).
        std::vector<std::string> parts{t.name()};
        std::vector<bool> quoted{t.kind == TokenKind::Quoted};
        std::size_t j = i;
        while (j + 2 < in.size() && in[j + 1].isSymbol(".") && isName(in[j + 2])) {
            j += 2;
            parts.push_back(in[j].name());
            quoted.push_back(in[j].kind == TokenKind::Quoted);
        }
        std::size_t after = NextSig(in, j + 1);
        bool callFollows = after < in.size() && in[after].isSymbol("(");
        std::size_t n = parts.size();
        auto emitCall = [&](const std::string& stored) {
            out.push_back(word(stored));
            if (!callFollows) {
                out.push_back(sym("("));
                out.push_back(sym(")"));
            }
        };
        if (n >= 2 && !quoted.back() && (parts.back() == "NEXTVAL" || parts.back() == "CURRVAL")) {
            std::string seq = n >= 3 && IsSchema(parts[0]) ? StoredName(parts[0], parts[1]) : parts[n - 2];
            out.push_back(word(parts.back() == "NEXTVAL" ? "ORA_NEXTVAL" : "ORA_CURRVAL"));
            out.push_back(sym("("));
            out.push_back(Token{TokenKind::String, "'" + seq + "'", 0});
            out.push_back(sym(")"));
            i = j;
            continue;
        }
        if (n >= 2 && IsSchema(parts[0])) {
            if (n >= 3) {
                std::string q3 = parts[0] + "." + parts[1] + "." + parts[2];
                RoutineKind k = ctx.catalog.routineKind(q3);
                if (k == RoutineKind::Procedure) throw Unsupported("procedure " + q3 + " called in an expression", ctx.tag);
                if (k != RoutineKind::None) {
                    emitCall(StoredRoutineName(q3));
                    i = j;
                    continue;
                }
            }
            std::string q2 = parts[0] + "." + parts[1];
            RoutineKind k = ctx.catalog.routineKind(q2);
            if (k == RoutineKind::Function || k == RoutineKind::Pipelined) {
                emitCall(StoredRoutineName(q2));
                i = j;
                continue;
            }
            if (k == RoutineKind::Procedure) throw Unsupported("procedure " + q2 + " called in an expression", ctx.tag);
            if (n >= 3 && parts[1].rfind("PKG", 0) == 0) throw OraError(904, "\"" + parts[0] + "." + parts[1] + "." + parts[2] + "\": invalid identifier");
            out.push_back(nameToken(StoredName(parts[0], parts[1]), quoted[0] || quoted[1]));
            for (std::size_t k2 = 2; k2 < n; ++k2) {
                out.push_back(sym("."));
                out.push_back(nameToken(parts[k2], quoted[k2]));
            }
            // Oracle lets a query name an unaliased table by its bare name (EMPRESA.CIDADE for
            // ORVEK_FIS.EMPRESA); the stored name differs, so the bare name becomes its alias.
            if (n == 2 && needsBareAlias(in, p, after)) out.insert(out.end(), {space(), nameToken(parts[1], quoted[1])});
            i = j;
            continue;
        }
        // A stored function called by its bare name.
        if (n == 1 && !quoted[0] && callFollows && !isTablePosition(in, p)) {
            std::string stored = ctx.catalog.storedFunction(parts[0]);
            if (!stored.empty()) {
                out.push_back(word(StoredRoutineName(stored)));
                continue;
            }
        }
        if (n == 1 && !quoted[0] && !callFollows && (parts[0] == "SYSDATE" || parts[0] == "USER" || parts[0] == "UID")) {
            // A column DEFAULT takes an expression only in parentheses.
            bool inDefault = p != npos && in[p].is("DEFAULT");
            if (inDefault) out.push_back(sym("("));
            out.insert(out.end(), {word("ORA_" + parts[0]), sym("("), sym(")")});
            if (inDefault) out.push_back(sym(")"));
            continue;
        }
        // A table named without a schema: the user's own first, as Oracle resolves it.
        if (n == 1 && !userSchema.empty() && isTablePosition(in, p) && parts[0].rfind("ORA_", 0) != 0 &&
            parts[0] != "DUAL") {
            std::size_t pp = PrevSig(in, p);
            bool creating = in[p].is("TABLE") && pp != npos && (in[pp].is("CREATE") || in[pp].is("TEMPORARY"));
            std::string stored = StoredName(userSchema, parts[0]);
            if (creating || !ctx.catalog.columns(stored).empty()) {
                out.push_back(nameToken(stored, quoted[0]));
                if (needsBareAlias(in, p, after)) out.insert(out.end(), {space(), nameToken(parts[0], quoted[0])});
                continue;
            }
        }
        for (std::size_t k2 = 0; k2 < n; ++k2) {
            if (k2) out.push_back(sym("."));
            out.push_back(nameToken(parts[k2], quoted[k2]));
        }
        i = j;
    }
    return out;
}

// ---- NEXTVAL: one value per row however often the row names it ---------------------------

// Oracle increments a sequence once per row of a statement and gives that value to every
// NEXTVAL (and CURRVAL) of it there: the first reference draws, the others read it back.
void oneNextvalPerRow(Tokens& t) {
    std::map<std::string, std::vector<std::size_t>> uses;  // sequence -> ORA_NEXTVAL/ORA_CURRVAL words
    std::set<std::string> drawn;
    for (std::size_t i = 0; i + 3 < t.size(); ++i) {
        bool next = t[i].is("ORA_NEXTVAL"), curr = t[i].is("ORA_CURRVAL");
        if ((!next && !curr) || !t[i + 1].isSymbol("(") || t[i + 2].kind != TokenKind::String) continue;
        uses[t[i + 2].text].push_back(i);
        if (next) drawn.insert(t[i + 2].text);
    }
    for (auto& [seq, at] : uses) {
        if (!drawn.count(seq)) continue;
        for (std::size_t k = 0; k < at.size(); ++k) t[at[k]] = word(k == 0 ? "ORA_NEXTVAL" : "ORA_CURRVAL");
    }
}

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

// ---- TRIM([LEADING|TRAILING|BOTH] [c] FROM s) -> LTRIM/RTRIM/TRIM(s, c) -------------------

void rewriteTrimFrom(Tokens& t) {
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (!t[i].is("TRIM")) continue;
        std::size_t open = NextSig(t, i + 1);
        if (open >= t.size() || !t[open].isSymbol("(")) continue;
        std::size_t close = MatchClose(t, open), from = npos;
        int depth = 0;
        for (std::size_t k = open + 1; k < close; ++k) {
            if (t[k].isSymbol("(")) ++depth;
            else if (t[k].isSymbol(")")) --depth;
            else if (depth == 0 && t[k].is("FROM")) { from = k; break; }
        }
        if (from == npos) continue;
        std::size_t a = NextSig(t, open + 1);
        std::string fn = "TRIM";
        if (t[a].is("LEADING")) fn = "LTRIM";
        else if (t[a].is("TRAILING")) fn = "RTRIM";
        if (t[a].is("LEADING") || t[a].is("TRAILING") || t[a].is("BOTH")) a = NextSig(t, a + 1);
        Tokens chars(t.begin() + static_cast<long>(a), t.begin() + static_cast<long>(from));
        if (NextSig(chars, 0) >= chars.size()) chars = {Token{TokenKind::String, "' '", 0}};
        Tokens repl{word(fn), sym("(")};
        repl.insert(repl.end(), t.begin() + static_cast<long>(from) + 1, t.begin() + static_cast<long>(close));
        repl.push_back(sym(","));
        repl.insert(repl.end(), chars.begin(), chars.end());
        repl.push_back(sym(")"));
        t.erase(t.begin() + static_cast<long>(i), t.begin() + static_cast<long>(close) + 1);
        t.insert(t.begin() + static_cast<long>(i), repl.begin(), repl.end());
    }
}

// ---- DECODE(:bind, literal, a, b) BETWEEN x AND y -----------------------------------------
// A condition that picks its column by a bound switch cannot use an index on either column:
// the choice is written out as two guarded conditions, so each can use an index on its own
// column (expression indexes included). The guards are 1 or 0, never null, so the rewritten
// condition is true, false or unknown exactly when the original is.

bool endsBetweenOperand(const Token& k) {
    return k.is("AND") || k.is("OR") || k.is("ORDER") || k.is("GROUP") || k.is("HAVING") || k.is("UNION") ||
           k.is("MINUS") || k.is("INTERSECT") || k.is("WHERE") || k.is("CONNECT") || k.is("START") || k.is("THEN") ||
           k.is("ELSE") || k.is("END") || k.is("WHEN") || k.isSymbol(")") || k.isSymbol(",") || k.isSymbol(";");
}

void rewriteDecodeBetween(Tokens& t) {
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (!t[i].is("DECODE")) continue;
        std::size_t open = NextSig(t, i + 1);
        if (open >= t.size() || !t[open].isSymbol("(")) continue;
        std::size_t close = MatchClose(t, open);
        // Four arguments at depth 0: a bind, a number, two expressions.
        std::vector<std::size_t> commas;
        int depth = 0;
        for (std::size_t k = open + 1; k < close; ++k) {
            if (t[k].isSymbol("(")) ++depth;
            else if (t[k].isSymbol(")")) --depth;
            else if (depth == 0 && t[k].isSymbol(",")) commas.push_back(k);
        }
        if (commas.size() != 3) continue;
        std::size_t b = NextSig(t, open + 1), lit = NextSig(t, commas[0] + 1);
        if (t[b].kind != TokenKind::Bind || NextSig(t, b + 1) != commas[0]) continue;
        if (t[lit].kind != TokenKind::Number || NextSig(t, lit + 1) != commas[1]) continue;
        std::size_t between = NextSig(t, close + 1);
        if (between >= t.size() || !t[between].is("BETWEEN")) continue;
        // x ends at the first AND at depth 0, y at the first token that ends an operand.
        std::size_t andAt = npos, end = t.size();
        depth = 0;
        for (std::size_t k = between + 1; k < t.size(); ++k) {
            if (t[k].isSymbol("(")) ++depth;
            else if (t[k].isSymbol(")") && depth > 0) --depth;
            else if (depth == 0 && andAt == npos && t[k].is("AND")) andAt = k;
            else if (depth == 0 && andAt != npos && endsBetweenOperand(t[k])) {
                end = k;
                break;
            }
        }
        if (andAt == npos) continue;
        // Trailing blanks and comments stay outside the rewritten condition.
        while (end > andAt + 1 && t[end - 1].isTrivia()) --end;
        Tokens bind{t[b]}, literal{t[lit]};
        Tokens a(t.begin() + static_cast<long>(commas[1]) + 1, t.begin() + static_cast<long>(commas[2]));
        Tokens c(t.begin() + static_cast<long>(commas[2]) + 1, t.begin() + static_cast<long>(close));
        Tokens x(t.begin() + static_cast<long>(between) + 1, t.begin() + static_cast<long>(andAt));
        Tokens y(t.begin() + static_cast<long>(andAt) + 1, t.begin() + static_cast<long>(end));
        auto guard = [&](const char* value) {
            Tokens g{word("CASE"), space(), word("WHEN"), space(), t[b], space(), sym("="), space(), t[lit], space(), word("THEN"),
                     space(), Token{TokenKind::Number, "1", 0}, space(), word("ELSE"), space(), Token{TokenKind::Number, "0", 0},
                     space(), word("END"), space(), sym("="), space(), Token{TokenKind::Number, value, 0}};
            return g;
        };
        auto branch = [&](const char* value, const Tokens& operand) {
            Tokens r{sym("(")};
            Tokens g = guard(value);
            r.insert(r.end(), g.begin(), g.end());
            r.insert(r.end(), {space(), word("AND"), space(), sym("(")});
            r.insert(r.end(), operand.begin(), operand.end());
            r.insert(r.end(), {sym(")"), space(), word("BETWEEN")});
            r.insert(r.end(), x.begin(), x.end());
            r.push_back(word("AND"));
            r.insert(r.end(), y.begin(), y.end());
            r.push_back(sym(")"));
            return r;
        };
        Tokens repl{sym("(")};
        Tokens first = branch("1", a), second = branch("0", c);
        repl.insert(repl.end(), first.begin(), first.end());
        repl.insert(repl.end(), {space(), word("OR"), space()});
        repl.insert(repl.end(), second.begin(), second.end());
        repl.push_back(sym(")"));
        t.erase(t.begin() + static_cast<long>(i), t.begin() + static_cast<long>(end));
        t.insert(t.begin() + static_cast<long>(i), repl.begin(), repl.end());
        i += repl.size() - 1;
    }
}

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
void wrapStore(Tokens& t, std::size_t first, std::size_t last, const std::string& stored, const std::string& column,
               const Catalog& catalog) {
    first = NextSig(t, first);
    last = PrevSig(t, last);
    if (last == npos || first > last) return;
    if (first == last && t[first].is("DEFAULT")) return;  // the column's own default
    StoreType st = storeType(catalog.columnType(stored, column));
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
void dropDefaultValues(Tokens& t) {
    std::size_t v = NextSig(t, 0);
    if (v >= t.size() || !t[v].is("INSERT")) return;
    std::size_t into = NextSig(t, v + 1), table = NextSig(t, into + 1), colOpen = NextSig(t, table + 1);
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
    if (drop.empty() || drop.size() == vals.size()) return;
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
            wrapStore(t, first, last, stored, cols[i], catalog);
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
        for (std::size_t i = items.size(); i-- > 0;) {
            std::size_t c = NextSig(t, items[i].first), eq = NextSig(t, c + 1);
            if (c >= items[i].second || !isName(t[c])) continue;
            while (eq + 1 < items[i].second && t[eq].isSymbol(".")) eq = NextSig(t, eq + 2), c = PrevSig(t, eq);
            if (eq >= items[i].second || !t[eq].isSymbol("=")) continue;
            wrapStore(t, eq + 1, items[i].second, stored, t[c].name(), catalog);
        }
    }
}

// ---- CREATE TABLE: a primary key's columns are NOT NULL, as in Oracle (SQLite lets NULL in) --

void primaryKeysNotNull(Tokens& t) {
    std::size_t c = NextSig(t, 0), tb = NextSig(t, c + 1);
    if (c >= t.size() || !t[c].is("CREATE") || tb >= t.size() || !t[tb].is("TABLE")) return;
    std::size_t open = tb;
    while (open < t.size() && !t[open].isSymbol("(")) ++open;
    if (open >= t.size()) return;
    std::size_t close = MatchClose(t, open);
    auto defs = listItems(t, open + 1, close);
    std::set<std::string> keyColumns;
    for (const auto& [a, b] : defs) {
        std::size_t f = NextSig(t, a);
        std::size_t k = f;
        if (k < b && t[k].is("CONSTRAINT")) k = NextSig(t, NextSig(t, k + 1) + 1);
        if (k < b && t[k].is("PRIMARY")) {  // table constraint PRIMARY KEY (a, b)
            for (std::size_t m = k; m < b; ++m)
                if (isName(t[m]) && !t[m].is("PRIMARY") && !t[m].is("KEY")) keyColumns.insert(t[m].name());
        }
    }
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
        if (!inlineKey && !keyColumns.count(t[f].name())) continue;
        std::size_t at = inlineKey ? keyAt : PrevSig(t, b) + 1;
        t.insert(t.begin() + static_cast<long>(at), {space(), word("NOT"), space(), word("NULL"), space()});
    }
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

// ---- LISTAGG ... WITHIN GROUP (ORDER BY k) -> ORA_LISTAGG(x, sep, k, desc) ---------------

void rewriteListagg(Tokens& t, const Ctx& ctx) {
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (!t[i].is("LISTAGG")) continue;
        std::size_t open = NextSig(t, i + 1);
        if (open >= t.size() || !t[open].isSymbol("(")) continue;
        std::size_t close = MatchClose(t, open);
        std::size_t w = NextSig(t, close + 1);
        if (w >= t.size() || !t[w].is("WITHIN")) throw Unsupported("LISTAGG without WITHIN GROUP", ctx.tag);
        std::size_t g = NextSig(t, w + 1);
        std::size_t o2 = NextSig(t, g + 1);
        if (o2 >= t.size() || !t[o2].isSymbol("(")) throw Unsupported("LISTAGG", ctx.tag);
        std::size_t c2 = MatchClose(t, o2);
        std::size_t ord = NextSig(t, o2 + 1);
        std::size_t by = NextSig(t, ord + 1);
        if (!t[ord].is("ORDER") || !t[by].is("BY")) throw Unsupported("LISTAGG", ctx.tag);
        // one key; ASC/DESC at the end
        std::size_t last = PrevSig(t, c2);
        bool desc = t[last].is("DESC");
        std::size_t keyEnd = (desc || t[last].is("ASC")) ? last : c2;
        Tokens args(t.begin() + static_cast<long>(open) + 1, t.begin() + static_cast<long>(close));
        bool hasSep = std::any_of(args.begin(), args.end(), [](const Token& a) { return a.isSymbol(","); });
        Tokens key(t.begin() + static_cast<long>(by) + 1, t.begin() + static_cast<long>(keyEnd));
        for (const auto& k : key)
            if (k.isSymbol(",")) throw Unsupported("LISTAGG ordered by several keys", ctx.tag);
        Tokens repl{word("ORA_LISTAGG"), sym("(")};
        repl.insert(repl.end(), args.begin(), args.end());
        if (!hasSep) repl.insert(repl.end(), {sym(","), word("NULL")});
        repl.push_back(sym(","));
        repl.insert(repl.end(), key.begin(), key.end());
        repl.insert(repl.end(), {sym(","), Token{TokenKind::Number, desc ? "1" : "0", 0}, sym(")")});
        t.erase(t.begin() + static_cast<long>(i), t.begin() + static_cast<long>(c2) + 1);
        t.insert(t.begin() + static_cast<long>(i), repl.begin(), repl.end());
    }
}

// ---- RATIO_TO_REPORT(x) OVER (w) -> x / NULLIF(SUM(x) OVER (w), 0) -------------------------

void rewriteRatioToReport(Tokens& t) {
    for (std::size_t i = t.size(); i-- > 0;) {
        if (!t[i].is("RATIO_TO_REPORT")) continue;
        std::size_t open = NextSig(t, i + 1);
        if (open >= t.size() || !t[open].isSymbol("(")) continue;
        std::size_t close = MatchClose(t, open);
        std::size_t over = NextSig(t, close + 1);
        if (over >= t.size() || !t[over].is("OVER")) continue;
        std::size_t wOpen = NextSig(t, over + 1);
        if (wOpen >= t.size() || !t[wOpen].isSymbol("(")) continue;
        std::size_t wClose = MatchClose(t, wOpen);
        Tokens arg(t.begin() + static_cast<long>(open), t.begin() + static_cast<long>(close) + 1);
        Tokens window(t.begin() + static_cast<long>(over), t.begin() + static_cast<long>(wClose) + 1);
        Tokens out{sym("(")};
        out.insert(out.end(), arg.begin(), arg.end());
        out.insert(out.end(), {space(), sym("/"), space(), word("NULLIF"), sym("("), word("SUM")});
        out.insert(out.end(), arg.begin(), arg.end());
        out.push_back(space());
        out.insert(out.end(), window.begin(), window.end());
        out.insert(out.end(), {sym(","), space(), Token{TokenKind::Number, "0", 0}, sym(")"), sym(")")});
        t.erase(t.begin() + static_cast<long>(i), t.begin() + static_cast<long>(wClose) + 1);
        t.insert(t.begin() + static_cast<long>(i), out.begin(), out.end());
    }
}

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
void rewriteRownum(Tokens& t, const Ctx& ctx) {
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

// ---- a || b: Oracle ignores NULL operands, SQLite would give NULL ------------------------

std::size_t primaryStart(const Tokens& t, std::size_t opIndex) {
    std::size_t k = PrevSig(t, opIndex);
    if (k == npos || (t[k].kind == TokenKind::Symbol && !t[k].isSymbol(")"))) throw OraError(936, "missing expression");
    // An analytic function: its OVER (...) goes with the call before it.
    if (t[k].isSymbol(")")) {
        int depth = 0;
        std::size_t open = npos;
        for (std::size_t m = k + 1; m-- > 0;) {
            if (t[m].isSymbol(")")) ++depth;
            else if (t[m].isSymbol("(") && --depth == 0) { open = m; break; }
        }
        std::size_t over = open == npos ? npos : PrevSig(t, open);
        if (over != npos && t[over].is("OVER")) {
            std::size_t call = PrevSig(t, over);
            if (call != npos && t[call].isSymbol(")")) k = call;
        }
    }
    if (t[k].isSymbol(")")) {
        int depth = 0;
        for (std::size_t m = k + 1; m-- > 0;) {
            if (t[m].isSymbol(")")) ++depth;
            else if (t[m].isSymbol("(") && --depth == 0) { k = m; break; }
        }
        std::size_t f = PrevSig(t, k);
        if (f != npos && isName(t[f]) && !t[f].is("AND") && !t[f].is("OR") && !t[f].is("NOT") && !t[f].is("SELECT") &&
            !t[f].is("WHERE") && !t[f].is("THEN") && !t[f].is("ELSE") && !t[f].is("WHEN") && !t[f].is("IN"))
            k = f;
        else
            return k;
    } else if (t[k].is("END")) {
        int depth = 0;
        for (std::size_t m = k + 1; m-- > 0;) {
            if (t[m].is("END")) ++depth;
            else if (t[m].is("CASE") && --depth == 0) return m;
        }
    }
    while (k >= 2 && t[k - 1].isSymbol(".") && isName(t[k - 2])) k -= 2;
    return k;
}

std::size_t primaryEnd(const Tokens& t, std::size_t opIndex) {  // one past the operand
    std::size_t k = NextSig(t, opIndex + 1);
    if (k >= t.size()) throw OraError(936, "missing expression");
    if (t[k].isSymbol("-") || t[k].isSymbol("+")) k = NextSig(t, k + 1);
    if (k >= t.size() || (t[k].kind == TokenKind::Symbol && !t[k].isSymbol("("))) throw OraError(936, "missing expression");
    if (t[k].isSymbol("(")) return MatchClose(t, k) + 1;
    if (t[k].is("CASE")) {
        int depth = 0;
        for (std::size_t m = k; m < t.size(); ++m) {
            if (t[m].is("CASE")) ++depth;
            else if (t[m].is("END") && --depth == 0) return m + 1;
        }
        throw OraError(905, "missing keyword");
    }
    while (k + 2 < t.size() && t[k + 1].isSymbol(".") && isName(t[k + 2])) k += 2;
    std::size_t n = NextSig(t, k + 1);
    if (n < t.size() && t[n].isSymbol("(")) {
        std::size_t close = MatchClose(t, n);
        // An analytic function: its OVER (...) with it.
        std::size_t over = NextSig(t, close + 1);
        std::size_t window = over < t.size() && t[over].is("OVER") ? NextSig(t, over + 1) : t.size();
        if (window < t.size() && t[window].isSymbol("(")) return MatchClose(t, window) + 1;
        return close + 1;
    }
    return k + 1;
}

bool isMulDiv(const Tokens& t, std::size_t k) { return k < t.size() && (t[k].isSymbol("*") || t[k].isSymbol("/")); }

// Oracle binds * and / tighter than ||, SQLite the other way: an operand of || takes in the
// products and quotients next to it.
std::size_t operandStart(const Tokens& t, std::size_t opIndex) {
    std::size_t s = primaryStart(t, opIndex);
    for (std::size_t p = PrevSig(t, s); p != npos && isMulDiv(t, p); p = PrevSig(t, s)) s = primaryStart(t, p);
    return s;
}

std::size_t operandEnd(const Tokens& t, std::size_t opIndex) {
    std::size_t e = primaryEnd(t, opIndex);
    for (std::size_t n = NextSig(t, e); isMulDiv(t, n); n = NextSig(t, e)) e = primaryEnd(t, n);
    return e;
}

bool startsDate(const Tokens& t, std::size_t k);

void rewriteConcat(Tokens& t) {
    for (;;) {
        std::size_t op = npos;
        for (std::size_t i = 0; i < t.size(); ++i)
            if (t[i].isSymbol("||")) { op = i; break; }
        if (op == npos) return;
        std::size_t start = operandStart(t, op);
        std::vector<std::pair<std::size_t, std::size_t>> operands{{start, PrevSig(t, op) + 1}};
        std::size_t cur = op;
        for (;;) {
            std::size_t e = operandEnd(t, cur);
            operands.emplace_back(NextSig(t, cur + 1), e);
            std::size_t n = NextSig(t, e);
            if (n < t.size() && t[n].isSymbol("||")) cur = n;
            else break;
        }
        for (const auto& [a, b] : operands)
            if (a >= b || b > t.size()) throw OraError(936, "missing expression");
        Tokens repl{word("ORA_CONCAT"), sym("(")};
        for (std::size_t k = 0; k < operands.size(); ++k) {
            if (k) repl.push_back(sym(","));
            // A date joins the text in the session's date format, not as its day number.
            bool date = startsDate(t, NextSig(t, operands[k].first));
            if (date) repl.insert(repl.end(), {word("ORA_DATE_TEXT"), sym("(")});
            repl.insert(repl.end(), t.begin() + static_cast<long>(operands[k].first), t.begin() + static_cast<long>(operands[k].second));
            if (date) repl.push_back(sym(")"));
        }
        repl.push_back(sym(")"));
        std::size_t end = operands.back().second;
        t.erase(t.begin() + static_cast<long>(start), t.begin() + static_cast<long>(end));
        t.insert(t.begin() + static_cast<long>(start), repl.begin(), repl.end());
    }
}

// ---- a + b, a - b, a * b, a / b: NUMBER arithmetic in exact decimals ----------------------

// Words after which a sign is unary and before a parenthesis that is no call.
bool isKeyword(const Token& t) {
    static const std::set<std::string, std::less<>> kWords{
        "SELECT", "WHERE", "AND",   "OR",     "NOT",    "THEN",    "ELSE",    "WHEN",  "CASE",   "IN",     "BY",
        "IS",     "LIKE",  "BETWEEN", "ON",   "HAVING", "SET",     "VALUES",  "DISTINCT", "ALL", "INTO",   "FROM",
        "RETURN", "UNION", "EXCEPT", "INTERSECT", "EXISTS", "PRIOR", "ESCAPE", "DEFAULT", "USING", "ANY", "SOME",
        "AS",     "LIMIT", "OFFSET", "OVER",  "PARTITION", "ASC",  "DESC",    "NULLS", "JOIN",   "LEFT",   "RIGHT",
        "INNER",  "OUTER", "CROSS", "ROWS",   "RANGE",  "WITH",    "GROUP",   "ORDER", "UPDATE", "DELETE", "INSERT",
        "ELSIF",  "IF",    "LOOP",  "WHILE",  "EXIT",   "RAISE",   "PRECEDING", "FOLLOWING", "UNBOUNDED"};
    return t.kind == TokenKind::Word && kWords.count(Upper(t.text)) > 0;
}

// A token that can end an operand: a sign after it is a binary operator.
bool endsOperand(const Token& t) {
    return t.kind == TokenKind::Number || t.kind == TokenKind::String || t.kind == TokenKind::Bind ||
           t.kind == TokenKind::Quoted || t.isSymbol(")") || (t.kind == TokenKind::Word && (!isKeyword(t) || t.is("END")));
}

bool isBinaryAt(const Tokens& t, std::size_t i) {
    std::size_t p = PrevSig(t, i);
    return p != npos && endsOperand(t[p]);
}

std::size_t openOf(const Tokens& t, std::size_t close) {
    int depth = 0;
    for (std::size_t m = close + 1; m-- > 0;) {
        if (t[m].isSymbol(")")) ++depth;
        else if (t[m].isSymbol("(") && --depth == 0) return m;
    }
    throw OraError(936, "missing expression");
}

// First token of the operand that ends just before the operator at `op`: a literal, a name,
// a call with its OVER (...), a parenthesis, CASE ... END, with a unary sign in front.
std::size_t arithStart(const Tokens& t, std::size_t op) {
    std::size_t k = PrevSig(t, op);
    if (k == npos) throw OraError(936, "missing expression");
    if (t[k].isSymbol(")")) {
        k = openOf(t, k);
        std::size_t f = PrevSig(t, k);
        if (f != npos && t[f].is("OVER")) {  // analytic call: f(...) OVER (...)
            std::size_t c = PrevSig(t, f);
            if (c != npos && t[c].isSymbol(")")) {
                k = openOf(t, c);
                f = PrevSig(t, k);
            }
        }
        if (f != npos && isName(t[f]) && !isKeyword(t[f])) k = f;
    } else if (t[k].is("END")) {
        int depth = 0;
        for (std::size_t m = k + 1; m-- > 0;) {
            if (t[m].is("END")) ++depth;
            else if (t[m].is("CASE") && --depth == 0) { k = m; break; }
        }
    }
    while (k >= 2 && t[k - 1].isSymbol(".") && isName(t[k - 2])) k -= 2;
    for (std::size_t s = PrevSig(t, k); s != npos && (t[s].isSymbol("-") || t[s].isSymbol("+")) && !isBinaryAt(t, s);
         s = PrevSig(t, k))
        k = s;
    return k;
}

// One past the operand that starts after the operator at `op`.
std::size_t arithEnd(const Tokens& t, std::size_t op) {
    std::size_t k = NextSig(t, op + 1);
    while (k < t.size() && (t[k].isSymbol("-") || t[k].isSymbol("+"))) k = NextSig(t, k + 1);
    if (k >= t.size()) throw OraError(936, "missing expression");
    const Token& x = t[k];
    std::size_t end;
    if (x.isSymbol("(")) {
        end = MatchClose(t, k) + 1;
    } else if (x.is("CASE")) {
        int depth = 0;
        end = npos;
        for (std::size_t m = k; m < t.size() && end == npos; ++m) {
            if (t[m].is("CASE")) ++depth;
            else if (t[m].is("END") && --depth == 0) end = m + 1;
        }
        if (end == npos) throw OraError(905, "missing keyword");
    } else if (x.kind == TokenKind::Number || x.kind == TokenKind::String || x.kind == TokenKind::Bind || isName(x)) {
        if (isKeyword(x)) throw OraError(936, "missing expression");
        while (k + 2 < t.size() && t[k + 1].isSymbol(".") && isName(t[k + 2])) k += 2;
        end = k + 1;
        std::size_t n = NextSig(t, end);
        if (isName(x) && n < t.size() && t[n].isSymbol("(")) end = MatchClose(t, n) + 1;
    } else {
        throw OraError(936, "missing expression");
    }
    std::size_t over = NextSig(t, end);
    if (over < t.size() && t[over].is("OVER")) {
        std::size_t o = NextSig(t, over + 1);
        if (o < t.size() && t[o].isSymbol("(")) end = MatchClose(t, o) + 1;
    }
    return end;
}

// A unary minus on anything but a literal: SQLite would negate a long number's BLOB as 0, so
// -x is written 0 - x (and so becomes ORA_SUB).
void negateBySubtraction(Tokens& t) {
    for (std::size_t i = t.size(); i-- > 0;) {
        if (!t[i].isSymbol("-") || isBinaryAt(t, i)) continue;
        std::size_t n = NextSig(t, i + 1);
        if (n >= t.size() || t[n].kind == TokenKind::Number || t[n].isSymbol("-") || t[n].isSymbol("+")) continue;
        std::size_t e = arithEnd(t, i);
        t.insert(t.begin() + static_cast<long>(e), sym(")"));
        t[i] = sym("-");
        t.insert(t.begin() + static_cast<long>(i), {sym("("), Token{TokenKind::Number, "0", 0}, space()});
    }
}

// Oracle computes NUMBER in decimal and refuses division by zero; SQLite adds binary REALs,
// divides integers and gives NULL for zero. Each binary operator becomes its function, * and /
// first, then + and -, left to right.
void rewriteArithmetic(Tokens& t) {
    const std::pair<const char*, const char*> passes[2][2] = {{{"*", "ORA_MUL"}, {"/", "ORA_DIV"}},
                                                              {{"+", "ORA_ADD"}, {"-", "ORA_SUB"}}};
    for (const auto& pass : passes) {
        std::size_t from = 0;
        for (;;) {
            std::size_t op = npos;
            const char* fn = nullptr;
            for (std::size_t i = from; i < t.size() && op == npos; ++i)
                for (const auto& [symbol, name] : pass)
                    if (t[i].isSymbol(symbol) && isBinaryAt(t, i)) {
                        op = i;
                        fn = name;
                        break;
                    }
            if (op == npos) break;
            std::size_t s = arithStart(t, op), e = arithEnd(t, op);
            Tokens repl{word(fn), sym("(")};
            repl.insert(repl.end(), t.begin() + static_cast<long>(s), t.begin() + static_cast<long>(PrevSig(t, op)) + 1);
            repl.insert(repl.end(), {sym(","), space()});
            repl.insert(repl.end(), t.begin() + static_cast<long>(NextSig(t, op + 1)), t.begin() + static_cast<long>(e));
            // A run of the same + or * (a sum of fifty columns) becomes one call of many
            // arguments instead of fifty nested ones, which SQLite's parser cannot take.
            const bool chains = std::string_view(fn) == "ORA_ADD" || std::string_view(fn) == "ORA_MUL";
            for (std::size_t next = NextSig(t, e); chains && next < t.size() && t[next].isSymbol(t[op].text) &&
                                                   isBinaryAt(t, next);
                 next = NextSig(t, e)) {
                const std::size_t end = arithEnd(t, next);
                repl.insert(repl.end(), {sym(","), space()});
                repl.insert(repl.end(), t.begin() + static_cast<long>(NextSig(t, next + 1)), t.begin() + static_cast<long>(end));
                e = end;
            }
            repl.push_back(sym(")"));
            t.erase(t.begin() + static_cast<long>(s), t.begin() + static_cast<long>(e));
            t.insert(t.begin() + static_cast<long>(s), repl.begin(), repl.end());
            from = s;
        }
    }
}

// TO_CHAR(date) without a model: the session's date format.
void rewriteDateText(Tokens& t) {
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (!t[i].is("TO_CHAR")) continue;
        std::size_t open = NextSig(t, i + 1);
        if (open >= t.size() || !t[open].isSymbol("(")) continue;
        std::size_t close = MatchClose(t, open);
        int depth = 0;
        bool oneArg = true;
        for (std::size_t k = open + 1; k < close; ++k) {
            if (t[k].isSymbol("(")) ++depth;
            else if (t[k].isSymbol(")")) --depth;
            else if (depth == 0 && t[k].isSymbol(",")) oneArg = false;
        }
        if (oneArg && startsDate(t, NextSig(t, open + 1))) t[i] = word("ORA_DATE_TEXT");
    }
}

// ---- select list: Oracle's column names and date columns --------------------------------

bool isPseudo(const Token& t) {
    return t.is("SYSDATE") || t.is("USER") || t.is("UID") || t.is("ROWNUM") || t.is("NEXTVAL") || t.is("CURRVAL");
}


std::vector<Item> topSelectItems(const Tokens& t, std::size_t& fromAt) {
    std::vector<Item> items;
    std::size_t s = NextSig(t, 0);
    while (s < t.size() && t[s].isSymbol("(")) s = NextSig(t, s + 1);
    if (s >= t.size() || !t[s].is("SELECT")) return items;
    std::size_t k = NextSig(t, s + 1);
    if (k < t.size() && (t[k].is("DISTINCT") || t[k].is("ALL"))) k = NextSig(t, k + 1);
    int depth = 0;
    std::size_t first = k, last = npos;
    for (; k < t.size(); ++k) {
        if (t[k].isTrivia()) continue;
        if (t[k].isSymbol("(")) ++depth;
        else if (t[k].isSymbol(")")) --depth;
        if (depth == 0 && (t[k].is("FROM") || t[k].is("INTO"))) break;
        if (depth == 0 && t[k].isSymbol(",")) {
            if (last != npos) items.push_back({first, last});
            first = NextSig(t, k + 1);
            last = npos;
            continue;
        }
        last = k;
    }
    if (last != npos) items.push_back({first, last});
    fromAt = k;
    return items;
}

bool hasAlias(const Tokens& t, const Item& it) {
    if (it.first == it.last) return false;
    const Token& l = t[it.last];
    if (!isName(l)) return false;
    std::size_t p = PrevSig(t, it.last);
    if (t[p].is("AS")) return true;
    return isName(t[p]) || t[p].kind == TokenKind::Number || t[p].kind == TokenKind::String || t[p].isSymbol(")") ||
           t[p].kind == TokenKind::Bind;
}

bool isPlainColumn(const Tokens& t, const Item& it) {
    for (std::size_t k = it.first; k <= it.last; ++k) {
        if (t[k].isTrivia()) continue;
        if (t[k].isSymbol(".") || t[k].isSymbol("*")) continue;
        if (!isName(t[k]) || isPseudo(t[k])) return false;
    }
    return !(IsSchema(t[it.first].name()) && it.first != it.last);
}

// Oracle names an unaliased expression column after its text; give the translation the same.
void addColumnAliases(Tokens& t) {
    std::size_t fromAt = 0;
    auto items = topSelectItems(t, fromAt);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (hasAlias(t, *it) || isPlainColumn(t, *it)) continue;
        // An item ending in an operator is incomplete: leave it for the error.
        if (t[it->last].kind == TokenKind::Symbol && !t[it->last].isSymbol(")") && !t[it->last].isSymbol("*")) continue;
        std::string name;
        for (std::size_t k = it->first; k <= it->last; ++k)
            if (!t[k].isTrivia()) name += t[k].kind == TokenKind::Word ? Upper(t[k].text) : t[k].text;
        // Oracle heads a sequence column NEXTVAL or CURRVAL.
        if (t[it->last].is("NEXTVAL") || t[it->last].is("CURRVAL")) name = Upper(t[it->last].text);
        std::string q;
        for (char c : name) q += c == '"' ? std::string("\"\"") : std::string(1, c);
        t.insert(t.begin() + static_cast<long>(it->last) + 1, {space(), Token{TokenKind::Quoted, "\"" + q + "\"", 0}});
    }
}

// The tables the statement reads, by alias and by name, so a column's declared type can tell
// a DATE from a number (both are REAL days in SQLite). Set while one statement is translated.
struct DateContext {
    const Catalog* catalog = nullptr;
    std::map<std::string, std::string> tables;  // alias or stored name -> stored name
};
thread_local DateContext* tDates = nullptr;

void collectTables(const Tokens& t, DateContext& ctx) {
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (!(t[i].is("FROM") || t[i].is("JOIN") || (t[i].isSymbol(",") && !ctx.tables.empty()))) continue;
        std::size_t n = NextSig(t, i + 1);
        if (n >= t.size() || !isName(t[n]) || t[n].name().find("__") == std::string::npos) continue;
        std::string table = t[n].name();
        ctx.tables[table] = table;
        std::size_t a = NextSig(t, n + 1);
        if (a < t.size() && t[a].is("AS")) a = NextSig(t, a + 1);
        if (a < t.size() && t[a].kind == TokenKind::Word && !t[a].is("WHERE") && !t[a].is("ON") && !t[a].is("JOIN") &&
            !t[a].is("LEFT") && !t[a].is("INNER") && !t[a].is("ORDER") && !t[a].is("GROUP") && !t[a].is("UNION") && !t[a].is("SET"))
            ctx.tables[t[a].name()] = table;
    }
}

// The declared type of the column reference starting at k (alias.COL or COL), empty when it
// is not one or is unknown.
std::string columnTypeAt(const Tokens& t, std::size_t k) {
    if (!tDates || !tDates->catalog || k >= t.size() || !isName(t[k])) return {};
    if (k + 2 < t.size() && t[k + 1].isSymbol(".") && isName(t[k + 2])) {
        auto it = tDates->tables.find(t[k].name());
        return it == tDates->tables.end() ? std::string() : tDates->catalog->columnType(it->second, t[k + 2].name());
    }
    std::size_t p = PrevSig(t, k);
    if (p != npos && t[p].isSymbol(".")) return {};
    std::size_t n = NextSig(t, k + 1);
    if (n < t.size() && t[n].isSymbol("(")) return {};
    for (const auto& [alias, table] : tDates->tables) {
        std::string type = tDates->catalog->columnType(table, t[k].name());
        if (!type.empty()) return type;
    }
    return {};
}

bool isDateColumn(const Tokens& t, std::size_t k) {
    std::string u = Upper(columnTypeAt(t, k));
    return u == "DATE" || u.rfind("TIMESTAMP", 0) == 0;
}

// col = :B, :B < col, col BETWEEN :A AND :B: a text bind compared with a NUMBER or DATE column
// converts by the session's NLS first, as Oracle does ("14/03/2026", "1,5").
void convertComparedBinds(Tokens& t) {
    auto isCmp = [&](std::size_t k) {
        return k < t.size() && (t[k].isSymbol("=") || t[k].isSymbol("<>") || t[k].isSymbol("!=") || t[k].isSymbol("<") ||
                                t[k].isSymbol("<=") || t[k].isSymbol(">") || t[k].isSymbol(">="));
    };
    // The column reference that ends at token e (COL or alias.COL): its first token.
    auto columnEndingAt = [&](std::size_t e) -> std::size_t {
        if (e == npos || !isName(t[e])) return npos;
        std::size_t d = PrevSig(t, e);
        if (d != npos && t[d].isSymbol(".")) {
            std::size_t a = PrevSig(t, d);
            return a != npos && isName(t[a]) ? a : npos;
        }
        return e;
    };
    for (std::size_t i = t.size(); i-- > 0;) {
        if (t[i].kind != TokenKind::Bind && t[i].kind != TokenKind::String && t[i].kind != TokenKind::Number) continue;
        std::size_t p = PrevSig(t, i), n = NextSig(t, i + 1);
        std::size_t col = npos;
        if (isCmp(p)) col = columnEndingAt(PrevSig(t, p));
        else if (p != npos && t[p].is("BETWEEN")) col = columnEndingAt(PrevSig(t, p));
        else if (p != npos && t[p].is("AND")) {
            std::size_t lo = PrevSig(t, p), bw = lo == npos ? npos : PrevSig(t, lo);
            if (bw != npos && t[bw].is("BETWEEN")) col = columnEndingAt(PrevSig(t, bw));
        }
        if (col == npos && isCmp(n)) {
            std::size_t c = NextSig(t, n + 1);
            if (c < t.size() && isName(t[c])) col = c;
        }
        if (col == npos) continue;
        std::string type = columnTypeAt(t, col);
        if (type.empty()) continue;
        StoreType st = storeType(type);
        if (t[i].kind == TokenKind::Number) {
            // A text column against a number: Oracle reads the column as a number.
            if (st.kind != 'V' && st.kind != 'C') continue;
            std::size_t colEnd = col + 1 < t.size() && t[col + 1].isSymbol(".") ? col + 2 : col;
            t.insert(t.begin() + static_cast<long>(colEnd) + 1, sym(")"));
            t.insert(t.begin() + static_cast<long>(col), {word("ORA_AS_NUMBER"), sym("(")});
            continue;
        }
        if (t[i].kind == TokenKind::Bind || st.kind == 'N' || st.kind == 'D') {
            wrapBind(t, i, type);
            continue;
        }
        // A literal against a CHAR column compares blank-padded, as Oracle does.
        std::string value = t[i].stringValue();
        if (st.kind == 'C' && static_cast<long>(value.size()) < st.size) {
            value.append(static_cast<std::size_t>(st.size - static_cast<long>(value.size())), ' ');
            std::string text = "'";
            for (char ch : value) text += ch == '\'' ? std::string("''") : std::string(1, ch);
            t[i].text = text + "'";
        }
    }
}

// NVL(number, 'text'): Oracle converts the second argument to the first's type, so text that
// is no number raises ORA-01722 even when the first is not NULL.
void typeNvlDefaults(Tokens& t) {
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (!t[i].is("NVL")) continue;
        std::size_t open = NextSig(t, i + 1);
        if (open >= t.size() || !t[open].isSymbol("(")) continue;
        std::size_t close = MatchClose(t, open);
        auto args = listItems(t, open + 1, close);
        if (args.size() != 2) continue;
        std::size_t a = NextSig(t, args[0].first), b = NextSig(t, args[1].first);
        if (b >= args[1].second || t[b].kind != TokenKind::String || NextSig(t, b + 1) < args[1].second) continue;
        bool numeric = a < args[0].second && NextSig(t, a + 1) >= args[0].second && t[a].kind == TokenKind::Number;
        if (!numeric && a < args[0].second) numeric = storeType(columnTypeAt(t, a)).kind == 'N' &&
                                                     PrevSig(t, args[0].second) == (t[a + 1].isSymbol(".") ? a + 2 : a);
        if (numeric) wrapBind(t, b, "NUMBER");
    }
}

bool startsDate(const Tokens& t, std::size_t k) {
    static const std::set<std::string> kDate{"ORA_SYSDATE", "TO_DATE", "ADD_MONTHS", "LAST_DAY", "NEXT_DAY", "ORA_AS_DATE"};
    static const std::set<std::string> kSameType{"TRUNC", "ROUND", "NVL", "GREATEST", "LEAST", "MAX", "MIN", "COALESCE"};
    if (k >= t.size() || !isName(t[k])) return false;
    std::string w = Upper(t[k].text);
    if (t[k].kind == TokenKind::Word && kDate.count(w)) return true;
    if (t[k].kind == TokenKind::Word && kSameType.count(w)) {
        std::size_t o = NextSig(t, k + 1);
        if (o < t.size() && t[o].isSymbol("(")) return startsDate(t, NextSig(t, o + 1));
    }
    return isDateColumn(t, k);
}

// A date expression, unless a date is subtracted from it (date - date is a number of days).
bool yieldsDate(const Tokens& t, const Item& it) {
    if (!startsDate(t, it.first)) return false;
    int depth = 0;
    for (std::size_t k = it.first; k <= it.last; ++k) {
        if (t[k].isSymbol("(")) ++depth;
        else if (t[k].isSymbol(")")) --depth;
        else if (depth == 0 && t[k].isSymbol("-") && startsDate(t, NextSig(t, k + 1))) return false;
    }
    return true;
}

// ---- comparisons: each operand typed as a whole ---------------------------------------

bool isComparison(const Token& k) {
    return k.isSymbol("=") || k.isSymbol("<>") || k.isSymbol("!=") || k.isSymbol("<") || k.isSymbol("<=") || k.isSymbol(">") ||
           k.isSymbol(">=");
}

// Words that end an operand of a comparison (it binds looser than arithmetic and ||).
bool endsComparand(const Token& k) {
    static const std::set<std::string, std::less<>> kWords{
        "AND", "OR", "NOT", "WHERE", "ON", "WHEN", "HAVING", "SELECT", "THEN", "ELSE", "SET", "IS", "LIKE", "BETWEEN",
        "IN", "EXISTS", "FROM", "BY", "DISTINCT", "ALL", "ANY", "SOME", "RETURN", "INTO", "VALUES", "ESCAPE", "ORDER",
        "GROUP", "UNION", "EXCEPT", "INTERSECT", "LIMIT", "USING", "END", "CASE"};
    if (k.kind == TokenKind::Word) return kWords.count(Upper(k.text)) > 0;
    return k.isSymbol(",") || k.isSymbol(";") || isComparison(k);
}

// The operand before (dir -1) or after (dir +1) the comparison at `op`: its significant ends,
// or npos when it runs into something that is no operand.
std::optional<Item> comparand(const Tokens& t, std::size_t op, int dir) {
    std::size_t k = dir < 0 ? PrevSig(t, op) : NextSig(t, op + 1);
    std::size_t end = k;
    int depth = 0;
    while (k != npos && k < t.size()) {
        const Token& x = t[k];
        bool opens = dir < 0 ? (x.isSymbol(")") || x.is("END")) : (x.isSymbol("(") || x.is("CASE"));
        bool closes = dir < 0 ? (x.isSymbol("(") || x.is("CASE")) : (x.isSymbol(")") || x.is("END"));
        if (opens) ++depth;
        else if (closes) {
            if (depth == 0) break;
            --depth;
        } else if (depth == 0 && endsComparand(x)) break;
        end = k;
        k = dir < 0 ? PrevSig(t, k) : NextSig(t, k + 1);
    }
    if (depth != 0 || end == npos || end >= t.size()) return std::nullopt;
    if (dir < 0 ? end > PrevSig(t, op) : end < NextSig(t, op + 1)) return std::nullopt;
    if (dir < 0) return Item{end, PrevSig(t, op)};
    return Item{NextSig(t, op + 1), end};
}

// What an operand yields: 'D' date, 'N' number, 'S' text, 0 when the translation cannot tell
// (binds, subqueries, CASE ...).
char operandKind(const Tokens& t, Item it) {
    static const std::set<std::string, std::less<>> kText{"ORA_CONCAT", "TO_CHAR", "SUBSTR", "UPPER", "LOWER", "INITCAP", "LTRIM",
                                                          "RTRIM", "TRIM", "LPAD", "RPAD", "REPLACE", "TRANSLATE", "CHR",
                                                          "ORA_DATE_TEXT", "CONCAT"};
    static const std::set<std::string, std::less<>> kNumber{"COUNT", "SUM", "AVG", "TO_NUMBER", "LENGTH", "INSTR", "MOD", "ABS",
                                                            "CEIL", "FLOOR", "SIGN", "POWER", "ASCII", "MONTHS_BETWEEN",
                                                            "ORA_AS_NUMBER", "ORA_NEXTVAL", "ORA_CURRVAL"};
    while (t[it.first].isSymbol("(") && MatchClose(t, it.first) == it.last) {
        std::size_t a = NextSig(t, it.first + 1), b = PrevSig(t, it.last);
        if (a > b || t[a].is("SELECT")) return 0;
        it = Item{a, b};
    }
    if (yieldsDate(t, it)) return 'D';
    const Token& x = t[it.first];
    if (it.first == it.last) {
        if (x.kind == TokenKind::Number) return 'N';
        if (x.kind == TokenKind::String) return 'S';
    }
    if (isName(x) && (it.first == it.last || (it.first + 2 == it.last && t[it.first + 1].isSymbol(".")))) {
        StoreType st = storeType(columnTypeAt(t, it.first));
        return st.kind == 'N' ? 'N' : st.kind == 'D' ? 'D' : st.kind == 'V' || st.kind == 'C' ? 'S' : 0;
    }
    int depth = 0;
    char kind = 0;
    for (std::size_t k = it.first; k <= it.last; ++k) {
        if (t[k].isSymbol("(") || t[k].is("CASE")) ++depth;
        else if (t[k].isSymbol(")") || t[k].is("END")) --depth;
        else if (depth == 0 && t[k].isSymbol("||")) return 'S';
        else if (depth == 0 && (t[k].isSymbol("+") || t[k].isSymbol("-") || t[k].isSymbol("*") || t[k].isSymbol("/")) &&
                 isBinaryAt(t, k))
            kind = 'N';
    }
    if (kind) return kind;
    std::size_t open = NextSig(t, it.first + 1);
    if (x.kind != TokenKind::Word || open > it.last || !t[open].isSymbol("(") || MatchClose(t, open) != it.last) return 0;
    std::string fn = Upper(x.text);
    if (kText.count(fn)) return 'S';
    if (kNumber.count(fn)) return 'N';
    if (fn == "NVL" || fn == "COALESCE" || fn == "GREATEST" || fn == "LEAST" || fn == "ROUND" || fn == "TRUNC") {
        auto args = listItems(t, open + 1, it.last);
        if (args.empty()) return 0;
        std::size_t a = NextSig(t, args[0].first), b = PrevSig(t, args[0].second);
        if (b == npos || a > b) return 0;
        char inner = operandKind(t, Item{a, b});
        if (fn == "ROUND" || fn == "TRUNC") return inner == 'D' ? 'D' : 'N';
        return inner;
    }
    return 0;
}

void wrapRange(Tokens& t, Item it, const char* fn) {
    t.insert(t.begin() + static_cast<long>(it.last) + 1, sym(")"));
    t.insert(t.begin() + static_cast<long>(it.first), {word(fn), sym("(")});
}

// Oracle converts a text operand to the type of the other one, whatever either is made of
// ('10' || 5 = '105' compares text; TRUNC(d) = '17/12/2026' compares dates; TRIM(v) = 7
// numbers), and compares two text literals blank-padded (they are CHAR).
void convertComparedOperands(Tokens& t) {
    for (std::size_t i = t.size(); i-- > 0;) {
        if (!isComparison(t[i])) continue;
        auto left = comparand(t, i, -1), right = comparand(t, i, +1);
        if (!left || !right) continue;
        if (left->first == left->last && right->first == right->last && t[left->first].kind == TokenKind::String &&
            t[right->first].kind == TokenKind::String) {
            for (std::size_t k : {left->first, right->first}) {
                std::string v = t[k].stringValue();
                while (!v.empty() && v.back() == ' ') v.pop_back();
                std::string text = "'";
                for (char ch : v) text += ch == '\'' ? std::string("''") : std::string(1, ch);
                t[k].text = v.empty() ? std::string("' '") : text + "'";  // blanks only: still not NULL
            }
            continue;
        }
        char l = operandKind(t, *left), r = operandKind(t, *right);
        if (l == r || !l || !r || (l != 'S' && r != 'S')) continue;
        Item text = l == 'S' ? *left : *right;
        const char* fn = (l == 'S' ? r : l) == 'D' ? "ORA_AS_DATE" : "ORA_AS_NUMBER";
        wrapRange(t, text, fn);
    }
}

// ---- long numbers: values of more than 15 digits that are no 64-bit integer --------------

// An operand that never holds a long number: a bind (the caller's values are binary), a
// short literal, a date or text column, or a NUMBER column whose precision keeps it an
// INTEGER or a REAL of at most 15 digits.
bool ordinaryNumber(const Tokens& t, Item it) {
    const Token& x = t[it.first];
    if (it.first == it.last && x.kind == TokenKind::Bind) return true;
    if (it.first == it.last && x.kind == TokenKind::Number) return x.text.size() < 16;  // a long one has 16 digits
    if (!isName(x) || !(it.first == it.last || (it.first + 2 == it.last && t[it.first + 1].isSymbol(".")))) return false;
    StoreType st = storeType(columnTypeAt(t, it.first));
    if (st.kind == 'D' || st.kind == 'V' || st.kind == 'C') return true;
    return st.kind == 'N' && st.size > 0 && (st.size <= 15 || (st.scale == 0 && st.size <= 18));
}

// SQLite orders every BLOB after every number, so a long number against an INTEGER or a REAL
// is compared by ORA_CMP (a < b -> ORA_CMP(a, b) < 0) wherever either side may hold one.
// Equality needs nothing: each value has one form, and two forms never hold one value.
void exactOrderComparisons(Tokens& t) {
    for (std::size_t i = t.size(); i-- > 0;) {
        const Token& k = t[i];
        if (!(k.isSymbol("<") || k.isSymbol("<=") || k.isSymbol(">") || k.isSymbol(">="))) continue;
        auto left = comparand(t, i, -1), right = comparand(t, i, +1);
        if (!left || !right) continue;
        char l = operandKind(t, *left), r = operandKind(t, *right);
        if (l == 'D' || r == 'D' || l == 'S' || r == 'S' || (l != 'N' && r != 'N')) continue;
        if (ordinaryNumber(t, *left) && ordinaryNumber(t, *right)) continue;
        Token op = t[i];
        t.insert(t.begin() + static_cast<long>(right->last) + 1, {sym(")"), space(), op, space(), Token{TokenKind::Number, "0", 0}});
        t[i] = sym(",");
        t.insert(t.begin() + static_cast<long>(left->first), {word("ORA_CMP"), sym("(")});
        // The operand on the left may hold comparisons of its own: go on from its end.
        i += 3;
    }
}

// x [NOT] BETWEEN a AND b the same way: (ORA_CMP(x, a) >= 0 AND ORA_CMP(x, b) <= 0).
void exactBetween(Tokens& t) {
    for (std::size_t i = t.size(); i-- > 0;) {
        if (!t[i].is("BETWEEN")) continue;
        std::size_t before = PrevSig(t, i);
        if (before == npos) continue;
        auto x = comparand(t, t[before].is("NOT") ? before : i, -1);
        auto a = comparand(t, i, +1);
        if (!x || !a) continue;
        std::size_t andAt = NextSig(t, a->last + 1);
        if (andAt >= t.size() || !t[andAt].is("AND")) continue;
        auto b = comparand(t, andAt, +1);
        if (!b) continue;
        char kx = operandKind(t, *x), ka = operandKind(t, *a), kb = operandKind(t, *b);
        bool text = kx == 'D' || ka == 'D' || kb == 'D' || kx == 'S' || ka == 'S' || kb == 'S';
        if (text || (kx != 'N' && ka != 'N' && kb != 'N')) continue;
        if (ordinaryNumber(t, *x) && ordinaryNumber(t, *a) && ordinaryNumber(t, *b)) continue;
        Tokens xs(t.begin() + static_cast<long>(x->first), t.begin() + static_cast<long>(x->last) + 1);
        Tokens as(t.begin() + static_cast<long>(a->first), t.begin() + static_cast<long>(a->last) + 1);
        Tokens bs(t.begin() + static_cast<long>(b->first), t.begin() + static_cast<long>(b->last) + 1);
        bool negated = t[before].is("NOT");
        Tokens r{sym("("), word("ORA_CMP"), sym("(")};
        r.insert(r.end(), xs.begin(), xs.end());
        r.insert(r.end(), {sym(","), space()});
        r.insert(r.end(), as.begin(), as.end());
        r.insert(r.end(), {sym(")"), space(), sym(">="), space(), Token{TokenKind::Number, "0", 0}, space(), word("AND"), space(),
                           word("ORA_CMP"), sym("(")});
        r.insert(r.end(), xs.begin(), xs.end());
        r.insert(r.end(), {sym(","), space()});
        r.insert(r.end(), bs.begin(), bs.end());
        r.insert(r.end(), {sym(")"), space(), sym("<="), space(), Token{TokenKind::Number, "0", 0}, sym(")")});
        if (negated) r.insert(r.begin(), {word("NOT"), space()});
        t.erase(t.begin() + static_cast<long>(x->first), t.begin() + static_cast<long>(b->last) + 1);
        t.insert(t.begin() + static_cast<long>(x->first), r.begin(), r.end());
        i = std::min(t.size(), x->first + 1);
    }
}

// A literal of a long number becomes its bytes (a unary minus goes into it).
void rewriteLongLiterals(Tokens& t) {
    static const char* const kHex = "0123456789ABCDEF";
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i].kind != TokenKind::Number || t[i].text.size() < 16) continue;
        auto d = DecimalOfLiteral(t[i].text);
        if (!d) continue;
        std::size_t minus = PrevSig(t, i);
        bool negate = minus != npos && t[minus].isSymbol("-") && !isBinaryAt(t, minus);
        if (negate) d->mantissa = -d->mantissa;
        NumberValue v = ToValue(*d);
        if (!v.isLong) continue;
        std::string text = "X'";
        for (char c : LongNumberBytes(v.exact)) {
            text += kHex[static_cast<unsigned char>(c) >> 4];
            text += kHex[static_cast<unsigned char>(c) & 15];
        }
        t[i] = Token{TokenKind::Word, text + "'", t[i].offset};
        if (negate) t[minus] = space();
    }
}

// ---- a scalar subquery of more than one row is ORA-01427 --------------------------------

// Where a parenthesised SELECT is a value rather than a row source or a set.
bool isScalarSubquery(const Tokens& t, std::size_t open) {
    std::size_t p = PrevSig(t, open);
    if (p == npos) return false;
    static const std::set<std::string, std::less<>> kSets{"IN", "EXISTS", "FROM", "JOIN", "ANY", "ALL", "SOME", "AS", "UNION",
                                                          "INTERSECT", "EXCEPT", "MINUS", "USING", "INTO", "TABLE"};
    if (t[p].kind == TokenKind::Word && kSets.count(Upper(t[p].text))) return false;
    // A comma in a FROM list: walk back over this level to its clause.
    for (std::size_t k = p; k != npos; k = PrevSig(t, k)) {
        if (t[k].isSymbol(")")) {
            int depth = 0;
            for (; k != npos; k = PrevSig(t, k)) {
                if (t[k].isSymbol(")")) ++depth;
                else if (t[k].isSymbol("(") && --depth == 0) break;
            }
            if (k == npos) return false;
            continue;
        }
        if (t[k].isSymbol("(")) return true;
        if (t[k].is("FROM") || t[k].is("JOIN") || t[k].is("INTO")) return false;
        if (t[k].is("SELECT") || t[k].is("WHERE") || t[k].is("SET") || t[k].is("ON") || t[k].is("HAVING") || t[k].is("BY") ||
            t[k].is("WHEN") || t[k].is("THEN") || t[k].is("ELSE") || t[k].is("AND") || t[k].is("OR"))
            return true;
    }
    return false;
}

// (SELECT x FROM ...) -> (SELECT ORA_ONE_ROW(ORA_V_) FROM (SELECT x AS ORA_V_ FROM ...)).
void checkScalarSubqueries(Tokens& t) {
    for (std::size_t i = t.size(); i-- > 0;) {
        if (!t[i].isSymbol("(")) continue;
        std::size_t s = NextSig(t, i + 1);
        if (s >= t.size() || !t[s].is("SELECT") || !isScalarSubquery(t, i)) continue;
        std::size_t close = MatchClose(t, i);
        std::size_t k = NextSig(t, s + 1);
        if (k < close && (t[k].is("DISTINCT") || t[k].is("UNIQUE") || t[k].is("ALL"))) k = NextSig(t, k + 1);
        std::size_t first = k, last = npos;
        int depth = 0;
        bool several = false;
        for (; k < close; ++k) {
            if (t[k].isTrivia()) continue;
            if (t[k].isSymbol("(")) ++depth;
            else if (t[k].isSymbol(")")) --depth;
            if (depth == 0 && t[k].is("FROM")) break;
            if (depth == 0 && t[k].isSymbol(",")) several = true;
            last = k;
        }
        if (several || last == npos || k >= close || t[first].isSymbol("*") || t[last].isSymbol("*")) continue;
        Item item{first, last};
        if (!t[last].is("END") && hasAlias(t, item)) {  // CASE ... END ends in a word that is no alias
            std::size_t a = PrevSig(t, last);
            std::size_t cut = t[a].is("AS") ? a : last;
            t.erase(t.begin() + static_cast<long>(cut), t.begin() + static_cast<long>(last) + 1);
            last = PrevSig(t, cut);
        }
        t.insert(t.begin() + static_cast<long>(MatchClose(t, i)), sym(")"));
        t.insert(t.begin() + static_cast<long>(last) + 1, {space(), word("AS"), space(), word("ORA_V_")});
        t.insert(t.begin() + static_cast<long>(s), {word("SELECT"), space(), word("ORA_ONE_ROW"), sym("("), word("ORA_V_"), sym(")"),
                                                   space(), word("FROM"), space(), sym("(")});
    }
}

}  // namespace detail

using namespace detail;

namespace {

// Oracle's limit on a literal in SQL, and a nesting depth past which a statement is refused
// rather than run through every rewrite (and SQLite's parser) recursively.
constexpr std::size_t kMaxLiteral = 4000;
constexpr int kMaxParentheses = 200;

void checkLimits(const Tokens& t, const Ctx& ctx) {
    int depth = 0;
    for (const auto& k : t) {
        if (k.kind == TokenKind::String && k.text.size() > kMaxLiteral + 2 && k.stringValue().size() > kMaxLiteral)
            throw OraError(1704, "string literal too long");
        if (k.isSymbol("(") && ++depth > kMaxParentheses)
            throw Unsupported("nesting deeper than " + std::to_string(kMaxParentheses) + " parentheses", ctx.tag);
        if (k.isSymbol(")")) --depth;
    }
}

}  // namespace

bool IsSchema(std::string_view upperName) {
    return std::find(kSchemas.begin(), kSchemas.end(), upperName) != kSchemas.end();
}

std::string StoredName(std::string_view schema, std::string_view object) {
    return std::string(schema) + "__" + std::string(object);
}

std::string StoredRoutineName(std::string_view qualified) {
    std::string out;
    for (char c : qualified) out += c == '.' ? std::string("__") : std::string(1, c);
    return Upper(out);
}

core::DatabaseError Unsupported(std::string_view construct, std::string_view tag) {
    std::string text = "unimplemented feature: " + std::string(construct);
    text += tag.empty() ? std::string(" (statement without program tag)") : " in " + std::string(tag);
    return OraError(3001, text);
}

std::size_t NextSig(const std::vector<Token>& t, std::size_t i) {
    while (i < t.size() && t[i].isTrivia()) ++i;
    return i;
}

std::size_t PrevSig(const std::vector<Token>& t, std::size_t i) {
    while (i-- > 0)
        if (!t[i].isTrivia()) return i;
    return npos;
}

std::size_t MatchClose(const std::vector<Token>& t, std::size_t open) {
    int depth = 0;
    for (std::size_t i = open; i < t.size(); ++i) {
        if (t[i].isSymbol("(")) ++depth;
        else if (t[i].isSymbol(")") && --depth == 0) return i;
    }
    throw OraError(907, "missing right parenthesis");
}

StatementKind Classify(const std::vector<Token>& t, std::string* verb) {
    std::size_t f = NextSig(t, 0);
    while (f < t.size() && t[f].isSymbol("(")) f = NextSig(t, f + 1);
    if (f >= t.size()) throw OraError(900, "invalid SQL statement");
    std::string v = Upper(t[f].text);
    if (verb) *verb = v;
    std::size_t n = NextSig(t, f + 1);
    std::string second = n < t.size() ? Upper(t[n].text) : "";
    if (v == "SELECT" || v == "WITH") return StatementKind::Query;
    if (v == "INSERT" || v == "UPDATE" || v == "DELETE") return StatementKind::Dml;
    if (v == "MERGE") return StatementKind::Merge;
    if (v == "BEGIN" || v == "DECLARE") return StatementKind::Block;
    if (v == "COMMIT") return StatementKind::Commit;
    if (v == "ROLLBACK") return StatementKind::Rollback;
    if (v == "SAVEPOINT") return StatementKind::Savepoint;
    if (v == "SET" && second == "ROLE") return StatementKind::SetRole;
    if (v == "ALTER" && second == "SESSION") return StatementKind::AlterSession;
    if (v == "CREATE" && second == "SEQUENCE") return StatementKind::CreateSequence;
    if ((v == "CREATE" || v == "ALTER" || v == "DROP") && second == "USER") return StatementKind::User;
    if (v == "CREATE" || v == "DROP" || (v == "ALTER" && second == "TABLE")) return StatementKind::Ddl;
    throw OraError(900, "invalid SQL statement (" + v + ")");
}

Translation Translate(std::string_view oracleSql, const Catalog& catalog) {
    Tokens tokens = Tokenize(oracleSql);
    Translation tr;
    tr.tag = ProgramTag(tokens);
    tr.kind = Classify(tokens, &tr.verb);
    if (tr.kind != StatementKind::Query && tr.kind != StatementKind::Dml && tr.kind != StatementKind::Ddl) return tr;
    // A stored routine or trigger: its body is PL/SQL, read by the engine when it runs.
    if (tr.kind == StatementKind::Ddl && tr.verb == "CREATE") {
        std::size_t k = NextSig(tokens, NextSig(tokens, 0) + 1);
        if (k < tokens.size() && tokens[k].is("OR")) k = NextSig(tokens, NextSig(tokens, k + 1) + 1);
        if (k < tokens.size() && (tokens[k].is("EDITIONABLE") || tokens[k].is("NONEDITIONABLE"))) k = NextSig(tokens, k + 1);
        if (k < tokens.size() && (tokens[k].is("PROCEDURE") || tokens[k].is("FUNCTION") || tokens[k].is("TRIGGER"))) return tr;
    }
    // A trailing ";" is allowed on a statement, as SQL*Plus scripts write it.
    std::size_t last = PrevSig(tokens, tokens.size());
    if (last != npos && tokens[last].isSymbol(";")) tokens.erase(tokens.begin() + static_cast<long>(last));
    Ctx ctx{catalog, tr.tag};
    checkLimits(tokens, ctx);
    if (tr.kind == StatementKind::Query) {
        takeForUpdate(tokens, tr);
        addColumnAliases(tokens);
    }
    if (tr.kind == StatementKind::Query || tr.kind == StatementKind::Dml) expandGroupingSets(tokens, tr.tag);
    Tokens t = rewriteNames(tokens, ctx);
    oneNextvalPerRow(t);
    if (tr.kind == StatementKind::Query || tr.kind == StatementKind::Dml) checkGrouping(t);
    rewriteOuterJoins(t, ctx);
    rewriteTrimFrom(t);
    if (tr.kind == StatementKind::Ddl) primaryKeysNotNull(t);
    if (tr.kind == StatementKind::Query || tr.kind == StatementKind::Dml) rewriteDecodeBetween(t);
    addDeleteFrom(t);
    fixDmlAliases(t);
    if (tr.kind == StatementKind::Dml) {
        dropDefaultValues(t);
        convertBinds(t, catalog);
        enforceColumnTypes(t, catalog);
    }
    rewriteListagg(t, ctx);
    rewriteRatioToReport(t);
    rewriteRownum(t, ctx);
    if (tr.kind != StatementKind::Ddl) addNullOrdering(t);
    DateContext dates{&catalog, {}};
    collectTables(t, dates);
    tDates = &dates;
    struct Reset {
        ~Reset() { tDates = nullptr; }
    } reset;
    if (tr.kind == StatementKind::Query || tr.kind == StatementKind::Dml) {
        convertComparedBinds(t);
        convertComparedOperands(t);
        exactOrderComparisons(t);
        exactBetween(t);
        typeNvlDefaults(t);
    }
    rewriteDateText(t);
    rewriteConcat(t);
    if (tr.kind == StatementKind::Query) {
        for (const auto& c : resultColumns(t, catalog)) {
            tr.dateColumns.push_back(c.kind == 'D');
            tr.columnKinds.push_back(c.kind);
            tr.columnBinds.push_back(c.bind);
        }
    }
    if (tr.kind == StatementKind::Query || tr.kind == StatementKind::Dml) {
        exactNumberOrdering(t);
        negateBySubtraction(t);
        rewriteArithmetic(t);
        checkScalarSubqueries(t);
    }
    rewriteLongLiterals(t);
    tr.sql = Join(t, 0, t.size());
    return tr;
}

}  // namespace db::oracle
