// What a PDF says, read with poppler's tools: the text of a page, its page count and sizes,
// and whether every word of a job's text capture reached the same page.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/print/TextCapture.h"
#include "support/RunTool.h"

namespace testsupport {

// The text of one page (from 1), or of every page, laid out as on paper.
inline std::string PdfText(const std::string& pdf, int page = 0) {
    std::vector<std::string> args{"-layout"};
    if (page > 0) args.insert(args.end(), {"-f", std::to_string(page), "-l", std::to_string(page)});
    args.insert(args.end(), {pdf, "-"});
    auto r = RunTool("/usr/bin/pdftotext", args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

inline std::string PdfInfo(const std::string& pdf) {
    auto r = RunTool("/usr/bin/pdfinfo", {pdf});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

inline int PdfPages(const std::string& pdf) {
    const std::string info = PdfInfo(pdf);
    const auto p = info.find("Pages:");
    return p == std::string::npos ? -1 : std::stoi(info.substr(p + 6));
}

// The words of a text, each with how often it occurs.
inline std::map<std::string, int> Words(const std::string& text) {
    std::map<std::string, int> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) ++out[w];
    return out;
}

// Every word of each captured page is on the same page of the PDF, as often: a word cut at the
// paper's edge ("742,50" for "742,500") is missing.
inline void ExpectSameWords(const print::TextCapture& capture, const std::string& pdf) {
    ASSERT_EQ(PdfPages(pdf), capture.PageCount());
    for (int p = 0; p < capture.PageCount(); ++p) {
        std::string rows;
        for (const std::string& r : capture.Rows(p)) rows += r + "\n";
        const auto read = Words(PdfText(pdf, p + 1));
        for (const auto& [word, times] : Words(rows)) {
            // A rule shows as dashes in the capture and as a drawn line on paper.
            if (word.find_first_not_of('-') == std::string::npos) continue;
            const auto it = read.find(word);
            EXPECT_EQ(it == read.end() ? 0 : it->second, times) << "page " << p + 1 << ": \"" << word << "\"";
        }
    }
}

}  // namespace testsupport
