// The compile check of an anonymous block: the objects it names must exist before it runs.
#include <sqlite3.h>
#include <cmath>
#include <functional>
#include <set>
#include "platform/db/oracle/Functions.h"
#include "platform/db/oracle/OraError.h"
#include "platform/db/oracle/PlSql.h"
#include "platform/db/oracle/StoredRoutines.h"

namespace db::oracle {

// ---- compiling a block: the objects it names must exist before it runs -------------------

namespace {

class BlockChecker {
public:
    BlockChecker(Engine& engine, std::string_view sql) : engine_(engine), sql_(sql) {}

    void check(const Block& b) {
        // The block's local procedures and functions are names its statements may call.
        std::vector<std::string> added;
        for (const auto& d : b.decls)
            if (d.subprogram && locals_.insert(d.name).second) added.push_back(d.name);
        for (const auto& d : b.decls) {
            expr(d.init);
            if (!d.subprogram) continue;
            for (const auto& p : d.subprogram->params) {
                expr(p.defaultValue);
                if (locals_.insert(p.name).second) added.push_back(p.name);
            }
            if (d.subprogram->body) check(*d.subprogram->body);
        }
        stmts(b.body);
        for (const auto& h : b.handlers) stmts(h.body);
        for (const auto& n : added) locals_.erase(n);
    }

private:
    void stmts(const Stmts& list) {
        for (const auto& s : list) stmt(s);
    }

    void stmt(const Stmt& s) {
        expr(s.expr);
        expr(s.expr2);
        for (const auto& [cond, body] : s.branches) {
            expr(cond);
            stmts(body);
        }
        stmts(s.body);
        for (const auto& a : s.args) expr(a);
        if (s.block) check(*s.block);
        if (s.kind == StmtKind::Call && s.name.rfind("DBMS_OUTPUT.", 0) != 0 && !locals_.count(s.name) && !Routines::Instance().find(s.name) &&
            !engine_.storedRoutine(s.name))
            fail(s.offset, "PLS-00201: identifier '" + s.name + "' must be declared");
    }

    void expr(const Expr& e) {
        const auto& t = e.tokens;
        for (std::size_t i = 0; i < t.size(); ++i) {
            if (t[i].kind != TokenKind::Word || !IsSchema(t[i].name())) continue;
            std::size_t p = PrevSig(t, i);
            if (p != std::string::npos && t[p].isSymbol(".")) continue;
            std::vector<std::string> parts{t[i].name()};
            std::size_t j = i;
            while (j + 2 < t.size() && t[j + 1].isSymbol(".") && (t[j + 2].kind == TokenKind::Word || t[j + 2].kind == TokenKind::Quoted)) {
                j += 2;
                parts.push_back(t[j].name());
            }
            std::size_t at = t[i].offset;
            i = j;
            if (parts.size() < 2) continue;
            const auto& routines = Routines::Instance();
            if (parts.size() >= 3 && routines.routineKind(parts[0] + "." + parts[1] + "." + parts[2]) != RoutineKind::None) continue;
            if (routines.routineKind(parts[0] + "." + parts[1]) != RoutineKind::None) continue;
            if (engine_.storedRoutine(parts[0] + "." + parts[1])) continue;
            std::string qualified = parts[0] + "." + parts[1];
            if (parts.size() >= 3 && (parts[2] == "NEXTVAL" || parts[2] == "CURRVAL")) {
                if (!exists("SELECT 1 FROM ORA_SEQUENCE WHERE NAME = :N", StoredName(parts[0], parts[1])))
                    fail(at, "PL/SQL: ORA-02289: sequence does not exist");
                continue;
            }
            if (parts[1].rfind("PKG", 0) == 0) {
                fail(at, "PLS-00201: identifier '" + qualified + (parts.size() >= 3 ? "." + parts[2] : "") + "' must be declared");
            }
            if (!exists("SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND name = :N"
                        " UNION ALL SELECT 1 FROM sqlite_temp_master WHERE type = 'table' AND name = :N",
                        StoredName(parts[0], parts[1])))
                fail(at, "PL/SQL: ORA-00942: table or view does not exist");
        }
    }

    bool exists(const char* sql, const std::string& name) {
        Binds b{{"N", name}};
        return !engine_.run(sql, b).rows.empty();
    }

    // ORA-06550 at the line and column of the name, as the compiler reports it.
    [[noreturn]] void fail(std::size_t offset, const std::string& cause) {
        int line = 1, column = 1;
        for (std::size_t k = 0; k < offset && k < sql_.size(); ++k) {
            if (sql_[k] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        throw OraError(6550, "line " + std::to_string(line) + ", column " + std::to_string(column) + ":\n" + cause);
    }

    Engine& engine_;
    std::string_view sql_;
    std::set<std::string> locals_;
};

}  // namespace

void CheckBlock(Engine& engine, const Block& block, std::string_view sql) { BlockChecker(engine, sql).check(block); }

}  // namespace db::oracle
