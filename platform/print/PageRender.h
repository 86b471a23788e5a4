// A row-and-column job on paper: laid out as a report document (millimetres, a monospaced
// font at the pitch of each font set), so the report layer's PNG, PDF, printer and preview
// serve it. Column c of a row starts at (c - 1) characters of the job's default pitch; a text
// is then drawn at its own pitch, each character on its own cell. Texts are never blanked
// under: a later text on the same cells prints over the earlier one, blanks leave it whole.
#pragma once
#include <memory>
#include <string>

#include "platform/print/Printing.h"
#include "platform/print/RowColumnPrinter.h"
#include "platform/report/Document.h"

class QWidget;

namespace print {

std::shared_ptr<report::Document> RenderJob(const Job& job);

// Writes one PNG per page as <prefix>-<n>.png; returns the files written.
std::vector<std::string> SavePagePictures(const Job& job, const std::string& prefix, double dpi = 100);
void SavePdf(const Job& job, const std::string& path);
// Prints through the print dialog and the print service (Printing.h); a job whose setup asks to
// be reduced to fit is reduced onto the paper in use.
PrintResult PrintJob(const Job& job, PrintSettings settings);
// The preview window: the pages with first, prior, next and last; modal.
void PreviewJob(const Job& job, QWidget* parent = nullptr);

}  // namespace print
