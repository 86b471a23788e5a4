// The "embedded" driver: SQLite with Oracle compatibility. Plain queries and DML run as SQLite
// statements over their cached translation; blocks, MERGE, DDL, COMMIT and the other session
// statements go through the engine.
#pragma once
#include "platform/db/SqliteDriver.h"
#include "platform/db/oracle/Engine.h"

namespace db::oracle {

class EmbeddedConnection : public SqliteConnection {
public:
    explicit EmbeddedConnection(const std::string& path, std::shared_ptr<Session> session = nullptr);
    ~EmbeddedConnection() override;

    std::string driverName() const override { return "embedded"; }
    std::string lockRowsClause() const override { return " FOR UPDATE"; }
    Engine& engine() { return *engine_; }
    Session& session() { return engine_->session(); }
    // Failures of the transaction statements read as Oracle's errors too.
    void begin() override;
    void commit() override;
    void rollback() override;
    // ORA-01013 for the statement or block running on this session.
    void cancel() override { engine_->cancel(); }

protected:
    std::unique_ptr<Statement> createStatement(const std::string& sql) override;

private:
    std::unique_ptr<Engine> engine_;
};

class EmbeddedDriver : public Driver {
public:
    std::string name() const override { return "embedded"; }
    // "DATABASE NAME" (or "PATH"): the file, or a name CreateDatabase gave; "USER NAME" becomes
    // the session's Oracle user (upper case).
    std::shared_ptr<Connection> connect(const ParamList& params) override;
};

// The embedded session behind a connection of this driver, or null for another driver's.
Session* EmbeddedSession(Connection& connection);

}  // namespace db::oracle
