// A banded report built in code (the stand-in for the original's QuickReport and ReportBuilder
// reports): page setup, the bands in their places of the page flow, groups, and a row source.
// prepare() lays it out into a Document for the preview, a printer, a PDF file or pictures.
//
// Page flow: page header (on the first page only when printFirstPageHeader), the title (first
// page), the column header, then per row the group headers whose key changed, the detail, and
// before the next key change the group footers; the summary after the last row; the page
// footer at the bottom of every page (the last one only when printLastPageFooter). A band may
// hold subreports (SubReport), which print their own rows right after it; word-wrapped texts
// may stretch their band; bands have beforePrint and afterPrint events.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "platform/report/Band.h"
#include "platform/report/Document.h"
#include "platform/report/RowSource.h"

namespace report {

struct PageSetup {
    double paperWidth = 210;   // A4, mm, as held in portrait
    double paperHeight = 297;
    Orientation orientation = Orientation::Portrait;
    double marginLeft = 10, marginRight = 10, marginTop = 10, marginBottom = 10;

    double pageWidth() const { return orientation == Orientation::Portrait ? paperWidth : paperHeight; }
    double pageHeight() const { return orientation == Orientation::Portrait ? paperHeight : paperWidth; }
    // The width a band has between the side margins.
    double usableWidth() const { return pageWidth() - marginLeft - marginRight; }
};

class Report {
public:
    Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    std::string title;
    PageSetup page;
    bool printFirstPageHeader = true;
    bool printLastPageFooter = true;
    // Runs once at the start of prepare(): last changes to bands and elements (a logo).
    std::function<void(Report&)> beforePrint;

    Band& titleBand() { return title_; }
    Band& pageHeader() { return pageHeader_; }
    Band& columnHeader() { return columnHeader_; }
    Band& detail() { return detail_; }
    Band& summary() { return summary_; }
    Band& pageFooter() { return pageFooter_; }
    // Groups nest in the order they are added, the first outermost.
    Group& addGroup(std::string field);
    const std::vector<std::unique_ptr<Group>>& groups() const { return groups_; }

    // Not owned; null prints no detail rows. The source is read from its first row on.
    void setRowSource(RowSource* source) { source_ = source; }
    RowSource* rowSource() const { return source_; }

    // Throws core::Exception for an element bound to a field the source does not have.
    Document prepare();

private:
    Band title_{BandKind::Title};
    Band pageHeader_{BandKind::PageHeader};
    Band columnHeader_{BandKind::ColumnHeader};
    Band detail_{BandKind::Detail};
    Band summary_{BandKind::Summary};
    Band pageFooter_{BandKind::PageFooter};
    std::vector<std::unique_ptr<Group>> groups_;
    RowSource* source_ = nullptr;
};

}  // namespace report
