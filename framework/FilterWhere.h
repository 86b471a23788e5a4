// The criteria filter's rebuild of a list statement: the WHERE block under
// "/* Clausula WHERE */" is written from the user's criteria, the ORDER BY block is kept aside.
// Field names must be fields of the list's result (then double-quoted); every value the user
// typed is a bound parameter, so it can only be compared.
#pragma once
#include <string>
#include <vector>

#include "framework/SqlMarkers.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Variant.h"

namespace framework {

// How a list field compares: dates by the day, texts as text, anything else as a number.
enum class FieldKind { Date, Text, Other };

struct FilterField {
    std::string name;
    FieldKind kind = FieldKind::Other;
};

// One row of the criteria grid (the columns CONECTOR, CAMPO, OPERADOR, VALOR1, VALOR2).
struct Criterion {
    std::string conector;  // "E" or "OU"
    std::string campo;
    std::string operador;  // "IGUAL", "ENTRE", "NULO", ...
    std::string valor1;
    std::string valor2;
};

struct BoundValue {
    std::string name;
    core::Variant value;
};

// A value that does not read as a date in a date field ("Data Inválida!...").
class InvalidFilterDate : public core::Exception {
public:
    using core::Exception::Exception;
};

// A criterion that cannot become a valid condition (unknown field or comparison, a number that
// does not read): shown like a statement that fails its probe.
class InvalidCriterion : public core::Exception {
public:
    using core::Exception::Exception;
};

struct FilterStatement {
    SqlLines lines;        // the base statement and the new WHERE block, no ORDER BY block
    SqlLines orderBy;      // the ORDER BY block moved aside (may be empty)
    std::vector<BoundValue> values;
};

// The comparisons offered, in the order of the comparison list.
const std::vector<std::string>& FilterComparisons();

// Throws InvalidFilterDate or InvalidCriterion; the statement is not touched.
FilterStatement RebuildWhere(const SqlLines& sql, const std::vector<Criterion>& criteria,
                             const std::vector<FilterField>& fields);

// The probe's statement: the rebuilt lines and a condition that returns no row.
SqlLines ProbeLines(const SqlLines& rebuilt, bool hasCriteria);

}  // namespace framework
