#include "platform/print/PageRender.h"

#include <algorithm>

#include "platform/print/Preview.h"

namespace print {

namespace {

constexpr double kMmPerInch = 25.4;
// DejaVu Sans Mono and its kin advance about 0.602 em per character; sized for a little more,
// so a glyph never outgrows its cell whatever font stands in. Glyphs stand on the cells of
// their pitch (Op::pitch), not at the font's own advance.
constexpr double kEmPerChar = 0.64;
constexpr double kPointsPerMm = 72.0 / kMmPerInch;

// Its ascent and descent take about 1.164 em: no taller than its row, a text never reaches into
// the next row's characters.
constexpr double kEmPerRow = 1.18;

report::Font FontFor(FontSet font, CharSize standard, double rowMm) {
    report::Font f;
    f.family = "DejaVu Sans Mono";
    const double charMm = kMmPerInch / CharsPerInch(font, standard);
    f.pointSize = std::min(charMm / kEmPerChar, rowMm / kEmPerRow) * kPointsPerMm;
    f.bold = font.Has(FontMember::Negrito);
    f.italic = font.Has(FontMember::Italico);
    f.underline = font.Has(FontMember::Sublinhado);
    return f;
}

}  // namespace

std::shared_ptr<report::Document> RenderJob(const Job& job) {
    const PageSetup& s = job.setup;
    const double columnMm = kMmPerInch / CharsPerInch(s.standard);
    const double rowMm = kMmPerInch / LinesPerInchValue(s.lpp);
    // The paper holds the configured page; rows used below it make it longer and texts beyond
    // its right edge (in their own pitch: a [normal] text is wider than its columns count on a
    // 17 cpi page) make it wider, rather than vanish.
    int rows = s.lines;
    double widthMm = s.columns * columnMm;
    for (const Page& p : job.pages)
        for (const PlacedText& t : p.texts) {
            rows = std::max(rows, t.row);
            const double charMm = kMmPerInch / CharsPerInch(t.font, s.standard);
            widthMm = std::max(widthMm, (t.column - 1) * columnMm + TextWidth(t.text) * charMm);
        }
    const double width = 2 * s.marginLeftMm + widthMm + 2;
    const double height = 2 * s.marginTopMm + rows * rowMm + 2;
    const auto orientation = s.orientation == Orientation::Landscape ? report::Orientation::Landscape : report::Orientation::Portrait;
    auto doc = std::make_shared<report::Document>(width, height, orientation, s.title);
    for (const Page& p : job.pages) {
        auto& page = doc->addPage();
        for (const Rule& r : p.rules) {
            report::Document::Op op;
            op.kind = report::Document::Op::Kind::Line;
            const double y = s.marginTopMm + (r.row - 0.5) * rowMm;
            op.line = QLineF(s.marginLeftMm + (r.fromColumn - 1) * columnMm, y, s.marginLeftMm + r.toColumn * columnMm, y);
            page.ops.push_back(op);
        }
        for (const PlacedText& t : p.texts) {
            report::Document::Op op;
            op.kind = report::Document::Op::Kind::Text;
            op.font = doc->addFont(FontFor(t.font, s.standard, rowMm));
            const double charMm = kMmPerInch / CharsPerInch(t.font, s.standard);
            op.rect = QRectF(s.marginLeftMm + (t.column - 1) * columnMm, s.marginTopMm + (t.row - 1) * rowMm,
                             TextWidth(t.text) * charMm, rowMm);
            op.text = QString::fromStdString(t.text);
            op.flags = Qt::AlignLeft | Qt::AlignVCenter;
            // Each character on its own cell of the text's pitch. Nothing is blanked under the
            // text: as on a dot-matrix form, a blank leaves what was printed there.
            op.pitch = charMm;
            page.ops.push_back(op);
        }
    }
    return doc;
}

std::vector<std::string> SavePagePictures(const Job& job, const std::string& prefix, double dpi) {
    auto doc = RenderJob(job);
    std::vector<std::string> files;
    for (int i = 0; i < doc->pageCount(); ++i) {
        std::string file = prefix + "-" + std::to_string(i + 1) + ".png";
        doc->savePng(i, file, dpi);
        files.push_back(file);
    }
    return files;
}

void SavePdf(const Job& job, const std::string& path) { RenderJob(job)->savePdf(path); }

PrintResult PrintJob(const Job& job, PrintSettings settings) {
    settings.reduceToFit = settings.reduceToFit || job.setup.reduceToFit;
    // A form's first column may stand at the page's very edge: never where the printer clips.
    settings.keepInsidePrintable = true;
    return PrintDocument(*RenderJob(job), settings);
}

void PreviewJob(const Job& job, QWidget* parent) { PreviewDocument(RenderJob(job), std::nullopt, parent); }

}  // namespace print
