// DML triggers: CREATE [OR REPLACE] TRIGGER name {BEFORE | AFTER} {INSERT | UPDATE [OF col, ...]
// | DELETE} [OR ...] ON table [REFERENCING NEW AS n OLD AS o] [FOR EACH ROW] [WHEN (cond)] block.
// Their text is kept in the catalog (ORA_TRIGGER) and every session reads it from there, so a
// trigger lives as long as its table, across sessions and reopening the file.
#pragma once
#include <memory>
#include <string>
#include <vector>
#include "platform/db/oracle/Lexer.h"
#include "platform/db/oracle/PlSql.h"

namespace db::oracle {

struct TriggerDef {
    std::string name;         // as Oracle shows it: "ORVEK_VEN.TRG_RESERVA"
    std::string tableText;    // the table as written after ON
    bool replace = false;     // CREATE OR REPLACE
    bool before = false;
    bool onInsert = false, onUpdate = false, onDelete = false;
    std::vector<std::string> updateOf;  // UPDATE OF these columns only (empty: any)
    bool forEachRow = false;
    std::string newName = "NEW", oldName = "OLD";
    std::vector<Token> when;  // the WHEN condition, NEW.x and OLD.x as binds
    std::shared_ptr<const Block> body;  // null when it does not compile
    std::string error;        // why it does not compile
    std::string table;        // stored name of the table (filled by the engine)
    std::string source;       // the whole CREATE statement
};

// The header of a CREATE TRIGGER statement and its body (a body that does not parse leaves
// `body` null and says why in `error`). Header errors raise as Oracle words them.
TriggerDef ParseTrigger(const std::string& sql);

// Whether the trigger fires for a statement of `verb` (INSERT, UPDATE, DELETE) that sets
// `setColumns` (UPDATE).
bool TriggerFires(const TriggerDef& t, const std::string& verb, const std::vector<std::string>& setColumns);

}  // namespace db::oracle
