#include <gtest/gtest.h>

#include <QPixmap>
#include <QTemporaryDir>
#include <memory>
#include <vector>
#include "platform/report/MemoryRowSource.h"
#include "platform/report/PreviewWidget.h"
#include "platform/report/Report.h"

namespace {

using namespace report;

std::shared_ptr<const Document> TwoPages() {
    MemoryRowSource src({{"N", FieldKind::Integer}});
    for (int i = 1; i <= 70; ++i) src.addRow({i});
    Report r;
    r.detail().height = 5;
    r.detail().addDataText("n", {0, 0, 30, 5}, "N");
    r.setRowSource(&src);
    auto doc = std::make_shared<Document>(r.prepare());
    EXPECT_EQ(doc->pageCount(), 2);
    return doc;
}

TEST(PreviewWidget, PageMovesStayWithinTheDocumentAndAnnounceThePage) {
    PreviewWidget w;
    w.resize(800, 600);
    std::vector<int> pages;
    QString status;
    QObject::connect(&w, &PreviewWidget::pageChanged, [&](int p) { pages.push_back(p); });
    QObject::connect(&w, &PreviewWidget::statusChanged, [&](const QString& s) { status = s; });
    w.setDocument(TwoPages());
    EXPECT_EQ(w.currentPage(), 1);
    EXPECT_EQ(w.statusText(), QStringLiteral("Página 1 de 2"));

    struct Step { void (*move)(PreviewWidget&); int expected; const char* why; };
    const Step steps[] = {
        {[](PreviewWidget& p) { p.nextPage(); }, 2, "next"},
        {[](PreviewWidget& p) { p.nextPage(); }, 2, "next on the last page stays"},
        {[](PreviewWidget& p) { p.firstPage(); }, 1, "first"},
        {[](PreviewWidget& p) { p.priorPage(); }, 1, "prior on the first page stays"},
        {[](PreviewWidget& p) { p.gotoPage(99); }, 2, "a page past the end goes to the last"},
        {[](PreviewWidget& p) { p.gotoPage(0); }, 1, "page 0 goes to the first"},
        {[](PreviewWidget& p) { p.lastPage(); }, 2, "last"},
    };
    for (const auto& s : steps) {
        s.move(w);
        EXPECT_EQ(w.currentPage(), s.expected) << s.why;
    }
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 1, 2, 1, 2})) << "announced only when the page changes";
    EXPECT_EQ(status, QStringLiteral("Página 2 de 2"));
}

TEST(PreviewWidget, ZoomModesAndScrollingWithinThePage) {
    PreviewWidget w;
    w.resize(800, 600);
    w.setDocument(TwoPages());
    w.setZoomPercent(50);
    EXPECT_EQ(w.effectiveZoomPercent(), 50);
    w.setZoomMode(PreviewWidget::ZoomMode::WholePage);
    const int whole = w.effectiveZoomPercent();
    w.setZoomMode(PreviewWidget::ZoomMode::PageWidth);
    const int width = w.effectiveZoomPercent();
    EXPECT_LT(whole, width) << "a portrait page fits the height before the width";

    EXPECT_TRUE(w.atTop());
    EXPECT_FALSE(w.atBottom());
    w.scrollToBottom();
    EXPECT_TRUE(w.atBottom());
    w.scrollSteps(0, -1);
    EXPECT_FALSE(w.atBottom());
    w.scrollToTop();
    EXPECT_TRUE(w.atTop());
}

TEST(PreviewWidget, RendersThePageToAPicture) {
    PreviewWidget w;
    w.resize(600, 500);
    w.setDocument(TwoPages());
    w.setZoomMode(PreviewWidget::ZoomMode::WholePage);
    QTemporaryDir dir;
    const QString path = dir.filePath("preview.png");
    ASSERT_TRUE(w.grab().save(path));
    QImage img(path);
    ASSERT_FALSE(img.isNull());
    // The page is white in the middle, the background around it is not.
    EXPECT_EQ(img.pixel(img.width() / 2, img.height() / 2), qRgb(255, 255, 255));
    EXPECT_NE(img.pixel(2, img.height() / 2), qRgb(255, 255, 255));
}

}  // namespace
