// Function forms SQLite lacks: TRIM ... FROM, DECODE compared with BETWEEN, LISTAGG ... WITHIN
// GROUP and RATIO_TO_REPORT.
#include "platform/db/oracle/TranslatorDetail.h"

#include <algorithm>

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

}  // namespace db::oracle::detail
