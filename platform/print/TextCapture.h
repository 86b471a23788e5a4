// The text capture of a row-and-column job: each page as rows of characters (one column, one
// character, whatever the font), the call log with the font of every text, and the texts the
// job dropped. Tests compare it with golden texts; the host writes it beside its pictures.
#pragma once
#include <string>
#include <vector>

#include "platform/print/RowColumnPrinter.h"

namespace print {

class TextCapture {
public:
    explicit TextCapture(const Job& job);

    int PageCount() const { return static_cast<int>(pages_.size()); }
    // Rows 1 .. the last row used on the page (index from 0), blanks at the right of a row
    // removed; rules show as "-".
    const std::vector<std::string>& Rows(int page) const { return pages_.at(page); }
    // One row of a page (page from 0, row from 1); empty beyond the last row used.
    std::string Row(int page, int row) const;
    // The rows of a page, one per line, each prefixed "NN|".
    std::string PageText(int page) const;
    // Every page under a "--- página N ---" line, then the dropped texts.
    std::string Text() const;
    // One line per call: "p1 ImpF 16,8 [comp17] DESCRICAO", "p1 Novapagina", "... (descartado)".
    std::string CallLog() const;

private:
    std::vector<std::vector<std::string>> pages_;
    const Job& job_;
};

}  // namespace print
