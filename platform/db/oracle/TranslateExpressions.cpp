// Expressions: || with NULL operands, NUMBER arithmetic in exact decimals, TO_CHAR of a date
// without a model, scalar subqueries of more than one row.
#include "platform/db/oracle/TranslatorDetail.h"

#include <set>
#include <string_view>
#include "platform/db/oracle/OraError.h"

namespace db::oracle::detail {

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
        ReplaceTokens(t, start, end, std::move(repl));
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
            ReplaceTokens(t, s, e, std::move(repl));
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

namespace {

// The names a subquery's FROM clause t[from..end) declares at its own level: its tables and
// their aliases (a word there not joined to a neighbour by a dot).
std::set<std::string, std::less<>> declaredNames(const Tokens& t, std::size_t from, std::size_t end) {
    std::set<std::string, std::less<>> names;
    int depth = 0;
    for (std::size_t k = NextSig(t, from + 1); k < end; k = NextSig(t, k + 1)) {
        if (t[k].isSymbol("(")) ++depth;
        else if (t[k].isSymbol(")")) --depth;
        else if (depth == 0 && t[k].kind == TokenKind::Word) {
            std::size_t p = PrevSig(t, k), n = NextSig(t, k + 1);
            if ((p == npos || !t[p].isSymbol(".")) && (n >= end || !t[n].isSymbol("."))) names.insert(Upper(t[k].text));
        }
    }
    return names;
}

// Whether the scalar subquery whose select item is t[first..last], FROM at `from` and closing
// parenthesis at `close` gives one row at most whatever its tables hold: an aggregate of its
// own rows (COUNT(*), or SUM/COUNT/MIN/MAX/AVG of one argument naming a column of its own
// tables) with no GROUP BY, no set operator and nothing analytic. Such a subquery needs no
// check for a second row. An aggregate of the outer query's columns only belongs to the outer
// query in SQL, so a call whose argument names none of the subquery's own tables does not count.
bool oneRowAggregate(const Tokens& t, std::size_t first, std::size_t last, std::size_t from, std::size_t close) {
    std::size_t end = close;
    int depth = 0;
    for (std::size_t k = NextSig(t, from + 1); k < close; k = NextSig(t, k + 1)) {
        if (t[k].isSymbol("(")) ++depth;
        else if (t[k].isSymbol(")")) --depth;
        else if (depth == 0 && t[k].kind == TokenKind::Word) {
            if (t[k].is("GROUP") || t[k].is("UNION") || t[k].is("INTERSECT") || t[k].is("MINUS") || t[k].is("EXCEPT") ||
                t[k].is("CONNECT") || t[k].is("START") || t[k].is("MODEL") || t[k].is("PIVOT") || t[k].is("UNPIVOT"))
                return false;
            if (end == close && (t[k].is("WHERE") || t[k].is("HAVING") || t[k].is("ORDER") || t[k].is("FETCH") || t[k].is("OFFSET")))
                end = k;
        }
    }
    std::set<std::string, std::less<>> own;
    bool ownRead = false, aggregate = false;
    for (std::size_t k = first; k <= last && k < t.size(); ++k) {
        if (t[k].isTrivia()) continue;
        if (t[k].isSymbol("(")) {
            std::size_t n = NextSig(t, k + 1);
            if (n < t.size() && (t[n].is("SELECT") || t[n].is("WITH"))) k = MatchClose(t, k);  // a subquery of its own
            continue;
        }
        if (t[k].kind != TokenKind::Word) continue;
        if (t[k].is("OVER") || t[k].is("KEEP") || t[k].is("WITHIN")) return false;
        if (!(t[k].is("COUNT") || t[k].is("SUM") || t[k].is("MIN") || t[k].is("MAX") || t[k].is("AVG"))) continue;
        std::size_t open = NextSig(t, k + 1);
        if (open > last || !t[open].isSymbol("(")) continue;
        std::size_t end2 = MatchClose(t, open);
        std::size_t a = NextSig(t, open + 1);
        if (t[k].is("COUNT") && a < end2 && t[a].isSymbol("*") && NextSig(t, a + 1) == end2) {
            aggregate = true;
            k = end2;
            continue;
        }
        int d = 0;
        bool single = true, ownColumn = false;
        for (std::size_t j = open + 1; j < end2; ++j) {
            if (t[j].isSymbol("(")) ++d;
            else if (t[j].isSymbol(")")) --d;
            else if (d == 0 && t[j].isSymbol(",")) single = false;
            else if (t[j].kind == TokenKind::Word) {
                std::size_t dot = NextSig(t, j + 1);
                if (dot < end2 && t[dot].isSymbol(".")) {
                    if (!ownRead) {
                        own = declaredNames(t, from, end);
                        ownRead = true;
                    }
                    std::size_t p = PrevSig(t, j);
                    if ((p == npos || !t[p].isSymbol(".")) && own.count(Upper(t[j].text))) ownColumn = true;
                }
            }
        }
        if (!single || !ownColumn) return false;
        aggregate = true;
        k = end2;
    }
    return aggregate;
}

}  // namespace

// (SELECT x FROM ...) -> (SELECT ORA_ONE_ROW(ORA_V_) FROM (SELECT x AS ORA_V_ FROM ...)), but
// for an aggregate that gives one row anyway.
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
        if (oneRowAggregate(t, first, last, k, close)) continue;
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

// ---- (X = Y OR (X IS NULL AND Y IS NULL)) in a WHERE of ANDed groups: X IS Y -----------

namespace {

bool simpleOperand(const Token& t) {
    return (t.kind == TokenKind::Word && !isKeyword(t) && !t.is("NULL")) || t.kind == TokenKind::Quoted || t.kind == TokenKind::Bind;
}

bool sameOperand(const Token& a, const Token& b) { return a.kind == b.kind && a.name() == b.name(); }

// Whether the group t[open..close] is "( X = Y OR ( X IS NULL AND Y IS NULL ) )".
bool nullSafeEqualityGroup(const Tokens& t, std::size_t open, std::size_t close, std::size_t& x, std::size_t& y) {
    std::vector<std::size_t> s;
    for (std::size_t k = NextSig(t, open + 1); k < close && s.size() <= 13; k = NextSig(t, k + 1)) s.push_back(k);
    if (s.size() != 13) return false;
    x = s[0];
    y = s[2];
    auto at = [&](std::size_t i) -> const Token& { return t[s[i]]; };
    return simpleOperand(at(0)) && at(1).isSymbol("=") && simpleOperand(at(2)) && at(3).is("OR") && at(4).isSymbol("(") &&
           sameOperand(at(5), at(0)) && at(6).is("IS") && at(7).is("NULL") && at(8).is("AND") && sameOperand(at(9), at(2)) &&
           at(10).is("IS") && at(11).is("NULL") && at(12).isSymbol(")");
}

}  // namespace

// What a checked modify adds to its WHERE for every column it compares. SQLite says the same
// in one comparison; a NULL instead of a false changes nothing where every group of the WHERE
// is ANDed, so only such a WHERE is rewritten.
void nullSafeEquality(Tokens& t) {
    for (std::size_t w = 0; w < t.size(); ++w) {
        if (!t[w].is("WHERE")) continue;
        std::vector<std::pair<std::size_t, std::size_t>> groups;  // (open, close) of the matching groups
        bool onlyAndedGroups = true;
        for (std::size_t k = NextSig(t, w + 1);;) {
            if (k >= t.size() || !t[k].isSymbol("(")) {
                onlyAndedGroups = false;
                break;
            }
            std::size_t close = MatchClose(t, k), x, y;
            if (close >= t.size()) {
                onlyAndedGroups = false;
                break;
            }
            if (nullSafeEqualityGroup(t, k, close, x, y)) groups.emplace_back(k, close);
            std::size_t n = NextSig(t, close + 1);
            if (n >= t.size() || t[n].isSymbol(")")) break;
            if (!t[n].is("AND")) {
                onlyAndedGroups = false;
                break;
            }
            k = NextSig(t, n + 1);
        }
        if (!onlyAndedGroups) continue;
        for (auto g = groups.rbegin(); g != groups.rend(); ++g) {
            std::size_t x, y;
            nullSafeEqualityGroup(t, g->first, g->second, x, y);
            Tokens is{t[x], Token{TokenKind::Space, " ", 0}, Token{TokenKind::Word, "IS", 0}, Token{TokenKind::Space, " ", 0}, t[y]};
            t.erase(t.begin() + static_cast<long>(g->first + 1), t.begin() + static_cast<long>(g->second));
            t.insert(t.begin() + static_cast<long>(g->first + 1), is.begin(), is.end());
        }
    }
}

}  // namespace db::oracle::detail
