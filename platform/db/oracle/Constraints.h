// The constraints of a table as its CREATE TABLE (SQLite's text, as the catalog keeps it)
// declares them, and the names Oracle's errors give them: the declared name, PK_<TABLE> for an
// unnamed primary key, and for any other unnamed constraint SYS_C followed by seven digits
// drawn from its table and definition, so the same schema always gives the same names.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace db::oracle {

struct TableConstraint {
    char kind = 0;                      // 'P' primary key, 'U' unique, 'R' foreign key, 'C' check
    std::string name;                   // as declared, empty when unnamed
    std::vector<std::string> columns;   // P, U, R
    std::string parent;                 // R: the parent table (stored name)
    std::vector<std::string> parentColumns;
    std::string condition;              // C: the condition as written
};

std::vector<TableConstraint> ParseConstraints(std::string_view createTable);

// "ORVEK_VEN.FK_PEDIDO_CLIENTE": the constraint's owner (the table's schema) and name.
std::string ConstraintName(const std::string& storedTable, const TableConstraint& c);

// The name an unnamed constraint (not a primary key) of `storedTable` gets, without owner:
// "SYS_C0012345". `definition`: its columns joined by commas, a check's condition.
std::string GeneratedConstraintName(const std::string& storedTable, char kind, const std::string& definition);

// The definition GeneratedConstraintName reads for a constraint.
std::string ConstraintDefinition(const TableConstraint& c);

}  // namespace db::oracle
