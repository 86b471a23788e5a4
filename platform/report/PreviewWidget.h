// The page viewer of a preview window (the original's report viewer): one page at a time,
// zoomed to the page width, the whole page or a percentage, scrolled within the page and
// moved between pages.
#pragma once
#include <QAbstractScrollArea>
#include <QImage>
#include <memory>
#include "platform/report/Document.h"

namespace report {

class PreviewWidget : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class ZoomMode { PageWidth, WholePage, Percent };

    explicit PreviewWidget(QWidget* parent = nullptr);

    void setDocument(std::shared_ptr<const Document> document);
    const Document* document() const { return document_.get(); }

    int pageCount() const { return document_ ? document_->pageCount() : 0; }
    int currentPage() const { return page_; }  // from 1; 0 without pages
    // Clamps to the pages there are; shows the page's top.
    void gotoPage(int page);
    void firstPage() { gotoPage(1); }
    void priorPage() { gotoPage(page_ - 1); }
    void nextPage() { gotoPage(page_ + 1); }
    void lastPage() { gotoPage(pageCount()); }

    void setZoomMode(ZoomMode mode);
    void setZoomPercent(int percent);  // also switches to ZoomMode::Percent
    ZoomMode zoomMode() const { return mode_; }
    // The zoom in effect, in percent of the page's real size.
    int effectiveZoomPercent() const;

    // Scrolling within the page, in the scroll bars' single steps.
    void scrollSteps(int dx, int dy);
    bool atTop() const;
    bool atBottom() const;
    void scrollToTop();
    void scrollToBottom();

    QString statusText() const;

signals:
    void pageChanged(int page);
    void statusChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double pixelsPerMm() const;
    void relayout();
    void announce();

    std::shared_ptr<const Document> document_;
    int page_ = 0;
    ZoomMode mode_ = ZoomMode::PageWidth;
    int percent_ = 100;
    mutable QImage cache_;
    mutable int cachePage_ = -1;
    mutable double cacheScale_ = 0;
};

}  // namespace report
