#include "support/CupsScheduler.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "support/RunTool.h"

extern char** environ;

namespace testsupport {

namespace {

namespace fs = std::filesystem;

constexpr const char* kCupsd = "/usr/sbin/cupsd";
// The PDF printer's own paper list (printer-driver-cups-pdf); a few common sizes without it.
constexpr const char* kPdfPrinterPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

std::map<std::string, std::string> PaperDimensions() {
    std::map<std::string, std::string> sizes{
        {"A4", "595 842"}, {"A3", "842 1191"}, {"A5", "420 595"}, {"Letter", "612 792"}, {"Legal", "612 1008"}};
    std::ifstream ppd(kPdfPrinterPpd);
    const std::regex line(R"re(^\*PaperDimension ([A-Za-z0-9.]+)(/[^:]*)?: "([0-9.]+ [0-9.]+)")re");
    for (std::string l; std::getline(ppd, l);) {
        std::smatch m;
        if (std::regex_search(l, m, line)) sizes[m[1]] = m[3];
    }
    return sizes;
}

// A PostScript-free PDF printer description: the job's PDF passes through the service's
// pdftopdf (copies, pages) into the file, on the papers given.
std::string PdfPpd(const std::vector<std::string>& papers, double marginPt) {
    const auto sizes = PaperDimensions();
    std::ostringstream o;
    o << "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
         "*LanguageEncoding: ISOLatin1\n*PCFileName: \"TESTPDF.PPD\"\n*Manufacturer: \"Test\"\n*Product: \"(PDF)\"\n"
         "*ModelName: \"Test PDF\"\n*ShortNickName: \"Test PDF\"\n*NickName: \"Test PDF\"\n*PSVersion: \"(3010.000) 0\"\n"
         "*LanguageLevel: \"3\"\n*ColorDevice: True\n*cupsManualCopies: True\n*DefaultColorSpace: RGB\n"
         "*FileSystem: False\n*Throughput: \"1\"\n*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
         "*cupsFilter2: \"application/vnd.cups-pdf application/pdf 0 -\"\n";
    const std::string def = papers.front();
    auto group = [&](const char* key, const char* open) {
        if (open) o << "*OpenUI *" << key << ": PickOne\n*OrderDependency: 10 AnySetup *" << key << "\n";
        o << "*Default" << key << ": " << def << "\n";
        for (const std::string& p : papers) {
            const std::string& d = sizes.at(p);
            const std::string w = d.substr(0, d.find(' ')), h = d.substr(d.find(' ') + 1);
            if (std::string(key) == "PaperDimension") o << "*PaperDimension " << p << "/" << p << ": \"" << d << "\"\n";
            else if (std::string(key) == "ImageableArea")
                o << "*ImageableArea " << p << "/" << p << ": \"" << marginPt << " " << marginPt << " " << std::stod(w) - marginPt << " "
                  << std::stod(h) - marginPt << "\"\n";
            else o << "*" << key << " " << p << "/" << p << ": \"<</PageSize[" << w << " " << h << "]>>setpagedevice\"\n";
        }
        if (open) o << "*CloseUI: *" << key << "\n";
    };
    group("PageSize", "x");
    group("PageRegion", "x");
    group("ImageableArea", nullptr);
    group("PaperDimension", nullptr);
    return o.str();
}

}  // namespace

CupsScheduler::CupsScheduler() {
    if (access(kCupsd, X_OK) != 0) {
        why_ = std::string("no print scheduler here (") + kCupsd + " is not installed: apt-get install cups)";
        return;
    }
    std::string pattern = (fs::temp_directory_path() / "corvanta-cups-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        why_ = "no temporary folder for the print scheduler";
        return;
    }
    folder_ = pattern;
    // The service's filters run as its own user: they read the spool below this folder.
    chmod(folder_.c_str(), 0755);
    for (const char* d : {"etc", "etc/ppd", "spool", "spool/tmp", "cache", "state", "log", "out"}) fs::create_directories(folder_ + "/" + d);
    for (const char* d : {"spool", "spool/tmp", "out"}) chmod((folder_ + "/" + d).c_str(), 01777);
    socket_ = folder_ + "/cups.sock";
    std::ofstream(folder_ + "/etc/cupsd.conf") << "Listen " << socket_ << "\nLogLevel warn\nWebInterface No\nBrowsing No\n"
        << "DefaultAuthType None\nMaxJobs 0\nPreserveJobFiles No\n"
        << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
        << "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
        << "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    std::ofstream(folder_ + "/etc/cups-files.conf") << "ServerRoot " << folder_ << "/etc\nRequestRoot " << folder_
        << "/spool\nTempDir " << folder_ << "/spool/tmp\nCacheDir " << folder_ << "/cache\nStateDir " << folder_
        << "/state\nErrorLog " << folder_ << "/log/error_log\nAccessLog " << folder_ << "/log/access_log\nPageLog "
        << folder_ << "/log/page_log\nFileDevice Yes\nSandboxing Relaxed\n";

    const std::string conf = folder_ + "/etc/cupsd.conf", files = folder_ + "/etc/cups-files.conf";
    const char* argv[] = {kCupsd, "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (folder_ + "/log/stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (folder_ + "/log/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int rc = posix_spawn(&pid_, kCupsd, &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        pid_ = -1;
        why_ = "the print scheduler could not be started";
        return;
    }
    if (const char* old = std::getenv("CUPS_SERVER")) {
        hadServer_ = true;
        oldServer_ = old;
    }
    setenv("CUPS_SERVER", socket_.c_str(), 1);
    cupsSetServer(socket_.c_str());
    // Bounded wait for the socket to answer: a scheduler that never comes up is reported.
    for (int i = 0; i < 200 && !ready_; ++i) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            break;
        }
        if (http_t* http = httpConnect2(socket_.c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 1000, nullptr)) {
            httpClose(http);
            ready_ = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!ready_) {
        std::ifstream err(folder_ + "/log/stderr");
        std::stringstream text;
        text << err.rdbuf();
        std::ifstream log(folder_ + "/log/error_log");
        text << log.rdbuf();
        why_ = "the print scheduler did not start here: " + text.str();
    }
}

CupsScheduler::~CupsScheduler() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    if (hadServer_) setenv("CUPS_SERVER", oldServer_.c_str(), 1);
    else unsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
    if (!folder_.empty()) {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
}

bool CupsScheduler::admin(const std::string& tool, const std::vector<std::string>& args) {
    std::vector<std::string> all{"-h", socket_};
    all.insert(all.end(), args.begin(), args.end());
    const ToolResult r = RunTool(tool, all);
    if (r.exitCode != 0) ADD_FAILURE() << tool << " failed: " << r.err;
    return r.exitCode == 0;
}

void CupsScheduler::AddPdfQueue(const std::string& name, const std::vector<std::string>& papers, bool systemDefault,
                               double marginPt) {
    const std::string ppd = folder_ + "/" + name + ".ppd";
    std::ofstream(ppd) << PdfPpd(papers, marginPt);
    admin("/usr/sbin/lpadmin", {"-p", name, "-E", "-v", "file://" + JobFile(name), "-P", ppd});
    if (systemDefault) admin("/usr/sbin/lpadmin", {"-d", name});
}

void CupsScheduler::Reject(const std::string& name) { admin("/usr/sbin/cupsreject", {name}); }
void CupsScheduler::Disable(const std::string& name) { admin("/usr/sbin/cupsdisable", {name}); }

std::string CupsScheduler::JobFile(const std::string& name) const { return folder_ + "/out/" + name + ".pdf"; }

bool CupsScheduler::WaitJob(const std::string& queue, int jobId) {
    for (int i = 0; i < 600; ++i) {
        cups_job_t* jobs = nullptr;
        const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
        ipp_jstate_t state = IPP_JSTATE_PENDING;
        bool found = false;
        for (int j = 0; j < n; ++j)
            if (jobs[j].id == jobId) {
                state = jobs[j].state;
                found = true;
            }
        cupsFreeJobs(n, jobs);
        if (!found) return false;
        if (state >= IPP_JSTATE_CANCELED) return state == IPP_JSTATE_COMPLETED;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

int CupsScheduler::JobCount(const std::string& queue) {
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
    cupsFreeJobs(n, jobs);
    return std::max(0, n);
}

int CupsScheduler::LastJob(const std::string& queue) {
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
    int last = 0;
    for (int j = 0; j < n; ++j) last = std::max(last, jobs[j].id);
    cupsFreeJobs(n, jobs);
    return last;
}

}  // namespace testsupport
