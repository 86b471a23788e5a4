// Texts of a row-and-column job printed over one another: two characters other than blanks,
// of two different texts, that share part of a row on paper (each text at its own pitch, its
// column counted in the job's default pitch, as the page renderer places it).
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "platform/print/RowColumnPrinter.h"

namespace testsupport {

struct Overprint {
    int page = 0;  // from 1
    print::PlacedText earlier, later;
};

inline std::vector<Overprint> Overprints(const print::Job& job) {
    std::vector<Overprint> out;
    const double column = 1.0 / print::CharsPerInch(job.setup.standard);
    struct Ink {
        double from, to;
    };
    auto inks = [&](const print::PlacedText& t) {
        std::vector<Ink> v;
        const double ch = 1.0 / print::CharsPerInch(t.font, job.setup.standard);
        const double x = (t.column - 1) * column;
        int i = 0;
        for (std::size_t b = 0; b < t.text.size(); ++b) {
            const unsigned char c = static_cast<unsigned char>(t.text[b]);
            if ((c & 0xC0) == 0x80) continue;
            if (c != ' ') v.push_back({x + i * ch, x + (i + 1) * ch});
            ++i;
        }
        return v;
    };
    for (std::size_t p = 0; p < job.pages.size(); ++p) {
        const auto& texts = job.pages[p].texts;
        for (std::size_t a = 0; a < texts.size(); ++a)
            for (std::size_t b = a + 1; b < texts.size(); ++b) {
                if (texts[a].row != texts[b].row) continue;
                bool hit = false;
                for (const Ink& i : inks(texts[a]))
                    for (const Ink& j : inks(texts[b]))
                        if (std::min(i.to, j.to) - std::max(i.from, j.from) > 1e-6) hit = true;
                if (hit) out.push_back({static_cast<int>(p + 1), texts[a], texts[b]});
            }
    }
    return out;
}

inline std::string Describe(const Overprint& o) {
    return "page " + std::to_string(o.page) + " row " + std::to_string(o.earlier.row) + ": \"" + o.earlier.text + "\" at " +
           std::to_string(o.earlier.column) + " " + o.earlier.font.Describe() + " under \"" + o.later.text + "\" at " +
           std::to_string(o.later.column) + " " + o.later.font.Describe();
}

}  // namespace testsupport
