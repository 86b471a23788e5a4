/*
 * Rewrites the lines of a list statement so that it filters by the user's criteria. The marked
 * ORDER BY block is moved aside, the marked WHERE block of an earlier run is dropped, and a
 * statement with clauses of its own is wrapped before the new block is added. Each criterion
 * becomes one line: its operator comes from a fixed table, its column from the list's fields, and
 * its values are converted by the field's kind and collected as parameters in the same result. Bad
 * input leaves as an exception, and the work is done on a copy of the lines.
 */
#include "framework/FilterWhere.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/core/DateTime.h"
#include "platform/core/Number.h"

namespace framework {

namespace {

// The casts are needed because isspace is undefined for negative char values, which the bytes of
// accented letters can be.
std::string Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::toupper(x) == std::toupper(y);
           });
}

// How the typed values enter the condition: one parameter, a pattern with % on one or both sides,
// two parameters joined by AND, a list in parentheses, or nothing.
enum class ValueShape { One, LikeStart, LikeEnd, LikeBoth, Between, List, None };

struct Comparison {
    const char* operador;
    const char* sql;
    ValueShape shape;
};

constexpr Comparison kComparisons[] = {
    {"CONTENDO", "LIKE", ValueShape::LikeBoth},
    {"DENTRO", "IN", ValueShape::List},
    {"DIFERENTE", "<>", ValueShape::One},
    {"ENTRE", "BETWEEN", ValueShape::Between},
    {"FINALIZADO", "LIKE", ValueShape::LikeEnd},
    {"IGUAL", "=", ValueShape::One},
    {"INICIADO", "LIKE", ValueShape::LikeStart},
    {"MAIOR", ">", ValueShape::One},
    {"MAIOR IGUAL", ">=", ValueShape::One},
    {"MENOR", "<", ValueShape::One},
    {"MENOR IGUAL", "<=", ValueShape::One},
    {"NULO", "IS NULL", ValueShape::None},
};

// The trimmed text must match in full and in case, so "MAIOR" does not catch "MAIOR IGUAL", and
// "igual" throws.
const Comparison& FindComparison(const std::string& operador) {
    const std::string wanted = Trim(operador);
    for (const auto& c : kComparisons)
        if (wanted == c.operador) return c;
    throw InvalidCriterion("Operador inválido: " + wanted);
}

// Returns the list's own entry, so the SQL gets the field name as the result spells it, not as the
// criterion does. The reference is valid as long as the fields vector.
const FilterField& FindField(const std::vector<FilterField>& fields, const std::string& campo) {
    const std::string wanted = Trim(campo);
    for (const auto& f : fields)
        if (SameName(f.name, wanted)) return f;
    throw InvalidCriterion("Campo inválido: " + wanted);
}

bool IsLike(ValueShape s) {
    return s == ValueShape::LikeStart || s == ValueShape::LikeEnd || s == ValueShape::LikeBoth;
}

core::DateTime ReadDate(const std::string& text) {
    core::DateTime d;
    if (!core::TryStrToDate(text, d))
        throw InvalidFilterDate("Data Inválida!\n\rFormato válido : DD/MM/AAAA");
    // Leaves the day alone, to match the TRUNC that Condition puts around a date column.
    return core::DateOf(d);
}

core::Variant ReadNumber(const std::string& text) {
    double v = 0;
    if (!core::TryStrToFloat(text, v)) throw InvalidCriterion("Número inválido: " + text);
    // Whole values are bound as integers, others as doubles: 10 becomes the integer 10, while 10.5
    // stays a double. The limit lies below 2^53, about 9.007e15, up to which a double holds every
    // integer exactly.
    if (std::trunc(v) == v && std::fabs(v) < 9.0e15) return core::Variant(static_cast<std::int64_t>(v));
    return core::Variant(v);
}

// A list item may be typed as a text literal ('SP'); the quotes are not part of the value.
std::string Unquote(std::string s) {
    // The size check keeps a lone quote from counting as both ends, which would make size() - 2
    // wrap around.
    if (s.size() >= 2 && s.front() == '\'' && s.back() == '\'') s = s.substr(1, s.size() - 2);
    return s;
}

core::Variant ReadValue(FieldKind kind, const std::string& text) {
    switch (kind) {
        case FieldKind::Date: return ReadDate(text);
        case FieldKind::Text: return text;
        case FieldKind::Other: return ReadNumber(text);
    }
    return text;
}

// Names the parameters of one criterion and appends their values to the shared list. The
// criterion's index is part of the name, so criteria cannot collide: the second one gets CRIT2_1,
// then CRIT2_2.
class ConditionBuilder {
public:
    ConditionBuilder(std::size_t index, std::vector<BoundValue>& values) : index_(index), values_(values) {}

    std::string Bind(core::Variant value) {
        std::string name = "CRIT" + std::to_string(index_) + "_" + std::to_string(++count_);
        values_.push_back({name, std::move(value)});
        return ":" + name;
    }

private:
    std::size_t index_;
    int count_ = 0;
    std::vector<BoundValue>& values_;
};

// Builds one line of the WHERE block. For index 2, connector "E", date field DATA and "ENTRE" it
// gives: AND TRUNC("DATA") BETWEEN :CRIT2_1 AND :CRIT2_2.
std::string Condition(std::size_t index, const Criterion& c, const std::vector<FilterField>& fields,
                      std::vector<BoundValue>& values) {
    const Comparison& cmp = FindComparison(c.operador);
    const FilterField& field = FindField(fields, c.campo);
    const std::string quoted = QuoteField(field.name);
    const std::string v1 = Trim(c.valor1);
    ConditionBuilder bind(index, values);

    // TRUNC drops the column's time of day, so "IGUAL" finds a record of any hour of that day.
    // LIKE needs text, hence TO_CHAR; IS NULL takes the bare column.
    std::string column = quoted;
    if (field.kind == FieldKind::Date && cmp.shape != ValueShape::None)
        column = IsLike(cmp.shape) ? "TO_CHAR(" + quoted + ", 'DD/MM/YYYY')" : "TRUNC(" + quoted + ")";

    std::string value;
    switch (cmp.shape) {
        case ValueShape::None:
            break;
        case ValueShape::One:
            value = bind.Bind(ReadValue(field.kind, v1));
            break;
        case ValueShape::LikeStart:
        case ValueShape::LikeEnd:
        case ValueShape::LikeBoth: {
            std::string text = v1;
            // A date pattern must pass ReadDate too, so text that does not read as a date throws
            // instead of being searched as a fragment.
            if (field.kind == FieldKind::Date) text = core::DateToStr(ReadDate(v1));
            // "SIL" becomes SIL% for LikeStart, %SIL for LikeEnd and %SIL% for LikeBoth.
            if (cmp.shape != ValueShape::LikeStart) text = "%" + text;
            if (cmp.shape != ValueShape::LikeEnd) text += "%";
            value = bind.Bind(text);
            break;
        }
        case ValueShape::Between: {
            // Bound in a statement of its own because C++ does not fix the order of two calls
            // within one + expression; this way valor1 always gets the first parameter.
            std::string low = bind.Bind(ReadValue(field.kind, v1));
            value = low + " AND " + bind.Bind(ReadValue(field.kind, Trim(c.valor2)));
            break;
        }
        case ValueShape::List: {
            std::string list;
            std::size_t from = 0;
            while (true) {
                const std::size_t comma = v1.find(',', from);
                // On the last item comma is npos, and the huge length makes substr take the rest.
                // In a text field, 'SP', RJ binds SP and RJ and gives (:CRIT1_1, :CRIT1_2).
                const std::string item = Unquote(Trim(std::string_view(v1).substr(from, comma - from)));
                if (!list.empty()) list += ", ";
                list += bind.Bind(ReadValue(field.kind, item));
                if (comma == std::string::npos) break;
                from = comma + 1;
            }
            value = "(" + list + ")";
            break;
        }
    }

    std::string line;
    // The first line follows WHERE and takes no connector. After that only "OU" gives OR; anything
    // else, even an empty connector, gives AND.
    if (index > 1) line = Trim(c.conector) == "OU" ? "OR " : "AND ";
    line += column + " " + cmp.sql;
    // Only "NULO" leaves value empty, and its line ends at IS NULL.
    if (!value.empty()) line += " " + value;
    return line;
}

}  // namespace

const std::vector<std::string>& FilterComparisons() {
    // Built once, on the first call, so the returned reference stays valid between calls.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& c : kComparisons) out.emplace_back(c.operador);
        return out;
    }();
    return names;
}

FilterStatement RebuildWhere(const SqlLines& sql, const std::vector<Criterion>& criteria,
                             const std::vector<FilterField>& fields) {
    FilterStatement out;
    out.lines = sql;
    // A marker on the very first line is not a marker of the list's blocks.
    auto order = LastLineHolding(out.lines, kOrderByMarker);
    if (order && *order > 0) {
        // Copied before the cut, so that the caller can put the block back below the new WHERE.
        for (int i = *order; i < out.lines.count(); ++i) out.orderBy.add(out.lines[i]);
        RemoveFrom(out.lines, *order);
    }
    auto where = LastLineHolding(out.lines, kWhereMarker);
    // Without this, the criteria of the previous run would stay in the statement beside the new
    // ones.
    if (where && *where > 0) RemoveFrom(out.lines, *where);
    // A statement with a WHERE (or a grouping, a set operator) of its own takes the filter's
    // block as a sub-select, so the criteria compare its result columns and the text stays SQL.
    if (HasOwnTopLevelClause(out.lines)) WrapAsSubSelect(out.lines);

    // With no criteria neither marker nor WHERE is added, which leaves the list unfiltered.
    // Otherwise the marker goes in first, so the next run can find this block and replace it.
    for (std::size_t i = 0; i < criteria.size(); ++i) {
        if (i == 0) {
            out.lines.add(std::string(kWhereMarker));
            out.lines.add("WHERE ");
        }
        out.lines.add(Condition(i + 1, criteria[i], fields, out.values));
    }
    return out;
}

SqlLines ProbeLines(const SqlLines& rebuilt, bool hasCriteria) {
    SqlLines probe = rebuilt;
    // hasCriteria must agree with the lines: after a WHERE block the condition joins with AND, and
    // without one it has to open the WHERE itself.
    probe.add(hasCriteria ? "AND 1 = 0" : "WHERE 1 = 0");
    return probe;
}

}  // namespace framework
