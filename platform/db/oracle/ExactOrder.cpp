// Long numbers in ORDER BY, MIN and MAX. SQLite orders every BLOB after every number, so a
// column that holds long numbers (BLOBs) beside INTEGERs and REALs would sort -1E20 after 5 and
// give MIN the wrong row. Where an ordered value may hold a long number, the translation orders
// by ORA_NUMKEY(x) instead: every number as bytes that sort as the values do. MIN and MAX take
// the least or greatest key and ORA_NUMVAL turns it back into the number in its own form.
// Equality, GROUP BY and DISTINCT need nothing: every number has one form (Decimal.h).
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include "platform/db/oracle/Decimal.h"
#include "platform/db/oracle/Functions.h"
#include "platform/db/oracle/TranslatorDetail.h"

namespace db::oracle {
namespace {

// The key: a tag of its own, the class (1 negative, 2 zero, 3 positive), then the long
// number's exponent and digits (Decimal.cpp), inverted for a negative value. A REAL without an
// exact decimal of 15 digits is keyed by its 17-digit decimal and carries its bits after it.
constexpr unsigned char kKeyTag = 0xED;
constexpr std::size_t kRealKeyBytes = kLongNumberBytes + sizeof(double);

std::string keyOf(const Decimal& d) {
    if (d.mantissa == 0) return std::string{static_cast<char>(kKeyTag), 2};
    std::string bytes = LongNumberBytes(d);
    bytes[0] = static_cast<char>(kKeyTag);
    bytes[1] = static_cast<char>(d.mantissa < 0 ? 1 : 3);
    return bytes;
}

void resultBlob(sqlite3_context* ctx, const std::string& b) {
    sqlite3_result_blob(ctx, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}

void numberKey(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return resultBlob(ctx, keyOf(DecimalOf(static_cast<std::int64_t>(sqlite3_value_int64(v)))));
    case SQLITE_FLOAT: {
        double x = sqlite3_value_double(v);
        if (auto d = DecimalOf(x)) return resultBlob(ctx, keyOf(*d));
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.16e", std::fabs(x));
        auto d = DecimalOfLiteral(buf);
        if (!d) return sqlite3_result_value(ctx, v);
        if (x < 0) d->mantissa = -d->mantissa;
        std::string key = keyOf(*d);
        key.append(reinterpret_cast<const char*>(&x), sizeof x);
        return resultBlob(ctx, key);
    }
    case SQLITE_BLOB:
        if (auto d = LongNumberOf(sqlite3_value_blob(v), sqlite3_value_bytes(v))) return resultBlob(ctx, keyOf(*d));
        return sqlite3_result_value(ctx, v);
    default: return sqlite3_result_value(ctx, v);  // NULL, text
    }
}

void numberOfKey(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    if (sqlite3_value_type(v) != SQLITE_BLOB) return sqlite3_result_value(ctx, v);
    const auto* b = static_cast<const unsigned char*>(sqlite3_value_blob(v));
    auto n = static_cast<std::size_t>(sqlite3_value_bytes(v));
    if (n < 2 || b[0] != kKeyTag) return sqlite3_result_value(ctx, v);
    if (n == 2) return sqlite3_result_int64(ctx, 0);
    if (n == kRealKeyBytes) {
        double x;
        std::memcpy(&x, b + kLongNumberBytes, sizeof x);
        return sqlite3_result_double(ctx, x);
    }
    std::string bytes(reinterpret_cast<const char*>(b), n);
    bytes[0] = static_cast<char>(0xEE);
    bytes[1] = static_cast<char>(b[1] == 1 ? 1 : 2);
    auto d = LongNumberOf(bytes.data(), static_cast<int>(bytes.size()));
    if (!d) return sqlite3_result_value(ctx, v);
    try {
        NumberValue r = ToValue(*d);
        if (r.isInteger) return sqlite3_result_int64(ctx, r.integer);
        if (!r.isLong) return sqlite3_result_double(ctx, r.real);
        return resultBlob(ctx, LongNumberBytes(r.exact));
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

}  // namespace

void RegisterExactOrder(sqlite3* db) {
    int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function_v2(db, "ORA_NUMKEY", 1, flags, nullptr, numberKey, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORA_NUMVAL", 1, flags, nullptr, numberOfKey, nullptr, nullptr, nullptr);
}

// ---- the translation ------------------------------------------------------------------------

namespace detail {
namespace {

// An ordered value that may hold a long number: a number, or what the translation cannot type.
bool mayBeLong(const Tokens& t, Item it) {
    char k = operandKind(t, it);
    if (k == 'S' || k == 'D') return false;
    if (t[it.first].kind == TokenKind::String && it.first == it.last) return false;
    return !ordinaryNumber(t, it);
}

bool isSetOperator(const Token& k) { return k.is("UNION") || k.is("INTERSECT") || k.is("EXCEPT") || k.is("MINUS"); }

// The "(" that encloses position i, npos at the top.
std::size_t enclosingOpen(const Tokens& t, std::size_t i) {
    int depth = 0;
    for (std::size_t k = i; k-- > 0;) {
        if (t[k].isSymbol(")")) ++depth;
        else if (t[k].isSymbol("(")) {
            if (depth == 0) return k;
            --depth;
        }
    }
    return npos;
}

// The query block an ORDER BY at `order` belongs to: its SELECT (npos when none) and whether it
// is a compound query (whose ORDER BY may only name result columns).
struct QueryBlock {
    std::size_t select = npos;
    bool compound = false;
    bool window = false;  // the ORDER BY of an OVER (...) clause
};

QueryBlock blockOf(const Tokens& t, std::size_t order) {
    QueryBlock q;
    std::size_t open = enclosingOpen(t, order);
    if (open != npos) {
        std::size_t p = PrevSig(t, open);
        if (p != npos && t[p].is("OVER")) {
            q.window = true;
            return q;
        }
    }
    int depth = 0;
    for (std::size_t k = order; k-- > (open == npos ? 0 : open + 1);) {
        if (t[k].isSymbol(")")) ++depth;
        else if (t[k].isSymbol("(")) --depth;
        else if (depth == 0 && t[k].is("SELECT")) q.select = k;
        else if (depth == 0 && isSetOperator(t[k])) q.compound = true;
    }
    return q;
}

// The select items of the block starting at `select` (aliases included).
std::vector<Item> selectItems(const Tokens& t, std::size_t select) {
    std::vector<Item> items;
    std::size_t k = NextSig(t, select + 1);
    if (k < t.size() && (t[k].is("DISTINCT") || t[k].is("UNIQUE") || t[k].is("ALL"))) k = NextSig(t, k + 1);
    int depth = 0;
    std::size_t first = k, last = npos;
    for (; k < t.size(); ++k) {
        const Token& x = t[k];
        if (x.isTrivia()) continue;
        if (x.isSymbol("(")) ++depth;
        else if (x.isSymbol(")")) {
            if (depth == 0) break;
            --depth;
        } else if (depth == 0 && (x.is("FROM") || x.isSymbol(","))) {
            if (last != npos) items.push_back(Item{first, last});
            last = npos;
            if (x.is("FROM")) return items;
            first = NextSig(t, k + 1);
            continue;
        }
        last = k;
    }
    if (last != npos) items.push_back(Item{first, last});
    return items;
}

// A select item without its alias.
Item withoutAlias(const Tokens& t, Item it) {
    if (it.first == it.last || t[it.last].is("END") || !hasAlias(t, it)) return it;
    std::size_t a = PrevSig(t, it.last);
    if (t[a].is("AS")) a = PrevSig(t, a);
    return Item{it.first, a};
}

std::string aliasOf(const Tokens& t, Item it) {
    if (it.first == it.last) return isName(t[it.first]) ? t[it.first].name() : std::string();
    if (t[it.last].is("END") || !hasAlias(t, it)) {
        // t.col is named col.
        if (it.first + 2 == it.last && t[it.first + 1].isSymbol(".") && isName(t[it.last])) return t[it.last].name();
        return {};
    }
    return t[it.last].name();
}

bool isOrderModifier(const Token& x) {
    if (x.is("ASC") || x.is("DESC") || x.is("NULLS") || x.is("FIRST") || x.is("LAST")) return true;
    // The NULL ordering the translation adds comes as one word " NULLS LAST".
    return x.kind == TokenKind::Word && x.text.find("NULLS ") != std::string::npos;
}

// An item that must run once per row (ROWNUM, NEXTVAL, a subquery, a routine's call): the
// ORDER BY keeps naming it rather than run a copy of it.
bool drawsValues(const Tokens& t, Item it) {
    for (std::size_t k = it.first; k <= it.last; ++k) {
        if (t[k].kind != TokenKind::Word) continue;
        std::string w = Upper(t[k].text);
        if (w == "SELECT" || w == "ORA_ROWNUM" || w == "ORA_NEXTVAL" || w == "ORA_CURRVAL" || w == "ORA_PLSQL_CALL") return true;
        std::size_t n = NextSig(t, k + 1);
        if (w.find("__") != std::string::npos && n <= it.last && t[n].isSymbol("(")) return true;
    }
    return false;
}

Tokens range(const Tokens& t, Item it) { return Tokens(t.begin() + static_cast<long>(it.first), t.begin() + static_cast<long>(it.last) + 1); }

Tokens keyed(Tokens expr) {
    expr.insert(expr.begin(), {word("ORA_NUMKEY"), sym("(")});
    expr.push_back(sym(")"));
    return expr;
}

// SQLite orders a compound query (UNION ...) by its result columns only: the query becomes
// SELECT * FROM (compound) ORDER BY ORA_NUMKEY(column), each term (a position or a result
// column's name) by the name its first branch gives the column. A term of any other form is
// left as it was.
void keyCompoundOrderBy(Tokens& t, std::size_t order, const QueryBlock& q, const std::vector<Item>& items) {
    if (q.select == npos || items.empty()) return;
    std::vector<Item> select = selectItems(t, q.select);
    std::vector<Tokens> keys;
    bool any = false;
    for (const Item& it : items) {
        if (it.first != it.last) return;
        const Token& x = t[it.first];
        std::optional<Item> source;
        if (x.kind == TokenKind::Number) {
            std::size_t n = static_cast<std::size_t>(std::atol(x.text.c_str()));
            if (n < 1 || n > select.size()) return;
            source = select[n - 1];
        } else if (isName(x)) {
            for (const Item& s : select)
                if (aliasOf(t, s) == x.name()) source = s;
        }
        if (!source || aliasOf(t, *source).empty()) return;
        char kind = operandKind(t, withoutAlias(t, *source));
        Tokens key{t[source->last]};
        if (kind != 'S' && kind != 'D') {
            key = keyed(key);
            any = true;
        }
        keys.push_back(std::move(key));
    }
    if (!any) return;
    for (std::size_t i = items.size(); i-- > 0;) {
        t.erase(t.begin() + static_cast<long>(items[i].first), t.begin() + static_cast<long>(items[i].last) + 1);
        t.insert(t.begin() + static_cast<long>(items[i].first), keys[i].begin(), keys[i].end());
    }
    t.insert(t.begin() + static_cast<long>(order), {sym(")"), space()});
    t.insert(t.begin() + static_cast<long>(q.select), {word("SELECT"), space(), sym("*"), space(), word("FROM"), space(), sym("(")});
}

// The items of one ORDER BY list: each as the value it orders by, modifiers left out.
void keyOrderBy(Tokens& t, std::size_t order) {
    std::size_t by = NextSig(t, order + 1);
    if (by >= t.size() || !t[by].is("BY")) return;
    QueryBlock q = blockOf(t, order);
    std::vector<Item> items;
    int depth = 0;
    std::size_t first = npos, last = npos;
    bool modifiers = false;
    std::size_t k = by + 1;
    auto finish = [&]() {
        if (first != npos && last != npos) items.push_back(Item{first, last});
        first = last = npos;
        modifiers = false;
    };
    for (; k < t.size(); ++k) {
        const Token& x = t[k];
        if (x.isTrivia()) continue;
        if (depth == 0 && (x.isSymbol(";") || x.is("LIMIT") || isSetOperator(x) || x.is("FOR"))) break;
        if (depth == 0 && (x.is("ROWS") || x.is("RANGE"))) {
            // A RANGE frame needs the numbers themselves.
            if (x.is("RANGE")) return;
            break;
        }
        if (x.isSymbol("(")) ++depth;
        else if (x.isSymbol(")")) {
            if (depth == 0) break;
            --depth;
        } else if (depth == 0 && x.isSymbol(",")) {
            finish();
            continue;
        }
        if (depth == 0 && isOrderModifier(x)) modifiers = true;
        if (modifiers) continue;
        if (first == npos) first = k;
        last = k;
    }
    finish();
    if (q.compound) return keyCompoundOrderBy(t, order, q, items);
    std::vector<Item> select = q.select == npos ? std::vector<Item>{} : selectItems(t, q.select);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        Tokens value = range(t, *it);
        Item typed = *it;
        // ORDER BY 2 and ORDER BY alias: the select item's value (inside a function SQLite
        // would take the table's column of that name before the alias).
        if (it->first == it->last && !q.window) {
            const Token& x = t[it->first];
            std::optional<Item> chosen;
            if (x.kind == TokenKind::Number) {
                std::size_t n = static_cast<std::size_t>(std::atol(x.text.c_str()));
                if (n < 1 || n > select.size()) continue;
                chosen = select[n - 1];
            } else if (isName(x)) {
                for (const Item& s : select)
                    if (aliasOf(t, s) == x.name()) {
                        chosen = s;
                        break;
                    }
            }
            if (chosen) {
                typed = withoutAlias(t, *chosen);
                if (t[typed.first].isSymbol("*") || t[typed.last].isSymbol("*") || drawsValues(t, typed)) continue;
                value = range(t, typed);
            }
        }
        if (!mayBeLong(t, typed)) continue;
        Tokens key = keyed(value);
        t.erase(t.begin() + static_cast<long>(it->first), t.begin() + static_cast<long>(it->last) + 1);
        t.insert(t.begin() + static_cast<long>(it->first), key.begin(), key.end());
    }
}

// MIN(x) and MAX(x) [OVER (...)] -> ORA_NUMVAL(MIN(ORA_NUMKEY(x)) [OVER (...)]).
void keyMinMax(Tokens& t) {
    for (std::size_t i = t.size(); i-- > 0;) {
        if (!(t[i].is("MIN") || t[i].is("MAX")) || t[i].kind != TokenKind::Word) continue;
        std::size_t open = NextSig(t, i + 1);
        if (open >= t.size() || !t[open].isSymbol("(")) continue;
        std::size_t p = PrevSig(t, i);
        if (p != npos && t[p].isSymbol(".")) continue;
        std::size_t close = MatchClose(t, open);
        std::size_t a = NextSig(t, open + 1);
        if (a < close && (t[a].is("DISTINCT") || t[a].is("ALL"))) a = NextSig(t, a + 1);
        std::size_t b = PrevSig(t, close);
        if (a >= close || b == npos || b < a) continue;
        if (listItems(t, a, close).size() > 1) continue;
        if (!mayBeLong(t, Item{a, b})) continue;
        std::size_t end = close;
        std::size_t over = NextSig(t, close + 1);
        if (over < t.size() && t[over].is("OVER")) {
            std::size_t wopen = NextSig(t, over + 1);
            if (wopen < t.size() && t[wopen].isSymbol("(")) end = MatchClose(t, wopen);
        }
        t.insert(t.begin() + static_cast<long>(end) + 1, sym(")"));
        t.insert(t.begin() + static_cast<long>(b) + 1, sym(")"));
        t.insert(t.begin() + static_cast<long>(a), {word("ORA_NUMKEY"), sym("(")});
        t.insert(t.begin() + static_cast<long>(i), {word("ORA_NUMVAL"), sym("(")});
    }
}

}  // namespace

void exactNumberOrdering(Tokens& t) {
    keyMinMax(t);
    for (std::size_t i = t.size(); i-- > 0;)
        if (t[i].is("ORDER") && t[i].kind == TokenKind::Word) keyOrderBy(t, i);
}

}  // namespace detail
}  // namespace db::oracle
