#include "platform/db/SqliteColumnForms.h"

#include <algorithm>
#include <set>
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/db/Driver.h"
#include "platform/db/oracle/Lexer.h"

namespace db {

namespace {

using oracle::Token;
using oracle::TokenKind;
using Tokens = std::vector<Token>;

// The index of the ")" that closes the "(" at `open`; the end when it is not closed.
std::size_t Closing(const Tokens& t, std::size_t open) {
    int depth = 0;
    for (std::size_t k = open; k < t.size(); ++k) {
        if (t[k].isSymbol("(")) ++depth;
        else if (t[k].isSymbol(")") && --depth == 0) return k;
    }
    return t.size();
}

bool IsName(const Token& x) { return x.kind == TokenKind::Word || x.kind == TokenKind::Quoted; }

bool IsClauseWord(const Token& x) {
    static const std::set<std::string, std::less<>> kWords{"FROM", "WHERE", "GROUP", "HAVING", "ORDER", "LIMIT", "WINDOW",
                                                           "UNION", "INTERSECT", "EXCEPT"};
    return x.kind == TokenKind::Word && kWords.count(oracle::Upper(x.text)) > 0;
}

// Words after which a last word is part of the expression, not its alias.
bool EndsExpression(const Token& x) {
    static const std::set<std::string, std::less<>> kWords{"END", "NULL", "TRUE", "FALSE", "CURRENT_DATE", "CURRENT_TIME",
                                                           "CURRENT_TIMESTAMP", "DISTINCT", "AND", "OR", "NOT", "IS", "AS"};
    return x.kind == TokenKind::Word && kWords.count(oracle::Upper(x.text)) > 0;
}

struct Item {
    std::size_t first, last;  // inclusive
};

// [first, last] without its alias ("expr AS name", "expr name").
Item WithoutAlias(const Tokens& t, Item it) {
    if (it.last <= it.first || !IsName(t[it.last])) return it;
    const Token& before = t[it.last - 1];
    if (before.is("AS")) return {it.first, it.last - 2};
    if (before.isSymbol(".")) return it;  // table.column
    if (t[it.last].kind == TokenKind::Word && EndsExpression(t[it.last])) return it;
    if (before.kind == TokenKind::Symbol && !before.isSymbol(")")) return it;  // a + b
    return {it.first, it.last - 1};
}

bool IsStar(const Tokens& t, Item it) {
    return t[it.last].isSymbol("*") && (it.first == it.last || t[it.last - 1].isSymbol("."));
}

ColumnForm FormOfType(const std::string& type) {
    switch (FieldTypeFromDecl(type)) {
    case FieldType::Integer: return ColumnForm::Integer;
    case FieldType::String:
    case FieldType::Memo: return ColumnForm::Text;
    default: return ColumnForm::Decimal;
    }
}

ColumnForm FormOf(const Tokens& t, Item it) {
    static const std::set<std::string, std::less<>> kWhole{"COUNT", "LENGTH", "INSTR", "ROW_NUMBER", "RANK", "DENSE_RANK",
                                                           "OCTET_LENGTH", "UNICODE", "CHANGES", "TOTAL_CHANGES",
                                                           "LAST_INSERT_ROWID"};
    static const std::set<std::string, std::less<>> kRowid{"ROWID", "_ROWID_", "OID"};
    std::size_t a = it.first;
    const std::size_t b = it.last;
    // A sign before a literal.
    if (a < b && (t[a].isSymbol("-") || t[a].isSymbol("+")) && a + 1 == b && t[b].kind == TokenKind::Number) ++a;
    if (a == b) {
        const Token& x = t[a];
        if (x.kind == TokenKind::Number) return x.text.find_first_of(".eE") == std::string::npos ? ColumnForm::Integer : ColumnForm::Decimal;
        if (x.kind == TokenKind::String) return ColumnForm::Text;
        if (x.kind == TokenKind::Word && kRowid.count(oracle::Upper(x.text))) return ColumnForm::Integer;
        return ColumnForm::Decimal;
    }
    if (b == a + 2 && t[a + 1].isSymbol(".") && t[b].kind == TokenKind::Word && kRowid.count(oracle::Upper(t[b].text)))
        return ColumnForm::Integer;
    // Text joined with || anywhere at the top level.
    int depth = 0;
    for (std::size_t k = a; k <= b; ++k) {
        if (t[k].isSymbol("(")) ++depth;
        else if (t[k].isSymbol(")")) --depth;
        else if (depth == 0 && t[k].isSymbol("||")) return ColumnForm::Text;
    }
    // A call that is the whole item, a window after it allowed.
    if (t[a].kind == TokenKind::Word && a + 1 <= b && t[a + 1].isSymbol("(")) {
        const std::size_t close = Closing(t, a + 1);
        const bool whole = close == b || (close < b && t[close + 1].is("OVER"));
        const std::string name = oracle::Upper(t[a].text);
        if (whole && kWhole.count(name)) return ColumnForm::Integer;
        if (close == b && name == "CAST") {
            // CAST(expr AS type): the type is what follows the last AS at the call's own level.
            std::size_t as = 0;
            int level = 0;
            for (std::size_t k = a + 2; k < close; ++k) {
                if (t[k].isSymbol("(")) ++level;
                else if (t[k].isSymbol(")")) --level;
                else if (level == 0 && t[k].is("AS")) as = k;
            }
            if (as) {
                std::string type;
                for (std::size_t k = as + 1; k < close; ++k) type += t[k].text;
                return FormOfType(type);
            }
        }
    }
    return ColumnForm::Decimal;
}

}  // namespace

ColumnForms AnalyseColumnForms(std::string_view sql, int columnCount) {
    ColumnForms out;
    out.columns.assign(static_cast<std::size_t>(std::max(columnCount, 0)), ColumnForm::Decimal);
    Tokens t;
    try {
        for (Token& x : oracle::Tokenize(sql))
            if (!x.isTrivia()) t.push_back(std::move(x));
    } catch (const core::DatabaseError&) {
        return out;  // SQLite compiled it; what this reader cannot split stays Decimal
    }
    // The main query's SELECT: after leading parentheses and a WITH clause's definitions.
    std::size_t lead = 0;
    while (lead < t.size() && t[lead].isSymbol("(")) ++lead;
    std::size_t s = lead;
    int depth = static_cast<int>(lead);
    for (; s < t.size(); ++s) {
        if (t[s].isSymbol("(")) ++depth;
        else if (t[s].isSymbol(")")) --depth;
        else if (t[s].is("SELECT") && depth == static_cast<int>(lead)) break;
    }
    if (s >= t.size()) return out;
    // The select list, split at its own commas.
    std::vector<Item> items;
    std::size_t k = s + 1;
    if (k < t.size() && (t[k].is("DISTINCT") || t[k].is("ALL"))) ++k;
    std::size_t first = k;
    depth = 0;
    for (; k < t.size(); ++k) {
        if (t[k].isSymbol("(")) ++depth;
        else if (t[k].isSymbol(")")) {
            if (depth == 0) break;
            --depth;
        } else if (depth == 0 && (t[k].isSymbol(",") || IsClauseWord(t[k]) || t[k].isSymbol(";"))) {
            if (k > first) items.push_back({first, k - 1});
            if (!t[k].isSymbol(",")) break;
            first = k + 1;
        }
    }
    if (k >= t.size() && first < t.size()) items.push_back({first, t.size() - 1});
    // A compound query: its set operator at the main query's level.
    depth = 0;
    for (std::size_t m = k; m < t.size(); ++m) {
        if (t[m].isSymbol("(")) ++depth;
        else if (t[m].isSymbol(")")) --depth;
        else if (depth <= 0 && (t[m].is("UNION") || t[m].is("INTERSECT") || t[m].is("EXCEPT"))) out.compound = true;
    }
    if (out.compound) return out;  // every branch may hold other numbers: all decimal

    // Items to columns: those before the first star from the start, those after the last from
    // the end; what stars expand to is undeclared only for expressions below them.
    std::size_t firstStar = items.size(), lastStar = items.size();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (IsStar(t, items[i])) {
            if (firstStar == items.size()) firstStar = i;
            lastStar = i;
        }
    const std::size_t n = out.columns.size();
    if (firstStar == items.size() && items.size() != n) return out;
    for (std::size_t i = 0; i < firstStar && i < n; ++i) out.columns[i] = FormOf(t, WithoutAlias(t, items[i]));
    if (firstStar != items.size()) {
        const std::size_t after = items.size() - lastStar - 1;
        for (std::size_t j = 0; j < after && j < n; ++j)
            out.columns[n - 1 - j] = FormOf(t, WithoutAlias(t, items[items.size() - 1 - j]));
    }
    return out;
}

}  // namespace db
