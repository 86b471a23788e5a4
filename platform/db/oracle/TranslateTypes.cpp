// Types of what a statement reads and compares: the select list's names and date columns, each
// compared operand typed as a whole, long numbers.
#include "platform/db/oracle/TranslatorDetail.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>
#include "platform/db/oracle/Decimal.h"

namespace db::oracle::detail {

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
        t.insert(t.begin() + static_cast<long>(it->last) + 1, {space(), Token{TokenKind::Quoted, QuotedIdentifier(name), 0}});
    }
}

// The tables the statement reads, by alias and by name, so a column's declared type can tell
// a DATE from a number (both are REAL days in SQLite). Set while one statement is translated.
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
        auto [known, fresh] = tDates->types.try_emplace({t[k].name(), t[k + 2].name()});
        if (!fresh) return known->second;
        auto it = tDates->tables.find(t[k].name());
        if (it != tDates->tables.end()) known->second = tDates->catalog->columnType(it->second, t[k + 2].name());
        return known->second;
    }
    std::size_t p = PrevSig(t, k);
    if (p != npos && t[p].isSymbol(".")) return {};
    std::size_t n = NextSig(t, k + 1);
    if (n < t.size() && t[n].isSymbol("(")) return {};
    auto [known, fresh] = tDates->types.try_emplace({std::string(), t[k].name()});
    if (!fresh) return known->second;
    for (const auto& [alias, table] : tDates->tables) {
        std::string type = tDates->catalog->columnType(table, t[k].name());
        if (!type.empty()) return known->second = type;
    }
    return {};
}

bool isDateColumn(const Tokens& t, std::size_t k) {
    std::string u = Upper(columnTypeAt(t, k));
    return u == "DATE" || u.rfind("TIMESTAMP", 0) == 0;
}

// A text literal compared blank-padded with a CHAR of `st`: its trailing blanks go and it is
// padded to the CHAR's length (bytes or characters), the form the column stores, so the plain
// comparison answers as the padded one and an index serves it.
void padLiteral(Token& literal, const StoreType& st) {
    std::string value = literal.stringValue();
    if (value.empty()) return;  // '' is NULL
    while (!value.empty() && value.back() == ' ') value.pop_back();
    long length = 0;
    for (unsigned char c : value) length += st.scale == 0 || (c & 0xC0) != 0x80;
    if (length < st.size) value.append(static_cast<std::size_t>(st.size - length), ' ');
    std::string text = "'";
    for (char ch : value) text += ch == '\'' ? std::string("''") : std::string(1, ch);
    literal.text = value.empty() ? std::string("' '") : text + "'";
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
        // A literal against a CHAR column compares blank-padded, as Oracle does (SET C = 'x'
        // assigns: ORA_STORE pads it).
        std::size_t before = PrevSig(t, col);
        bool assigns = col < i && before != npos && (t[before].is("SET") || t[before].isSymbol(","));
        if (st.kind == 'C' && !assigns) padLiteral(t[i], st);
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

bool isColumnReference(const Tokens& t, const Item& it) {
    return isName(t[it.first]) && (it.first == it.last || (it.first + 2 == it.last && t[it.first + 1].isSymbol(".")));
}

// What an operand yields: 'D' date, 'N' number, 'S' text, 0 when the translation cannot tell
// (binds, subqueries, CASE ...).
char operandKind(const Tokens& t, Item it) {
    static const std::set<std::string, std::less<>> kText{"ORA_CONCAT", "TO_CHAR", "SUBSTR", "UPPER", "LOWER", "INITCAP", "LTRIM",
                                                          "RTRIM", "TRIM", "LPAD", "RPAD", "REPLACE", "TRANSLATE", "CHR",
                                                          "ORA_DATE_TEXT", "CONCAT"};
    static const std::set<std::string, std::less<>> kNumber{"COUNT", "SUM", "AVG", "TO_NUMBER", "LENGTH", "INSTR", "MOD", "ABS",
                                                            "CEIL", "FLOOR", "SIGN", "POWER", "ASCII", "MONTHS_BETWEEN",
                                                            "ORA_AS_NUMBER", "ORA_KEY", "ORA_NEXTVAL", "ORA_CURRVAL"};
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
    if (isColumnReference(t, it)) {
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

// The CHAR an operand yields: a CHAR column, or UPPER, LOWER or INITCAP of one (they keep
// their argument's type); empty for anything else (a VARCHAR2, a bind, a literal ...).
std::optional<StoreType> charOperand(const Tokens& t, Item it) {
    while (t[it.first].isSymbol("(") && MatchClose(t, it.first) == it.last) {
        std::size_t a = NextSig(t, it.first + 1), b = PrevSig(t, it.last);
        if (a > b) return std::nullopt;
        it = Item{a, b};
    }
    if (isColumnReference(t, it)) {
        StoreType st = storeType(columnTypeAt(t, it.first));
        if (st.kind == 'C') return st;
        return std::nullopt;
    }
    const Token& x = t[it.first];
    std::size_t open = NextSig(t, it.first + 1);
    if (x.kind != TokenKind::Word || open > it.last || !t[open].isSymbol("(") || MatchClose(t, open) != it.last) return std::nullopt;
    if (x.is("ORA_BLANKS")) {
        // ORA_BLANKS(v, n, characters): a CHAR(n) (a PL/SQL CHAR variable comes so).
        auto args = listItems(t, open + 1, it.last);
        if (args.size() != 3) return std::nullopt;
        std::size_t n = NextSig(t, args[1].first), c = NextSig(t, args[2].first);
        if (t[n].kind != TokenKind::Number || t[c].kind != TokenKind::Number) return std::nullopt;
        return StoreType{'C', std::strtol(t[n].text.c_str(), nullptr, 10), std::strtol(t[c].text.c_str(), nullptr, 10)};
    }
    if (!x.is("UPPER") && !x.is("LOWER") && !x.is("INITCAP")) return std::nullopt;
    std::size_t a = NextSig(t, open + 1), b = PrevSig(t, it.last);
    if (a > b) return std::nullopt;
    return charOperand(t, Item{a, b});
}

// CHAR against CHAR of another length (or length semantics): the shorter is padded to the
// longer's length, ORA_BLANKS(a, n, characters), so the longer one's index still serves.
// Returns how many tokens went in before the comparison.
std::size_t padShorterChar(Tokens& t, Item left, Item right, const StoreType& l, const StoreType& r) {
    if (l.size == r.size && l.scale == r.scale) return 0;
    auto wrap = [&](Item it, const StoreType& to) {
        t.insert(t.begin() + static_cast<long>(it.last) + 1,
                 {sym(","), space(), Token{TokenKind::Number, std::to_string(to.size), 0}, sym(","), space(),
                  Token{TokenKind::Number, std::to_string(to.scale), 0}, sym(")")});
        t.insert(t.begin() + static_cast<long>(it.first), {word("ORA_BLANKS"), sym("(")});
    };
    // Different semantics: each padded to the other's length (one of them is a no-op).
    bool padLeft = l.size < r.size || l.scale != r.scale, padRight = r.size < l.size || l.scale != r.scale;
    if (padRight) wrap(right, l);
    if (padLeft) wrap(left, r);
    return padLeft ? 2 : 0;
}

// x [NOT] IN ('A', 'B'): blank-padded against a CHAR (and between literals), as = is.
void padInLists(Tokens& t) {
    for (std::size_t i = t.size(); i-- > 0;) {
        if (!t[i].is("IN")) continue;
        std::size_t open = NextSig(t, i + 1);
        if (open >= t.size() || !t[open].isSymbol("(")) continue;
        std::size_t close = MatchClose(t, open);
        std::vector<std::size_t> literals;
        bool plain = true;
        for (std::size_t k = NextSig(t, open + 1); k < close; k = NextSig(t, k + 1)) {
            if (t[k].kind == TokenKind::String) literals.push_back(k);
            else if (!t[k].isSymbol(",")) plain = false;
        }
        if (!plain || literals.empty()) continue;
        std::size_t before = PrevSig(t, i);
        if (before == npos) continue;
        auto x = comparand(t, t[before].is("NOT") ? before : i, -1);
        if (!x) continue;
        if (auto st = charOperand(t, *x)) {
            for (std::size_t k : literals) padLiteral(t[k], *st);
        } else if (x->first == x->last && t[x->first].kind == TokenKind::String) {
            literals.push_back(x->first);
            for (std::size_t k : literals) padLiteral(t[k], StoreType{'C', 0, 0});
        }
    }
}

// Oracle converts a text operand to the type of the other one, whatever either is made of
// ('10' || 5 = '105' compares text; TRUNC(d) = '17/12/2026' compares dates; TRIM(v) = 7
// numbers), and compares two text literals blank-padded (they are CHAR), as it does CHAR
// against CHAR or a literal; against a VARCHAR2 the comparison is non-padded.
void convertComparedOperands(Tokens& t) {
    padInLists(t);
    for (std::size_t i = t.size(); i-- > 0;) {
        if (!isComparison(t[i])) continue;
        auto left = comparand(t, i, -1), right = comparand(t, i, +1);
        if (!left || !right) continue;
        // SET C = 'x' assigns: the column's own type applies (ORA_STORE).
        std::size_t before = PrevSig(t, left->first);
        bool assigns = before != npos && (t[before].is("SET") || t[before].isSymbol(","));
        auto lc = assigns ? std::nullopt : charOperand(t, *left), rc = assigns ? std::nullopt : charOperand(t, *right);
        if (lc && rc) {
            i += padShorterChar(t, *left, *right, *lc, *rc);
            continue;
        }
        if ((lc || rc) && (lc ? right : left)->first == (lc ? right : left)->last &&
            t[(lc ? right : left)->first].kind == TokenKind::String) {
            padLiteral(t[(lc ? right : left)->first], lc ? *lc : *rc);
            continue;
        }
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

// ORA_AS_NUMBER(:B): a bind converted to a number once (a text one by the session's NLS).
bool convertedBind(const Tokens& t, Item it) {
    if (!t[it.first].is("ORA_AS_NUMBER")) return false;
    std::size_t open = NextSig(t, it.first + 1), b = NextSig(t, open + 1), close = NextSig(t, b + 1);
    return close == it.last && t[open].isSymbol("(") && t[b].kind == TokenKind::Bind && t[close].isSymbol(")");
}

// A NUMBER column that never holds a long number.
bool ordinaryNumberColumn(const Tokens& t, Item it) {
    return isColumnReference(t, it) && storeType(columnTypeAt(t, it.first)).kind == 'N' && ordinaryNumber(t, it);
}

// The converted bind becomes ORA_KEY(:B, up): the same number, or for a long one its nearest
// neighbour such a column can hold, so the comparison stays plain and an index serves it.
void toKey(Tokens& t, Item bind, bool up) {
    t[bind.first] = word("ORA_KEY");
    t.insert(t.begin() + static_cast<long>(bind.last), {sym(","), space(), Token{TokenKind::Number, up ? "1" : "0", 0}});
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
        // A NUMBER column against a converted bind: col >= d as col >= the least value at or
        // above d that the column can hold, col > d as col > the greatest at or below it ...
        bool keyRight = convertedBind(t, *right) && ordinaryNumberColumn(t, *left);
        bool keyLeft = !keyRight && convertedBind(t, *left) && ordinaryNumberColumn(t, *right);
        if (keyRight || keyLeft) {
            std::string o = k.text;
            if (keyLeft) o = o == "<" ? ">" : o == ">" ? "<" : o == "<=" ? ">=" : "<=";  // as col op d
            toKey(t, keyRight ? *right : *left, o == ">=" || o == "<");
            continue;
        }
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
        if (ordinaryNumberColumn(t, *x) && (convertedBind(t, *a) || ordinaryNumber(t, *a)) &&
            (convertedBind(t, *b) || ordinaryNumber(t, *b))) {
            if (convertedBind(t, *b)) toKey(t, *b, false);  // the later one first: positions hold
            if (convertedBind(t, *a)) toKey(t, *a, true);
            continue;
        }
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

// SQLite, without statistics of values, takes any range on a column for one that keeps a
// quarter of the rows, and scans by the key for "KEY > 0" rather than search the index a
// bound range names (the order list's "PEDIDO.SEQUENCIAL_PEDIDO > 0" beside the search by
// order number). A column above zero (or at least zero) keeps nearly every row of the keys,
// amounts and quantities compared so: likely(...) says so to the planner and changes no value.
void positiveFiltersLikely(Tokens& t) {
    for (std::size_t i = t.size(); i-- > 0;) {
        const Token& k = t[i];
        if (!(k.isSymbol(">") || k.isSymbol(">=") || k.isSymbol("<") || k.isSymbol("<="))) continue;
        auto left = comparand(t, i, -1), right = comparand(t, i, +1);
        if (!left || !right) continue;
        const bool columnLeft = k.isSymbol(">") || k.isSymbol(">=");
        const Item column = columnLeft ? *left : *right, zero = columnLeft ? *right : *left;
        if (zero.first != zero.last || t[zero.first].kind != TokenKind::Number || t[zero.first].text != "0") continue;
        if (!ordinaryNumberColumn(t, column)) continue;
        std::size_t before = PrevSig(t, left->first);
        if (before != npos && t[before].is("LIKELY")) continue;
        t.insert(t.begin() + static_cast<long>(right->last) + 1, sym(")"));
        t.insert(t.begin() + static_cast<long>(left->first), {word("likely"), sym("(")});
        i = left->first;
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

}  // namespace db::oracle::detail
