// Pieces of the translation its units share (Translator.cpp, the Translate*.cpp files,
// ResultColumns.cpp); not for use outside the embedded engine.
#pragma once
#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include "platform/db/oracle/Translator.h"

namespace db::oracle::detail {

using Tokens = std::vector<Token>;

// Puts `repl` in place of the tokens [first, end): the tokens after the range move once, by the
// difference in length, rather than once out and once back in.
inline void ReplaceTokens(Tokens& t, std::size_t first, std::size_t end, Tokens repl) {
    const std::size_t old = end - first, common = std::min(old, repl.size());
    const auto at = t.begin() + static_cast<long>(first);
    std::move(repl.begin(), repl.begin() + static_cast<long>(common), at);
    if (repl.size() > old)
        t.insert(at + static_cast<long>(old), std::make_move_iterator(repl.begin() + static_cast<long>(common)), std::make_move_iterator(repl.end()));
    else if (old > repl.size())
        t.erase(at + static_cast<long>(common), at + static_cast<long>(old));
}
inline constexpr std::size_t npos = std::string::npos;

struct Item { std::size_t first, last; };  // significant token range, inclusive

// "NUMBER(15,2)" -> ('N', 15, 2); "VARCHAR2(10)" -> ('V', 10, 0 bytes / 1 characters);
// "CHAR(3)" -> ('C', 3, ..); "DATE" -> ('D'); kind 0 for types written as they come.
struct StoreType {
    char kind = 0;
    long size = 0;
    long scale = 0;
};
StoreType storeType(const std::string& declared);

Token word(std::string text);
Token sym(std::string text);
Token space();
bool isName(const Token& t);
// Words after which a sign is unary and before a parenthesis that is no call.
bool isKeyword(const Token& t);
bool isBinaryAt(const Tokens& t, std::size_t i);
bool hasAlias(const Tokens& t, const Item& it);
// The value ranges [first, last) of a comma list between from and to, at depth 0.
std::vector<std::pair<std::size_t, std::size_t>> listItems(const Tokens& t, std::size_t from, std::size_t to);
// A date expression, unless a date is subtracted from it.
bool yieldsDate(const Tokens& t, const Item& it);
// The declared type of the column reference starting at k, empty when unknown (set while one
// statement is translated).
std::string columnTypeAt(const Tokens& t, std::size_t k);

bool isAggregateName(const Token& t);

// GROUP BY ROLLUP (...) / CUBE (...) and GROUPING (...): one block per grouping set, joined by
// UNION ALL (runs on the statement as written, before names are rewritten).
void expandGroupingSets(Tokens& t, const std::string& tag);

// ORA-00979 / ORA-00937 for any query block of the statement.
void checkGrouping(const Tokens& t);

struct ColumnInfo {
    std::string name;  // upper case; empty for an unnamed expression
    char kind = 0;     // 'D' date, 'N' number, 'S' text, 0 unknown
    std::string bind;  // a lone bind: its type is the bound value's
};
using Columns = std::vector<ColumnInfo>;

// What an operand of a comparison yields: 'D' date, 'N' number, 'S' text, 0 unknown; and
// whether it surely holds no long number (a bind, a short literal, a NUMBER(p) column ...).
char operandKind(const Tokens& t, Item it);
// COL or alias.COL.
bool isColumnReference(const Tokens& t, const Item& it);
bool ordinaryNumber(const Tokens& t, Item it);

// ORDER BY, MIN and MAX over values that may hold long numbers, by keys that order exactly
// (ExactOrder.cpp).
void exactNumberOrdering(Tokens& t);

// The result columns of the statement's query.
Columns resultColumns(const Tokens& t, const Catalog& catalog);


// ---- What the translation's files share: Translator.cpp runs the passes in order, each
// Translate*.cpp holds one family of constructs.

// The statement's catalog and program tag, for messages.
struct Ctx {
    const Catalog& catalog;
    std::string tag;
};

// The tables a statement names, for the types of its columns.
struct DateContext {
    const Catalog* catalog = nullptr;
    std::map<std::string, std::string> tables;  // alias or stored name -> stored name
    // The declared type found for (alias, column), the alias empty for a bare column: a long
    // statement asks the same names over and over, a bare one of every table it reads.
    std::map<std::pair<std::string, std::string>, std::string> types;
};

// Translator.cpp
Token nameToken(const std::string& name, bool quoted);

// TranslateNames.cpp
Tokens rewriteNames(const Tokens& in, const Ctx& ctx);
void oneNextvalPerRow(Tokens& t);
void checkSequenceUse(const Tokens& t);

// TranslateQuantified.cpp
void rewriteQuantified(Tokens& t, const Ctx& ctx);
void rewriteExtract(Tokens& t, const Ctx& ctx);

// TranslateOuterJoin.cpp
void rewriteOuterJoins(Tokens& t, const Ctx& ctx);

// TranslateFunctions.cpp
void rewriteTrimFrom(Tokens& t);
void rewriteDecodeBetween(Tokens& t);
void decodeAsText(Tokens& t);
void rewriteListagg(Tokens& t, const Ctx& ctx);
void rewriteRatioToReport(Tokens& t);
// Last of the passes: it reads the types the earlier ones leave.
void evaluateChosenOnly(Tokens& t);

// TranslateDml.cpp
void addDeleteFrom(Tokens& t);
void fixDmlAliases(Tokens& t);
void wrapBind(Tokens& t, std::size_t at, const std::string& type);
void convertBinds(Tokens& t, const Catalog& catalog);
void dropDefaultValues(Tokens& t, const Catalog& catalog, const std::string& tag);
void enforceColumnTypes(Tokens& t, const Catalog& catalog);
void primaryKeysNotNull(Tokens& t);
void integerKeysAsRowIds(Tokens& t);
void takeForUpdate(Tokens& t, Translation& tr);
void readConsistentUpdate(Tokens& t);

// TranslateRows.cpp
void rewriteRownum(Tokens& t, const Ctx& ctx);
void addNullOrdering(Tokens& t);

// TranslateExpressions.cpp
void rewriteConcat(Tokens& t);
void negateBySubtraction(Tokens& t);
void rewriteArithmetic(Tokens& t);
void rewriteDateText(Tokens& t);
void checkScalarSubqueries(Tokens& t);
void nullSafeEquality(Tokens& t);

// TranslateTypes.cpp
void addColumnAliases(Tokens& t);
extern thread_local DateContext* tDates;
void collectTables(const Tokens& t, DateContext& ctx);
void convertComparedBinds(Tokens& t);
void typeNvlDefaults(Tokens& t);
bool startsDate(const Tokens& t, std::size_t k);
void convertComparedOperands(Tokens& t);
void exactOrderComparisons(Tokens& t);
void exactBetween(Tokens& t);
void positiveFiltersLikely(Tokens& t);
void rewriteLongLiterals(Tokens& t);

}  // namespace db::oracle::detail
