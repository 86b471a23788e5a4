#include "platform/report/Report.h"

#include <Qt>
#include <algorithm>
#include <limits>
#include <unordered_map>
#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Number.h"

namespace report {

Report::Report() : title("Relatório") {}

Group& Report::addGroup(std::string field) {
    auto g = std::make_unique<Group>();
    g->field = std::move(field);
    groups_.push_back(std::move(g));
    return *groups_.back();
}

namespace {

// The values and texts of one row, kept after the source has moved on: footers print with the
// last row of their group.
class Snapshot : public RowView {
public:
    explicit Snapshot(const RowSource* source) : source_(source) {}

    void capture() {
        const int n = source_->fieldCount();
        values_.resize(n);
        texts_.resize(n);
        for (int i = 0; i < n; ++i) {
            values_[i] = source_->value(i);
            texts_[i] = source_->displayText(i);
        }
        filled_ = true;
    }

    core::Variant value(std::string_view field) const override {
        int i = index(field);
        return filled_ && i >= 0 ? values_[i] : core::Variant(core::Null);
    }
    std::string text(std::string_view field) const override {
        int i = index(field);
        return filled_ && i >= 0 ? texts_[i] : std::string();
    }
    std::string formatted(std::string_view field, std::string_view format) const {
        int i = index(field);
        if (!filled_ || i < 0) return {};
        return FormatValue(values_[i], source_->fieldKind(i), format);
    }

private:
    int index(std::string_view field) const {
        if (!source_) return -1;
        auto it = indexes_.find(std::string(field));
        if (it != indexes_.end()) return it->second;
        int i = source_->fieldIndex(field);
        if (i < 0) throw core::Exception("Campo '" + std::string(field) + "' não encontrado no relatório");
        indexes_.emplace(std::string(field), i);
        return i;
    }

    const RowSource* source_;
    std::vector<core::Variant> values_;
    std::vector<std::string> texts_;
    bool filled_ = false;
    mutable std::unordered_map<std::string, int> indexes_;
};

struct Accumulator {
    double sum = 0;
    double min = std::numeric_limits<double>::max();
    double max = std::numeric_limits<double>::lowest();
    long count = 0;
};

int QtAlign(Align a) {
    switch (a) {
    case Align::Left: return Qt::AlignLeft;
    case Align::Center: return Qt::AlignHCenter;
    case Align::Right: return Qt::AlignRight;
    }
    return Qt::AlignLeft;
}

class Engine {
public:
    explicit Engine(Report& r)
        : r_(r), src_(r.rowSource()), cur_(src_), prev_(src_), printed_(core::Now()),
          doc_(r.page.pageWidth(), r.page.pageHeight(), r.page.orientation, r.title) {
        collectAggregates();
    }

    Document run() {
        const auto& groups = r_.groups();
        const int n = static_cast<int>(groups.size());
        startPage();
        if (src_) {
            src_->first();
            bool first = true;
            std::vector<std::string> prevKeys(n), keys(n);
            while (!src_->eof()) {
                cur_.capture();
                for (int g = 0; g < n; ++g) keys[g] = keyOf(*groups[g], cur_);
                int change = -1;
                if (first) {
                    change = 0;
                } else {
                    for (int g = 0; g < n && change < 0; ++g)
                        if (keys[g] != prevKeys[g]) change = g;
                }
                if (change >= 0 && n > 0) {
                    if (!first)
                        for (int g = n - 1; g >= change; --g) {
                            openGroups_ = g;
                            placeFlow(groups[g]->footer, prev_);
                        }
                    for (int g = change; g < n; ++g) {
                        resetAggregates(g);
                        openGroups_ = g;
                        if (groups[g]->newPage && !first && flowOnPage_) newPage();
                        placeFlow(groups[g]->header, cur_);
                    }
                    openGroups_ = n;
                }
                accumulate();
                placeFlow(r_.detail(), cur_);
                std::swap(prevKeys, keys);
                std::swap(prev_, cur_);
                first = false;
                src_->next();
            }
            if (!first) {
                for (int g = n - 1; g >= 0; --g) {
                    openGroups_ = g;
                    placeFlow(groups[g]->footer, prev_);
                }
            }
        }
        placeFlow(r_.summary(), prev_);
        endPage(true);
        for (const auto& slot : pageCountSlots_)
            doc_.pages()[slot.page].ops[slot.op].text =
                QString::fromStdString(slot.prefix + std::to_string(doc_.pageCount()));
        return std::move(doc_);
    }

private:
    struct PageCountSlot {
        std::size_t page, op;
        std::string prefix;
    };

    std::string keyOf(const Group& g, const Snapshot& row) const {
        return g.key ? g.key(row) : row.text(g.field);
    }

    void collectAggregates() {
        auto scan = [this](const Band& b) {
            for (const auto& e : b.elements())
                if (auto* a = dynamic_cast<const Aggregate*>(e.get())) acc_[a] = Accumulator{};
        };
        for (Band* b : {&r_.titleBand(), &r_.pageHeader(), &r_.columnHeader(), &r_.detail(),
                        &r_.summary(), &r_.pageFooter()})
            scan(*b);
        for (const auto& g : r_.groups()) {
            scan(g->header);
            scan(g->footer);
        }
    }

    void resetAggregates(int fromGroup) {
        for (auto& [a, acc] : acc_)
            if (a->resetGroup >= fromGroup) acc = Accumulator{};
    }

    void accumulate() {
        for (auto& [a, acc] : acc_) {
            if (a->field.empty()) {
                ++acc.count;
                continue;
            }
            core::Variant v = cur_.value(a->field);
            if (v.isNullOrEmpty()) continue;
            const double d = v.toDouble();
            acc.sum += d;
            acc.min = std::min(acc.min, d);
            acc.max = std::max(acc.max, d);
            ++acc.count;
        }
    }

    std::string aggregateText(const Aggregate& a) const {
        const Accumulator& acc = acc_.at(&a);
        double v = 0;
        switch (a.kind) {
        case AggregateKind::Sum: v = acc.sum; break;
        case AggregateKind::Count: v = static_cast<double>(acc.count); break;
        case AggregateKind::Average:
            if (acc.count == 0) return {};
            v = acc.sum / static_cast<double>(acc.count);
            break;
        case AggregateKind::Min:
            if (acc.count == 0) return {};
            v = acc.min;
            break;
        case AggregateKind::Max:
            if (acc.count == 0) return {};
            v = acc.max;
            break;
        }
        return a.displayFormat.empty() ? core::FloatToStr(v) : core::FormatFloat(a.displayFormat, v);
    }

    void startPage() {
        doc_.addPage();
        ++pageNo_;
        y_ = r_.page.marginTop;
        flowOnPage_ = false;
        const Band& footer = r_.pageFooter();
        footerHeight_ = footer.enabled ? footer.height : 0;
        bottom_ = r_.page.pageHeight() - r_.page.marginBottom - footerHeight_;
        if (pageNo_ > 1 || r_.printFirstPageHeader) placeFixed(r_.pageHeader(), cur_);
        if (pageNo_ == 1) placeFixed(r_.titleBand(), cur_);
        placeFixed(r_.columnHeader(), cur_);
        const auto& groups = r_.groups();
        for (int g = 0; g < openGroups_ && g < static_cast<int>(groups.size()); ++g)
            if (groups[g]->repeatHeaderOnNewPage) placeFixed(groups[g]->header, cur_);
    }

    void endPage(bool last) {
        Band& footer = r_.pageFooter();
        if (!footer.enabled || (last && !r_.printLastPageFooter)) return;
        const Snapshot& row = last ? prev_ : cur_;
        if (footer.beforePrint && !footer.beforePrint(footer, row)) return;
        emitBand(footer, row, r_.page.pageHeight() - r_.page.marginBottom - footerHeight_);
    }

    void newPage() {
        endPage(false);
        startPage();
    }

    // Header-type bands: placed where the page has room for them, never breaking a page.
    void placeFixed(Band& band, const Snapshot& row) {
        if (!band.enabled) return;
        if (band.beforePrint && !band.beforePrint(band, row)) return;
        emitBand(band, row, y_);
        y_ += band.height;
    }

    void placeFlow(Band& band, const Snapshot& row) {
        if (!band.enabled) return;
        if (band.beforePrint && !band.beforePrint(band, row)) return;
        // A band taller than an empty page prints anyway (cut at the bottom) rather than
        // asking for pages forever.
        if (y_ + band.height > bottom_ + 1e-6 && flowOnPage_) newPage();
        emitBand(band, row, y_);
        y_ += band.height;
        flowOnPage_ = true;
    }

    void emitText(const TextElement& e, const QRectF& rect, const std::string& text) {
        Document::Op op;
        op.kind = Document::Op::Kind::Text;
        op.rect = rect;
        op.text = QString::fromStdString(text);
        op.font = doc_.addFont(e.font);
        op.flags = QtAlign(e.align) | Qt::AlignTop | (e.wordWrap ? Qt::TextWordWrap : 0);
        op.color = e.color;
        op.filled = !e.transparent;
        op.fill = e.background;
        op.frame = e.frame;
        doc_.pages().back().ops.push_back(std::move(op));
    }

    void emitBand(const Band& band, const Snapshot& row, double top) {
        const double left = r_.page.marginLeft;
        auto& ops = doc_.pages().back().ops;
        for (const auto& ptr : band.elements()) {
            const Element& e = *ptr;
            if (!e.visible) continue;
            const QRectF rect(left + e.rect.left, top + e.rect.top, e.rect.width, e.rect.height);
            if (auto* l = dynamic_cast<const Label*>(&e)) {
                emitText(*l, rect, l->text);
            } else if (auto* d = dynamic_cast<const DataText*>(&e)) {
                emitText(*d, rect, d->displayFormat.empty() ? row.text(d->field) : row.formatted(d->field, d->displayFormat));
            } else if (auto* c = dynamic_cast<const ComputedText*>(&e)) {
                emitText(*c, rect, c->compute ? c->compute(row) : std::string());
            } else if (auto* s = dynamic_cast<const SysData*>(&e)) {
                emitText(*s, rect, s->text + sysValue(s->variable));
                if (s->variable == SysVar::PageCount)
                    pageCountSlots_.push_back({doc_.pages().size() - 1, ops.size() - 1, s->text});
            } else if (auto* a = dynamic_cast<const Aggregate*>(&e)) {
                emitText(*a, rect, aggregateText(*a));
            } else if (auto* ln = dynamic_cast<const Line*>(&e)) {
                Document::Op op;
                op.kind = Document::Op::Kind::Line;
                op.line = QLineF(rect.topLeft(), rect.bottomRight());
                op.penWidth = ln->penWidth;
                op.color = ln->color;
                ops.push_back(std::move(op));
            } else if (auto* sh = dynamic_cast<const Shape*>(&e)) {
                emitShape(*sh, rect);
            } else if (auto* im = dynamic_cast<const Image*>(&e)) {
                if (im->picture.isNull()) continue;
                Document::Op op;
                op.kind = Document::Op::Kind::Picture;
                op.picture = doc_.addPicture(im->picture);
                op.keepAspect = im->stretch;
                op.center = im->center;
                op.rect = rect;
                if (!im->stretch)
                    op.rect.setSize(QSizeF(std::min(rect.width(), PixelsToMm(im->picture.width())),
                                           std::min(rect.height(), PixelsToMm(im->picture.height()))));
                ops.push_back(std::move(op));
            }
        }
    }

    void emitShape(const Shape& sh, const QRectF& rect) {
        Document::Op op;
        op.penWidth = sh.penWidth;
        op.color = sh.color;
        op.filled = sh.filled;
        op.fill = sh.fill;
        op.rect = rect;
        switch (sh.kind) {
        case ShapeKind::Rectangle: op.kind = Document::Op::Kind::Rectangle; break;
        case ShapeKind::RoundRect: op.kind = Document::Op::Kind::RoundRect; break;
        case ShapeKind::Ellipse: op.kind = Document::Op::Kind::Ellipse; break;
        case ShapeKind::HorLine:
            op.kind = Document::Op::Kind::Line;
            op.line = QLineF(rect.left(), rect.center().y(), rect.right(), rect.center().y());
            break;
        case ShapeKind::VertLine:
            op.kind = Document::Op::Kind::Line;
            op.line = QLineF(rect.center().x(), rect.top(), rect.center().x(), rect.bottom());
            break;
        }
        doc_.pages().back().ops.push_back(std::move(op));
    }

    std::string sysValue(SysVar v) const {
        switch (v) {
        case SysVar::PageNumber: return std::to_string(pageNo_);
        case SysVar::PageCount: return {};  // filled in once every page is laid out
        case SysVar::Date: return core::DateToStr(printed_);
        case SysVar::Time: return core::TimeToStr(printed_);
        case SysVar::DateTime: return core::FormatDateTime("dd/mm/yyyy hh:nn:ss", printed_);
        case SysVar::ReportTitle: return r_.title;
        }
        return {};
    }

    Report& r_;
    RowSource* src_;
    Snapshot cur_, prev_;
    core::DateTime printed_;
    Document doc_;
    std::unordered_map<const Aggregate*, Accumulator> acc_;
    std::vector<PageCountSlot> pageCountSlots_;
    int pageNo_ = 0;
    int openGroups_ = 0;
    double y_ = 0, bottom_ = 0, footerHeight_ = 0;
    bool flowOnPage_ = false;
};

}  // namespace

Document Report::prepare() {
    if (beforePrint) beforePrint(*this);
    Engine engine(*this);
    return engine.run();
}

}  // namespace report
