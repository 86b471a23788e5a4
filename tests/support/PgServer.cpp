#include "support/PgServer.h"

#include <fcntl.h>
#include <glob.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace testsupport {

namespace {

std::vector<std::string> globbed(const char* pattern) {
    std::vector<std::string> out;
    glob_t g{};
    if (glob(pattern, 0, nullptr, &g) == 0)
        for (size_t i = 0; i < g.gl_pathc; ++i) out.emplace_back(g.gl_pathv[i]);
    globfree(&g);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

std::string PgServer::OdbcDriverPath(OdbcVariant variant) {
    auto found = globbed(variant == OdbcVariant::Ansi ? "/usr/lib/*/odbc/psqlodbca.so" : "/usr/lib/*/odbc/psqlodbcw.so");
    return found.empty() ? "" : found.back();
}

PgServer::PgServer() {
    auto initdb = globbed("/usr/lib/postgresql/*/bin/initdb");
    if (initdb.empty()) {
        problem_ = "PostgreSQL is not installed (Debian package postgresql)";
        return;
    }
    if (OdbcDriverPath().empty()) {
        problem_ = "psqlODBC is not installed (Debian package odbc-postgresql)";
        return;
    }
    bin_ = std::filesystem::path(initdb.back()).parent_path().string();
    std::string pattern = (std::filesystem::temp_directory_path() / "corvanta-pg-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        problem_ = "no temporary folder for the cluster";
        return;
    }
    folder_ = pattern;
    if (geteuid() == 0) {
        const passwd* pw = getpwnam("postgres");
        if (!pw) {
            problem_ = "running as root without the system user postgres to run the server";
            return;
        }
        if (chown(folder_.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
            problem_ = "the cluster's folder cannot be given to the user postgres";
            return;
        }
    }
    if (!run({bin_ + "/initdb", "-D", folder_ + "/data", "-U", kUser, "-A", "trust", "-E", "UTF8", "--no-locale", "--no-sync"})) {
        problem_ = "initdb failed (see " + folder_ + "/server.log)";
        return;
    }
    start();
}

PgServer::~PgServer() {
    if (running_) {
        thaw();  // a frozen server would never stop
        stop();
    }
    if (folder_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

bool PgServer::start() {
    // Only the Unix socket in our folder: no port is opened to anyone.
    const std::string options = "-k " + folder_ + " -c listen_addresses= -p " + std::to_string(port()) +
                                " -c fsync=off -c max_connections=40";
    running_ = run({bin_ + "/pg_ctl", "-D", folder_ + "/data", "-o", options, "-l", folder_ + "/server.log", "-w", "-t", "60", "start"});
    if (!running_) problem_ = "the server did not start (see " + folder_ + "/server.log)";
    return running_;
}

bool PgServer::stop() {
    bool stopped = run({bin_ + "/pg_ctl", "-D", folder_ + "/data", "-m", "immediate", "-w", "stop"});
    running_ = false;
    return stopped;
}

bool PgServer::signalAll(int signal) {
    // The postmaster's process number heads its pid file; the backends are its children.
    std::ifstream pidFile(folder_ + "/data/postmaster.pid");
    pid_t postmaster = 0;
    if (!(pidFile >> postmaster) || postmaster <= 0) return false;
    std::vector<pid_t> pids{postmaster};
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        if (rest >> state >> parent && parent == postmaster) pids.push_back(std::stoi(name));
    }
    bool ok = true;
    for (pid_t pid : pids) ok = kill(pid, signal) == 0 && ok;
    return ok;
}

bool PgServer::freeze() { return signalAll(SIGSTOP); }

bool PgServer::thaw() { return signalAll(SIGCONT); }

bool PgServer::run(const std::vector<std::string>& argv) {
    uid_t uid = 0;
    gid_t gid = 0;
    const bool drop = geteuid() == 0;
    if (drop) {
        const passwd* pw = getpwnam("postgres");
        if (!pw) return false;
        uid = pw->pw_uid;
        gid = pw->pw_gid;
    }
    const std::string log = folder_ + "/run.log";
    // Everything the child needs is made before the fork: it only calls what is safe there.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        int null = open("/dev/null", O_RDONLY);
        if (null >= 0) dup2(null, 0);
        if (fd >= 0) {
            if (drop && fchown(fd, uid, gid) != 0) _exit(126);
            dup2(fd, 1);
            dup2(fd, 2);
        }
        if (drop && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)) _exit(126);
        if (chdir(folder_.c_str()) != 0) _exit(126);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string PgServer::odbcConnectionString(bool statementRollback, OdbcVariant variant) const {
    return "Driver=" + OdbcDriverPath(variant) + ";Servername=" + folder_ + ";Port=" + std::to_string(port()) +
           ";Database=" + kDatabase + ";UID=" + kUser +
           ";Protocol=7.4-" + (statementRollback ? "2" : "1") + ";ByteaAsLongVarBinary=1;UseServerSidePrepare=1;TextAsLongVarchar=1;UseDeclareFetch=0";
}

std::string PgServer::libpqConnectionString() const {
    return "host=" + folder_ + " port=" + std::to_string(port()) + " dbname=" + kDatabase + " user=" + kUser;
}

}  // namespace testsupport
