// Runs a script of statements and blocks the way a DBA's console does: statements end with
// ";", blocks with a line holding only "/". Each query prints its rows under column headings,
// DML prints "n rows affected", a block "PL/SQL procedure successfully completed.", and an
// error its "ORA-nnnnn: text" line; the script goes on with the next statement.
#pragma once
#include <atomic>
#include <ostream>
#include <string_view>
#include "platform/db/oracle/Engine.h"

namespace server {

// Returns the number of statements that failed. When `stop` turns true (Ctrl+C cancelled the
// running statement) the statements after it are left out. `transactional`: what a statement
// changes stays uncommitted until a COMMIT (or goes with a ROLLBACK), as in a DBA's console;
// DDL commits first, as Oracle does. Otherwise each statement commits by itself.
int RunScript(db::oracle::Engine& engine, std::string_view script, std::ostream& out, const std::atomic<bool>* stop = nullptr,
              bool transactional = false);

}  // namespace server
