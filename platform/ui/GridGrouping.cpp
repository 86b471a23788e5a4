// The grid's rows as shown: sorting, grouping with group footers, filters, master-detail rows,
// expanding and collapsing, keys of a row.
#include "platform/ui/Grid.h"

#include <QTableView>
#include <algorithm>
#include "platform/core/Currency.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Number.h"
#include "platform/db/DataSet.h"
#include "platform/db/DisplayFormat.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataLink.h"
#include "platform/ui/GridLocalizer.h"
#include "platform/ui/GridModel.h"

namespace ui {

// ---- grouping

namespace {
int Compare(const core::Variant& a, const core::Variant& b) {
    if (a.isNullOrEmpty() || b.isNullOrEmpty()) return (b.isNullOrEmpty() ? 0 : -1) + (a.isNullOrEmpty() ? 0 : 1);
    if (a.isNumeric() && b.isNumeric()) return a.toDouble() < b.toDouble() ? -1 : a.toDouble() > b.toDouble() ? 1 : 0;
    if (a.type() == core::VarType::Date && b.type() == core::VarType::Date)
        return a.toDateTime() < b.toDateTime() ? -1 : a.toDateTime() > b.toDateTime() ? 1 : 0;
    return a.toString().compare(b.toString()) < 0 ? -1 : a.toString() == b.toString() ? 0 : 1;
}
}  // namespace

std::vector<GridColumn*> Grid::groupColumns() const {
    std::vector<GridColumn*> g;
    for (GridColumn* c : columns_)
        if (c->GroupIndex() >= 0 && c->Field()) g.push_back(c);
    std::stable_sort(g.begin(), g.end(), [](GridColumn* a, GridColumn* b) { return a->GroupIndex() < b->GroupIndex(); });
    return g;
}

std::vector<GridColumn*> Grid::sortColumns() const {
    std::vector<GridColumn*> s;
    for (GridColumn* c : columns_)
        if (c->SortOrder() != ui::SortOrder::None) s.push_back(c);
    std::stable_sort(s.begin(), s.end(), [](GridColumn* a, GridColumn* b) { return a->SortIndex() < b->SortIndex(); });
    return s;
}

bool Grid::IsGrouped() const { return !groupColumns().empty(); }

void Grid::rebuildRows() {
    model_->begin();
    order_.clear();
    rows_.clear();
    keys_.clear();
    std::vector<GridColumn*> filtered;
    for (GridColumn* c : columns_)
        if (!c->filter_.empty() && c->Field()) filtered.push_back(c);
    // A list of a year holds hundreds of thousands of rows: room for them at once, so growing
    // leaves no copies behind in the allocator.
    order_.reserve(static_cast<size_t>(RowCount()));
    for (int i = 0; i < RowCount(); ++i) {
        bool shown = std::all_of(filtered.begin(), filtered.end(), [&](GridColumn* c) {
            return std::find(c->filter_.begin(), c->filter_.end(), CellText(i, c)) != c->filter_.end();
        });
        if (shown) order_.push_back(i);
    }
    // A data row, then its details when they are open.
    auto addData = [this](int level, int position) {
        int record = order_[static_cast<size_t>(position)];
        rows_.push_back({GridRowKind::Data, level, record, position, position, -1});
        if (!detail_ || !DetailExpanded(record)) return;
        rows_.push_back({GridRowKind::DetailHeader, level, record, position, position, -1});
        for (int d : DetailRecords(record))
            rows_.push_back({GridRowKind::Detail, level, record, position, position, -1, d});
        bool sums = std::any_of(detail_->Columns.begin(), detail_->Columns.end(),
                                [](const GridDetail::Column& c) { return c.FooterKind != SummaryKind::None; });
        if (sums) rows_.push_back({GridRowKind::DetailFooter, level, record, position, position, -1});
    };
    std::vector<GridColumn*> groups = groupColumns();
    std::vector<GridColumn*> sorted;
    for (GridColumn* c : sortColumns())
        if (c->Field()) sorted.push_back(c);
    if (!groups.empty() || !sorted.empty())
        std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
            for (GridColumn* c : groups) {
                int r = Compare(Value(a, c->FieldName), Value(b, c->FieldName));
                if (r) return r < 0;
            }
            for (GridColumn* c : sorted) {
                int r = Compare(Value(a, c->FieldName), Value(b, c->FieldName));
                if (r) return c->SortOrder() == ui::SortOrder::Ascending ? r < 0 : r > 0;
            }
            return false;
        });
    if (groups.empty()) {
        rows_.reserve(order_.size());
        for (int i = 0; i < static_cast<int>(order_.size()); ++i) addData(0, i);
    } else {
        bool footers = std::any_of(columns_.begin(), columns_.end(),
                                   [](GridColumn* c) { return c->GroupFooterKind != SummaryKind::None; });
        std::function<void(size_t, int, int, const std::string&)> build = [&](size_t level, int from, int to,
                                                                             const std::string& prefix) {
            if (level == groups.size()) {
                for (int p = from; p <= to; ++p) addData(static_cast<int>(level), p);
                return;
            }
            GridColumn* c = groups[level];
            for (int p = from; p <= to;) {
                core::Variant v = Value(order_[static_cast<size_t>(p)], c->FieldName);
                int q = p;
                while (q + 1 <= to && Compare(Value(order_[static_cast<size_t>(q + 1)], c->FieldName), v) == 0) ++q;
                std::string key = prefix + "\x1f" + v.toString();
                int record = order_[static_cast<size_t>(p)];
                const int k = static_cast<int>(keys_.size());
                keys_.push_back(key);
                rows_.push_back({GridRowKind::Group, static_cast<int>(level), record, p, q, k});
                if (expanded_.count(key)) build(level + 1, p, q, key);
                // Group footers show whether the group is open or not.
                if (footers) rows_.push_back({GridRowKind::GroupFooter, static_cast<int>(level), record, p, q, k});
                p = q + 1;
            }
        };
        build(0, 0, static_cast<int>(order_.size()) - 1, {});
    }
    model_->end();
    int first = firstShownColumn();
    for (QTableView* v : {view_, fixedLeft_, fixedRight_}) {
        v->clearSpans();
        for (size_t i = 0; i < rows_.size(); ++i)
            if (rows_[i].kind == GridRowKind::Group && first >= 0)
                v->setSpan(static_cast<int>(i), first, 1, ColumnCount() - first);
    }
}

void Grid::ClearFilter() {
    for (GridColumn* c : columns_) c->filter_.clear();
    rebuildRows();
    layoutChanged();
    syncCurrent();
}

std::vector<std::string> Grid::DistinctTexts(const GridColumn* column) const {
    std::set<std::string> texts;
    for (int i = 0; i < RowCount(); ++i) texts.insert(CellText(i, column));
    return {texts.begin(), texts.end()};
}

GridDetail* Grid::SetDetail(db::DataSource* source, const std::string& masterKeyField, const std::string& detailKeyField) {
    if (detail_ && detail_->Source && detailSubscription_) detail_->Source->Unsubscribe(detailSubscription_);
    detailSubscription_ = 0;
    detail_.reset();
    detailOpen_.clear();
    if (source) {
        detail_ = std::make_unique<GridDetail>();
        detail_->Source = source;
        detail_->MasterKeyField = masterKeyField;
        detail_->DetailKeyField = detailKeyField;
        detailSubscription_ = source->Subscribe([this](db::DataEvent e, db::Field*) {
            if (e != db::DataEvent::DataSetChange && e != db::DataEvent::LayoutChange && e != db::DataEvent::RecordChange)
                return;
            rebuildRows();
            syncCurrent();
        });
    }
    rebuildRows();
    return detail_.get();
}

std::string Grid::masterKey(int record) const {
    return detail_ ? Value(record, detail_->MasterKeyField).toString() : std::string();
}

bool Grid::DetailExpanded(int record) const {
    // No key to make when nothing is open: every row asks on each rebuild of a long list.
    return detail_ && !detailOpen_.empty() && detailOpen_.count(masterKey(record)) > 0;
}

void Grid::ExpandDetail(int record, bool expand) {
    if (!detail_) return;
    if (expand) detailOpen_.insert(masterKey(record));
    else detailOpen_.erase(masterKey(record));
    rebuildRows();
    syncCurrent();
}

void Grid::ExpandAllDetails(bool expand) {
    if (!detail_) return;
    detailOpen_.clear();
    if (expand)
        for (int record : order_) detailOpen_.insert(masterKey(record));
    rebuildRows();
    syncCurrent();
}

std::vector<int> Grid::DetailRecords(int record) const {
    std::vector<int> out;
    db::DataSet* ds = detail_ && detail_->Source ? detail_->Source->GetDataSet() : nullptr;
    if (!ds || !ds->Active()) return out;
    db::Field* key = ds->FindField(detail_->DetailKeyField);
    if (!key) return out;
    std::string master = masterKey(record);
    for (int r = 0; r < ds->RecordCount(); ++r)
        if (ds->ValueAt(r, *key).toString() == master) out.push_back(r);
    return out;
}

std::string Grid::DetailText(int detailRecord, const GridDetail::Column& column) const {
    db::DataSet* ds = detail_->Source->GetDataSet();
    db::Field& f = ds->FieldByName(column.FieldName);
    if (column.DisplayFormat.empty()) return ds->DisplayTextAt(detailRecord, f);
    return db::FormatValue(ds->ValueAt(detailRecord, f), f.DataType(), column.DisplayFormat);
}

std::string Grid::DetailFooterValue(int record, const GridDetail::Column& column) const {
    if (column.FooterKind == SummaryKind::None) return {};
    db::DataSet* ds = detail_->Source->GetDataSet();
    db::Field& f = ds->FieldByName(column.FieldName);
    std::vector<double> values;
    core::Currency exact;  // as the master's footers: sums without drift
    for (int d : DetailRecords(record)) {
        core::Variant v = ds->ValueAt(d, f);
        if (v.isNullOrEmpty()) continue;
        if (column.FooterKind == SummaryKind::Count) {
            values.push_back(0);
            continue;
        }
        exact += v.toCurrency();
        values.push_back(v.toDouble());
    }
    const double sum = exact.toDouble();
    double result = 0;
    switch (column.FooterKind) {
        case SummaryKind::Sum: result = sum; break;
        case SummaryKind::Count: result = static_cast<double>(values.size()); break;
        case SummaryKind::Min: result = values.empty() ? 0 : *std::min_element(values.begin(), values.end()); break;
        case SummaryKind::Max: result = values.empty() ? 0 : *std::max_element(values.begin(), values.end()); break;
        case SummaryKind::Average: result = values.empty() ? 0 : sum / static_cast<double>(values.size()); break;
        case SummaryKind::None: break;
    }
    // As the master's footers: without a mask of its own a sum reads like the figures above it.
    std::string mask = column.FooterFormat;
    if (mask.empty() && column.FooterKind != SummaryKind::Count)
        mask = !column.DisplayFormat.empty() ? column.DisplayFormat
                                             : (db::IsNumericType(f.DataType()) ? f.DisplayFormat : std::string());
    return db::FormatNumber(result, mask);
}

bool Grid::detailNumeric(int column) const {
    int position = 0;
    for (int i = 0; i < column; ++i)
        if (Columns(i)->Showing()) ++position;
    db::DataSet* ds = detail_ && detail_->Source ? detail_->Source->GetDataSet() : nullptr;
    if (!ds || !ds->Active() || position >= static_cast<int>(detail_->Columns.size())) return false;
    db::Field* f = ds->FindField(detail_->Columns[static_cast<size_t>(position)].FieldName);
    return f && IsNumeric(f->DataType());
}

QString Grid::rowText(const Shown& r, int column) const {
    // Detail columns take the master's shown columns in order.
    int position = 0;
    for (int i = 0; i < column; ++i)
        if (Columns(i)->Showing()) ++position;
    if (!Columns(column)->Showing() || position >= static_cast<int>(detail_->Columns.size())) return {};
    const GridDetail::Column& c = detail_->Columns[static_cast<size_t>(position)];
    switch (r.kind) {
        case GridRowKind::DetailHeader: return QString::fromStdString(c.Caption);
        case GridRowKind::Detail: return QString::fromStdString(DetailText(r.detailRecord, c));
        case GridRowKind::DetailFooter: return QString::fromStdString(DetailFooterValue(r.record, c));
        default: return {};
    }
}

int Grid::firstShownColumn() const {
    for (int i = 0; i < ColumnCount(); ++i)
        if (Columns(i)->Showing()) return i;
    return -1;
}

std::string Grid::groupText(const Shown& r) const {
    std::vector<GridColumn*> groups = groupColumns();
    if (static_cast<size_t>(r.level) >= groups.size()) return {};
    GridColumn* c = groups[static_cast<size_t>(r.level)];
    std::string text(static_cast<size_t>(r.level) * 4, ' ');
    text += expanded_.count(keyOf(r)) ? "\u25BE " : "\u25B8 ";
    return text + c->Caption() + " : " + CellText(r.record, c);
}

GridRowInfo Grid::ViewRow(int viewRow) const {
    const Shown& r = rows_.at(static_cast<size_t>(viewRow));
    bool open = r.kind == GridRowKind::Group ? expanded_.count(keyOf(r)) > 0
                                             : r.kind == GridRowKind::Data && detail_ && DetailExpanded(r.record);
    return {r.kind, r.level, r.record, open, r.detailRecord};
}

int Grid::ViewRowOfRecord(int record) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].kind == GridRowKind::Data && rows_[i].record == record) return static_cast<int>(i);
    return -1;
}

void Grid::ensureShown(int record) {
    if (ViewRowOfRecord(record) >= 0 || std::find(order_.begin(), order_.end(), record) == order_.end()) return;
    std::string key;
    for (GridColumn* c : groupColumns()) {
        key += "\x1f" + Value(record, c->FieldName).toString();
        expanded_.insert(key);
    }
    rebuildRows();
}

void Grid::Expand(int viewRow) {
    if (rows_.at(static_cast<size_t>(viewRow)).kind != GridRowKind::Group) return;
    std::string key = keyOf(rows_[static_cast<size_t>(viewRow)]);
    expanded_.insert(key);
    int column = std::max(view_->currentIndex().column(), 0);
    rebuildRows();
    syncing_ = true;
    view_->setCurrentIndex(model_->index(viewRow, column));
    syncing_ = false;
}

void Grid::Collapse(int viewRow) {
    if (rows_.at(static_cast<size_t>(viewRow)).kind != GridRowKind::Group) return;
    std::string key = keyOf(rows_[static_cast<size_t>(viewRow)]);
    // Closing a group closes the groups inside it too.
    for (auto it = expanded_.begin(); it != expanded_.end();)
        it = it->rfind(key, 0) == 0 ? expanded_.erase(it) : std::next(it);
    int column = std::max(view_->currentIndex().column(), 0);
    rebuildRows();
    syncing_ = true;
    view_->setCurrentIndex(model_->index(viewRow, column));
    syncing_ = false;
}

void Grid::ExpandAll() {
    for (;;) {
        bool opened = false;
        for (const Shown& r : rows_)
            if (r.kind == GridRowKind::Group && expanded_.insert(keyOf(r)).second) opened = true;
        if (!opened) break;
        rebuildRows();
    }
    syncCurrent();
}

void Grid::CollapseAll() {
    expanded_.clear();
    rebuildRows();
    syncCurrent();
}

int Grid::TopViewRow() const { return view_->rowAt(0); }

void Grid::SetTopViewRow(int viewRow) {
    if (viewRow >= 0 && viewRow < ViewRowCount())
        view_->scrollTo(model_->index(viewRow, std::max(firstShownColumn(), 0)), QAbstractItemView::PositionAtTop);
}

std::vector<core::Variant> Grid::KeyValues(int record) const {
    std::vector<core::Variant> out;
    QStringList names = QString::fromStdString(KeyFieldNames).split(';', Qt::SkipEmptyParts);
    for (const QString& n : names) out.push_back(Value(record, n.trimmed().toStdString()));
    return out;
}

int Grid::FindRecordByKey(const std::vector<core::Variant>& keyValues) const {
    for (int record = 0; record < RowCount(); ++record)
        if (KeyValues(record) == keyValues) return record;
    return -1;
}

}  // namespace ui
