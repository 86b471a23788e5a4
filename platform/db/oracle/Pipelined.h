// Pipelined server functions queried as tables: each is an eponymous SQLite virtual table
// whose hidden columns are the arguments, so TABLE(PKG.F(a, b)) becomes PKG__F(a, b).
#pragma once
#include <memory>
#include "platform/db/oracle/Routines.h"

struct sqlite3;

namespace db::oracle {

class Engine;

void RegisterPipelined(sqlite3* db, Engine* engine, std::shared_ptr<const Routine> routine);

}  // namespace db::oracle
