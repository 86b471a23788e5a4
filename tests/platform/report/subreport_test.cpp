/*
 * Prepares small reports end to end and checks the text and geometry of the resulting pages. The
 * fixture nests one report inside another: the outer detail band stores the current order number
 * just before it prints, and the child reads that number when it picks its rows, so the outer
 * event has to run before the child starts. The remaining tests build their own reports to check a
 * page break asked for by an event and a band that grows with its text.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>
#include "platform/report/MemoryRowSource.h"
#include "platform/report/Report.h"

namespace {

using namespace report;

// Joins the pages in order with nothing between them, so a search may match across a page
// boundary.
std::string AllText(const Document& doc) {
    std::string out;
    for (int i = 0; i < doc.pageCount(); ++i) out += doc.pageText(i);
    return out;
}

// Orders with their items, as an order print lays them out.
class OrdersWithItems : public ::testing::Test {
protected:
    // Order n gets n * itemsPerOrder rows of 10.0 each: Build(2) gives 2, 4 and 6 items and totals
    // of 20, 40 and 60. Call it once per fixture, since it appends to the members.
    void Build(int itemsPerOrder) {
        for (int pedido = 1; pedido <= 3; ++pedido) {
            pedidos.addRow({pedido});
            // A std::map keeps its elements at a fixed address, so the pointer that
            // child.beforePrint hands out stays valid while later orders are inserted.
            auto& src = itens[pedido];
            src.addColumn({"PRODUTO", FieldKind::Text});
            src.addColumn({"VALOR", FieldKind::Float, "", "#,##0.00"});
            for (int i = 1; i <= pedido * itemsPerOrder; ++i)
                src.addRow({"Item " + std::to_string(pedido) + "." + std::to_string(i), 10.0});
        }
        r.pageHeader().height = 8;
        r.pageHeader().addLabel("cab", {0, 0, 100, 6}, "Impressão de Pedidos");
        r.detail().height = 6;
        r.detail().addDataText("num", {0, 0, 40, 6}, "PEDIDO");
        r.detail().beforePrint = [this](Band&, const RowView& row) {
            atual = row.value("PEDIDO").toInt();
            return true;
        };
        auto& sub = r.detail().add<SubReport>("itens", Rect{0, 6, 190, 0});
        Report& child = sub.report();
        child.columnHeader().height = 5;
        child.columnHeader().addLabel("h", {0, 0, 40, 5}, "Produto");
        child.detail().height = 5;
        child.detail().addDataText("p", {0, 0, 40, 5}, "PRODUTO");
        child.summary().height = 5;
        child.summary().add<Aggregate>("t", Rect{40, 0, 30, 5}, AggregateKind::Sum, "VALOR").displayFormat = "TOTAL #,##0.00";
        // The rows are chosen at print time from atual. A source fixed here would give every order
        // the same items.
        child.beforePrint = [this](Report& c) { c.setRowSource(&itens[atual]); };
        r.setRowSource(&pedidos);
    }

    // The sources are declared before r and so destroyed after it, because the report holds
    // pointers to them.
    MemoryRowSource pedidos{{{"PEDIDO", FieldKind::Integer}}};
    std::map<int, MemoryRowSource> itens;
    int atual = 0;
    Report r;
};

TEST_F(OrdersWithItems, EachRowPrintsItsSubreportWithItsOwnTotals) {
    Build(2);
    const std::string all = AllText(r.prepare());
    const std::string expected =
        "Impressão de Pedidos\n"
        "1\nProduto\nItem 1.1\nItem 1.2\nTOTAL 20,00\n"
        "2\nProduto\nItem 2.1\nItem 2.2\nItem 2.3\nItem 2.4\nTOTAL 40,00\n"
        "3\nProduto\nItem 3.1\nItem 3.2\nItem 3.3\nItem 3.4\nItem 3.5\nItem 3.6\nTOTAL 60,00\n";
    EXPECT_EQ(all, expected);
}

TEST_F(OrdersWithItems, ALongSubreportRunsOverPagesInsideTheOuterPageFrame) {
    // The orders get 30, 60 and 90 items. At 5 units a row that is 900 units of item rows, spread
    // over at least three pages, and the last order sums 90 * 10.0.
    Build(30);
    const Document doc = r.prepare();
    ASSERT_GE(doc.pageCount(), 3);
    for (int p = 0; p < doc.pageCount(); ++p)
        EXPECT_EQ(doc.pageText(p).rfind("Impressão de Pedidos\n", 0), 0u) << "page header on page " << p + 1;
    EXPECT_NE(AllText(doc).find("Item 3.90\nTOTAL 900,00\n"), std::string::npos);
}

TEST(BandEvents, AfterPrintCanStartTheNextGroupOnANewPage) {
    MemoryRowSource src{{{"PEDIDO", FieldKind::Integer}}};
    for (int i = 1; i <= 4; ++i) src.addRow({i});
    Report r;
    Group& g = r.addGroup("PEDIDO");
    g.header.height = 6;
    g.header.addDataText("n", {0, 0, 20, 6}, "PEDIDO");
    // The count turns newPage to false, true, false, true. The break therefore falls between
    // orders 2 and 3, and the true left after order 4 adds no empty page.
    int impressos = 0;
    // Two orders per page: every second order header asks a page for the next one.
    g.header.afterPrint = [&](Band&) { g.newPage = ++impressos % 2 == 0; };
    r.setRowSource(&src);
    const Document doc = r.prepare();
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(doc.pageText(0), "1\n2\n");
    EXPECT_EQ(doc.pageText(1), "3\n4\n");
}

TEST(Stretch, AWrappedTextGrowsItsBandAndPushesTheNextOneDown) {
    MemoryRowSource src{{{"OBS", FieldKind::Text}}};
    std::string longo;
    for (int i = 0; i < 40; ++i) longo += "observação longa ";
    src.addRow({longo});
    src.addRow({"curta"});
    // Prints the same two rows with stretching on or off and returns where the second one starts,
    // so the two results differ by the growth of the first row alone.
    auto topOfSecond = [&](bool stretch) {
        Report r;
        r.detail().height = 5;
        auto& t = r.detail().addDataText("o", {0, 0, 60, 5}, "OBS");
        t.wordWrap = true;
        t.autoStretch = stretch;
        r.setRowSource(&src);
        const Document doc = r.prepare();
        const auto& ops = doc.page(0).ops;
        EXPECT_EQ(ops.size(), 2u);
        if (stretch) {
            EXPECT_GT(ops[0].rect.height(), 10) << "the long text got its room";
        }
        return ops.at(1).rect.top();
    };
    const double fixed = topOfSecond(false);
    const double grown = topOfSecond(true);
    EXPECT_NEAR(fixed, 10 + 5, 1e-9) << "margin plus one row";
    EXPECT_GT(grown, fixed + 5);
}

}  // namespace
