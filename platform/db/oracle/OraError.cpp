#include "platform/db/oracle/OraError.h"

#include <sqlite3.h>
#include <cstdio>
#include <cstdlib>

namespace db::oracle {
namespace {

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// "ORVEK_VEN__PEDIDO.CODIGO" -> ("ORVEK_VEN"."PEDIDO"."CODIGO")
std::string quotedPath(std::string_view tableDotColumn) {
    std::string name = OracleName(tableDotColumn);
    std::string out = "(\"";
    for (char c : name) out += c == '.' ? std::string("\".\"") : std::string(1, c);
    return out + "\")";
}

}  // namespace

core::DatabaseError OraError(int code, std::string_view text) {
    char head[16];
    std::snprintf(head, sizeof head, "ORA-%05d: ", code);
    return core::DatabaseError(code, head + std::string(text));
}

std::string OraText(const core::DatabaseError& e) {
    std::string m = e.message();
    if (startsWith(m, "ORA-") && m.size() > 11 && m.substr(9, 2) == ": ") return m.substr(11);
    return m;
}

std::string OracleName(std::string_view stored) {
    std::string out;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (stored[i] == '_' && i + 1 < stored.size() && stored[i + 1] == '_') {
            out += '.';
            ++i;
        } else {
            out += stored[i];
        }
    }
    return out;
}

core::DatabaseError SqliteError(sqlite3* db, int rc, std::string_view verb) {
    return SqliteError(db ? sqlite3_extended_errcode(db) : rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), verb);
}

core::DatabaseError SqliteError(int ext, const std::string& msg, std::string_view verb) {
    if (startsWith(msg, "ORA-") && msg.size() > 11 && msg.substr(9, 2) == ": ")
        return core::DatabaseError(std::atoi(msg.substr(4, 5).c_str()), msg);
    auto after = [&](std::string_view prefix) { return std::string_view(msg).substr(prefix.size()); };
    switch (ext) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY: {
        std::string_view cols = startsWith(msg, "UNIQUE constraint failed: ") ? after("UNIQUE constraint failed: ") : "";
        std::string table = OracleName(cols.substr(0, cols.find('.')));
        return OraError(1, "unique constraint (" + table + ") violated");
    }
    case SQLITE_CONSTRAINT_NOTNULL: {
        std::string_view col = startsWith(msg, "NOT NULL constraint failed: ") ? after("NOT NULL constraint failed: ") : "";
        if (verb == "UPDATE") return OraError(1407, "cannot update " + quotedPath(col) + " to NULL");
        return OraError(1400, "cannot insert NULL into " + quotedPath(col));
    }
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        if (verb == "DELETE") return OraError(2292, "integrity constraint violated - child record found");
        return OraError(2291, "integrity constraint violated - parent key not found");
    case SQLITE_CONSTRAINT_CHECK:
        return OraError(2290, "check constraint violated");
    default:
        break;
    }
    if ((ext & 0xff) == SQLITE_BUSY || (ext & 0xff) == SQLITE_LOCKED)
        return OraError(54, "resource busy and acquire with NOWAIT specified or timeout expired");
    if (startsWith(msg, "no such table: ")) return OraError(942, "table or view does not exist (" + OracleName(after("no such table: ")) + ")");
    if (startsWith(msg, "no such column: ")) return OraError(904, "\"" + std::string(after("no such column: ")) + "\": invalid identifier");
    if (startsWith(msg, "no such function: ")) return OraError(904, "\"" + OracleName(after("no such function: ")) + "\": invalid identifier");
    if (msg.find("syntax error") != std::string::npos || msg == "incomplete input")
        return OraError(900, "invalid SQL statement (" + msg + ")");
    if (startsWith(msg, "wrong number of arguments to function "))
        return OraError(909, "invalid number of arguments (" + std::string(after("wrong number of arguments to function ")) + ")");
    if (msg.find("interrupted") != std::string::npos) return OraError(1013, "user requested cancel of current operation");
    return OraError(600, "internal error code, arguments: [" + msg + "]");
}

}  // namespace db::oracle
