// Sessions and named databases (the original's TSession and TDatabase). Queries name their
// database ("Data_Base", matched without regard to case) and run on its connection. A database
// connects by itself from its parameters (running AfterConnect), or adopts a connection handle
// that someone else opened (the host's session) and later releases it without closing it.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include "platform/db/Driver.h"
#include "platform/db/Lines.h"
#include "platform/db/ModuleSession.h"

namespace db {

class Database;
class DataSet;
class Params;

class Session {
public:
    explicit Session(std::string name);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The process's session, named "Default".
    static Session& Default();

    const std::string& Name() const { return name_; }
    // The first database of this session with that name, without regard to case.
    Database* FindDatabase(std::string_view databaseName) const;
    Database& DatabaseByName(std::string_view databaseName) const;  // raises when absent
    int DatabaseCount() const { return static_cast<int>(databases_.size()); }
    Database& Databases(int index) const { return *databases_.at(index); }

    // A named configuration (the original's alias): a driver and its parameters. A database
    // whose AliasName names it connects with these parameters after its own.
    void AddAlias(std::string name, std::string driverName, ParamList params);
    bool HasAlias(std::string_view name) const;

private:
    friend class Database;
    struct Alias {
        std::string name;
        std::string driver;
        ParamList params;
    };
    const Alias* findAlias(std::string_view name) const;

    std::string name_;
    std::vector<Database*> databases_;
    std::vector<Alias> aliases_;
};

class Database {
public:
    // Without a session, the calling module's (ModuleSession.h).
    explicit Database(std::string databaseName = "", Session& session = ModuleSession());
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    std::string DatabaseName;
    std::string AliasName;
    std::string DriverName;  // else the alias's, else the parameter "DRIVER NAME", else the default
    Lines Params;            // NAME=VALUE lines; a lookup finds the first match

    std::function<void(Database&)> BeforeConnect;
    // Runs when the database connects by itself from its parameters, never when it adopts a
    // handle. An exception here fails the connection.
    std::function<void(Database&)> AfterConnect;
    std::function<void(Database&)> BeforeDisconnect;
    std::function<void(Database&)> AfterDisconnect;

    Session& GetSession() const { return session_; }

    void Open();
    // Closes every dataset open on this database, then drops the connection; an adopted one is
    // only released, so its owner keeps it open.
    void Close();
    bool Connected() const { return connection_ != nullptr; }
    void SetConnected(bool connected) { connected ? Open() : Close(); }

    // The connection (the original's Handle). SetHandle closes the database first, then adopts
    // `handle` (none: stays closed). A handle made by another session is refused with
    // "Database handle owned by a different session".
    std::shared_ptr<Connection> Handle() const { return connection_; }
    void SetHandle(std::shared_ptr<Connection> handle);
    bool HandleShared() const { return adopted_; }

    // Outside a transaction every statement commits on its own.
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    // Runs one statement with optional parameters; returns the rows it changed.
    std::int64_t Execute(const std::string& sql, const db::Params* params = nullptr);
    // Applies the cached updates of `dataSets` in one transaction and confirms them after the
    // commit; on failure rolls back, leaves them pending and raises.
    void ApplyUpdates(const std::vector<DataSet*>& dataSets);

    void CloseDataSets();
    int DataSetCount() const { return static_cast<int>(dataSets_.size()); }
    DataSet& DataSets(int index) const { return *dataSets_.at(index); }

    // Datasets open on this database register themselves so Close can close them.
    void RegisterDataSet(DataSet* dataSet);
    void UnregisterDataSet(DataSet* dataSet);

private:
    ParamList connectParams(std::string& driverName) const;
    [[noreturn]] void error(const std::string& message) const;

    Session& session_;
    std::shared_ptr<Connection> connection_;
    bool adopted_ = false;
    std::vector<DataSet*> dataSets_;
};

}  // namespace db
