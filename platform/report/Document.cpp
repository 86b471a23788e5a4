#include "platform/report/Document.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QRegularExpression>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include "platform/core/Exceptions.h"

namespace report {

namespace {

QColor ToQColor(Color c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

QRectF Scale(const QRectF& mm, double sx, double sy) {
    return QRectF(mm.left() * sx, mm.top() * sy, mm.width() * sx, mm.height() * sy);
}

QPageLayout::Orientation ToQt(Orientation o) {
    return o == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// A font's glyphs on one device for the plain texts of listings (one line, left, right or
// centred at the top, characters below U+0300 that the font itself has): each character is
// shaped once, alone, and a cell's glyphs are put side by side from those. The cell's width
// for the fit check comes from the very glyphs that are drawn, so a listing's tens of
// thousands of cells are shaped neither for the check nor again for the drawing. Positions
// are those drawText gives the same text without kerning (the document's fonts kern none).
class PlainText {
public:
    PlainText(const QFont& font, QPaintDevice* device)
        : font_(font), device_(device), fm_(font, device),
          wholeDots_(device->logicalDpiX() >= 300 && device->logicalDpiY() >= 300) {
        glyphs_.fill(Glyph{kUnknown, 0});
        QTextLayout probe(QStringLiteral("X"), font_, device_);
        const QList<QGlyphRun> runs = shape(probe);
        usable_ = runs.size() == 1 && !font.underline() && !font.strikeOut() && !font.overline();
        if (usable_) {
            raw_ = runs.front().rawFont();
            ascent_ = probe.lineAt(0).ascent();
        }
    }

    double height() const { return fm_.height(); }
    double width(const QString& text) const { return fm_.horizontalAdvance(text); }

    const QRawFont& rawFont() const { return raw_; }

    // The text's width from its own glyphs, which `place` then puts down; false when the text
    // needs the full layout. A pitch above 0 puts each glyph on its own cell of that width.
    bool layout(const QString& text, double& width, double pitch = 0) {
        if (!usable_) return false;
        indexes_.clear();
        advances_.clear();
        double x = 0;
        for (QChar c : text) {
            const char16_t u = c.unicode();
            if (u >= glyphs_.size()) return false;
            Glyph& g = glyphs_[u];
            if (g.index == kUnknown) g = glyphOf(c);
            if (g.index == kNone) return false;
            indexes_.push_back(g.index);
            advances_.push_back(x);
            x += pitch > 0 ? pitch : g.advance;
        }
        width = x;
        return true;
    }

    // The glyphs of the last `layout` added to a run, the text's top left corner at `origin`.
    // On a fine device (a PDF's 600 dpi) each glyph stands on the nearest whole dot: the PDF
    // engine writes every position in full, and whole numbers are less to write and compress.
    void place(QPointF origin, std::vector<quint32>& indexes, std::vector<QPointF>& positions) const {
        indexes.insert(indexes.end(), indexes_.begin(), indexes_.end());
        const double y = origin.y() + ascent_;
        if (wholeDots_) {
            for (double x : advances_) positions.emplace_back(std::round(origin.x() + x), std::round(y));
        } else {
            for (double x : advances_) positions.emplace_back(origin.x() + x, y);
        }
    }

private:
    struct Glyph {
        quint32 index;
        double advance;
    };
    static constexpr quint32 kUnknown = 0xFFFFFFFF, kNone = 0xFFFFFFFE;

    static QList<QGlyphRun> shape(QTextLayout& layout) {
        QTextOption option;
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(0x01000000);
        layout.endLayout();
        return layout.glyphRuns();
    }

    // One character as the full layout draws it; none when it is a control, a mark, or comes
    // from another font.
    Glyph glyphOf(QChar c) const {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0xA0) || u == 0xAD) return {kNone, 0};
        QTextLayout one(QString(c), font_, device_);
        const QList<QGlyphRun> runs = shape(one);
        if (runs.size() != 1 || runs.front().rawFont() != raw_ || runs.front().glyphIndexes().size() != 1)
            return {kNone, 0};
        const quint32 index = runs.front().glyphIndexes().front();
        if (index == 0) return {kNone, 0};
        return {index, one.lineAt(0).horizontalAdvance()};
    }

    QFont font_;
    QPaintDevice* device_;
    QFontMetricsF fm_;
    bool wholeDots_;
    bool usable_ = false;
    QRawFont raw_;
    double ascent_ = 0;
    std::array<Glyph, 0x300> glyphs_;
    std::vector<quint32> indexes_;
    std::vector<double> advances_;
};

// Plain texts of one font and colour that follow one another on a page, drawn as one glyph
// run: the PDF engine's cost is per run as much as per glyph.
struct PendingRun {
    int font = -1;
    Color color = kBlack;
    std::vector<quint32> indexes;
    std::vector<QPointF> positions;
};

}  // namespace

// What drawing pages keeps from one page to the next on one device.
struct Document::PaintCache {
    std::vector<std::optional<PlainText>> fonts;
    PendingRun pending;
};

Document::Document(double widthMm, double heightMm, Orientation orientation, std::string title)
    : widthMm_(widthMm), heightMm_(heightMm), orientation_(orientation), title_(std::move(title)) {}

Document::Page& Document::addPage() {
    pages_.emplace_back();
    return pages_.back();
}

int Document::addFont(const Font& font) {
    for (std::size_t i = 0; i < fonts_.size(); ++i) {
        const Font& f = fonts_[i];
        if (f.family == font.family && f.pointSize == font.pointSize && f.bold == font.bold &&
            f.italic == font.italic && f.underline == font.underline)
            return static_cast<int>(i);
    }
    fonts_.push_back(font);
    QFont q(QString::fromStdString(font.family));
    q.setPointSizeF(font.pointSize);
    q.setBold(font.bold);
    q.setItalic(font.italic);
    q.setUnderline(font.underline);
    // No text kerns, however it is drawn: a cell's glyphs are put side by side (PlainText).
    q.setKerning(false);
    qfonts_.push_back(q);
    return static_cast<int>(fonts_.size() - 1);
}

int Document::addPicture(const QImage& picture) {
    for (std::size_t i = 0; i < pictures_.size(); ++i)
        if (pictures_[i].cacheKey() == picture.cacheKey()) return static_cast<int>(i);
    pictures_.push_back(picture);
    return static_cast<int>(pictures_.size() - 1);
}

int Document::addDrawing(Drawing drawing) {
    drawings_.push_back(std::move(drawing));
    return static_cast<int>(drawings_.size() - 1);
}

std::string Document::pageText(int index) const {
    std::string out;
    for (const Op& op : page(index).ops)
        if (op.kind == Op::Kind::Text) {
            out += op.text.toStdString();
            out += '\n';
        }
    return out;
}

void Document::paintPage(int index, QPainter& painter) const {
    PaintCache cache;
    paintPage(index, painter, cache);
}

void Document::paintPage(int index, QPainter& painter, PaintCache& cache) const {
    const QPaintDevice* dev = painter.device();
    const double sx = dev->logicalDpiX() / 25.4;
    const double sy = dev->logicalDpiY() / 25.4;
    cache.fonts.resize(qfonts_.size());
    PendingRun& pending = cache.pending;
    auto flush = [&] {
        if (pending.indexes.empty()) return;
        QGlyphRun run;
        run.setRawFont(cache.fonts[pending.font]->rawFont());
        run.setRawData(pending.indexes.data(), pending.positions.data(), static_cast<int>(pending.indexes.size()));
        painter.setPen(ToQColor(pending.color));
        painter.drawGlyphRun(QPointF(0, 0), run);
        pending.indexes.clear();
        pending.positions.clear();
    };
    int painterFont = -1;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const Op& op : page(index).ops) {
        const QRectF r = Scale(op.rect, sx, sy);
        if (op.kind == Op::Kind::Text) {
            auto& text = cache.fonts[op.font];
            if (!text) text.emplace(qfonts_.at(op.font), painter.device());
            // One line at the top, left, right or centred: drawn from its own glyphs.
            const int h = op.flags & Qt::AlignHorizontal_Mask, v = op.flags & Qt::AlignVertical_Mask;
            const double pitch = op.pitch > 0 ? op.pitch * sx : 0;
            // A text on a grid may be centred in its row as well.
            const bool plain = (op.flags & ~(Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask)) == 0 &&
                               (v == 0 || v == Qt::AlignTop || (pitch > 0 && v == Qt::AlignVCenter)) &&
                               (h == 0 || h == Qt::AlignLeft || h == Qt::AlignRight || h == Qt::AlignHCenter);
            double width = 0;
            const bool glyphs = plain && text->layout(op.text, width, pitch);
            if (!glyphs && !(op.flags & Qt::TextWordWrap)) width = pitch > 0 ? pitch * op.text.size() : text->width(op.text);
            // Clip only a text that does not fit: clipping every cell slows big listings.
            const bool clip = (op.flags & Qt::TextWordWrap) || width > r.width() || text->height() > r.height() + 0.5 * sy;
            const double x = h == Qt::AlignRight     ? r.right() - width
                             : h == Qt::AlignHCenter ? r.left() + (r.width() - width) / 2
                                                     : r.left();
            const double top = v == Qt::AlignVCenter ? r.top() + (r.height() - text->height()) / 2 : r.top();
            if (glyphs && !clip && !op.filled && !op.frame) {
                if (pending.font != op.font || pending.color != op.color) flush();
                pending.font = op.font;
                pending.color = op.color;
                text->place(QPointF(x, top), pending.indexes, pending.positions);
                continue;
            }
            flush();
            if (op.filled) painter.fillRect(r, ToQColor(op.fill));
            if (op.frame) {
                QPen framePen(ToQColor(op.color));
                framePen.setWidthF(std::max(1.0, 0.1 * sx));
                painter.setPen(framePen);
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(r);
            }
            painter.setPen(ToQColor(op.color));
            if (clip) {
                painter.save();
                painter.setClipRect(r, Qt::IntersectClip);
            }
            if (glyphs) {
                std::vector<quint32> indexes;
                std::vector<QPointF> positions;
                text->place(QPointF(x, top), indexes, positions);
                QGlyphRun run;
                run.setRawFont(text->rawFont());
                run.setRawData(indexes.data(), positions.data(), static_cast<int>(indexes.size()));
                painter.drawGlyphRun(QPointF(0, 0), run);
            } else if (pitch > 0) {
                // Character by character, each in its own cell.
                if (painterFont != op.font) painter.setFont(qfonts_.at(op.font));
                painterFont = op.font;
                const QString t = op.text;
                for (int i = 0, cell = 0; i < t.size(); ++cell) {
                    const int n = t.at(i).isHighSurrogate() && i + 1 < t.size() ? 2 : 1;
                    const QString ch = t.mid(i, n);
                    i += n;
                    if (ch == QStringLiteral(" ")) continue;
                    painter.drawText(QRectF(x + cell * pitch, r.top(), pitch, r.height()), Qt::AlignLeft | (op.flags & Qt::AlignVertical_Mask), ch);
                }
            } else {
                if (painterFont != op.font) painter.setFont(qfonts_.at(op.font));
                painterFont = op.font;
                painter.drawText(r, op.flags, op.text);
            }
            if (clip) painter.restore();
            continue;
        }
        flush();
        QPen pen(ToQColor(op.color));
        pen.setWidthF(std::max(1.0, op.penWidth * sx));
        switch (op.kind) {
        case Op::Kind::Text: break;
        case Op::Kind::Line:
            painter.setPen(pen);
            painter.drawLine(QLineF(op.line.x1() * sx, op.line.y1() * sy, op.line.x2() * sx, op.line.y2() * sy));
            break;
        case Op::Kind::Rectangle:
        case Op::Kind::RoundRect:
        case Op::Kind::Ellipse:
            painter.setPen(pen);
            painter.setBrush(op.filled ? QBrush(ToQColor(op.fill)) : QBrush(Qt::NoBrush));
            if (op.kind == Op::Kind::Rectangle)
                painter.drawRect(r);
            else if (op.kind == Op::Kind::Ellipse)
                painter.drawEllipse(r);
            else
                painter.drawRoundedRect(r, 2 * sx, 2 * sy);
            break;
        case Op::Kind::Picture: {
            const QImage& img = pictures_.at(op.picture);
            QRectF target = r;
            if (op.keepAspect) {
                QSizeF s = QSizeF(img.size()).scaled(r.size(), Qt::KeepAspectRatio);
                target = QRectF(r.topLeft(), s);
                if (op.center) target.moveCenter(r.center());
            }
            painter.drawImage(target, img);
            break;
        }
        case Op::Kind::Drawing: {
            const Drawing& d = drawings_.at(op.drawing);
            if (d.size.isEmpty() || !d.paint) break;
            painter.save();
            // The drawing brings its own rendering: none of the page's hints.
            painter.setRenderHints(painter.renderHints(), false);
            painter.translate(r.topLeft());
            painter.scale(r.width() / d.size.width(), r.height() / d.size.height());
            d.paint(painter);
            painter.restore();
            break;
        }
        }
    }
    flush();
    painter.restore();
}

QImage Document::pageImage(int index, double dpi) const {
    const int w = static_cast<int>(widthMm_ / 25.4 * dpi + 0.5);
    const int h = static_cast<int>(heightMm_ / 25.4 * dpi + 0.5);
    QImage img(w, h, QImage::Format_RGB32);
    const int dpm = static_cast<int>(dpi / 0.0254 + 0.5);
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    img.fill(Qt::white);
    QPainter p(&img);
    paintPage(index, p);
    return img;
}

void Document::savePng(int index, const std::string& path, double dpi) const {
    if (!pageImage(index, dpi).save(QString::fromStdString(path), "PNG"))
        throw core::Exception("Não foi possível gravar a imagem '" + path + "'");
}

void Document::savePdf(const std::string& path) const { savePdf(path, Placement{}); }

double Document::fitScale(double paperWidthMm, double paperHeightMm) const {
    double w = std::min(paperWidthMm, paperHeightMm), h = std::max(paperWidthMm, paperHeightMm);
    if (laidOutOrientation() == Orientation::Landscape) std::swap(w, h);
    // Half a millimetre is within any printer's feed: no reduction for it.
    constexpr double kSlack = 0.5;
    if (widthMm_ <= w + kSlack && heightMm_ <= h + kSlack) return 1;
    return std::min(w / widthMm_, h / heightMm_);
}

QRectF Document::inkBounds() const {
    QRectF out;
    for (const Page& p : pages_)
        for (const Op& op : p.ops) {
            QRectF r = op.rect;
            if (op.kind == Op::Kind::Line) {
                r = QRectF(op.line.p1(), op.line.p2()).normalized();
            } else if (op.kind == Op::Kind::Text) {
                const int first = static_cast<int>(op.text.size() - QString(op.text).remove(QRegularExpression("^ +")).size());
                const int last = static_cast<int>(QString(op.text).remove(QRegularExpression(" +$")).size());
                if (last <= first) continue;
                // Only a text on a grid knows where its characters stand.
                if (op.pitch > 0 && (op.flags & Qt::AlignHorizontal_Mask) != Qt::AlignRight &&
                    (op.flags & Qt::AlignHorizontal_Mask) != Qt::AlignHCenter)
                    r = QRectF(op.rect.left() + first * op.pitch, op.rect.top(), (last - first) * op.pitch, op.rect.height());
            }
            out = out.isNull() ? r : out.united(r);
        }
    return out;
}

void Document::savePdf(const std::string& path, const Placement& placement) const {
    QPdfWriter pdf(QString::fromStdString(path));
    pdf.setTitle(QString::fromStdString(title_));
    pdf.setCreator(QStringLiteral("Corvanta"));
    pdf.setResolution(600);
    // The PDF page is the document's page as laid out: a page wider than tall is a landscape
    // page, whatever orientation the document was built with, or its right side would be lost.
    const bool ownPaper = placement.paperWidthMm <= 0 || placement.paperHeightMm <= 0;
    const double paperW = ownPaper ? widthMm_ : placement.paperWidthMm;
    const double paperH = ownPaper ? heightMm_ : placement.paperHeightMm;
    const QPageSize size(QSizeF(std::min(paperW, paperH), std::max(paperW, paperH)), QPageSize::Millimeter);
    pdf.setPageLayout(QPageLayout(size, ToQt(laidOutOrientation()), QMarginsF(0, 0, 0, 0)));
    const int from = std::max(1, placement.fromPage);
    const int to = placement.toPage > 0 ? std::min(pageCount(), placement.toPage) : pageCount();
    QPainter painter;
    if (!painter.begin(&pdf)) throw core::Exception("Não foi possível criar o arquivo '" + path + "'");
    bool first = true;
    PaintCache cache;
    for (int copy = 0; copy < std::max(1, placement.copies); ++copy)
        for (int i = from; i <= to; ++i) {
            if (!first) pdf.newPage();
            first = false;
            painter.save();
            if (placement.offsetXMm != 0 || placement.offsetYMm != 0)
                painter.translate(placement.offsetXMm / 25.4 * pdf.logicalDpiX(), placement.offsetYMm / 25.4 * pdf.logicalDpiY());
            if (placement.scale > 0 && placement.scale < 1) painter.scale(placement.scale, placement.scale);
            paintPage(i - 1, painter, cache);
            painter.restore();
        }
    if (!painter.end()) throw core::Exception("Erro ao gravar o arquivo '" + path + "'");
}

}  // namespace report
