// The system's print service (CUPS): its queues, whether each takes jobs, the papers it has,
// and handing it a finished PDF. Every answer comes from the scheduler the environment names
// (CUPS_SERVER, else the system's), asked anew on each call.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace print {

struct Paper {
    std::string name;   // the media name the queue knows it by ("iso_a4_210x297mm")
    std::string label;  // its short name ("A4"); the name when there is none
    double widthMm = 0, heightMm = 0;  // as held in portrait
    // The edges the printer cannot print on, as held in portrait.
    double marginLeftMm = 0, marginRightMm = 0, marginTopMm = 0, marginBottomMm = 0;
};

struct Queue {
    std::string name;
    bool accepting = true;  // false: the queue refuses new jobs
    bool stopped = false;   // the queue is disabled: jobs would wait and never print
    std::string message;    // the scheduler's word on its state, when it has one
    std::vector<Paper> papers;
    std::string defaultPaper;  // media name
    bool isDefault = false;
};

// The queues there are, the default one first; empty when no scheduler answers.
std::vector<Queue> Queues();
// The queue of this name; nullopt when there is none.
std::optional<Queue> FindQueue(const std::string& name);
// The paper of a queue by media name or short name (case ignored); null when it has none.
const Paper* FindPaper(const Queue& queue, const std::string& nameOrLabel);

struct QueueJob {
    std::string queue;
    std::string pdfFile;
    std::string title;
    int copies = 1;
    std::string paper;  // media name; empty: the queue's default
};
// Hands the file to the queue; returns the job id the scheduler gave it. Throws
// core::Exception with the scheduler's reason when the job was not accepted.
int SubmitPdf(const QueueJob& job);

}  // namespace print
