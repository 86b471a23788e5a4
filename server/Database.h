// Builds the embedded database: the DDL of every schema, the engine's catalog (sequences,
// users, the application role), the server packages and, when asked, the demo data. One call
// serves the host's demo and every test.
//
// Growing it: tables, views and sequences go into server/sql/<SCHEMA>/*.sql (schemas run in
// a fixed order, files by name), demo rows into server/sql/demo/NN_*.sql, and server packages
// into C++ routines registered from InstallPackages (server/Packages.h).
#pragma once
#include <map>
#include <memory>
#include <string>
#include "platform/db/Driver.h"
#include "platform/db/oracle/EmbeddedDriver.h"
#include "server/Packages.h"

namespace server {

struct DatabaseOptions {
    // The file to build (an existing one is replaced). Empty: in memory, a private file on the
    // RAM-backed /dev/shm that goes away with the Database object.
    std::string path;
    bool demoData = true;
    // Password of the application role ORVEK_USER (SET ROLE ... IDENTIFIED BY): a setting of the
    // installation. Empty: the role asks for none.
    std::string rolePassword;
    // Database users and their passwords (user -> password), settings too; a user missing from
    // the database is created. With demo data every demo user has a password (the README names
    // them), which an entry here replaces. A user without a password cannot log on.
    std::map<std::string, std::string> userPasswords;
};

class Database {
public:
    // Builds a fresh database. Throws core::DatabaseError when a script fails, naming it.
    static std::shared_ptr<Database> Create(const DatabaseOptions& options = {});
    ~Database();

    // "DATABASE NAME" for the embedded driver; an in-memory database lives as long as this object.
    // Sessions should be closed before it goes.
    const std::string& name() const { return name_; }
    // Connection parameters for a session of `user`. Without a password: the one this object
    // gave the user when it built the database, if any.
    db::ParamList params(const std::string& user = "ORVEK", const std::string& password = "") const;
    // A new session of `user` (password as for params). Throws ORA-01017 when refused.
    std::shared_ptr<db::oracle::EmbeddedConnection> connect(const std::string& user = "ORVEK", const std::string& password = "") const;

private:
    Database() = default;
    std::string name_;
    bool temporary_ = false;
    std::map<std::string, std::string> passwords_;  // upper-case user -> password, as built
};

}  // namespace server
