// Function forms SQLite lacks: TRIM ... FROM, DECODE compared with BETWEEN, LISTAGG ... WITHIN
// GROUP and RATIO_TO_REPORT; DECODE and NVL as CASE and COALESCE where those give the same.
#include "platform/db/oracle/TranslatorDetail.h"

#include <algorithm>
#include <QString>
#include "platform/db/oracle/OraError.h"

namespace db::oracle::detail {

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
        std::size_t set = NextSig(chars, 0);
        if (chars[set].kind == TokenKind::String && NextSig(chars, set + 1) >= chars.size() &&
            QString::fromStdString(chars[set].stringValue()).size() != 1)
            throw OraError(30001, "trim set should have only one character");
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

// ---- DECODE -> CASE, NVL -> COALESCE ------------------------------------------------------
// A function's arguments are all evaluated before it runs, so DECODE computes the results it
// does not choose as well and fails on them (DECODE(Q, 0, NULL, V / Q)), where Oracle evaluates
// only the chosen one. Where the types leave nothing for the function to convert, CASE gives
// the same value and evaluates only what it chooses: the expression is a text column against
// text literals, or a number against whole numbers, and every result is a number or every
// result a text literal (NULL counts as either). Oracle evaluates both arguments of NVL: it
// becomes COALESCE, which is cheaper to run, only where its second is a number column or
// literal, which cannot fail.

namespace {

Item trimmed(const Tokens& t, std::pair<std::size_t, std::size_t> range) {
    return Item{NextSig(t, range.first), PrevSig(t, range.second)};
}

bool emptyItem(const Item& it) { return it.first == npos || it.last == npos || it.first > it.last; }

std::vector<Item> callArguments(const Tokens& t, std::size_t open, std::size_t close) {
    std::vector<Item> args;
    for (const auto& range : listItems(t, open + 1, close)) {
        Item it = trimmed(t, range);
        if (emptyItem(it)) return {};
        args.push_back(it);
    }
    return args;
}

bool isNullWord(const Tokens& t, const Item& it) { return it.first == it.last && t[it.first].is("NULL"); }

bool textLiteral(const Tokens& t, const Item& it) {
    return it.first == it.last && t[it.first].kind == TokenKind::String && !t[it.first].stringValue().empty();
}

// A whole number that a double holds exactly: both functions compare it as SQLite does.
bool shortWholeNumber(const Tokens& t, const Item& it) {
    if (it.first != it.last || t[it.first].kind != TokenKind::Number) return false;
    const std::string& s = t[it.first].text;
    return !s.empty() && s.size() <= 15 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The declared kind of a column reference (COL or alias.COL), 0 for anything else.
char columnKind(const Tokens& t, const Item& it) {
    return isColumnReference(t, it) ? storeType(columnTypeAt(t, it.first)).kind : 0;
}

bool plainNumber(const Tokens& t, const Item& it) {
    return (it.first == it.last && t[it.first].kind == TokenKind::Number) || columnKind(t, it) == 'N';
}

// The results of DECODE(e, s1, r1, s2, r2, ..., [default]).
std::vector<Item> decodeResults(const std::vector<Item>& args) {
    std::vector<Item> results;
    for (std::size_t k = 2; k < args.size(); k += 2) results.push_back(args[k]);
    if (args.size() % 2 == 0) results.push_back(args.back());
    return results;
}

bool numericOperand(const Tokens& t, Item it);

// Every one a number or NULL (and there is one at least).
bool allNumeric(const Tokens& t, const std::vector<Item>& items) {
    return !items.empty() &&
           std::all_of(items.begin(), items.end(), [&](const Item& a) { return isNullWord(t, a) || numericOperand(t, a); });
}

// What surely yields a number or NULL, never text.
bool numericOperand(const Tokens& t, Item it) {
    while (t[it.first].isSymbol("(") && MatchClose(t, it.first) == it.last) {
        std::size_t a = NextSig(t, it.first + 1), b = PrevSig(t, it.last);
        if (a > b || t[a].is("SELECT")) return false;
        it = Item{a, b};
    }
    if (it.first == it.last && t[it.first].kind == TokenKind::Number) return true;
    const Token& x = t[it.first];
    const std::size_t open = NextSig(t, it.first + 1);
    if (x.kind == TokenKind::Word && open <= it.last && t[open].isSymbol("(") && MatchClose(t, open) == it.last) {
        const std::string fn = Upper(x.text);
        const std::vector<Item> args = callArguments(t, open, it.last);
        if (fn == "NVL" || fn == "COALESCE") return args.size() >= 2 && allNumeric(t, args);
        if (fn == "DECODE") return args.size() >= 3 && allNumeric(t, decodeResults(args));
        if (fn == "ORA_ADD" || fn == "ORA_SUB" || fn == "ORA_MUL" || fn == "ORA_DIV") return true;
        if (fn == "GREATEST" || fn == "LEAST") return false;
    }
    return operandKind(t, it) == 'N';
}

bool decodeAsCase(const Tokens& t, const std::vector<Item>& args) {
    if (args.size() < 3) return false;
    const bool text = columnKind(t, args[0]) == 'V';
    if (!text && !numericOperand(t, args[0])) return false;
    for (std::size_t k = 1; k + 1 < args.size(); k += 2)
        if (text ? !textLiteral(t, args[k]) : !shortWholeNumber(t, args[k])) return false;
    const std::vector<Item> results = decodeResults(args);
    const bool numbers = allNumeric(t, results);
    // TO_CHAR(number): a result made text by the first one's type, which cannot fail.
    auto numberAsText = [&](const Item& r) {
        const std::size_t open = NextSig(t, r.first + 1);
        if (!t[r.first].is("TO_CHAR") || open > r.last || !t[open].isSymbol("(") || MatchClose(t, open) != r.last) return false;
        const std::vector<Item> inner = callArguments(t, open, r.last);
        return inner.size() == 1 && numericOperand(t, inner[0]);
    };
    const bool texts = std::all_of(results.begin(), results.end(),
                                   [&](const Item& r) { return isNullWord(t, r) || textLiteral(t, r) || numberAsText(r); });
    return numbers || texts;
}

}  // namespace

// DECODE whose first result is NULL or a text literal returns VARCHAR2 (Oracle's rule): its
// other results are converted to text, so they compare and sort as text.
void decodeAsText(Tokens& t) {
    for (std::size_t i = t.size(); i-- > 0;) {
        if (t[i].kind != TokenKind::Word || !t[i].is("DECODE")) continue;
        const std::size_t before = PrevSig(t, i);
        if (before != npos && t[before].isSymbol(".")) continue;
        const std::size_t open = NextSig(t, i + 1);
        if (open >= t.size() || !t[open].isSymbol("(")) continue;
        const std::size_t close = MatchClose(t, open);
        if (close >= t.size()) continue;
        const std::vector<Item> args = callArguments(t, open, close);
        if (args.size() < 3) continue;
        const Item first = args[2];
        bool text = isNullWord(t, first) || (first.first == first.last && t[first.first].kind == TokenKind::String);
        if (!text) continue;
        std::vector<Item> results = decodeResults(args);
        for (std::size_t r = results.size(); r-- > 1;) {
            const Item& it = results[r];
            if (isNullWord(t, it) || (it.first == it.last && t[it.first].kind == TokenKind::String)) continue;
            t.insert(t.begin() + static_cast<long>(it.last) + 1, sym(")"));
            t.insert(t.begin() + static_cast<long>(it.first), {word("TO_CHAR"), sym("(")});
        }
    }
}

void evaluateChosenOnly(Tokens& t) {
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i].kind != TokenKind::Word || !(t[i].is("DECODE") || t[i].is("NVL"))) continue;
        const std::size_t before = PrevSig(t, i);
        if (before != npos && t[before].isSymbol(".")) continue;  // a package's own function
        const std::size_t open = NextSig(t, i + 1);
        if (open >= t.size() || !t[open].isSymbol("(")) continue;
        const std::size_t close = MatchClose(t, open);
        if (close >= t.size()) continue;
        const std::vector<Item> args = callArguments(t, open, close);
        if (t[i].is("NVL")) {
            if (args.size() == 2 && numericOperand(t, args[0]) && plainNumber(t, args[1])) t[i].text = "COALESCE";
            continue;
        }
        if (!decodeAsCase(t, args)) continue;
        auto copy = [&](Tokens& out, const Item& it) {
            out.insert(out.end(), t.begin() + static_cast<long>(it.first), t.begin() + static_cast<long>(it.last) + 1);
        };
        Tokens out{word("CASE"), space()};
        copy(out, args[0]);
        std::size_t k = 1;
        for (; k + 1 < args.size(); k += 2) {
            out.insert(out.end(), {space(), word("WHEN"), space()});
            copy(out, args[k]);
            out.insert(out.end(), {space(), word("THEN"), space()});
            copy(out, args[k + 1]);
        }
        if (k < args.size()) {
            out.insert(out.end(), {space(), word("ELSE"), space()});
            copy(out, args[k]);
        }
        out.insert(out.end(), {space(), word("END")});
        ReplaceTokens(t, i, close + 1, std::move(out));
    }
}

}  // namespace db::oracle::detail
