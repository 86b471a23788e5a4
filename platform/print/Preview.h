// The preview window of a laid-out document: its pages with first, prior, next and last and,
// where the caller prints from it, a print button that goes through the print dialog and the
// print service as every other print does (never a printer of its own).
#pragma once
#include <QDialog>
#include <memory>
#include <optional>

#include "platform/print/Printing.h"
#include "platform/report/Document.h"

class QPushButton;

namespace report {
class PreviewWidget;
}

namespace print {

class PreviewDialog : public QDialog {
public:
    // `printing`: the print button's settings; none, no print button.
    PreviewDialog(std::shared_ptr<const report::Document> document, std::optional<PrintSettings> printing,
                  QWidget* parent = nullptr);

    report::PreviewWidget* viewer() const { return viewer_; }
    QPushButton* printButton() const { return print_; }
    // What the print button's last print gave (printed false: cancelled or not yet printed).
    const PrintResult& lastPrint() const { return last_; }

private:
    void printClicked();

    std::shared_ptr<const report::Document> document_;
    std::optional<PrintSettings> printing_;
    report::PreviewWidget* viewer_ = nullptr;
    QPushButton* print_ = nullptr;
    PrintResult last_;
};

// Shows the preview modally; without a display it ends the program loudly (nobody could close it).
void PreviewDocument(std::shared_ptr<const report::Document> document, std::optional<PrintSettings> printing = {},
                     QWidget* parent = nullptr);

}  // namespace print
