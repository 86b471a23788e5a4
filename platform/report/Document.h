// A report laid out into pages (the prepared pages of the original's report engines): what the
// preview shows and what goes to a printer, a PDF file or PNG pictures. Every device gets the
// same pages; only the resolution differs.
#pragma once
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <string>
#include <vector>
#include "platform/report/Elements.h"

class QPainter;

namespace report {

enum class Orientation { Portrait, Landscape };

// How a document's pages go onto sheets of paper (a printer's or a file's).
struct Placement {
    double paperWidthMm = 0, paperHeightMm = 0;  // as held in portrait; 0: the page's own size
    double scale = 1;                            // below 1: the page reduced to fit
    double offsetXMm = 0, offsetYMm = 0;         // the page moved on the sheet (after scaling)
    int fromPage = 0, toPage = 0;                // pages from 1; 0: the first, the last
    int copies = 1;                              // the pages repeated, whole, this many times
};

class Document {
public:
    // One drawing step in page millimetres.
    struct Op {
        enum class Kind { Text, Line, Rectangle, RoundRect, Ellipse, Picture, Drawing } kind = Kind::Text;
        QRectF rect;
        QLineF line;
        QString text;
        int font = -1;       // index into fonts()
        int flags = 0;       // Qt alignment and word-wrap flags
        Color color = kBlack;
        bool filled = false;
        Color fill = kWhite;
        bool frame = false;
        double penWidth = 0.2;
        int picture = -1;    // index into pictures()
        int drawing = -1;    // index into the drawings (addDrawing)
        bool keepAspect = true;
        bool center = false;
        // Above 0 (texts): millimetres per character; each character stands on its own cell
        // of this width, whatever the font's own advance (a row-and-column page's grid).
        double pitch = 0;
    };
    struct Page {
        std::vector<Op> ops;
    };
    // A part of a page that paints itself with its own code (a bank slip's form): `paint` draws
    // in its own units, `size` of them filling the op's rectangle, on the real device, so it can
    // align what must fall on whole device pixels.
    struct Drawing {
        QSizeF size;
        std::function<void(QPainter&)> paint;
    };

    Document() = default;
    Document(double widthMm, double heightMm, Orientation orientation, std::string title);

    int pageCount() const { return static_cast<int>(pages_.size()); }
    double pageWidthMm() const { return widthMm_; }
    double pageHeightMm() const { return heightMm_; }
    Orientation orientation() const { return orientation_; }
    // The orientation of the page as laid out: landscape when it is wider than tall.
    Orientation laidOutOrientation() const { return widthMm_ > heightMm_ ? Orientation::Landscape : Orientation::Portrait; }
    const std::string& title() const { return title_; }
    const Page& page(int index) const { return pages_.at(index); }
    // Every text on a page, in drawing order, one per line: what a test or a search reads.
    std::string pageText(int index) const;

    // Draws page `index` (from 0) with its top-left corner at the painter's origin, at the
    // painter device's logical resolution.
    void paintPage(int index, QPainter& painter) const;
    QImage pageImage(int index, double dpi) const;
    // Throws core::Exception when the file cannot be written.
    void savePng(int index, const std::string& path, double dpi = 150) const;
    void savePdf(const std::string& path) const;
    // The pages on the placement's paper, turned to the page's orientation, drawn from its top
    // left corner at the placement's scale.
    void savePdf(const std::string& path, const Placement& placement) const;
    // The factor that brings the page as laid out onto a paper of this size (as held in
    // portrait, turned to the page's orientation): 1 when it fits whole.
    double fitScale(double paperWidthMm, double paperHeightMm) const;
    // What the pages draw, over all pages, in page millimetres (texts without their leading and
    // trailing blanks, lines, shapes, pictures); empty when nothing is drawn.
    QRectF inkBounds() const;

    // Building (the layout engine).
    Page& addPage();
    int addFont(const Font& font);
    int addPicture(const QImage& picture);
    int addDrawing(Drawing drawing);
    std::vector<Page>& pages() { return pages_; }

private:
    struct PaintCache;
    void paintPage(int index, QPainter& painter, PaintCache& cache) const;

    double widthMm_ = 210, heightMm_ = 297;
    Orientation orientation_ = Orientation::Portrait;
    std::string title_;
    std::vector<Page> pages_;
    std::vector<Font> fonts_;
    std::vector<QFont> qfonts_;
    std::vector<QImage> pictures_;
    std::vector<Drawing> drawings_;
};

}  // namespace report
