#include "platform/print/TextCapture.h"

#include <cstdio>

namespace print {

namespace {

// Code points of a UTF-8 text, each kept as its bytes.
std::vector<std::string> Cells(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = 1;
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0xF0) n = 4;
        else if (c >= 0xE0) n = 3;
        else if (c >= 0xC0) n = 2;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

std::string Join(const std::vector<std::string>& cells) {
    std::size_t end = cells.size();
    while (end > 0 && cells[end - 1] == " ") --end;
    std::string out;
    for (std::size_t i = 0; i < end; ++i) out += cells[i];
    return out;
}

}  // namespace

TextCapture::TextCapture(const Job& job) : job_(job) {
    for (const Page& page : job.pages) {
        std::vector<std::vector<std::string>> grid;
        auto cell = [&](int row, int column) -> std::string& {
            if (static_cast<int>(grid.size()) < row) grid.resize(row);
            auto& line = grid[row - 1];
            if (static_cast<int>(line.size()) < column) line.resize(column, " ");
            return line[column - 1];
        };
        for (const Rule& r : page.rules)
            for (int c = r.fromColumn; c <= r.toColumn; ++c) cell(r.row, c) = "-";
        for (const PlacedText& t : page.texts) {
            int c = t.column;
            for (const std::string& ch : Cells(t.text)) {
                // A blank prints nothing: what lies under it stays, as on paper.
                if (c >= 1 && ch != " ") cell(t.row, c) = ch;
                else if (c >= 1) cell(t.row, c);
                ++c;
            }
        }
        std::vector<std::string> rows;
        for (const auto& line : grid) rows.push_back(Join(line));
        pages_.push_back(std::move(rows));
    }
}

std::string TextCapture::Row(int page, int row) const {
    const auto& rows = pages_.at(page);
    if (row < 1 || row > static_cast<int>(rows.size())) return {};
    return rows[row - 1];
}

std::string TextCapture::PageText(int page) const {
    std::string out;
    const auto& rows = pages_.at(page);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        char prefix[32];
        std::snprintf(prefix, sizeof prefix, "%02zu|", i + 1);
        out += prefix + rows[i] + "\n";
    }
    return out;
}

std::string TextCapture::Text() const {
    std::string out;
    for (int p = 0; p < PageCount(); ++p) out += "--- página " + std::to_string(p + 1) + " ---\n" + PageText(p);
    for (const DroppedText& d : job_.dropped)
        out += "descartado na página " + std::to_string(d.page) + ": " + std::to_string(d.text.row) + "," +
               std::to_string(d.text.column) + " \"" + d.text.text + "\" (" + d.reason + ")\n";
    return out;
}

std::string TextCapture::CallLog() const {
    std::string out;
    for (const Call& c : job_.calls) {
        out += "p" + std::to_string(c.page) + " ";
        switch (c.kind) {
        case Call::Kind::NewPage: out += "Novapagina"; break;
        case Call::Kind::Rule:
            out += "Linha " + std::to_string(c.row) + "," + std::to_string(c.column) + "-" + std::to_string(c.toColumn);
            break;
        case Call::Kind::ImpF:
        case Call::Kind::Imp:
        case Call::Kind::ImpD:
            out += c.kind == Call::Kind::ImpF ? "ImpF " : c.kind == Call::Kind::Imp ? "Imp " : "ImpD ";
            out += std::to_string(c.row) + "," + std::to_string(c.column) + " " + c.font.Describe() + " " + c.text;
            break;
        }
        if (c.dropped) out += " (descartado)";
        out += "\n";
    }
    return out;
}

}  // namespace print
