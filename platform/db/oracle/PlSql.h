// Anonymous PL/SQL blocks: the parsed form and the interpreter that runs it on the engine.
// Expressions and embedded SQL stay token ranges; at run time their PL/SQL variables become
// binds and the text goes through the same translation as any statement, so every built-in
// and server function works inside a block as it does in SQL.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include "platform/core/Variant.h"
#include "platform/db/oracle/Engine.h"
#include "platform/db/oracle/Lexer.h"

namespace db::oracle {

struct Expr {
    std::vector<Token> tokens;
    bool empty() const;
};

struct Stmt;
using Stmts = std::vector<Stmt>;
struct Block;

// A procedure or function declared in a block's declarations (or in another subprogram's).
struct Subprogram {
    struct Param {
        std::string name;
        bool in = true, out = false;
        std::string type;   // as declared: "NUMBER", "VARCHAR2", or "T.COL" for %TYPE
        bool typeOf = false;
        Expr defaultValue;
    };
    std::string name;
    bool function = false;
    std::vector<Param> params;
    std::string returns;    // a function's result type
    std::shared_ptr<Block> body;  // null: a forward declaration
};

struct Decl {
    std::string name;
    std::string type;        // NUMBER, VARCHAR2, DATE, BOOLEAN, EXCEPTION, CURSOR
    int length = 0;          // VARCHAR2(n)
    int scale = 0;           // NUMBER(p, s): s (length holds p)
    bool constant = false;
    bool notNull = false;
    Expr init;               // := or DEFAULT; the cursor's query for CURSOR
    std::string typeOf;      // "ORVEK_VEN.PEDIDO.CODIGO" for %TYPE
    int errorCode = 0;       // PRAGMA EXCEPTION_INIT
    std::vector<std::string> params;  // a cursor's parameters, by name
    std::shared_ptr<Subprogram> subprogram;  // PROCEDURE / FUNCTION
};

struct Handler {
    std::vector<std::string> names;  // NO_DATA_FOUND, OTHERS, a declared exception ...
    Stmts body;
};

struct Block {
    bool autonomous = false;  // PRAGMA AUTONOMOUS_TRANSACTION
    std::vector<Decl> decls;
    Stmts body;
    std::vector<Handler> handlers;
};

enum class StmtKind {
    Null, Assign, If, ForQuery, ForRange, While, Loop, Exit, Continue, Sql, SelectInto, Raise, RaiseApplicationError,
    Call, Commit, Rollback, SubBlock, Return, Savepoint, Open, Fetch, Close,
};

struct Stmt {
    StmtKind kind = StmtKind::Null;
    std::string target;                            // Assign: variable, record field or :BIND
    Expr expr;                                     // value, condition, low bound, query
    Expr expr2;                                    // high bound
    bool reverse = false;
    std::vector<std::pair<Expr, Stmts>> branches;  // IF/ELSIF (condition) and ELSE (empty)
    Stmts body;
    std::string var;                               // loop variable, exception name, cursor name, savepoint
    std::vector<std::string> into;                 // SELECT INTO targets
    std::vector<Expr> args;                        // call arguments
    std::string name;                              // routine called, upper case
    std::shared_ptr<Block> block;
    std::size_t offset = 0;                        // of its first token in the block's text
};

// The row a row trigger fires for: :NEW and :OLD (under the names REFERENCING gives them), and
// which statement fired it (INSERTING, UPDATING, DELETING).
struct TriggerRow {
    std::string trigger;                            // its name, for messages
    const std::vector<std::string>* columns = nullptr;  // null: a statement trigger
    std::vector<core::Variant>* oldRow = nullptr;   // UPDATE and DELETE
    std::vector<core::Variant>* newRow = nullptr;   // INSERT and UPDATE
    bool inserting = false, updating = false, deleting = false;
    bool before = false;                            // only a BEFORE row trigger may set :NEW
    const std::set<std::string>* setColumns = nullptr;  // UPDATING('COLUMN')
    std::string newName = "NEW", oldName = "OLD";
};

// Parses "DECLARE ... BEGIN ... EXCEPTION ... END;" (or from BEGIN); `tag` names the statement
// in errors. Constructs outside the supported subset raise ORA-03001 naming them.
std::shared_ptr<Block> ParseBlock(const std::vector<Token>& tokens, const std::string& tag);

// What Oracle's compiler refuses before a block runs, so its own handlers never see it: a
// table, sequence, package or procedure it names that does not exist (ORA-06550 with the line,
// the column and the cause).
void CheckBlock(Engine& engine, const Block& block, std::string_view sql);

// Runs MERGE INTO ... USING ... ON (...) WHEN [NOT] MATCHED ... row by row: the rows it changed.
std::int64_t RunMerge(Engine& engine, const std::vector<Token>& tokens, const std::string& tag, Binds& binds);

}  // namespace db::oracle
