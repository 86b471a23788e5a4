// SQLite's plan for the engine's translation of a statement, to see whether an index serves it.
#pragma once
#include <sqlite3.h>

#include <string>

#include "platform/db/oracle/Engine.h"

namespace support {

// The plan's lines joined by " / " (SQLite's error when the translation does not prepare).
inline std::string QueryPlan(db::oracle::Engine& engine, const std::string& oracle) {
    const std::string sql = "EXPLAIN QUERY PLAN " + engine.translate(oracle)->sql;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(engine.handle(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return sqlite3_errmsg(engine.handle());
    std::string out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const char* d = reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
        out += (out.empty() ? "" : " / ") + std::string(d ? d : "");
    }
    sqlite3_finalize(st);
    return out;
}

}  // namespace support
