// The words of a PDF with their boxes, read with `pdftotext -bbox`, and the pairs of words whose
// boxes overlap on a page: what a reader sees as one text printed over another.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "support/RunTool.h"

namespace testsupport {

struct PdfWord {
    int page = 0;  // from 1
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // points, from the page's top left corner
    std::string text;
};

struct PdfPageSize {
    double width = 0, height = 0;  // points
};

inline std::string UnescapeHtml(std::string s) {
    const std::pair<const char*, const char*> entities[] = {{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities)
        for (std::size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += std::string(to).size())
            s.replace(at, std::string(from).size(), to);
    return s;
}

// Every word of every page; `sizes` gets each page's size.
inline std::vector<PdfWord> PdfWordBoxes(const std::string& pdf, std::vector<PdfPageSize>* sizes = nullptr) {
    auto r = RunTool("/usr/bin/pdftotext", {"-bbox", pdf, "-"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    static const std::regex page(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
    static const std::regex word(R"re(<word xMin="([0-9.-]+)" yMin="([0-9.-]+)" xMax="([0-9.-]+)" yMax="([0-9.-]+)">(.*)</word>)re");
    std::vector<PdfWord> out;
    int n = 0;
    std::size_t from = 0;
    const std::string& s = r.out;
    while (from < s.size()) {
        std::size_t end = s.find('\n', from);
        if (end == std::string::npos) end = s.size();
        const std::string line = s.substr(from, end - from);
        from = end + 1;
        std::smatch m;
        if (std::regex_search(line, m, page)) {
            ++n;
            if (sizes) sizes->push_back({std::stod(m[1]), std::stod(m[2])});
        } else if (std::regex_search(line, m, word)) {
            out.push_back({n, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), UnescapeHtml(m[5])});
        }
    }
    return out;
}

// Pairs of words of one page whose boxes share more than a sliver (a tenth of a point each way).
inline std::vector<std::pair<PdfWord, PdfWord>> OverlappingWords(const std::vector<PdfWord>& words) {
    constexpr double kSliver = 0.1;
    std::vector<std::pair<PdfWord, PdfWord>> out;
    for (std::size_t i = 0; i < words.size(); ++i)
        for (std::size_t j = i + 1; j < words.size(); ++j) {
            const PdfWord& a = words[i];
            const PdfWord& b = words[j];
            if (a.page != b.page) continue;
            const double w = std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin);
            const double h = std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin);
            if (w > kSliver && h > kSliver) out.emplace_back(a, b);
        }
    return out;
}

inline std::string Describe(const PdfWord& w) {
    char box[96];
    std::snprintf(box, sizeof box, " (page %d, %.1f,%.1f-%.1f,%.1f)", w.page, w.xMin, w.yMin, w.xMax, w.yMax);
    return "\"" + w.text + "\"" + box;
}

}  // namespace testsupport
