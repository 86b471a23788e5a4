// Printing a laid-out document through the print dialog and the system's print service: the
// queue is checked before anything is sent, the pages go on the layout's own paper where the
// queue has it and are otherwise reduced to fit (never cut), and a print counts as done only
// once the service accepted the job (or the file was written). The printer last chosen for
// each kind of print is kept in the user's preferences file and offered first next time.
#pragma once
#include <optional>
#include <string>

#include "platform/report/Document.h"
#include "platform/ui/Dialogs.h"

namespace print {

enum class PrintKind { Pedidos, CertificadosGuias, Boletos };

struct PrintSettings {
    PrintKind kind = PrintKind::Pedidos;
    // The layout asks to be reduced onto the paper in use, never a larger one (no notice then).
    bool reduceToFit = false;
    // False where nobody can answer a dialog: the printer last chosen for the kind, else the
    // system's default queue, with the layout's paper and one copy.
    bool ask = true;
    // Every text stays inside the queue's printable area, and never nearer the sheet's edge
    // than kMinimumMarginMm: the page is moved, or reduced, on the sheet (with a notice).
    bool keepInsidePrintable = false;
};

// How near the sheet's edge a text may stand when it must stay printable: a printer that
// reports no margin still has one.
inline constexpr double kMinimumMarginMm = 5;

struct PrintResult {
    bool printed = false;  // false: the user cancelled the dialog
    std::string printer;   // the queue; empty when printed to a file
    std::string file;      // the PDF written when printing to a file
    int jobId = 0;
    std::string paper;     // the paper's short name ("A4"); empty for a file on the page's own size
    double scale = 1;      // below 1: reduced to fit
    double offsetXMm = 0, offsetYMm = 0;  // the page moved on the sheet to stay printable
};

// What the print dialog was offered and what the user answered.
struct PrintChoice {
    ui::PrintRequest request;
    std::string offeredPaper;  // a paper answered unchanged is no choice: the layout's rule holds
};

// The print dialog, offering the printer last chosen for the kind (else the default queue)
// and, when the document is known already, the layout's own paper; nullopt when cancelled.
// Without asking (settings.ask false) the choice is made as PrintSettings says; throws when
// there is no printer.
std::optional<PrintChoice> AskPrint(const PrintSettings& settings, const std::string& title,
                                    const report::Document* document = nullptr);
// Sends the document where the choice says. Throws core::Exception, nothing printed, for an
// unknown printer, a queue that refuses jobs or is disabled, a paper the queue lacks, a job the
// service did not accept, a file not written.
PrintResult Deliver(const report::Document& document, const PrintChoice& choice, const PrintSettings& settings);
// Both: asks, then sends; PrintResult::printed false when cancelled.
PrintResult PrintDocument(const report::Document& document, const PrintSettings& settings);

// The printer last chosen for a kind; empty when none was.
std::string RememberedPrinter(PrintKind kind);
void RememberPrinter(PrintKind kind, const std::string& queue);
// The user's file of printer choices, in the private folder of the forms' preferences.
std::string PrinterPreferencesFile();

}  // namespace print
