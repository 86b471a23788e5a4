#include "platform/report/Report.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <Qt>
#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include "platform/core/Clock.h"
#include "platform/core/Currency.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Number.h"

namespace report {

Report::Report() : title("Relatório") {}

SubReport::SubReport(std::string n, Rect r) : Element(std::move(n), r), report_(std::make_unique<Report>()) {}
SubReport::~SubReport() = default;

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
    // Money adds up exactly: while every value is a Currency, the sum is shown from it.
    core::Currency exact;
    bool money = true;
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

// One run of a report's rows: the top report's, or a subreport's inside a band of its outer
// report. Its rows, totals and open groups are its own.
struct Walk {
    explicit Walk(Report& r) : rep(r), cur(r.rowSource()), prev(r.rowSource()) {}
    Report& rep;
    Snapshot cur, prev;
    std::unordered_map<const Aggregate*, Accumulator> acc;
    int openGroups = 0;
};

class Engine {
public:
    explicit Engine(Report& r)
        : top_(r), printed_(core::Now()),
          doc_(r.page.pageWidth(), r.page.pageHeight(), r.page.orientation, r.title) {}

    Document run() {
        Walk walk(top_);
        topWalk_ = &walk;
        collectAggregates(walk);
        startPage();
        walkRows(walk, true);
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

    // Title (of a subreport: the top report's title sits in the page flow), groups, detail,
    // summary.
    void walkRows(Walk& w, bool isTop) {
        Report& rep = w.rep;
        RowSource* src = rep.rowSource();
        if (!isTop) {
            placeFlow(rep.titleBand(), w.cur, w);
            placeFlow(rep.columnHeader(), w.cur, w);
        }
        const auto& groups = rep.groups();
        const int n = static_cast<int>(groups.size());
        bool first = true;
        if (src) {
            src->first();
            std::vector<std::string> prevKeys(n), keys(n);
            while (!src->eof()) {
                w.cur.capture();
                for (int g = 0; g < n; ++g) keys[g] = keyOf(*groups[g], w.cur);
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
                            w.openGroups = g;
                            placeFlow(groups[g]->footer, w.prev, w);
                        }
                    for (int g = change; g < n; ++g) {
                        resetAggregates(w, g);
                        w.openGroups = g;
                        if (groups[g]->newPage && !first && flowOnPage_) newPage();
                        placeFlow(groups[g]->header, w.cur, w);
                    }
                    w.openGroups = n;
                }
                accumulate(w);
                placeFlow(rep.detail(), w.cur, w);
                std::swap(prevKeys, keys);
                std::swap(w.prev, w.cur);
                first = false;
                src->next();
            }
        }
        if (!first)
            for (int g = n - 1; g >= 0; --g) {
                w.openGroups = g;
                placeFlow(groups[g]->footer, w.prev, w);
            }
        placeFlow(rep.summary(), w.prev, w);
    }

    void runSubReports(const Band& band) {
        for (const auto& e : band.elements()) {
            if (kindOf(*e) != Kind::SubReport) continue;
            auto* sub = static_cast<SubReport*>(e.get());
            if (!sub->visible) continue;
            Report& child = sub->report();
            if (child.beforePrint) child.beforePrint(child);
            Walk walk(child);
            collectAggregates(walk);
            walkRows(walk, false);
        }
    }

    std::string keyOf(const Group& g, const Snapshot& row) const {
        return g.key ? g.key(row) : row.text(g.field);
    }

    static void collectAggregates(Walk& w) {
        auto scan = [&w](const Band& b) {
            for (const auto& e : b.elements())
                if (auto* a = dynamic_cast<const Aggregate*>(e.get())) w.acc[a] = Accumulator{};
        };
        Report& r = w.rep;
        for (Band* b : {&r.titleBand(), &r.pageHeader(), &r.columnHeader(), &r.detail(), &r.summary(), &r.pageFooter()})
            scan(*b);
        for (const auto& g : r.groups()) {
            scan(g->header);
            scan(g->footer);
        }
    }

    static void resetAggregates(Walk& w, int fromGroup) {
        for (auto& [a, acc] : w.acc)
            if (a->resetGroup >= fromGroup) acc = Accumulator{};
    }

    static void accumulate(Walk& w) {
        for (auto& [a, acc] : w.acc) {
            if (a->field.empty()) {
                ++acc.count;
                continue;
            }
            core::Variant v = w.cur.value(a->field);
            if (v.isNullOrEmpty()) continue;
            const double d = v.toDouble();
            acc.sum += d;
            if (acc.money && v.type() == core::VarType::Currency) {
                try {
                    acc.exact += v.toCurrency();
                } catch (const core::ConvertError&) {
                    acc.money = false;
                }
            } else {
                acc.money = false;
            }
            acc.min = std::min(acc.min, d);
            acc.max = std::max(acc.max, d);
            ++acc.count;
        }
    }

    static std::string aggregateText(const Aggregate& a, const Walk& w) {
        auto it = w.acc.find(&a);
        if (it == w.acc.end()) return {};
        const Accumulator& acc = it->second;
        double v = 0;
        switch (a.kind) {
        case AggregateKind::Sum:
            if (acc.money && acc.count > 0)
                return a.displayFormat.empty() ? core::FixedToStr(acc.exact.raw(), 4)
                                               : core::FormatFixed(a.displayFormat, acc.exact.raw(), 4);
            v = acc.sum;
            break;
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
        // A page holds about as many drawing steps as the one before it.
        const std::size_t before = doc_.pages().empty() ? 0 : doc_.pages().back().ops.size();
        doc_.addPage().ops.reserve(before);
        ++pageNo_;
        y_ = top_.page.marginTop;
        flowOnPage_ = false;
        const Band& footer = top_.pageFooter();
        footerHeight_ = footer.enabled ? footer.height : 0;
        bottom_ = top_.page.pageHeight() - top_.page.marginBottom - footerHeight_;
        Walk& w = *topWalk_;
        if (pageNo_ > 1 || top_.printFirstPageHeader) placeFixed(top_.pageHeader(), w.cur, w);
        if (pageNo_ == 1) placeFixed(top_.titleBand(), w.cur, w);
        placeFixed(top_.columnHeader(), w.cur, w);
        const auto& groups = top_.groups();
        for (int g = 0; g < w.openGroups && g < static_cast<int>(groups.size()); ++g)
            if (groups[g]->repeatHeaderOnNewPage) placeFixed(groups[g]->header, w.cur, w);
    }

    void endPage(bool last) {
        Band& footer = top_.pageFooter();
        if (!footer.enabled || (last && !top_.printLastPageFooter)) return;
        Walk& w = *topWalk_;
        const Snapshot& row = last ? w.prev : w.cur;
        if (footer.beforePrint && !footer.beforePrint(footer, row)) return;
        Stretch fixed;
        fixed.height = footer.height;  // the footer's place is fixed: it never stretches
        emitBand(footer, row, top_.page.pageHeight() - top_.page.marginBottom - footerHeight_, w, fixed);
        if (footer.afterPrint) footer.afterPrint(footer);
    }

    void newPage() {
        endPage(false);
        startPage();
    }

    // Header-type bands: placed where the page has room for them, never breaking a page.
    void placeFixed(Band& band, const Snapshot& row, Walk& w) {
        if (!band.enabled) return;
        if (band.beforePrint && !band.beforePrint(band, row)) return;
        const Stretch st = stretchOf(band, row, w);
        emitBand(band, row, y_, w, st);
        y_ += st.height;
        if (band.afterPrint) band.afterPrint(band);
    }

    void placeFlow(Band& band, const Snapshot& row, Walk& w) {
        if (!band.enabled) return;
        if (band.beforePrint && !band.beforePrint(band, row)) return;
        const Stretch st = stretchOf(band, row, w);
        // A band taller than an empty page prints anyway (cut at the bottom) rather than
        // asking for pages forever.
        if (y_ + st.height > bottom_ + 1e-6 && flowOnPage_) newPage();
        emitBand(band, row, y_, w, st);
        y_ += st.height;
        flowOnPage_ = true;
        if (band.afterPrint) band.afterPrint(band);
        runSubReports(band);
    }

    // What an element is, found once per element type: a listing asks it of every element on
    // every row, and each dynamic_cast that fails compares type names.
    enum class Kind { Label, Data, Computed, Sys, Aggregate, OtherText, Line, Shape, Image, SubReport, Other };
    static bool isText(Kind k) { return k <= Kind::OtherText; }

    Kind kindOf(const Element& e) const {
        const std::type_info* type = &typeid(e);
        for (const auto& [t, k] : kinds_)
            if (t == type) return k;
        const Kind k = classify(e);
        kinds_.emplace_back(type, k);
        return k;
    }

    static Kind classify(const Element& e) {
        if (dynamic_cast<const Label*>(&e)) return Kind::Label;
        if (dynamic_cast<const DataText*>(&e)) return Kind::Data;
        if (dynamic_cast<const ComputedText*>(&e)) return Kind::Computed;
        if (dynamic_cast<const SysData*>(&e)) return Kind::Sys;
        if (dynamic_cast<const Aggregate*>(&e)) return Kind::Aggregate;
        if (dynamic_cast<const TextElement*>(&e)) return Kind::OtherText;
        if (dynamic_cast<const Line*>(&e)) return Kind::Line;
        if (dynamic_cast<const Shape*>(&e)) return Kind::Shape;
        if (dynamic_cast<const Image*>(&e)) return Kind::Image;
        if (dynamic_cast<const SubReport*>(&e)) return Kind::SubReport;
        return Kind::Other;
    }

    mutable std::vector<std::pair<const std::type_info*, Kind>> kinds_;

    std::string textOf(const TextElement& e, const Snapshot& row, const Walk& w) const {
        switch (kindOf(e)) {
        case Kind::Label: return static_cast<const Label&>(e).text;
        case Kind::Data: {
            const auto& d = static_cast<const DataText&>(e);
            return d.displayFormat.empty() ? row.text(d.field) : row.formatted(d.field, d.displayFormat);
        }
        case Kind::Computed: {
            const auto& c = static_cast<const ComputedText&>(e);
            return c.compute ? c.compute(row) : std::string();
        }
        case Kind::Sys: {
            const auto& s = static_cast<const SysData&>(e);
            return s.text + sysValue(s.variable);
        }
        case Kind::Aggregate: return aggregateText(static_cast<const Aggregate&>(e), w);
        default: return {};
        }
    }

    // The height a stretching text needs, in mm, measured at a fixed high resolution.
    double measuredHeight(const TextElement& e, const std::string& text) const {
        static const QImage device = [] {
            QImage img(1, 1, QImage::Format_RGB32);
            img.setDotsPerMeterX(23622);  // 600 dpi
            img.setDotsPerMeterY(23622);
            return img;
        }();
        QFont font(QString::fromStdString(e.font.family));
        font.setPointSizeF(e.font.pointSize);
        font.setBold(e.font.bold);
        font.setItalic(e.font.italic);
        font.setKerning(false);  // as the document draws it
        QFontMetricsF fm(font, &device);
        const double pxPerMm = 600 / 25.4;
        const QRectF box = fm.boundingRect(QRectF(0, 0, e.rect.width * pxPerMm, 1e6),
                                           Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, QString::fromStdString(text));
        return box.height() / pxPerMm;
    }

    // A band's height once its stretching texts have their room, and their heights.
    struct Stretch {
        double height = 0;
        std::unordered_map<const TextElement*, double> sizes;
    };

    Stretch stretchOf(const Band& band, const Snapshot& row, const Walk& w) const {
        Stretch st;
        st.height = band.height;
        for (const auto& ptr : band.elements()) {
            if (!isText(kindOf(*ptr))) continue;
            auto* t = static_cast<const TextElement*>(ptr.get());
            if (!t->visible || !t->autoStretch || !t->wordWrap) continue;
            const double need = measuredHeight(*t, textOf(*t, row, w));
            if (need <= t->rect.height) continue;
            st.sizes[t] = need;
            // The band grows by what the text grew, keeping what lies below it.
            st.height = std::max(st.height, band.height + need - t->rect.height);
        }
        return st;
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

    void emitBand(const Band& band, const Snapshot& row, double top, const Walk& w, const Stretch& st) {
        const double height = st.height;
        const double left = top_.page.marginLeft;
        auto& ops = doc_.pages().back().ops;
        for (const auto& ptr : band.elements()) {
            const Element& e = *ptr;
            if (!e.visible) continue;
            QRectF rect(left + e.rect.left, top + e.rect.top, e.rect.width, e.rect.height);
            const Kind kind = kindOf(e);
            if (isText(kind)) {
                auto* t = static_cast<const TextElement*>(&e);
                auto it = st.sizes.find(t);
                if (it != st.sizes.end()) rect.setHeight(it->second);
                emitText(*t, rect, textOf(*t, row, w));
                if (auto* s = kind == Kind::Sys ? static_cast<const SysData*>(t) : nullptr; s && s->variable == SysVar::PageCount)
                    pageCountSlots_.push_back({doc_.pages().size() - 1, ops.size() - 1, s->text});
            } else if (auto* ln = kind == Kind::Line ? static_cast<const Line*>(&e) : nullptr) {
                Document::Op op;
                op.kind = Document::Op::Kind::Line;
                op.line = QLineF(rect.topLeft(), rect.bottomRight());
                op.penWidth = ln->penWidth;
                op.color = ln->color;
                ops.push_back(std::move(op));
            } else if (auto* sh = kind == Kind::Shape ? static_cast<const Shape*>(&e) : nullptr) {
                // A shape as tall as its band follows the band when a text stretches it.
                if (height > band.height && std::abs(e.rect.top + e.rect.height - band.height) < 1e-6)
                    rect.setHeight(height - e.rect.top);
                emitShape(*sh, rect);
            } else if (auto* im = kind == Kind::Image ? static_cast<const Image*>(&e) : nullptr) {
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
        case SysVar::ReportTitle: return top_.title;
        }
        return {};
    }

    Report& top_;
    core::DateTime printed_;
    Document doc_;
    Walk* topWalk_ = nullptr;
    std::vector<PageCountSlot> pageCountSlots_;
    int pageNo_ = 0;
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
