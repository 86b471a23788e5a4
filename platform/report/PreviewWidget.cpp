#include "platform/report/PreviewWidget.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace report {

namespace {
constexpr int kGap = 12;  // grey border around the page, in pixels
}

PreviewWidget::PreviewWidget(QWidget* parent) : QAbstractScrollArea(parent) {
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
}

void PreviewWidget::setDocument(std::shared_ptr<const Document> document) {
    document_ = std::move(document);
    cachePage_ = -1;
    page_ = pageCount() > 0 ? 1 : 0;
    relayout();
    scrollToTop();
    announce();
}

void PreviewWidget::gotoPage(int page) {
    if (pageCount() == 0) return;
    page = std::clamp(page, 1, pageCount());
    if (page != page_) {
        page_ = page;
        viewport()->update();
        announce();
    }
    scrollToTop();
}

void PreviewWidget::setZoomMode(ZoomMode mode) {
    mode_ = mode;
    relayout();
}

void PreviewWidget::setZoomPercent(int percent) {
    percent_ = std::max(1, percent);
    mode_ = ZoomMode::Percent;
    relayout();
}

double PreviewWidget::pixelsPerMm() const {
    const double real = logicalDpiX() / 25.4;
    if (!document_) return real;
    const double w = std::max(1, viewport()->width() - 2 * kGap);
    const double h = std::max(1, viewport()->height() - 2 * kGap);
    switch (mode_) {
    case ZoomMode::PageWidth:
        return w / document_->pageWidthMm();
    case ZoomMode::WholePage:
        return std::min(w / document_->pageWidthMm(), h / document_->pageHeightMm());
    case ZoomMode::Percent:
        break;
    }
    return real * percent_ / 100.0;
}

int PreviewWidget::effectiveZoomPercent() const {
    return static_cast<int>(std::lround(pixelsPerMm() / (logicalDpiX() / 25.4) * 100.0));
}

void PreviewWidget::relayout() {
    if (!document_) {
        horizontalScrollBar()->setRange(0, 0);
        verticalScrollBar()->setRange(0, 0);
        viewport()->update();
        return;
    }
    const double s = pixelsPerMm();
    const int pw = static_cast<int>(std::ceil(document_->pageWidthMm() * s)) + 2 * kGap;
    const int ph = static_cast<int>(std::ceil(document_->pageHeightMm() * s)) + 2 * kGap;
    horizontalScrollBar()->setRange(0, std::max(0, pw - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setRange(0, std::max(0, ph - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    viewport()->update();
}

void PreviewWidget::scrollSteps(int dx, int dy) {
    auto* h = horizontalScrollBar();
    auto* v = verticalScrollBar();
    h->setValue(h->value() + dx * h->singleStep());
    v->setValue(v->value() + dy * v->singleStep());
}

bool PreviewWidget::atTop() const { return verticalScrollBar()->value() <= verticalScrollBar()->minimum(); }
bool PreviewWidget::atBottom() const { return verticalScrollBar()->value() >= verticalScrollBar()->maximum(); }
void PreviewWidget::scrollToTop() { verticalScrollBar()->setValue(verticalScrollBar()->minimum()); }
void PreviewWidget::scrollToBottom() { verticalScrollBar()->setValue(verticalScrollBar()->maximum()); }

QString PreviewWidget::statusText() const {
    if (pageCount() == 0) return QStringLiteral("Nenhuma página");
    return QStringLiteral("Página %1 de %2").arg(page_).arg(pageCount());
}

void PreviewWidget::announce() {
    emit pageChanged(page_);
    emit statusChanged(statusText());
}

void PreviewWidget::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void PreviewWidget::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    if (!document_ || page_ == 0) return;
    const double s = pixelsPerMm();
    if (cachePage_ != page_ || cacheScale_ != s) {
        cache_ = document_->pageImage(page_ - 1, s * 25.4);
        cachePage_ = page_;
        cacheScale_ = s;
    }
    const int contentWidth = cache_.width() + 2 * kGap;
    const int x = contentWidth < viewport()->width() ? (viewport()->width() - cache_.width()) / 2
                                                     : kGap - horizontalScrollBar()->value();
    const int y = kGap - verticalScrollBar()->value();
    p.fillRect(QRect(x + 3, y + 3, cache_.width(), cache_.height()), QColor(0, 0, 0, 90));
    p.drawImage(x, y, cache_);
}

}  // namespace report
