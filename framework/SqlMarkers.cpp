#include "framework/SqlMarkers.h"

#include <algorithm>
#include <cctype>

namespace framework {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

void RemoveFrom(SqlLines& lines, int index) {
    while (lines.count() > index) lines.remove(lines.count() - 1);
}

namespace {

// The ORDER BY block starts at the last marker line, unless that is the statement's first line.
void DropOrderByBlock(SqlLines& lines) {
    auto at = LastLineHolding(lines, kOrderByMarker);
    if (at && *at > 0) RemoveFrom(lines, *at);
}

void ReplaceOrderBy(SqlLines& lines, std::string orderLine) {
    const bool hadWhere = AnyLineHolds(lines, kWhereMarker);
    DropOrderByBlock(lines);
    if (!hadWhere) lines.add(std::string(kWhereMarker));
    lines.add(std::string(kOrderByMarker));
    lines.add(std::move(orderLine));
}

}  // namespace

std::optional<int> LastLineHolding(const SqlLines& lines, std::string_view text) {
    for (int i = lines.count(); i-- > 0;)
        if (lines[i].find(text) != std::string::npos) return i;
    return std::nullopt;
}

bool AnyLineHolds(const SqlLines& lines, std::string_view text) {
    return LastLineHolding(lines, text).has_value();
}

namespace {

bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#';
}

bool IsClauseWord(std::string_view word) {
    static constexpr std::string_view kWords[] = {"WHERE", "GROUP", "HAVING", "CONNECT",
                                                  "ORDER", "UNION", "MINUS",  "INTERSECT"};
    std::string upper(word);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    for (auto w : kWords)
        if (upper == w) return true;
    return false;
}

}  // namespace

bool HasOwnTopLevelClause(const SqlLines& lines) {
    const std::string text = lines.text();
    const std::size_t n = text.size();
    int depth = 0;
    std::size_t i = 0;
    while (i < n) {
        const char c = text[i];
        if (c == '\'' || c == '"') {
            // A quoted literal or identifier; a doubled quote stays inside it.
            ++i;
            while (i < n) {
                if (text[i] == c) {
                    if (i + 1 < n && text[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            ++i;
        } else if (c == '-' && i + 1 < n && text[i + 1] == '-') {
            while (i < n && text[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            const std::size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? n : end + 2;
        } else if (c == '(') {
            ++depth;
            ++i;
        } else if (c == ')') {
            // Unbalanced text counts from where it closes; it never goes below the top.
            if (depth > 0) --depth;
            ++i;
        } else if (IsWordChar(c)) {
            const std::size_t start = i;
            while (i < n && IsWordChar(text[i])) ++i;
            if (depth == 0 && IsClauseWord(std::string_view(text).substr(start, i - start))) return true;
        } else {
            ++i;
        }
    }
    return false;
}

void WrapAsSubSelect(SqlLines& lines) {
    lines.insert(0, "SELECT * FROM (");
    lines.add(")");
}

std::string QuoteField(std::string_view name) {
    std::string out = "\"";
    for (char c : Trim(name)) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

void OrderByTitle(SqlLines& lines, std::string_view field) {
    ReplaceOrderBy(lines, "ORDER BY " + QuoteField(field));
}

void OrderByTitleSorted(SqlLines& lines, std::string_view field, SortOrder order) {
    ReplaceOrderBy(lines, "ORDER BY " + QuoteField(field) +
                              (order == SortOrder::Ascending ? " ASC" : " DESC"));
}

void OrderByTitleDetail(SqlLines& lines, std::string_view field) {
    auto at = LastLineHolding(lines, kOrderByMarker);
    if (at && *at > 0) {
        RemoveFrom(lines, *at);
    } else {
        lines.add(std::string(kWhereMarker));
    }
    lines.add(std::string(kOrderByMarker));
    lines.add("ORDER BY " + QuoteField(field));
}

SqlLines WrapForSearch(std::string_view callerSql, std::string_view orderColumn) {
    SqlLines lines{"SELECT * FROM (", std::string(callerSql), ")", std::string(kWhereMarker),
                   std::string(kOrderByMarker)};
    if (!Trim(orderColumn).empty()) lines.add("ORDER BY " + QuoteField(orderColumn));
    return lines;
}

void SearchOrderByTitle(SqlLines& lines, std::string_view field) {
    if (auto at = LastLineHolding(lines, kOrderByMarker)) RemoveFrom(lines, *at);
    lines.add(std::string(kOrderByMarker));
    lines.add("ORDER BY " + QuoteField(field));
}

void ReplaceSearchCondition(SqlLines& lines, std::string_view condition) {
    auto where = LastLineHolding(lines, kWhereMarker);
    auto order = LastLineHolding(lines, kOrderByMarker);
    int at = lines.count();
    if (where) {
        at = *where;
        // The marker and the previous condition go; the ORDER BY block stays.
        const int end = (order && *order > *where) ? *order : lines.count();
        for (int i = end - 1; i >= *where; --i) lines.remove(i);
    } else if (order) {
        at = *order;
    }
    lines.insert(at, std::string(condition));
    lines.insert(at, std::string(kWhereMarker));
}

std::string ToggleOrderBy(std::string_view sql, std::string_view field) {
    const std::string lower = Lower(sql);
    const std::size_t orderAt = lower.find("order by");
    std::string head(sql.substr(0, orderAt));
    std::string oldOrder = orderAt == std::string::npos ? std::string() : std::string(sql.substr(orderAt));
    while (!head.empty() && std::isspace(static_cast<unsigned char>(head.back()))) head.pop_back();

    const std::string quoted = QuoteField(field);
    const bool heldAscending =
        Lower(oldOrder).find(Lower(quoted + " ASC")) != std::string::npos;
    return head + " order by " + quoted +
           (heldAscending ? " DESC /* ORDER DESC */" : " ASC /* ORDER ASC */");
}

}  // namespace framework
