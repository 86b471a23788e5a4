#include "platform/db/oracle/OraError.h"

#include <sqlite3.h>
#include <cctype>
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

namespace {

// Storage names never reach a message: "ORVEK_VEN__PEDIDO" reads "ORVEK_VEN.PEDIDO".
std::string oracleText(std::string msg) {
    for (std::size_t at = msg.find("__"); at != std::string::npos; at = msg.find("__", at)) {
        std::size_t b = at;
        while (b > 0 && (std::isalnum(static_cast<unsigned char>(msg[b - 1])) || msg[b - 1] == '_')) --b;
        std::string schema = msg.substr(b, at - b);
        if (schema.rfind("ORVEK", 0) == 0 && schema.find("__") == std::string::npos) msg.replace(at, 2, ".");
        else at += 2;
    }
    return msg;
}

// "P.CODIGO" -> "P"."CODIGO", as Oracle quotes an identifier path.
std::string quotedName(std::string_view name) {
    std::string out = "\"";
    for (char c : OracleName(name)) out += c == '.' ? std::string("\".\"") : std::string(1, c);
    return out + "\"";
}

core::DatabaseError mapped(int ext, const std::string& msg, std::string_view verb);

}  // namespace

core::DatabaseError SqliteError(int ext, const std::string& msg, std::string_view verb) {
    if (startsWith(msg, "ORA-") && msg.size() > 11 && msg.substr(9, 2) == ": ")
        return core::DatabaseError(std::atoi(msg.substr(4, 5).c_str()), oracleText(msg));
    core::DatabaseError e = mapped(ext, msg, verb);
    return core::DatabaseError(e.code(), oracleText(e.message()));
}

namespace {

core::DatabaseError mapped(int ext, const std::string& msg, std::string_view verb) {
    auto after = [&](std::string_view prefix) { return std::string_view(msg).substr(prefix.size()); };
    switch (ext) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY: {
        std::string_view cols = startsWith(msg, "UNIQUE constraint failed: ") ? after("UNIQUE constraint failed: ") : "";
        // The index that keeps a key of several columns with NULLs names the key itself.
        if (startsWith(cols, "index '") && cols.size() > 7) {
            std::string index(cols.substr(7, cols.find('\'', 7) - 7));
            if (index.size() > 6 && index.compare(index.size() - 6, 6, "_ORA_N") == 0) index.resize(index.size() - 6);
            return OraError(1, "unique constraint (" + OracleName(index) + ") violated");
        }
        // The constraint as Oracle names the key of a table: OWNER.PK_TABLE, OWNER.UK_TABLE.
        std::string table = OracleName(cols.substr(0, cols.find('.')));
        auto dot = table.find('.');
        std::string owner = dot == std::string::npos ? std::string() : table.substr(0, dot + 1);
        std::string name = table.substr(dot == std::string::npos ? 0 : dot + 1);
        const char* kind = ext == SQLITE_CONSTRAINT_PRIMARYKEY ? "PK_" : "UK_";
        return OraError(1, "unique constraint (" + owner + kind + name + ") violated");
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
    // The catalog is out of an ordinary session's reach: to it, it does not exist.
    if ((ext & 0xff) == SQLITE_AUTH) return OraError(942, "table or view does not exist");
    if ((ext & 0xff) == SQLITE_BUSY || (ext & 0xff) == SQLITE_LOCKED)
        return OraError(54, "resource busy and acquire with NOWAIT specified or timeout expired");
    if (startsWith(msg, "no such table: ")) return OraError(942, "table or view does not exist (" + OracleName(after("no such table: ")) + ")");
    if (startsWith(msg, "no such column: ")) return OraError(904, quotedName(after("no such column: ")) + ": invalid identifier");
    if (auto at = msg.find(" has no column named "); startsWith(msg, "table ") && at != std::string::npos)
        return OraError(904, quotedName(std::string_view(msg).substr(at + 21)) + ": invalid identifier");
    if (startsWith(msg, "ambiguous column name: ")) return OraError(918, "column ambiguously defined");
    if (startsWith(msg, "duplicate column name: ")) return OraError(957, "duplicate column name");
    if (msg.find(" values were supplied") != std::string::npos || msg.find(" values for ") != std::string::npos) {
        // "table T has 3 columns but 2 values were supplied", "2 values for 3 columns"
        long a = std::atol(msg.c_str() + msg.find_first_of("0123456789"));
        std::size_t second = msg.find_first_of("0123456789", msg.find_first_not_of("0123456789", msg.find_first_of("0123456789")));
        long b = second == std::string::npos ? 0 : std::atol(msg.c_str() + second);
        bool few = msg.find(" values for ") != std::string::npos ? a < b : b < a;
        return few ? OraError(947, "not enough values") : OraError(913, "too many values");
    }
    if (msg.find("SELECTs to the left and right of") != std::string::npos) return OraError(1789, "query block has incorrect number of result columns");
    if (msg.find(" already exists") != std::string::npos) return OraError(955, "name is already used by an existing object");
    if (startsWith(msg, "no such index: ")) return OraError(1418, "specified index does not exist");
    if (startsWith(msg, "misuse of window function")) return OraError(30483, "window  functions are not allowed here");
    if (msg.find("ORDER BY term out of range") != std::string::npos)
        return OraError(1785, "ORDER BY item must be the number of a SELECT-list expression");
    if (startsWith(msg, "misuse of aggregate") || startsWith(msg, "misuse of window function"))
        return OraError(934, "group function is not allowed here");
    if (msg == "datatype mismatch") return OraError(932, "inconsistent datatypes");
    if (msg.find("too many SQL variables") != std::string::npos) return OraError(1745, "invalid host/bind variable name");
    if (msg.find("Expression tree is too large") != std::string::npos || msg.find("parser stack overflow") != std::string::npos ||
        msg.find("too many terms") != std::string::npos)
        return OraError(3001, "unimplemented feature: statement nested or joined beyond the engine's limits");
    if (msg.find("string or blob too big") != std::string::npos) return OraError(1704, "string literal too long");
    if (msg == "Transaction already active") return OraError(1453, "SET TRANSACTION must be first statement of transaction");
    if (startsWith(msg, "no such function: ")) return OraError(904, "\"" + OracleName(after("no such function: ")) + "\": invalid identifier");
    if (msg.find("syntax error") != std::string::npos || msg == "incomplete input")
        return OraError(900, "invalid SQL statement (" + msg + ")");
    if (startsWith(msg, "wrong number of arguments to function "))
        return OraError(909, "invalid number of arguments (" + std::string(after("wrong number of arguments to function ")) + ")");
    if (msg.find("interrupted") != std::string::npos) return OraError(1013, "user requested cancel of current operation");
    return OraError(600, "internal error code, arguments: [" + msg + "]");
}

}  // namespace

}  // namespace db::oracle
