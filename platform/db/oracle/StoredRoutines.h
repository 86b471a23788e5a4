// Stored procedures and functions: CREATE [OR REPLACE] PROCEDURE / FUNCTION [schema.]name ...
// and DROP PROCEDURE / FUNCTION. Their text is kept in the catalog (ORA_ROUTINE) and every session
// reads it from there. A call runs the routine as the local subprogram of a block made for the
// call, so everything a local one does (PRAGMA AUTONOMOUS_TRANSACTION, OUT parameters,
// recursion, exceptions) a stored one does alike. Functions are callable from any SQL.
#pragma once
#include <memory>
#include <string>
#include "platform/db/oracle/PlSql.h"

namespace db::oracle {

struct StoredRoutine {
    std::string name;     // "ORVEK_VEN.GRAVA_LOG"
    bool function = false;
    std::string decl;     // "PROCEDURE GRAVA_LOG (...) IS ... END;", as a block declares it
    std::string source;   // the whole CREATE statement
    std::shared_ptr<const Subprogram> sub;  // null when it does not compile
    std::string error;    // why it does not compile
};

// The declared result type of a stored function called by its stored name
// ("ORVEK_VEN__CALCULA"), empty when there is none.
std::string StoredReturnType(Engine& engine, const std::string& storedName);

}  // namespace db::oracle
