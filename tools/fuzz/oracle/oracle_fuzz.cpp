// libFuzzer target for the embedded engine: any bytes as a statement, a block or a script.
// Built outside the normal build by tools/fuzz/run.sh (clang, ASan, UBSan).
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include "platform/core/Exceptions.h"
#include "platform/db/SqlText.h"
#include "platform/db/oracle/EmbeddedDriver.h"
#include "platform/db/oracle/Script.h"

namespace {

const char* const kFirstRow = "INSERT INTO ORVEK_VEN.T VALUES (1, 'um', 1.5, 'A', SYSDATE)";
const char* const kSecondRow = "INSERT INTO ORVEK_VEN.T VALUES (2, 'dois', 2.25, 'B', NULL)";

db::oracle::EmbeddedConnection& connection() {
    static auto* c = [] {
        auto* conn = new db::oracle::EmbeddedConnection(":memory:");
        auto& e = conn->engine();
        e.run("CREATE TABLE ORVEK_VEN.T (ID NUMBER(10) PRIMARY KEY, NOME VARCHAR2(10), VALOR NUMBER(15,2), SIGLA CHAR(3), D DATE)");
        e.run("CREATE SEQUENCE ORVEK_VEN.SQ_T START WITH 1");
        e.run(kFirstRow);
        e.run(kSecondRow);
        // A log without a primary key, for autonomous transactions.
        e.run("CREATE TABLE ORVEK_VEN.L (QUANDO DATE, TEXTO VARCHAR2(100), V NUMBER)");
        return conn;
    }();
    return *c;
}

// An ordinary user's session on a database of its own: the catalog's protection and the
// statements it refuses.
db::oracle::EmbeddedConnection& ordinary() {
    static auto* c = [] {
        auto* conn = new db::oracle::EmbeddedConnection(":memory:");
        auto& e = conn->engine();
        e.run("CREATE TABLE ORVEK_VEN.T (ID NUMBER(10) PRIMARY KEY, NOME VARCHAR2(10), VALOR NUMBER(15,2), SIGLA CHAR(3), D DATE)");
        e.run(kFirstRow);
        e.session().user = "VENDAS";
        e.protectCatalog();
        return conn;
    }();
    return *c;
}

void ResetRows(db::oracle::Engine& engine, std::initializer_list<const char*> statements) {
    for (const char* sql : statements) {
        try {
            engine.run(sql);
        } catch (const core::DatabaseError&) {
        }
    }
    if (engine.inTransaction()) engine.commit();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    auto& engine = connection().engine();
    engine.session().clock = nullptr;
    try {
        db::oracle::Binds binds{{"A", core::Variant(1)}, {"B", core::Variant(std::string("x"))}};
        engine.run(text, binds);
    } catch (const core::DatabaseError&) {
    }
    // The data layer's bind scan and a prepared statement with every bind given (quoted names too).
    const db::ParsedSql parsed = db::ParseSqlParams(text);
    try {
        auto statement = connection().prepare(text);
        for (const std::string& name : parsed.names) statement->bind(name, core::Variant(1));
        statement->execute();
        while (statement->next()) {
        }
    } catch (const core::Exception&) {
    }
    // As a script of a few statements: a trigger made by one fires in the next ones.
    try {
        auto statements = db::oracle::SplitScript(text);
        if (statements.size() > 1 && statements.size() <= 8)
            for (const auto& st : statements) {
                try {
                    engine.run(st.text);
                } catch (const core::DatabaseError&) {
                }
            }
    } catch (const core::DatabaseError&) {
    }
    if (engine.inTransaction()) engine.rollback();
    // Each input starts without the triggers and stored routines an earlier one made.
    for (const char* table : {"ORA_TRIGGER", "ORA_ROUTINE"}) {
        try {
            engine.catalogRun(std::string("DELETE FROM ") + table, {});
        } catch (const core::DatabaseError&) {
        }
    }
    engine.forgetTriggers();
    // ... and with the rows the sessions began with: an input that copies the table into itself
    // and commits would otherwise double it for every later one, until each takes seconds.
    ResetRows(engine, {"DELETE FROM ORVEK_VEN.T", kFirstRow, kSecondRow, "DELETE FROM ORVEK_VEN.L"});
    auto& user = ordinary().engine();
    try {
        db::oracle::Binds binds{{"A", core::Variant(1)}};
        user.run(text, binds);
    } catch (const core::DatabaseError&) {
    }
    if (user.inTransaction()) user.rollback();
    ResetRows(user, {"DELETE FROM ORVEK_VEN.T", kFirstRow});
    return 0;
}
