// oracle-run: try statements against the embedded database the way a DBA would.
//
//   oracle-run [--demo | --new FILE | --db FILE] [--user NAME] [--now "YYYY-MM-DD HH:MM:SS"]
//              [--pedidos N] [--autocommit] [--dono] [SCRIPT ...]
//
// --pedidos N fills the database with N generated orders and about five items each (a year of
// orders before the server date, for load tests and benchmarks) before the scripts run.
// --demo (the default) builds a fresh in-memory demo database, --new FILE builds one into FILE,
// --db FILE opens an existing one. --user sets the session's Oracle user (on a file opened with
// --db, its password comes from CORVANTA_SENHA, as the host takes it; --dono opens it as the
// file's owner instead, who administers its users), --now fixes the server
// clock. Scripts are read in order, standard input when none is given. The exit status
// is 1 when any statement failed. Ctrl+C cancels the running statement (ORA-01013) and leaves
// out the rest (exit status 130); a second Ctrl+C ends the program at once.
//
// Transactions are as in SQL*Plus: what the statements change stays uncommitted until COMMIT
// (ROLLBACK and ROLLBACK TO SAVEPOINT undo it), DDL commits first, and at the end of the
// input the open transaction is committed; after Ctrl+C it is rolled back. --autocommit
// commits each statement by itself.
#include <atomic>
#include <filesystem>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"
#include "platform/db/SqliteDriver.h"
#include "server/Database.h"
#include "server/GeradorPedidos.h"
#include "server/Runner.h"

namespace {

db::oracle::Engine* gRunning = nullptr;
std::atomic<bool> gInterrupted{false};

extern "C" void onInterrupt(int) {
    if (gInterrupted.exchange(true)) std::_Exit(130);
    if (gRunning) gRunning->cancel();
}

int usage() {
    std::cerr << "usage: oracle-run [--demo | --new FILE | --db FILE] [--user NAME] [--now \"YYYY-MM-DD HH:MM:SS\"] [--pedidos N]\n"
                 "                  [--autocommit] [--dono] [SCRIPT ...]\n"
                 "Statements run in a transaction until COMMIT or ROLLBACK; DDL commits first. At the end of the\n"
                 "input the open transaction is committed (rolled back after Ctrl+C). --autocommit commits each\n"
                 "statement by itself.\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string newFile, openFile, user = "ORVEK", now;
    long long pedidos = 0;
    bool autocommit = false, owner = false;
    std::vector<std::string> scripts;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--demo") continue;
        if (a == "--autocommit") { autocommit = true; continue; }
        if (a == "--dono") { owner = true; continue; }
        if (a == "--new") newFile = value();
        else if (a == "--db") openFile = value();
        else if (a == "--user") user = value();
        else if (a == "--now") now = value();
        else if (a == "--pedidos") {
            const std::string n = value();
            char* end = nullptr;
            pedidos = std::strtoll(n.c_str(), &end, 10);
            if (n.empty() || *end || pedidos < 0) return usage();
        }
        else if (a == "--help" || a == "-h") return usage();
        else if (!a.empty() && a[0] == '-') return usage();
        else scripts.push_back(a);
    }
    try {
        if (!now.empty()) {
            core::DateTime at;
            if (!db::ParseIsoDateTime(now, at)) {
                std::cerr << "oracle-run: --now wants \"YYYY-MM-DD HH:MM:SS\"\n";
                return 2;
            }
            core::SetClock(std::make_shared<core::FixedClock>(at));
        }
        std::shared_ptr<server::Database> database;
        std::shared_ptr<db::oracle::EmbeddedConnection> session;
        if (!openFile.empty()) {
            // --db opens a database that exists; --new is the way to make one.
            std::error_code ec;
            if (!std::filesystem::exists(openFile, ec)) {
                std::cerr << "oracle-run: no database at " << openFile << " (--new FILE creates one)\n";
                return 2;
            }
            if (std::filesystem::is_regular_file(openFile, ec) && std::filesystem::file_size(openFile, ec) == 0) {
                std::cerr << "oracle-run: " << openFile << " is empty (0 bytes), not a database (--new FILE creates one)\n";
                return 2;
            }
            server::InstallPackages();
            const char* senha = std::getenv("CORVANTA_SENHA");
            db::ParamList params{{"DATABASE NAME", openFile}};
            if (!owner) params.insert(params.end(), {{"USER NAME", user}, {"PASSWORD", senha ? senha : ""}});
            auto c = db::FindDriver("embedded")->connect(params);
            session = std::dynamic_pointer_cast<db::oracle::EmbeddedConnection>(c);
        } else {
            server::DatabaseOptions o;
            o.path = newFile;
            database = server::Database::Create(o);
            session = database->connect(user);
        }
        int failures = 0;
        gRunning = &session->engine();
        std::signal(SIGINT, onInterrupt);
        if (scripts.empty()) {
            std::stringstream in;
            in << std::cin.rdbuf();
            failures += server::RunScript(session->engine(), in.str(), std::cout, &gInterrupted, !autocommit);
        }
        for (const auto& path : scripts) {
            std::ifstream f(path);
            if (!f) {
                std::cerr << "oracle-run: cannot read " << path << "\n";
                return 2;
            }
            std::stringstream in;
            in << f.rdbuf();
            failures += server::RunScript(session->engine(), in.str(), std::cout, &gInterrupted, !autocommit);
        }
        std::signal(SIGINT, SIG_DFL);
        gRunning = nullptr;
        if (gInterrupted.load()) session->engine().rollback();
        else session->engine().commit();
        session.reset();
        if (gInterrupted.load()) return 130;
        return failures ? 1 : 0;
    } catch (const std::exception& e) {
        std::cerr << "oracle-run: " << e.what() << "\n";
        return 1;
    }
}
