// A print scheduler of the test's own: Debian's cupsd started in a temporary folder with its own
// configuration, listening on a socket there, with PDF queues whose jobs land as PDF files in
// that folder; stopped, and the folder removed, when the object goes. While it lives, this
// process and the programs it starts print to it (CUPS_SERVER).
//
//     testsupport::CupsScheduler cups;
//     if (!cups.Ready()) GTEST_SKIP() << cups.Why();
//     cups.AddPdfQueue("PDF", {"A4", "A3"});
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

class CupsScheduler {
public:
    CupsScheduler();
    ~CupsScheduler();
    CupsScheduler(const CupsScheduler&) = delete;
    CupsScheduler& operator=(const CupsScheduler&) = delete;

    // False when no scheduler could be started here; Why() says what was missing.
    bool Ready() const { return ready_; }
    const std::string& Why() const { return why_; }

    // A PDF queue with these papers (short names of the PDF printer's list: "A4", "A3",
    // "Letter"...), the first its default paper; each job's PDF goes to JobFile(name). The
    // papers' printable area leaves `marginPt` points unprinted on every side.
    void AddPdfQueue(const std::string& name, const std::vector<std::string>& papers, bool systemDefault = false,
                     double marginPt = 0);
    void Reject(const std::string& name);   // cupsreject
    void Disable(const std::string& name);  // cupsdisable
    // The PDF of the queue's last job.
    std::string JobFile(const std::string& name) const;
    // Waits until the job has ended; true when it completed (its PDF is then in JobFile).
    bool WaitJob(const std::string& queue, int jobId);
    // How many jobs the scheduler took on the queue, ended or not.
    int JobCount(const std::string& queue);
    // The id of the queue's latest job; 0 when it took none.
    int LastJob(const std::string& queue);

    const std::string& Folder() const { return folder_; }

private:
    bool admin(const std::string& tool, const std::vector<std::string>& args);
    std::string folder_;
    std::string socket_;
    std::string oldServer_;
    bool hadServer_ = false;
    pid_t pid_ = -1;
    bool ready_ = false;
    std::string why_;
};

}  // namespace testsupport
