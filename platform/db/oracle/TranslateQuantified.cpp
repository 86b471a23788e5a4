// Forms a DBA's script writes that SQLite spells otherwise: comparisons with ANY, SOME and ALL
// (of a list or a subquery), EXTRACT from dates.
#include "platform/db/oracle/TranslatorDetail.h"

#include "platform/db/oracle/OraError.h"

namespace db::oracle::detail {

std::optional<Item> comparand(const Tokens& t, std::size_t op, int dir);
std::vector<Item> topSelectItems(const Tokens& t, std::size_t& fromAt);

namespace {

void append(Tokens& out, const Tokens& t, Item it) {
    out.insert(out.end(), t.begin() + static_cast<long>(it.first), t.begin() + static_cast<long>(it.last) + 1);
}

bool isComparisonSymbol(const Token& k) {
    return k.isSymbol("=") || k.isSymbol("<>") || k.isSymbol("!=") || k.isSymbol("^=") || k.isSymbol("<") || k.isSymbol("<=") ||
           k.isSymbol(">") || k.isSymbol(">=");
}

}  // namespace

// x op ANY (a, b) -> (x op a OR x op b); x op ALL (a, b) -> (x op a AND x op b). Of a
// subquery: ANY holds when some row satisfies it, ALL when none fails it (an unknown one, NULL
// on either side, fails it; no rows at all satisfy ALL).
void rewriteQuantified(Tokens& t, const Ctx& ctx) {
    for (std::size_t i = t.size(); i-- > 0;) {
        if (t[i].kind != TokenKind::Word || !(t[i].is("ANY") || t[i].is("SOME") || t[i].is("ALL"))) continue;
        std::size_t op = PrevSig(t, i), open = NextSig(t, i + 1);
        if (op == npos || !isComparisonSymbol(t[op]) || open >= t.size() || !t[open].isSymbol("(")) continue;
        std::size_t close = MatchClose(t, open);
        auto left = comparand(t, op, -1);
        if (close >= t.size() || !left) throw Unsupported(Upper(t[i].text) + " in this comparison", ctx.tag);
        const bool all = t[i].is("ALL");
        Token cmp = t[op];
        if (cmp.isSymbol("^=")) cmp = sym("<>");
        Tokens out{sym("(")};
        std::size_t first = NextSig(t, open + 1);
        if (first < close && t[first].is("SELECT")) {
            Tokens sub(t.begin() + static_cast<long>(open) + 1, t.begin() + static_cast<long>(close));
            std::size_t fromAt = 0;
            auto items = topSelectItems(sub, fromAt);
            if (items.size() != 1) throw OraError(913, items.size() > 1 ? "too many values" : "not enough values");
            if (hasAlias(sub, items[0])) sub[items[0].last] = word("ORA_QV");
            else sub.insert(sub.begin() + static_cast<long>(items[0].last) + 1, {space(), word("ORA_QV")});
            if (all) out.insert(out.end(), {word("NOT"), space()});
            out.insert(out.end(), {word("EXISTS"), space(), sym("("), word("SELECT"), space(),
                                   Token{TokenKind::Number, "1", 0}, space(), word("FROM"), space(), sym("(")});
            out.insert(out.end(), sub.begin(), sub.end());
            out.insert(out.end(), {sym(")"), space(), word("WHERE"), space()});
            if (all) out.insert(out.end(), {word("NOT"), space(), sym("(")});
            append(out, t, *left);
            out.insert(out.end(), {space(), cmp, space(), word("ORA_QV")});
            if (all) {
                out.insert(out.end(), {sym(")"), space(), word("OR"), space(), word("ORA_QV"), space(), word("IS"), space(), word("NULL"),
                                       space(), word("OR"), space(), sym("(")});
                append(out, t, *left);
                out.insert(out.end(), {sym(")"), space(), word("IS"), space(), word("NULL")});
            }
            out.push_back(sym(")"));
        } else {
            auto values = listItems(t, open + 1, close);
            for (std::size_t v = 0; v < values.size(); ++v) {
                Item it{NextSig(t, values[v].first), PrevSig(t, values[v].second)};
                if (it.first == npos || it.last == npos || it.first > it.last) throw OraError(936, "missing expression");
                if (v) out.insert(out.end(), {space(), word(all ? "AND" : "OR"), space()});
                out.push_back(sym("("));
                append(out, t, *left);
                out.insert(out.end(), {space(), cmp, space()});
                append(out, t, it);
                out.push_back(sym(")"));
            }
        }
        out.push_back(sym(")"));
        t.erase(t.begin() + static_cast<long>(left->first), t.begin() + static_cast<long>(close) + 1);
        t.insert(t.begin() + static_cast<long>(left->first), out.begin(), out.end());
        i = left->first + 1;
    }
}

// EXTRACT(YEAR FROM d) -> ORA_EXTRACT('YEAR', d), before the names are read (its FROM is no
// table's).
void rewriteExtract(Tokens& t, const Ctx& ctx) {
    for (std::size_t i = t.size(); i-- > 0;) {
        if (t[i].kind != TokenKind::Word || !t[i].is("EXTRACT")) continue;
        std::size_t open = NextSig(t, i + 1);
        if (open >= t.size() || !t[open].isSymbol("(")) continue;
        std::size_t field = NextSig(t, open + 1), from = NextSig(t, field + 1);
        if (from >= t.size() || !t[from].is("FROM")) continue;
        static const char* const kFields[] = {"YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND"};
        std::string name = Upper(t[field].text);
        bool known = false;
        for (const char* f : kFields) known = known || name == f;
        if (!known) throw Unsupported("EXTRACT(" + name + " FROM ...)", ctx.tag);
        t[from] = sym(",");
        t[field] = Token{TokenKind::String, "'" + name + "'", t[field].offset};
        t[i] = word("ORA_EXTRACT");
    }
}

}  // namespace db::oracle::detail
