#include "platform/print/PrintQueue.h"

#include <cups/cups.h>
#include <cups/pwg.h>
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "platform/core/Exceptions.h"

namespace print {

namespace {

std::string Option(const cups_dest_t* dest, const char* name) {
    const char* v = cupsGetOption(name, dest->num_options, dest->options);
    return v ? v : "";
}

Queue Describe(cups_dest_t* dest) {
    Queue q;
    q.name = dest->name;
    q.isDefault = dest->is_default != 0;
    q.accepting = Option(dest, "printer-is-accepting-jobs") != "false";
    q.stopped = Option(dest, "printer-state") == "5";
    q.message = Option(dest, "printer-state-message");
    cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    if (!info) return q;
    const int n = cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT);
    for (int i = 0; i < n; ++i) {
        cups_size_t size;
        if (!cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, dest, info, i, CUPS_MEDIA_FLAGS_DEFAULT, &size)) continue;
        // The ranges of custom sizes are no paper to choose.
        if (std::strncmp(size.media, "custom_", 7) == 0) continue;
        Paper p;
        p.name = size.media;
        // The short name is the standard size's ("A4"), whatever the queue calls its media.
        const pwg_media_t* pwg = pwgMediaForSize(size.width, size.length);
        p.label = pwg && pwg->ppd ? pwg->ppd : size.media;
        p.widthMm = size.width / 100.0;
        p.heightMm = size.length / 100.0;
        p.marginLeftMm = size.left / 100.0;
        p.marginRightMm = size.right / 100.0;
        p.marginTopMm = size.top / 100.0;
        p.marginBottomMm = size.bottom / 100.0;
        if (p.widthMm > p.heightMm) {
            std::swap(p.widthMm, p.heightMm);
            // Turned to portrait: the left edge goes to the top.
            const double left = p.marginLeftMm;
            p.marginLeftMm = p.marginBottomMm;
            p.marginBottomMm = p.marginRightMm;
            p.marginRightMm = p.marginTopMm;
            p.marginTopMm = left;
        }
        const bool seen = std::any_of(q.papers.begin(), q.papers.end(), [&](const Paper& o) { return o.name == p.name; });
        if (!seen && p.widthMm > 0 && p.heightMm > 0) q.papers.push_back(p);
    }
    cups_size_t def;
    if (cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &def)) q.defaultPaper = def.media;
    cupsFreeDestInfo(info);
    return q;
}

}  // namespace

std::vector<Queue> Queues() {
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::vector<Queue> out;
    for (int i = 0; i < n; ++i) {
        if (dests[i].instance) continue;
        out.push_back(Describe(&dests[i]));
    }
    cupsFreeDests(n, dests);
    std::stable_partition(out.begin(), out.end(), [](const Queue& q) { return q.isDefault; });
    return out;
}

std::optional<Queue> FindQueue(const std::string& name) {
    if (name.empty()) return std::nullopt;
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.c_str(), nullptr);
    if (!dest) return std::nullopt;
    Queue q = Describe(dest);
    cupsFreeDests(1, dest);
    return q;
}

const Paper* FindPaper(const Queue& queue, const std::string& nameOrLabel) {
    for (const Paper& p : queue.papers)
        if (strcasecmp(p.name.c_str(), nameOrLabel.c_str()) == 0 || strcasecmp(p.label.c_str(), nameOrLabel.c_str()) == 0)
            return &p;
    return nullptr;
}

int SubmitPdf(const QueueJob& job) {
    cups_option_t* options = nullptr;
    int n = 0;
    n = cupsAddOption("copies", std::to_string(std::max(1, job.copies)).c_str(), n, &options);
    if (!job.paper.empty()) n = cupsAddOption("media", job.paper.c_str(), n, &options);
    // The pages are drawn on the paper already: the service must not scale them again.
    n = cupsAddOption("fit-to-page", "false", n, &options);
    n = cupsAddOption("document-format", "application/pdf", n, &options);
    const int id = cupsPrintFile2(CUPS_HTTP_DEFAULT, job.queue.c_str(), job.pdfFile.c_str(), job.title.c_str(), n, options);
    cupsFreeOptions(n, options);
    if (id <= 0) {
        const char* why = cupsLastErrorString();
        throw core::Exception("A impressora \"" + job.queue + "\" não aceitou a impressão" +
                              (why && *why ? std::string(": ") + why : std::string(".")));
    }
    return id;
}

}  // namespace print
