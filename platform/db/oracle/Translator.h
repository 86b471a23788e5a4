// Rewrites one Oracle statement into the SQLite text that does the same on the embedded
// database: schema-qualified names become the one file's table names ("ORVEK_VEN.PEDIDO" is
// stored as ORVEK_VEN__PEDIDO, so a transaction across schemas stays atomic), sequences,
// SYSDATE, USER, UID, ROWNUM limits, Oracle's NULL ordering, DELETE without FROM, '' as NULL,
// || on NULL, exact division, long-number literals, (+) outer joins, GROUP BY ROLLUP and CUBE,
// LISTAGG, TRIM ... FROM, text converted into NUMBER and DATE columns by NLS, package functions
// and pipelined TABLE(...) calls. The
// translation works on tokens only; what it cannot translate faithfully raises ORA-03001 naming
// the construct and the statement's program tag.
#pragma once
#include <string>
#include <string_view>
#include <vector>
#include "platform/core/Exceptions.h"
#include "platform/db/oracle/Lexer.h"

namespace db::oracle {

enum class RoutineKind { None, Function, Procedure, Pipelined };

// What a dotted name means on the server; the translator asks before treating it as a table.
class Catalog {
public:
    virtual ~Catalog() = default;
    // `qualified` is upper case, dot-separated: "ORVEK.PKG_ORVEK.GET_EMPRESA", "ORVEK.SO_NUMERO".
    virtual RoutineKind routineKind(const std::string& qualified) const = 0;
    // Declared type of a stored table's column ("NUMBER(15,2)", "DATE"), empty when unknown:
    // a text bound into a NUMBER or DATE column converts by the session's NLS, as in Oracle.
    virtual std::string columnType(const std::string& storedTable, const std::string& column) const {
        (void)storedTable;
        (void)column;
        return {};
    }
    // The declared result type of a server function called by its stored name
    // ("ORVEK_VEN__PKG_ITEM_PRECO__CALCULA_FATOR"): "NUMBER", "VARCHAR2", "DATE"; empty when
    // unknown.
    virtual std::string routineReturnType(const std::string& storedName) const {
        (void)storedName;
        return {};
    }
    // The column of a stored table that is its row id, which SQLite numbers itself when it is
    // given NULL; empty when there is none or it is unknown.
    virtual std::string rowidKey(const std::string& storedTable) const {
        (void)storedTable;
        return {};
    }
    // The columns of a stored table in their order, empty when unknown.
    virtual std::vector<std::string> columns(const std::string& storedTable) const {
        (void)storedTable;
        return {};
    }
    // The qualified name of the stored function a bare name calls ("F" -> "ORVEK_VEN.F"), empty
    // when there is none.
    virtual std::string storedFunction(const std::string& bareName) const {
        (void)bareName;
        return {};
    }
    // The schema of the session's user, where a table named without a schema is created and
    // looked for first (then among the names every session sees); empty for the file owner's
    // session, whose unqualified tables are those every session sees.
    virtual std::string userSchema() const { return {}; }
};

enum class StatementKind {
    Query,           // SELECT / WITH
    Dml,             // INSERT / UPDATE / DELETE
    Merge,           // MERGE (run by the interpreter)
    Block,           // anonymous PL/SQL block
    Ddl,             // CREATE TABLE / VIEW / INDEX, DROP ...
    CreateSequence,
    AlterSession,    // ALTER SESSION SET NLS_...
    Commit,
    Rollback,        // also ROLLBACK TO [SAVEPOINT] name
    Savepoint,
    User,            // CREATE USER, ALTER USER, DROP USER
    SetRole,
};

struct Translation {
    StatementKind kind = StatementKind::Query;
    std::string verb;           // the first word, upper case
    std::string tag;            // program tag, "PRG# 0263"
    std::string sql;            // SQLite text (Query, Dml, Ddl)
    // Top-level select-list items that yield a date (SYSDATE, TO_DATE(...) ...): SQLite cannot
    // tell a date from a number in an expression column, the translation can.
    std::vector<bool> dateColumns;
    // Per result column, also through SELECT * FROM (...): 'D' date, 'N' number, 'S' text, 0
    // unknown; and the bind a column selects alone (its type is the bound value's).
    std::vector<char> columnKinds;
    std::vector<std::string> columnBinds;
    // SELECT ... FOR UPDATE: how long the statement waits for the write lock, in seconds (0
    // NOWAIT); kLockWaitSetting: the session's lock wait; kNoLock: no FOR UPDATE.
    static constexpr int kNoLock = -2;
    static constexpr int kLockWaitSetting = -1;
    int lockWait = kNoLock;
    bool lockWaitGiven = false;  // WAIT n (ORA-30006 when it runs out)
};

bool IsSchema(std::string_view upperName);
// "ORVEK_VEN", "PEDIDO" -> "ORVEK_VEN__PEDIDO"
std::string StoredName(std::string_view schema, std::string_view object);
// "ORVEK_VEN.PKG_PEDIDO.VALIDAR_PEDIDO" -> "ORVEK_VEN__PKG_PEDIDO__VALIDAR_PEDIDO"
std::string StoredRoutineName(std::string_view qualified);

// ORA-03001 "unimplemented feature: <construct> in <tag>".
core::DatabaseError Unsupported(std::string_view construct, std::string_view tag);

Translation Translate(std::string_view oracleSql, const Catalog& catalog);
StatementKind Classify(const std::vector<Token>& tokens, std::string* verb = nullptr);

// Token helpers shared with the PL/SQL parser.
std::size_t NextSig(const std::vector<Token>& t, std::size_t i);
std::size_t PrevSig(const std::vector<Token>& t, std::size_t i);  // npos when none
std::size_t MatchClose(const std::vector<Token>& t, std::size_t open);  // throws on imbalance

}  // namespace db::oracle
