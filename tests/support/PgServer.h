// A PostgreSQL server of the test's own: a cluster made in a temporary folder, started on a Unix
// socket in that folder (no port is opened), stopped and removed when the object goes. Run as
// root, the server runs as the unprivileged system user "postgres" (PostgreSQL refuses root).
// The ODBC driver's tests and benchmark reach it through Debian's psqlODBC driver.
#pragma once
#include <string>
#include <vector>

namespace testsupport {

class PgServer {
public:
    // Creates and starts the cluster; ok() tells whether it worked, problem() why not.
    PgServer();
    ~PgServer();
    PgServer(const PgServer&) = delete;
    PgServer& operator=(const PgServer&) = delete;

    bool ok() const { return running_; }
    const std::string& problem() const { return problem_; }

    // Stops the server at once (connections are cut), and starts it again.
    bool stop();
    bool start();
    // Stops every process of the server where it stands (SIGSTOP) and lets them go on
    // (SIGCONT): a server that takes connections and statements and never answers.
    bool freeze();
    bool thaw();

    // The folder holding the socket (libpq's "host"), the port and the database user.
    const std::string& folder() const { return folder_; }
    int port() const { return 5432; }
    static constexpr const char* kUser = "corvanta";
    static constexpr const char* kDatabase = "postgres";

    // psqlODBC comes as two libraries: the Unicode one (psqlodbcw) and the ANSI one
    // (psqlodbca), which hands the UTF-8 text of a UTF-8 database over as it is.
    enum class OdbcVariant { Unicode, Ansi };

    // An ODBC connection string naming psqlODBC's library by path (no odbcinst.ini needed),
    // bytea as a long binary, and with `statementRollback` a failed statement undoing only
    // itself, as on Oracle (psqlODBC does it with a savepoint around each statement).
    std::string odbcConnectionString(bool statementRollback = true, OdbcVariant variant = OdbcVariant::Unicode) const;
    // libpq's connection string for the same database.
    std::string libpqConnectionString() const;
    // The psqlODBC driver library, empty when odbc-postgresql is not installed.
    static std::string OdbcDriverPath(OdbcVariant variant = OdbcVariant::Unicode);

private:
    // Runs a server program as the server's user; its output goes to the folder's log.
    bool run(const std::vector<std::string>& argv);
    bool signalAll(int signal);
    std::string bin_;
    std::string folder_;
    std::string problem_;
    bool running_ = false;
};

}  // namespace testsupport
