// Line rewriting of list statements below their marker lines. A list statement is written as
// complete SQL above two marker lines; filters write their WHERE block under
// "/* Clausula WHERE */" and title clicks their ORDER BY under "/* Clausula ORDER BY */".
// Only field names of the statement's own result are spliced, always double-quoted; values
// never are (they are bound).
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/db/Lines.h"

namespace framework {

// A statement as the query holds it; rewriting goes through its line operations.
using SqlLines = db::Lines;

inline constexpr std::string_view kWhereMarker = "/* Clausula WHERE */";
inline constexpr std::string_view kOrderByMarker = "/* Clausula ORDER BY */";

// Index of the last line containing `text`, if any.
std::optional<int> LastLineHolding(const SqlLines& lines, std::string_view text);
bool AnyLineHolds(const SqlLines& lines, std::string_view text);
// Removes the line at `index` and every line after it.
void RemoveFrom(SqlLines& lines, int index);

// True when the statement's own outermost query block already has a clause after which the
// filter's "WHERE" cannot follow (WHERE, GROUP BY, HAVING, CONNECT BY, ORDER BY, a set
// operator). Text inside parentheses, quotes and comments does not count.
bool HasOwnTopLevelClause(const SqlLines& lines);
// Makes the statement a sub-select: "SELECT * FROM (" above it and ")" below it, so a WHERE
// written after it filters the statement's result columns.
void WrapAsSubSelect(SqlLines& lines);

// A field name as a quoted identifier: trimmed, inner double quotes doubled.
std::string QuoteField(std::string_view name);

enum class SortOrder { Ascending, Descending };

// Title click of a list (`TF_EntryGrid5.CliqueTitulo`): the ORDER BY block (a marker on the
// first line counts as absent) is replaced by "ORDER BY" the quoted field; a statement without
// a WHERE marker gets one first so a later filter finds its place.
void OrderByTitle(SqlLines& lines, std::string_view field);
// The DevExpress-view variant (`CliqueTituloCxGrid`): the same with " ASC" or " DESC".
void OrderByTitleSorted(SqlLines& lines, std::string_view field, SortOrder order);
// The record editor's variant: adds the WHERE marker whenever no ORDER BY marker was found.
void OrderByTitleDetail(SqlLines& lines, std::string_view field);

// The search dialog's statement around a caller's SQL: "SELECT * FROM (", the SQL, ")", the two
// markers and, with an order column, its ORDER BY line.
SqlLines WrapForSearch(std::string_view callerSql, std::string_view orderColumn);
// The search dialog's title click: everything from the last ORDER BY marker on is replaced.
void SearchOrderByTitle(SqlLines& lines, std::string_view field);
// The search dialog's condition: the previous condition (WHERE marker up to the ORDER BY marker)
// is replaced by the marker and `condition`, at the marker's place.
void ReplaceSearchCondition(SqlLines& lines, std::string_view condition);

// The oldest search dialog's title click on one statement text: split at the first "where" and
// the first "order by" (case ignored), keep base and condition, and order by the field ascending,
// or descending when the statement already held that field ascending.
std::string ToggleOrderBy(std::string_view sql, std::string_view field);

}  // namespace framework
