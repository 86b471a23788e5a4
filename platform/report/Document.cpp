#include "platform/report/Document.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <array>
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

// A font's metrics on one device with the advances of the first 256 characters kept, so
// that telling whether a cell's text fits costs a sum instead of shaping the text: the drawing
// shapes it anyway, and a listing has tens of thousands of cells.
class FitMetrics {
public:
    FitMetrics(const QFont& font, QPaintDevice* device) : fm_(font, device) { advance_.fill(-1); }

    // Whether the text needs a clip to stay inside `r`: the sum of its characters' advances
    // decides when clearly inside; near the edge (kerning, other scripts) the shaped width does.
    bool overflows(const QString& text, const QRectF& r, double slack) {
        if (fm_.height() > r.height() + slack) return true;
        double sum = 0;
        for (QChar c : text) {
            const char16_t u = c.unicode();
            if (u >= advance_.size()) return fm_.horizontalAdvance(text) > r.width();
            double& a = advance_[u];
            if (a < 0) a = fm_.horizontalAdvance(c);
            sum += a;
        }
        if (sum <= 0.9 * r.width()) return false;
        return fm_.horizontalAdvance(text) > r.width();
    }

private:
    QFontMetricsF fm_;
    std::array<double, 256> advance_;
};

}  // namespace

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
    const QPaintDevice* dev = painter.device();
    const double sx = dev->logicalDpiX() / 25.4;
    const double sy = dev->logicalDpiY() / 25.4;
    // Metrics per font, for this device's resolution.
    std::vector<std::optional<FitMetrics>> metrics(qfonts_.size());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const Op& op : page(index).ops) {
        const QRectF r = Scale(op.rect, sx, sy);
        QPen pen(ToQColor(op.color));
        pen.setWidthF(std::max(1.0, op.penWidth * sx));
        switch (op.kind) {
        case Op::Kind::Text: {
            if (op.filled) painter.fillRect(r, ToQColor(op.fill));
            if (op.frame) {
                QPen framePen(ToQColor(op.color));
                framePen.setWidthF(std::max(1.0, 0.1 * sx));
                painter.setPen(framePen);
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(r);
            }
            const QFont& font = qfonts_.at(op.font);
            painter.setFont(font);
            painter.setPen(ToQColor(op.color));
            // Clip only a text that does not fit: clipping every cell slows big listings.
            const bool wraps = (op.flags & Qt::TextWordWrap) != 0;
            bool clip = wraps;
            if (!clip) {
                auto& fm = metrics[op.font];
                if (!fm) fm.emplace(font, painter.device());
                clip = fm->overflows(op.text, r, 0.5 * sy);
            }
            if (clip) {
                painter.save();
                painter.setClipRect(r, Qt::IntersectClip);
                painter.drawText(r, op.flags, op.text);
                painter.restore();
            } else {
                painter.drawText(r, op.flags, op.text);
            }
            break;
        }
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
    for (int copy = 0; copy < std::max(1, placement.copies); ++copy)
        for (int i = from; i <= to; ++i) {
            if (!first) pdf.newPage();
            first = false;
            painter.save();
            if (placement.scale > 0 && placement.scale < 1) painter.scale(placement.scale, placement.scale);
            paintPage(i - 1, painter);
            painter.restore();
        }
    if (!painter.end()) throw core::Exception("Erro ao gravar o arquivo '" + path + "'");
}

}  // namespace report
