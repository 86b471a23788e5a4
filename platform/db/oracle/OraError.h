// Oracle's error numbers and texts, and the mapping of SQLite's failures onto them, so callers
// see "ORA-00001: unique constraint (ORVEK_VEN.PK_PEDIDO) violated" whatever engine ran.
#pragma once
#include <string>
#include <string_view>
#include "platform/core/Exceptions.h"

struct sqlite3;

namespace db::oracle {

// A DatabaseError with the Oracle number and "ORA-nnnnn: text" as its message.
core::DatabaseError OraError(int code, std::string_view text);

// The text after "ORA-nnnnn: " of an error built by OraError (the whole message otherwise).
std::string OraText(const core::DatabaseError& e);

// A SQLite failure (extended result code and message) as Oracle would have reported it. `verb`
// (INSERT, UPDATE, DELETE ...) decides between the foreign-key and NOT NULL errors. A message
// already in "ORA-nnnnn: text" form (raised by a built-in or server routine) keeps its number.
core::DatabaseError SqliteError(int extendedCode, const std::string& message, std::string_view verb);
core::DatabaseError SqliteError(sqlite3* db, int rc, std::string_view verb);

// "ORVEK_VEN__PEDIDO" -> "ORVEK_VEN.PEDIDO": the stored name of a schema object back in
// Oracle's form.
std::string OracleName(std::string_view stored);

}  // namespace db::oracle
