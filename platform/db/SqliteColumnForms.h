// What each result column of a plain SQLite query holds by the form of its expression, for the
// columns SQLite declares no type for. A column never takes its type from the first row's value:
// a sum whose first row is whole is still a decimal the next rows fill with fractions.
#pragma once
#include <string_view>
#include <vector>

namespace db {

enum class ColumnForm {
    Integer,  // whole by its form: COUNT, LENGTH, INSTR, ROW_NUMBER, RANK, ROWID, 12, CAST(.. AS INTEGER)
    Decimal,  // any other number is a decimal; text and blobs are read as they come
    Text,     // a text literal, ||, CAST(.. AS TEXT)
};

struct ColumnForms {
    std::vector<ColumnForm> columns;  // one per result column
    bool compound = false;            // UNION, INTERSECT, EXCEPT: a declared type is the first branch's only
};

// The forms of the `columnCount` result columns of `sql` (SQLite's dialect, binds as "?N" or
// ":NAME"). Columns that cannot be told apart (several stars) are Decimal.
ColumnForms AnalyseColumnForms(std::string_view sql, int columnCount);

}  // namespace db
