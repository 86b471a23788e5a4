// The checks and the result-column analysis of a translated query: ORA-00979/ORA-00937 for a
// column neither grouped nor aggregated, and what each result column holds (date, number,
// text, a bind), followed through SELECT * FROM (...) wrappers.
#include <algorithm>
#include <map>
#include <set>
#include "platform/db/Driver.h"
#include "platform/db/oracle/OraError.h"
#include "platform/db/oracle/TranslatorDetail.h"

namespace db::oracle::detail {

// ---- ORA-00979: a select column neither grouped nor aggregated ----------------------------

bool isAggregateName(const Token& t) {
    // A quoted name is not an aggregate even when spelled like one, since the token must be a
    // plain word.
    static const std::set<std::string, std::less<>> kAggregates{"COUNT", "SUM", "AVG", "MIN", "MAX", "LISTAGG", "ORA_LISTAGG",
                                                                "STDDEV", "VARIANCE", "MEDIAN"};
    return t.kind == TokenKind::Word && kAggregates.count(Upper(t.text)) > 0;
}

// Gives two spellings of an expression the same text, so an item can be compared with a GROUP BY
// entry: "trunc( d )" and "TRUNC(D)" both become TRUNC(D). Strings and quoted names keep their
// case. Both ends of the range are included.
std::string normalized(const Tokens& t, std::size_t first, std::size_t last) {
    std::string out;
    for (std::size_t k = first; k <= last && k < t.size(); ++k)
        if (!t[k].isTrivia()) out += t[k].kind == TokenKind::Word ? Upper(t[k].text) : t[k].text;
    return out;
}

// The column references of [first, last] outside aggregate calls; `aggregated` tells whether
// it holds an aggregate at all. Subqueries make the item unknown (empty optional).
std::optional<std::vector<std::string>> bareColumns(const Tokens& t, std::size_t first, std::size_t last, bool& aggregated) {
    static const std::set<std::string, std::less<>> kNotColumns{"CASE", "WHEN", "THEN", "ELSE", "END", "NULL", "AND", "OR", "NOT", "IS",
                                                                "IN", "LIKE", "BETWEEN", "ROWNUM", "LEVEL", "DISTINCT", "ESCAPE",
                                                                "AS", "OVER", "PARTITION", "BY", "ORDER", "ASC", "DESC", "NULLS",
                                                                "FIRST", "LAST", "ROWS", "RANGE", "TRUE", "FALSE"};
    std::vector<std::string> refs;
    for (std::size_t k = first; k <= last && k < t.size(); ++k) {
        const Token& x = t[k];
        if (x.is("SELECT")) return std::nullopt;
        if (!isName(x)) continue;
        std::size_t n = NextSig(t, k + 1);
        if (n < t.size() && t[n].isSymbol("(")) {
            std::size_t close = MatchClose(t, n);
            std::size_t over = NextSig(t, close + 1);
            bool analytic = over < t.size() && t[over].is("OVER");
            // An aggregate's arguments are skipped, since its columns need no grouping. A call
            // with OVER is skipped too but does not count as an aggregate: SUM(X) OVER (...) alone
            // does not make the query a grouped one.
            if (isAggregateName(x) || analytic) {
                if (!analytic) aggregated = true;
                k = close;
                std::size_t w = NextSig(t, close + 1);  // LISTAGG (...) WITHIN GROUP (ORDER BY ...)
                if (w < t.size() && t[w].is("WITHIN")) {
                    // Steps from WITHIN over GROUP to the parenthesis, so the columns of its ORDER
                    // BY are not taken for bare references.
                    std::size_t o = NextSig(t, NextSig(t, w + 1) + 1);
                    if (o < t.size() && t[o].isSymbol("(")) k = MatchClose(t, o);
                }
                if (analytic) {
                    std::size_t o = NextSig(t, over + 1);
                    k = o < t.size() && t[o].isSymbol("(") ? MatchClose(t, o) : over;
                }
            }
            // For an ordinary function just the name is passed over; the walk goes on into its
            // arguments, so UPPER(NAME) still reports NAME.
            continue;  // a function's own name
        }
        // The word filter applies to unquoted words only, so a quoted column named like a keyword
        // is still a reference.
        if (x.kind == TokenKind::Word && (kNotColumns.count(Upper(x.text)) || isKeyword(x))) continue;
        std::string ref = x.name();
        // Collects a qualified reference as one entry, such as "P.CODE", instead of reporting the
        // qualifier as a column of its own.
        while (k + 2 <= last && t[k + 1].isSymbol(".") && isName(t[k + 2])) {
            k += 2;
            ref += "." + t[k].name();
        }
        refs.push_back(ref);
    }
    return refs;
}

std::string lastPart(const std::string& ref) {
    auto dot = ref.rfind('.');
    return dot == std::string::npos ? ref : ref.substr(dot + 1);
}

// Checks one query block in three passes: split the select list into items, collect the GROUP BY
// expressions, then test each item against them. Parentheses are counted throughout, so subqueries
// inside the block do not mix their commas, FROM or GROUP BY with its own.
void checkGroupingAt(const Tokens& t, std::size_t select) {
    std::vector<Item> items;
    int d = 0;
    std::size_t k = NextSig(t, select + 1), first = k, lastSig = npos, from = npos;
    if (k < t.size() && (t[k].is("DISTINCT") || t[k].is("ALL") || t[k].is("UNIQUE"))) first = k = NextSig(t, k + 1);
    for (; k < t.size(); ++k) {
        if (t[k].isTrivia()) continue;
        if (t[k].isSymbol("(")) ++d;
        else if (t[k].isSymbol(")")) {
            // A closing parenthesis at depth 0 belongs to the query around this block, so the
            // block ends there. The same test ends the GROUP BY search below.
            if (d == 0) break;
            --d;
        }
        if (d == 0 && (t[k].is("FROM") || t[k].is("INTO"))) {
            from = k;
            break;
        }
        if (d == 0 && t[k].isSymbol(",")) {
            // lastSig is the last significant token of the item, so ranges are inclusive and carry
            // no trailing trivia. It is npos when nothing stood between two commas, and no item is
            // added.
            if (lastSig != npos) items.push_back({first, lastSig});
            first = NextSig(t, k + 1);
            lastSig = npos;
            continue;
        }
        lastSig = k;
    }
    if (lastSig != npos) items.push_back({first, lastSig});
    if (from == npos) return;
    // GROUP BY of this block.
    std::vector<std::string> groups;
    bool grouped = false;
    d = 0;
    for (k = from; k < t.size(); ++k) {
        if (t[k].isSymbol("(")) ++d;
        else if (t[k].isSymbol(")")) {
            if (d == 0) break;
            // A set operator at this level starts another SELECT, which checkGrouping() visits by
            // itself; its GROUP BY must not count for this one.
            --d;
        } else if (d == 0 && (t[k].is("UNION") || t[k].is("EXCEPT") || t[k].is("INTERSECT") || t[k].isSymbol(";"))) break;
        else if (d == 0 && t[k].is("GROUP") && NextSig(t, k + 1) < t.size() && t[NextSig(t, k + 1)].is("BY")) {
            grouped = true;
            std::size_t g = NextSig(t, k + 1) + 1, end = g;
            int gd = 0;
            for (; end < t.size(); ++end) {
                if (t[end].isSymbol("(")) ++gd;
                else if (t[end].isSymbol(")")) {
                    if (gd == 0) break;
                    --gd;
                } else if (gd == 0 && (t[end].is("HAVING") || t[end].is("ORDER") || t[end].is("UNION") || t[end].is("EXCEPT") ||
                                       t[end].is("INTERSECT") || t[end].is("LIMIT") || t[end].isSymbol(";")))
                    break;
            }
            for (const auto& [a, b] : listItems(t, g, end)) {
                // Trims the range to its significant ends, and the test below drops an empty entry
                // before it becomes an empty group expression.
                std::size_t f = NextSig(t, a), l = PrevSig(t, b);
                if (l != npos && f <= l) groups.push_back(normalized(t, f, l));
            }
            break;
        }
    }
    struct Checked {
        std::size_t first, last;
        std::vector<std::string> refs;
        bool aggregated;
    };
    std::vector<Checked> checked;
    bool anyAggregate = false;
    for (const auto& it : items) {
        std::size_t last = it.last;
        // The alias, and AS before it, must go before the comparison: TRUNC(D) AS DAY would not
        // match GROUP BY TRUNC(D) otherwise.
        if (hasAlias(t, it)) {
            last = PrevSig(t, it.last);
            if (last != npos && t[last].is("AS")) last = PrevSig(t, last);
        }
        if (last == npos || last < it.first) continue;
        bool aggregated = false;
        auto refs = bareColumns(t, it.first, last, aggregated);
        // An item with a subquery can't be judged from its tokens here, so it is left out and
        // raises no error.
        if (!refs) continue;
        anyAggregate = anyAggregate || aggregated;
        checked.push_back({it.first, last, *refs, aggregated});
    }
    // A query with neither GROUP BY nor an aggregate may select what it likes. The test has to
    // wait until all the items are read, because an aggregate in the last one makes a bare column
    // in the first one an error.
    if (!grouped && !anyAggregate) return;
    for (const auto& c : checked) {
        // An item equal to a whole GROUP BY expression passes without a look at its columns: with
        // GROUP BY TRUNC(D), TRUNC(D) is fine although D is not grouped.
        if (grouped && std::find(groups.begin(), groups.end(), normalized(t, c.first, c.last)) != groups.end()) continue;
        for (const auto& ref : c.refs) {
            bool ok = false;
            // Qualifiers are ignored, so P.CODE is accepted under GROUP BY CODE and the other way
            // round.
            for (const auto& g : groups)
                if (g == ref || lastPart(g) == lastPart(ref)) ok = true;
            if (!ok) {
                // Without GROUP BY the list of groups is empty, so one bare column beside an
                // aggregate is enough: SELECT DEPT, COUNT(*) FROM T gives ORA-00937. With GROUP BY
                // the same mistake is ORA-00979.
                if (!grouped) throw OraError(937, "not a single-group group function");
                throw OraError(979, "not a GROUP BY expression");
            }
        }
    }
}

// Visits each SELECT in the text, nested ones included. A block's own level is all that
// checkGroupingAt() reads, so the order of visits does not matter.
void checkGrouping(const Tokens& t) {
    for (std::size_t i = 0; i < t.size(); ++i)
        if (t[i].is("SELECT")) checkGroupingAt(t, i);
}

// ---- what each result column holds, through SELECT * FROM (...) wrappers ----------------


constexpr int kMaxQueryDepth = 64;

// Sources stand in FROM order, which decides the order of columns under "*" and which table wins
// when an unqualified name occurs in several.
struct Scope {
    std::vector<std::pair<std::string, Columns>> sources;  // alias (or table) -> its columns
};

// A declared type as a column kind: NUMBER(p) and NUMBER(p,0) hold integers ('I'), any other
// number may hold fractions ('N').
char kindOfType(const std::string& declared) {
    switch (FieldTypeFromDecl(declared)) {
    case FieldType::Integer: return 'I';
    case FieldType::Float:
    case FieldType::Currency: return 'N';
    case FieldType::DateTime: return 'D';
    case FieldType::String:
    case FieldType::Memo: return 'S';
    default: return 0;
    }
}

bool isNumberKind(char k) { return k == 'I' || k == 'N'; }

// The kind of a value that may come from either of two expressions (NVL, DECODE, CASE, UNION):
// an integer and a decimal make a decimal; an unknown side (NULL) leaves the other's.
char mergeKinds(char a, char b) {
    // Zero means unknown: NULL merged with 'S' gives 'S', and 'I' with 'N' gives 'N'. Text against
    // a date keeps the first kind, so callers that must refuse such a pair test mixedKinds()
    // before merging.
    if (a == 0) return b;
    if (b == 0 || a == b) return a;
    if (isNumberKind(a) && isNumberKind(b)) return 'N';
    return a;
}

// Kinds Oracle never mixes in one result (number, text, date), 0 where either is unknown.
int kindGroup(char k) { return isNumberKind(k) ? 1 : k == 'S' ? 2 : k == 'D' ? 3 : 0; }
// An unknown side is never a conflict, so NULL goes with anything, and 'I' with 'N' is fine
// because both are in the number group.
bool mixedKinds(char a, char b) { return kindGroup(a) && kindGroup(b) && kindGroup(a) != kindGroup(b); }
// Meant for a kind that mixedKinds() has already reported as known; zero has no name of its own
// here.
const char* kindName(char k) { return isNumberKind(k) ? "NUMBER" : k == 'S' ? "CHAR" : "DATE"; }

Columns selectColumns(const Tokens& t, std::size_t select, const Catalog& catalog, int depth);

// A stored table's columns with their kinds, asked of the catalog once per statement (set while
// resultColumns runs): a long list joins the same tables in each branch and subquery.
thread_local std::map<std::string, Columns>* tTables = nullptr;

Columns tableColumns(const std::string& table, const Catalog& catalog) {
    // With no cache set the catalog is asked directly. The result is returned by value, so callers
    // may keep or change their copy.
    if (tTables) {
        auto it = tTables->find(table);
        if (it != tTables->end()) return it->second;
    }
    Columns cols;
    for (const auto& c : catalog.columns(table)) cols.push_back({c, kindOfType(catalog.columnType(table, c)), {}});
    if (tTables) (*tTables)[table] = cols;
    return cols;
}

// The FROM items of the query block whose FROM is at `from`: tables with their columns and
// subqueries with theirs, by alias.
Scope fromScope(const Tokens& t, std::size_t from, const Catalog& catalog, int depth) {
    Scope scope;
    int d = 0;
    std::size_t k = NextSig(t, from + 1);
    // Returns the alias that may follow a table or subquery, with or without AS. The keyword test
    // keeps a following WHERE or JOIN from being read as an alias; an empty string means there is
    // none.
    auto aliasAfter = [&](std::size_t k2) -> std::string {
        std::size_t a = NextSig(t, k2);
        if (a < t.size() && t[a].is("AS")) a = NextSig(t, a + 1);
        if (a < t.size() && isName(t[a]) && !isKeyword(t[a])) return t[a].name();
        return {};
    };
    while (k < t.size()) {
        const Token& x = t[k];
        if (x.isSymbol("(")) {
            std::size_t close = MatchClose(t, k);
            std::size_t inner = NextSig(t, k + 1);
            while (inner < close && t[inner].isSymbol("(")) inner = NextSig(t, inner + 1);
            // Extra parentheses around the subquery are passed over, as in ((SELECT ...)). A group
            // that does not start with SELECT adds no source, and in both cases the walk resumes
            // after its closing parenthesis.
            if (inner < close && t[inner].is("SELECT")) scope.sources.emplace_back(aliasAfter(close + 1), selectColumns(t, inner, catalog, depth + 1));
            k = close + 1;
        } else if (isName(x) && !isKeyword(x)) {
            std::string table = x.name();
            std::size_t n = k;
            while (n + 2 < t.size() && t[n + 1].isSymbol(".") && isName(t[n + 2])) {
                n += 2;
                table += "." + t[n].name();
            }
            std::string alias = aliasAfter(n + 1);
            // Without an alias the source goes by the table name as written, owner included,
            // because that is the text it was read from.
            scope.sources.emplace_back(alias.empty() ? table : alias, tableColumns(table, catalog));
            k = n + 1;
        } else {
            ++k;
        }
        // Up to the next item: a comma or a JOIN at this level; the clause ends the walk.
        for (; k < t.size(); ++k) {
            if (t[k].isSymbol("(")) {
                // Hands the parenthesis back to the outer loop, which steps over the whole group.
                // Commas inside it, as in ON (F(A, B) = C), therefore never start a new item.
                if (d == 0) break;
                ++d;
            } else if (t[k].isSymbol(")")) {
                // The closing parenthesis of the subquery that this FROM belongs to: the clause
                // ends here even without WHERE or GROUP BY.
                if (d == 0) return scope;
                --d;
            } else if (d == 0 && (t[k].isSymbol(",") || t[k].is("JOIN"))) {
                k = NextSig(t, k + 1);
                break;
            } else if (d == 0 && (t[k].is("WHERE") || t[k].is("GROUP") || t[k].is("ORDER") || t[k].is("HAVING") || t[k].is("UNION") ||
                                  t[k].is("EXCEPT") || t[k].is("INTERSECT") || t[k].is("LIMIT") || t[k].isSymbol(";"))) {
                return scope;
            }
        }
    }
    return scope;
}

// An empty alias searches all sources, and the first match in FROM order wins. The pointer refers
// into the scope and is valid only while that scope is alive and unchanged; null means not found.
const ColumnInfo* findColumn(const Scope& scope, const std::string& alias, const std::string& name) {
    for (const auto& [a, cols] : scope.sources) {
        if (!alias.empty() && a != alias) continue;
        for (const auto& c : cols)
            if (c.name == name) return &c;
    }
    return nullptr;
}

// What the expression [first, last] (inclusive, significant ends) yields. A number is 'I' only
// where its type makes it whole (a NUMBER(p,0) column, COUNT, ROWNUM, sums and products of
// those); any other number is 'N', so a column never turns integer because of the values it
// happens to hold.
ColumnInfo itemInfo(const Tokens& t, std::size_t first, std::size_t last, const Scope& scope, const Catalog& catalog, int depth) {
    static const std::set<std::string, std::less<>> kText{"ORA_CONCAT", "TO_CHAR", "SUBSTR", "UPPER", "LOWER", "INITCAP", "LTRIM",
                                                          "RTRIM", "TRIM", "LPAD", "RPAD", "REPLACE", "TRANSLATE", "CHR",
                                                          "ORA_DATE_TEXT", "ORA_LISTAGG", "SYS_CONTEXT", "ORA_USER", "LISTAGG",
                                                          "CONCAT", "TO_CLOB", "ROWIDTOCHAR"};
    static const std::set<std::string, std::less<>> kInteger{"COUNT", "LENGTH", "INSTR", "ASCII", "ORA_NEXTVAL", "ORA_CURRVAL",
                                                             "ROW_NUMBER", "RANK", "DENSE_RANK", "ORA_UID", "SIGN", "ORA_ROWNUM"};
    static const std::set<std::string, std::less<>> kDecimal{"AVG", "TO_NUMBER", "POWER", "MONTHS_BETWEEN", "ORA_AS_NUMBER", "SQRT",
                                                             "EXP", "LN", "LOG", "STDDEV", "VARIANCE", "MEDIAN", "RATIO_TO_REPORT"};
    // Whole when their (first) argument is.
    static const std::set<std::string, std::less<>> kLikeArgument{"SUM", "ABS", "CEIL", "FLOOR", "MOD", "REMAINDER", "ROUND", "TRUNC"};
    ColumnInfo info;
    if (first > last || last >= t.size()) return info;
    if (depth > kMaxQueryDepth) return info;  // too deep to tell: typed as an unknown expression is
    // Dates are settled first, so the rules below need not consider them: TRUNC of a date never
    // reaches the branch that would make it a number.
    if (yieldsDate(t, Item{first, last})) {
        info.kind = 'D';
        return info;
    }
    // Each step into a part of the expression adds a level, so deeply nested expressions reach the
    // depth limit above instead of exhausting the stack.
    auto sub = [&](std::size_t a, std::size_t b) { return itemInfo(t, a, b, scope, catalog, depth + 1); };
    const Token& x = t[first];
    if (first == last) {
        // Decided by spelling, not by value: 42 is 'I', while 42.0 and 1e3 are 'N'.
        if (x.kind == TokenKind::Number) info.kind = x.text.find_first_of(".eE") == std::string::npos ? 'I' : 'N';
        else if (x.kind == TokenKind::String) info.kind = 'S';
        else if (x.kind == TokenKind::Bind) info.bind = x.name();
        else if (x.is("ROWNUM") || x.is("LEVEL") || x.is("UID")) info.kind = 'I';
        else if (x.is("NULL")) info.kind = 0;
        else if (isName(x)) {
            // Kind and bind are both handed on, so a bind selected in an inner query is still
            // known by name in the outer one. The column name is left empty for analyseSelect() to
            // fill in.
            if (const ColumnInfo* c = findColumn(scope, "", x.name())) return ColumnInfo{{}, c->kind, c->bind};
            info.kind = kindOfType(columnTypeAt(t, first));
        }
        return info;
    }
    if (first + 2 == last && isName(x) && t[first + 1].isSymbol(".") && isName(t[last])) {
        if (const ColumnInfo* c = findColumn(scope, x.name(), t[last].name())) return ColumnInfo{{}, c->kind, c->bind};
        info.kind = kindOfType(columnTypeAt(t, first));
        return info;
    }
    // The whole item in parentheses: a scalar subquery or a grouped expression.
    if (x.isSymbol("(") && MatchClose(t, first) == last) {
        std::size_t a = NextSig(t, first + 1), b = PrevSig(t, last);
        if (a >= last || b == npos || b <= first) return info;
        if (t[a].is("SELECT") || t[a].is("WITH")) {
            while (a < last && !t[a].is("SELECT")) a = NextSig(t, a + 1);  // WITH: its main query's columns follow its SELECT
            if (a >= last) return info;
            Columns inner = selectColumns(t, a, catalog, depth + 1);
            // A scalar subquery yields one value, so its first column decides. With no columns
            // known the kind stays unknown.
            if (!inner.empty()) info.kind = inner.front().kind;
            return info;
        }
        return sub(a, b);
    }
    // A sign before a number.
    if (x.isSymbol("-") || x.isSymbol("+")) {
        std::size_t a = NextSig(t, first + 1);
        if (a > last) return info;
        info.kind = sub(a, last).kind;
        // A signed value is a number whatever is known about the operand: -5 stays 'I', but a
        // minus before a bind gives 'N' because nothing shows that the bind is whole.
        if (!isNumberKind(info.kind)) info.kind = 'N';
        return info;
    }
    // Operators at the item's top level (outside parentheses and CASE ... END): text for ||;
    // arithmetic is whole only when every operand is and nothing divides.
    {
        int level = 0;
        bool arithmetic = false, divides = false;
        std::vector<Item> operands;
        std::size_t start = first;
        for (std::size_t k = first; k <= last; ++k) {
            if (t[k].isSymbol("(") || t[k].is("CASE")) ++level;
            else if (t[k].isSymbol(")") || t[k].is("END")) --level;
            else if (level == 0 && t[k].isSymbol("||")) {
                info.kind = 'S';
                return info;
            } else if (level == 0 && (t[k].isSymbol("+") || t[k].isSymbol("-") || t[k].isSymbol("*") || t[k].isSymbol("/")) &&
                       isBinaryAt(t, k)) {
                arithmetic = true;
                divides = divides || t[k].isSymbol("/");
                std::size_t e = PrevSig(t, k);
                if (e != npos && e >= start) operands.push_back({start, e});
                start = NextSig(t, k + 1);
            }
        }
        if (arithmetic) {
            if (start <= last) operands.push_back({start, last});
            // QTY * 2 + 1 has the operands QTY, 2 and 1 and is 'I' if QTY is. One division makes
            // the whole item 'N', as does one operand that is not 'I'.
            char kind = divides ? 'N' : 'I';
            for (const Item& o : operands) {
                char k = sub(o.first, o.last).kind;
                if (k != 'I') kind = 'N';  // a decimal, an unknown or a date difference
            }
            info.kind = kind;
            return info;
        }
    }
    std::string fn = x.kind == TokenKind::Word ? Upper(x.text) : std::string();
    std::size_t open = NextSig(t, first + 1);
    // A quoted name leaves fn empty and so is never treated as a call, nor does it match one of
    // the function lists.
    bool call = !fn.empty() && open <= last && t[open].isSymbol("(");
    auto arguments = [&]() {
        std::vector<Item> out;
        if (!call) return out;
        std::size_t close = MatchClose(t, open);
        for (const auto& [a0, b0] : listItems(t, open + 1, close)) {
            std::size_t a = NextSig(t, a0), b = PrevSig(t, b0);
            // Keeps ranges trimmed to significant tokens and drops empty ones, so F() has no
            // arguments instead of one that covers the parenthesis.
            if (b != npos && a <= b && b < close) out.push_back({a, b});
        }
        return out;
    };
    auto argumentKind = [&](std::size_t index) -> char {
        auto args = arguments();
        if (index >= args.size()) return 0;
        const Item& a = args[index];
        // SUM(DISTINCT QTY) has to be typed from QTY; DISTINCT or ALL with nothing after it is
        // unknown.
        if (t[a.first].is("DISTINCT") || t[a.first].is("ALL")) return a.first == a.last ? 0 : sub(NextSig(t, a.first + 1), a.last).kind;
        return sub(a.first, a.last).kind;
    };
    if (kText.count(fn)) info.kind = 'S';
    else if (kInteger.count(fn)) info.kind = 'I';
    else if (kDecimal.count(fn)) info.kind = 'N';
    else if (kLikeArgument.count(fn)) {
        // ROUND and TRUNC with decimals keep them; of a date they are dates (above).
        char k = argumentKind(0);
        // A second argument asks for decimals, so ROUND(QTY, 2) is 'N' even for a whole QTY, and
        // ROUND(QTY) follows its argument. An argument of unknown kind gives 'N' as well.
        if ((fn == "ROUND" || fn == "TRUNC") && arguments().size() > 1) k = 'N';
        info.kind = k == 'I' ? 'I' : 'N';
    } else if (fn == "NVL" || fn == "COALESCE" || fn == "GREATEST" || fn == "LEAST" || fn == "MAX" || fn == "MIN" || fn == "NVL2" ||
               fn == "DECODE" || fn == "NULLIF") {
        // The first result's type; numbers widen to decimal when any result is one.
        auto args = arguments();
        // Holds the positions of the arguments that can become the result; the ones that are just
        // tested must not influence the kind.
        std::vector<std::size_t> results;
        if (fn == "NVL2") results = {1, 2};
        else if (fn == "DECODE") {
            // DECODE(X, 1, 'A', 2, 'B', 'C') has six arguments: results at 2 and 4, and because
            // the count is even, the default at 5. With five arguments there is no default and the
            // loop covers all the results.
            for (std::size_t i = 2; i < args.size(); i += 2) results.push_back(i);
            if (args.size() >= 4 && args.size() % 2 == 0) results.push_back(args.size() - 1);
        } else if (fn == "NULLIF" || fn == "MAX" || fn == "MIN") results = {0};
        else
            for (std::size_t i = 0; i < args.size(); ++i) results.push_back(i);
        for (std::size_t i : results) info.kind = mergeKinds(info.kind, argumentKind(i));
    } else if (x.is("CASE")) {
        int level = 0;
        // Starts after the item's own CASE, so level 0 is its own WHEN, THEN and ELSE, and those
        // of a nested CASE lie deeper.
        for (std::size_t k = NextSig(t, first + 1); k <= last; ++k) {
            if (t[k].isSymbol("(")) ++level;
            else if (t[k].isSymbol(")")) --level;
            else if (t[k].is("CASE")) ++level;
            else if (t[k].is("END") && level > 0) --level;
            else if (level == 0 && (t[k].is("THEN") || t[k].is("ELSE"))) {
                std::size_t e = k + 1;
                int d = 0;
                // Finds where the result ends: at the next WHEN, ELSE or END of this CASE. A
                // nested CASE raises d, so its own END closes it and does not end the result.
                for (; e <= last; ++e) {
                    if (t[e].isSymbol("(") || t[e].is("CASE")) ++d;
                    else if (t[e].isSymbol(")") || (t[e].is("END") && d > 0)) --d;
                    else if (d == 0 && (t[e].is("WHEN") || t[e].is("ELSE") || t[e].is("END"))) break;
                }
                std::size_t a = NextSig(t, k + 1), b = PrevSig(t, e);
                if (b != npos && a <= b) {
                    const char other = sub(a, b).kind;
                    // THEN 1 ... ELSE 'X' raises ORA-00932, expected NUMBER got CHAR. THEN 1 ...
                    // ELSE 2.5 merges to 'N', and a NULL result changes nothing.
                    if (mixedKinds(info.kind, other))
                        throw OraError(932, std::string("inconsistent datatypes: expected ") + kindName(info.kind) + " got " + kindName(other));
                    info.kind = mergeKinds(info.kind, other);
                }
                // The loop's increment then lands on the WHEN, ELSE or END that ended the result,
                // so an ELSE there is handled in its turn.
                k = e - 1;
            }
        }
    } else if (call) {
        // A server routine: the type it declares.
        std::string declared = catalog.routineReturnType(fn);
        // A routine the catalog gives no type for leaves the kind unknown instead of guessing one.
        if (!declared.empty()) info.kind = kindOfType(declared);
    }
    return info;
}

// The result columns of the query block starting at the SELECT at `select`.
// Each query block is analysed once per statement, however many paths reach it: text that
// nests badly must not make the analysis exponential.
thread_local std::map<std::size_t, Columns>* tAnalysed = nullptr;

Columns analyseSelect(const Tokens& t, std::size_t select, const Catalog& catalog, int depth);

Columns selectColumns(const Tokens& t, std::size_t select, const Catalog& catalog, int depth) {
    // The key is the SELECT's index in the token list, so the cache is good for one list only;
    // resultColumns() sets up a fresh one for each call. The result is stored only after the
    // analysis finishes, so one that throws leaves no entry.
    if (tAnalysed) {
        auto it = tAnalysed->find(select);
        if (it != tAnalysed->end()) return it->second;
    }
    Columns out = analyseSelect(t, select, catalog, depth);
    if (tAnalysed) (*tAnalysed)[select] = out;
    return out;
}

Columns analyseSelect(const Tokens& t, std::size_t select, const Catalog& catalog, int depth) {
    // Here the limit is an error, while itemInfo() answers "unknown" at the same depth: without
    // this block's columns the shape of the result would be wrong, not just a type.
    if (depth > kMaxQueryDepth) throw Unsupported("query nesting deeper than " + std::to_string(kMaxQueryDepth) + " levels", "");
    std::size_t k = NextSig(t, select + 1);
    if (k < t.size() && (t[k].is("DISTINCT") || t[k].is("ALL") || t[k].is("UNIQUE"))) k = NextSig(t, k + 1);
    std::vector<Item> items;
    int d = 0;
    std::size_t first = k, lastSig = npos, from = npos;
    // Splits the select list as checkGroupingAt() does. On leaving, k stands on FROM, INTO, the
    // closing parenthesis or the end, and the search for INTO's FROM and for a set operator both
    // start from it.
    for (; k < t.size(); ++k) {
        if (t[k].isTrivia()) continue;
        if (t[k].isSymbol("(")) ++d;
        else if (t[k].isSymbol(")")) {
            if (d == 0) break;
            --d;
        }
        if (d == 0 && (t[k].is("FROM") || t[k].is("INTO"))) {
            if (t[k].is("FROM")) from = k;
            break;
        }
        if (d == 0 && t[k].isSymbol(",")) {
            if (lastSig != npos) items.push_back({first, lastSig});
            first = NextSig(t, k + 1);
            lastSig = npos;
            continue;
        }
        lastSig = k;
    }
    if (lastSig != npos) items.push_back({first, lastSig});
    if (from == npos && k < t.size() && t[k].is("INTO")) {
        // SELECT ... INTO ... FROM: the FROM follows the targets, at this level.
        int level = 0;
        for (std::size_t m = k; m < t.size() && from == npos; ++m) {
            if (t[m].isSymbol("(")) ++level;
            else if (t[m].isSymbol(")") && --level < 0) break;
            else if (level == 0 && t[m].is("FROM")) from = m;
        }
    }
    // A query without FROM gets an empty scope, so its names can't be found there and "*" expands
    // to nothing.
    Scope scope = from == npos ? Scope{} : fromScope(t, from, catalog, depth);
    Columns out;
    for (const auto& it : items) {
        // *, alias.*: every column of the sources.
        if (t[it.last].isSymbol("*") && (it.first == it.last || t[PrevSig(t, it.last)].isSymbol("."))) {
            std::string alias = it.first == it.last ? std::string() : t[it.first].name();
            for (const auto& [a, cols] : scope.sources)
                if (alias.empty() || a == alias) out.insert(out.end(), cols.begin(), cols.end());
            continue;
        }
        std::size_t exprLast = it.last;
        std::string name;
        // The result name is the alias if there is one, else the last part of a plain reference:
        // P.CODE is named CODE. An item ending in a parenthesis without an alias gets an empty
        // name.
        if (hasAlias(t, it)) {
            name = t[it.last].name();
            exprLast = PrevSig(t, it.last);
            if (exprLast != npos && t[exprLast].is("AS")) exprLast = PrevSig(t, exprLast);
        } else if (isName(t[it.last])) {
            name = t[it.last].name();
        }
        ColumnInfo info = itemInfo(t, it.first, exprLast, scope, catalog, depth);
        info.name = name;
        out.push_back(std::move(info));
    }
    // UNION, INTERSECT, MINUS: a column is of the kind every branch gives it (the next branch
    // has merged those after it).
    int level = 0;
    // Only the next branch at this level is looked up, then the loop ends: that branch's own
    // analysis merges the ones after it, so A UNION B UNION C is handled as A with the result of B
    // and C.
    for (std::size_t m = k; m < t.size(); ++m) {
        if (t[m].isSymbol("(")) ++level;
        else if (t[m].isSymbol(")") && --level < 0) break;
        else if (level == 0 && (t[m].is("UNION") || t[m].is("INTERSECT") || t[m].is("EXCEPT") || t[m].is("MINUS"))) {
            std::size_t n = NextSig(t, m + 1);
            while (n < t.size() && (t[n].is("ALL") || t[n].isSymbol("("))) n = NextSig(t, n + 1);
            if (n >= t.size() || !t[n].is("SELECT")) break;
            // Each further branch counts as one level of depth, so a long chain of set operators
            // draws on the same limit as nested subqueries.
            Columns next = selectColumns(t, n, catalog, depth + 1);
            // Columns are paired by position up to the shorter list, and names stay those of the
            // first branch. A number against text raises ORA-01790, while NULL in one branch takes
            // the kind of the other.
            for (std::size_t c = 0; c < out.size() && c < next.size(); ++c) {
                if (mixedKinds(out[c].kind, next[c].kind))
                    throw OraError(1790, "expression must have same datatype as corresponding expression");
                out[c].kind = mergeKinds(out[c].kind, next[c].kind);
            }
            break;
        }
    }
    return out;
}

// Entry point of the analysis: finds the main SELECT, sets up both caches and returns its columns
// in order. Text that is not a query gives an empty list, not an error.
Columns resultColumns(const Tokens& t, const Catalog& catalog) {
    std::size_t s = NextSig(t, 0);
    while (s < t.size() && t[s].isSymbol("(")) s = NextSig(t, s + 1);
    if (s < t.size() && t[s].is("WITH")) {
        // The queries defined by WITH stand in parentheses, so the first SELECT at depth 0 is the
        // main one.
        int d = 0;
        for (; s < t.size(); ++s) {
            if (t[s].isSymbol("(")) ++d;
            else if (t[s].isSymbol(")")) --d;
            else if (d == 0 && t[s].is("SELECT")) break;
        }
    }
    if (s >= t.size() || !t[s].is("SELECT")) return {};
    std::map<std::size_t, Columns> analysed;
    std::map<std::string, Columns> tables;
    tAnalysed = &analysed;
    tTables = &tables;
    // Clears the thread's pointers however the call ends, also when a datatype or nesting error is
    // thrown. It is declared after the two maps and so destroyed before them, and the pointers
    // never refer to a dead map.
    struct Reset {
        ~Reset() {
            tAnalysed = nullptr;
            tTables = nullptr;
        }
    } reset;
    return selectColumns(t, s, catalog, 0);
}

}  // namespace db::oracle::detail
