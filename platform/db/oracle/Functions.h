// Oracle's built-in functions registered on a SQLite connection under their Oracle names, with
// Oracle's semantics: '' is NULL, DECODE matches NULL with NULL, ROUND ties away from zero,
// TO_CHAR and TO_DATE follow the session's NLS settings. Dates are REAL days since 1899-12-30.
#pragma once
#include <optional>
#include "platform/core/Variant.h"
#include "platform/db/oracle/Decimal.h"
#include "platform/db/oracle/Session.h"

struct sqlite3;
struct sqlite3_value;
struct sqlite3_context;
struct sqlite3_stmt;

namespace db::oracle {

// Registers every built-in on `db`; `session` must outlive the connection's use of them.
// Sequences (ORA_NEXTVAL/ORA_CURRVAL) read and write the table ORA_SEQUENCE of `db`.
void RegisterBuiltins(sqlite3* db, Session* session);

// ORA_NUMKEY and ORA_NUMVAL: the keys that order long numbers among the others (ExactOrder.cpp).
void RegisterExactOrder(sqlite3* db);

// SQLite values and Variants: a Date binds as REAL days, Null and Empty as NULL.
core::Variant FromSqlite(sqlite3_value* v);
void SetResult(sqlite3_context* ctx, const core::Variant& v);
void BindValue(sqlite3_stmt* stmt, int index, const core::Variant& v);

// A long number (Decimal.h) in a Variant, as PL/SQL holds one: a String of the bytes SQLite
// keeps it as (never valid UTF-8 text). SetResult and BindValue give it to SQLite as the long
// number again, ToText writes every digit; whatever leaves the engine gets the nearest double.
bool IsLongNumber(const core::Variant& v);
std::optional<Decimal> LongNumberIn(const core::Variant& v);
// A number as a Variant: an INTEGER or REAL as itself, a long number as above.
core::Variant NumberVariant(const NumberValue& n);
// FromSqlite, but a long number stays one (for PL/SQL); the nearest double for the rest.
core::Variant FromSqliteExact(sqlite3_value* v);
core::Variant BinaryNumber(const core::Variant& v);
// Text read as a number by the session's NLS, exactly (ORA-01722 when it is none).
NumberValue TextNumber(const std::string& text, const Nls& nls);

// Oracle's implicit conversions, shared with the PL/SQL interpreter.
double ToNumber(const core::Variant& v, const Nls& nls);          // ORA-01722 on bad text
core::DateTime ToDate(const core::Variant& v, const Nls& nls);    // numbers are days; text by NLS or ISO
std::string ToText(const core::Variant& v, const Nls& nls);       // numbers as TO_CHAR(n) does

}  // namespace db::oracle
