#include "platform/ui/Grid.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <strings.h>

#include "platform/core/Exceptions.h"
#include "platform/core/Number.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataLink.h"
#include "platform/ui/GridLocalizer.h"

namespace ui {
namespace {

GridExporter& Exporter() {
    static GridExporter exporter;
    return exporter;
}

bool IsNumeric(db::FieldType t) {
    return t == db::FieldType::Integer || t == db::FieldType::Float || t == db::FieldType::Currency;
}

Qt::Alignment QtAlign(Alignment a) {
    switch (a) {
        case Alignment::Right: return Qt::AlignRight | Qt::AlignVCenter;
        case Alignment::Center: return Qt::AlignHCenter | Qt::AlignVCenter;
        case Alignment::Left: break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

}  // namespace

QColor ColorFromNumber(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

void SetGridExporter(GridExporter exporter) { Exporter() = std::move(exporter); }

// ---- model

class GridModel : public QAbstractTableModel {
public:
    explicit GridModel(Grid* grid) : grid_(grid) {}
    void reset() {
        beginResetModel();
        endResetModel();
    }
    void rowChanged(int row) {
        if (row >= 0 && row < rowCount()) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : grid_->RowCount(); }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : grid_->ColumnCount();
    }
    QVariant data(const QModelIndex& i, int role) const override {
        if (!i.isValid() || i.row() >= grid_->RowCount()) return {};
        GridColumn* c = grid_->Columns(i.column());
        switch (role) {
            case Qt::DisplayRole:
                return c->IsCheckBox() ? QVariant() : QString::fromStdString(grid_->CellText(i.row(), c));
            case Qt::EditRole: {
                db::Field* f = c->Field();
                if (!f) return {};
                return QString::fromStdString(grid_->Value(i.row(), c->FieldName).toString());
            }
            case Qt::CheckStateRole: {
                if (!c->IsCheckBox()) return {};
                std::string v = grid_->Value(i.row(), c->FieldName).toString();
                return strcasecmp(v.c_str(), c->ValueChecked.c_str()) == 0 ? Qt::Checked : Qt::Unchecked;
            }
            case Qt::TextAlignmentRole: {
                if (c->AlignmentSet) return static_cast<int>(QtAlign(c->Alignment));
                db::Field* f = c->Field();
                bool right = f && IsNumeric(f->DataType());
                return static_cast<int>(right ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
            }
            default: return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || role != Qt::DisplayRole || section >= grid_->ColumnCount()) return {};
        return QString::fromStdString(grid_->Columns(section)->Caption());
    }
    Qt::ItemFlags flags(const QModelIndex& i) const override {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (!i.isValid()) return f;
        GridColumn* c = grid_->Columns(i.column());
        db::Field* field = c->Field();
        bool editable = !grid_->ReadOnly() && !c->ReadOnly && field && !field->ReadOnly && grid_->DataSet()->CanModify();
        if (editable && c->IsCheckBox()) f |= Qt::ItemIsUserCheckable;
        else if (editable) f |= Qt::ItemIsEditable;
        return f;
    }
    bool setData(const QModelIndex& i, const QVariant& value, int role) override {
        GridColumn* c = grid_->Columns(i.column());
        bool ok = false;
        Application::Dispatch(grid_, [&] {
            if (role == Qt::CheckStateRole) grid_->ToggleCheck(i.row(), c);
            else if (role == Qt::EditRole) grid_->EditCell(i.row(), c, value.toString().toStdString());
            ok = true;
        });
        return ok;
    }

private:
    Grid* grid_;
};

// ---- painting of cells through the colouring hook

class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(Grid* grid) : QStyledItemDelegate(grid->view_), grid_(grid) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        GridCell cell = grid_->cellFor(index.row(), index.column());
        cell.focused = option.state & QStyle::State_HasFocus;
        if (grid_->OnCustomDrawCell) Application::Dispatch(grid_, [&] { grid_->OnCustomDrawCell(cell); });
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.state &= ~QStyle::State_Selected;  // the cell's own colours show the selection
        opt.backgroundBrush = cell.background;
        opt.palette.setColor(QPalette::Text, cell.fontColor);
        opt.font.setBold(cell.bold);
        p->fillRect(opt.rect, cell.background);
        const QWidget* w = opt.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, p, w);
    }

private:
    Grid* grid_;
};

// ---- the band strip above the titles and the footer below the rows

class GridStrip : public QWidget {
public:
    GridStrip(Grid* grid, bool footer) : QWidget(grid), grid_(grid), footer_(footer) { setFixedHeight(22); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        QHeaderView* h = grid_->view_->horizontalHeader();
        int offset = grid_->view_->verticalHeader()->isVisible() ? grid_->view_->verticalHeader()->width() : 0;
        offset += grid_->view_->frameWidth();
        p.setPen(palette().color(QPalette::Mid));
        if (footer_) {
            for (int i = 0; i < grid_->ColumnCount(); ++i) {
                GridColumn* c = grid_->Columns(i);
                if (h->isSectionHidden(i)) continue;
                QRect r(offset + h->sectionViewportPosition(i), 1, h->sectionSize(i), height() - 2);
                p.setPen(palette().color(QPalette::Mid));
                p.drawRect(r.adjusted(0, 0, -1, -1));
                std::string text = grid_->FooterValue(c);
                if (text.empty()) continue;
                p.setPen(palette().color(QPalette::ButtonText));
                db::Field* f = c->Field();
                bool right = c->FooterKind != SummaryKind::None || (f && IsNumeric(f->DataType()));
                p.drawText(r.adjusted(3, 0, -3, 0), static_cast<int>(right ? Qt::AlignRight | Qt::AlignVCenter
                                                                           : Qt::AlignLeft | Qt::AlignVCenter),
                           QString::fromStdString(text));
            }
            return;
        }
        // Consecutive shown columns of one band make one span.
        int i = 0;
        while (i < grid_->ColumnCount()) {
            if (h->isSectionHidden(h->logicalIndex(i))) {
                ++i;
                continue;
            }
            int logical = h->logicalIndex(i);
            GridBand* band = grid_->Columns(logical)->Band();
            int left = h->sectionViewportPosition(logical);
            int right = left + h->sectionSize(logical);
            int j = i + 1;
            for (; j < grid_->ColumnCount(); ++j) {
                int l = h->logicalIndex(j);
                if (h->isSectionHidden(l)) continue;
                if (grid_->Columns(l)->Band() != band) break;
                right = h->sectionViewportPosition(l) + h->sectionSize(l);
            }
            QRect r(offset + left, 0, right - left, height() - 1);
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(r.adjusted(0, 0, -1, 0));
            if (band) {
                p.setPen(palette().color(QPalette::ButtonText));
                p.drawText(r, Qt::AlignCenter, QString::fromStdString(band->Caption()));
            }
            i = j;
        }
    }

private:
    Grid* grid_;
    bool footer_;
};

// Keys of the view after the form's routing: incremental find.
class GridKeys : public QObject {
public:
    explicit GridKeys(Grid* grid) : QObject(grid->View()), grid_(grid) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        return grid_->handleKey(static_cast<QKeyEvent*>(e));
    }

private:
    Grid* grid_;
};

// ---- bands and columns

GridBand::GridBand(Grid* grid, std::string name, const std::string& caption)
    : Component(grid->Owner(), std::move(name)), grid_(grid), caption_(caption) {
    grid_->bands_.push_back(this);
    FreeNotification([this] {
        if (grid_) grid_->removeBand(this);
    });
    grid_->layoutChanged();
}

void GridBand::SetCaption(const std::string& caption) {
    caption_ = caption;
    grid_->Invalidate();
}

void GridBand::SetVisible(bool visible) {
    visible_ = visible;
    grid_->layoutChanged();
}

int GridBand::Index() const {
    const auto& v = grid_->bands_;
    return static_cast<int>(std::find(v.begin(), v.end(), this) - v.begin());
}

GridColumn::GridColumn(Grid* grid, std::string name, const std::string& fieldName, const std::string& caption, int width)
    : Component(grid->Owner(), std::move(name)), FieldName(fieldName), grid_(grid), caption_(caption), width_(width) {
    grid_->model_->reset();
    grid_->columns_.push_back(this);
    grid_->model_->reset();
    FreeNotification([this] {
        if (grid_) grid_->removeColumn(this);
    });
    grid_->layoutChanged();
}

void GridColumn::SetCaption(const std::string& caption) {
    caption_ = caption;
    emit grid_->model_->headerDataChanged(Qt::Horizontal, Index(), Index());
}

void GridColumn::SetWidth(int width) {
    width_ = width;
    grid_->layoutChanged();
}

void GridColumn::SetVisible(bool visible) {
    visible_ = visible;
    grid_->layoutChanged();
}

void GridColumn::SetBand(GridBand* band) {
    band_ = band;
    grid_->layoutChanged();
}

void GridColumn::SetSortOrder(ui::SortOrder order) {
    sort_ = order;
    grid_->layoutChanged();
}

void GridColumn::SetCheckBox(const std::string& valueChecked, const std::string& valueUnchecked, bool immediatePost) {
    checkBox_ = true;
    ValueChecked = valueChecked;
    ValueUnchecked = valueUnchecked;
    ImmediatePost = immediatePost;
    grid_->Invalidate();
}

int GridColumn::Index() const {
    const auto& v = grid_->columns_;
    return static_cast<int>(std::find(v.begin(), v.end(), this) - v.begin());
}

db::Field* GridColumn::Field() const {
    db::DataSet* ds = grid_->DataSet();
    return ds && ds->Active() ? ds->FindField(FieldName) : nullptr;
}

// ---- grid

Grid::Grid(Component* owner, Control* parent, std::string name, GridKind kind)
    : QFrame(ParentWidget(parent)), Control(owner, this, std::move(name)), kind_(kind) {
    view_ = new QTableView(this);
    model_ = new GridModel(this);
    view_->setModel(model_);
    view_->setItemDelegate(new GridDelegate(this));
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed |
                           QAbstractItemView::EditKeyPressed);
    view_->verticalHeader()->setDefaultSectionSize(20);
    view_->verticalHeader()->setVisible(kind == GridKind::DBGrid);
    view_->horizontalHeader()->setHighlightSections(false);
    view_->setFrameStyle(QFrame::NoFrame);
    bandStrip_ = new GridStrip(this, false);
    footerStrip_ = new GridStrip(this, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bandStrip_);
    layout->addWidget(view_);
    layout->addWidget(footerStrip_);
    bandStrip_->hide();
    footerStrip_->hide();
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusProxy(view_);
    setFocusPolicy(Qt::StrongFocus);
    view_->installEventFilter(new GridKeys(this));

    QHeaderView* h = view_->horizontalHeader();
    QObject::connect(h, &QHeaderView::sectionClicked, [this](int section) {
        if (section >= 0 && section < ColumnCount()) ClickTitle(Columns(section));
    });
    QObject::connect(h, &QHeaderView::sectionResized, [this](int section, int, int size) {
        if (section < ColumnCount()) Columns(section)->width_ = size;
        bandStrip_->update();
        footerStrip_->update();
    });
    QObject::connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, [this] {
        bandStrip_->update();
        footerStrip_->update();
    });
    QObject::connect(view_->selectionModel(), &QItemSelectionModel::currentChanged,
                     [this](const QModelIndex& now, const QModelIndex&) {
                         if (now.isValid()) userMovedTo(now.row(), now.column());
                     });
    QObject::connect(view_, &QTableView::doubleClicked, [this] { Application::Dispatch(this, OnDblClick); });
    QObject::connect(view_, &QTableView::clicked, [this] { Application::Dispatch(this, OnCellClick); });
}

Grid::~Grid() {
    *alive_ = false;
    if (source_ && subscription_) source_->Unsubscribe(subscription_);
    for (GridColumn* c : columns_) c->grid_ = nullptr;
    for (GridBand* b : bands_) b->grid_ = nullptr;
    columns_.clear();
    bands_.clear();
}

std::string Grid::ClassName() const {
    switch (kind_) {
        case GridKind::TableView: return "TcxGridDBTableView";
        case GridKind::BandedTableView: return "TcxGridDBBandedTableView";
        case GridKind::DBGrid: break;
    }
    return "TDBGrid";
}

void Grid::removeColumn(GridColumn* c) {
    if (!*alive_) return;
    model_->reset();
    columns_.erase(std::remove(columns_.begin(), columns_.end(), c), columns_.end());
    model_->reset();
    layoutChanged();
}

void Grid::removeBand(GridBand* b) {
    if (!*alive_) return;
    for (GridColumn* c : columns_)
        if (c->band_ == b) c->band_ = nullptr;
    bands_.erase(std::remove(bands_.begin(), bands_.end(), b), bands_.end());
    layoutChanged();
}

GridColumn* Grid::AddColumn(const std::string& name, const std::string& fieldName, const std::string& caption, int width) {
    return new GridColumn(this, name, fieldName, caption, width);
}

GridBand* Grid::AddBand(const std::string& name, const std::string& caption) { return new GridBand(this, name, caption); }

GridColumn* Grid::ColumnByFieldName(const std::string& fieldName) const {
    for (GridColumn* c : columns_)
        if (strcasecmp(c->FieldName.c_str(), fieldName.c_str()) == 0) return c;
    return nullptr;
}

void Grid::SetDataSource(db::DataSource* source) {
    if (source_ && subscription_) source_->Unsubscribe(subscription_);
    subscription_ = 0;
    source_ = source;
    if (source_) {
        subscription_ = source_->Subscribe([this](db::DataEvent e, db::Field* f) { dataEvent(e, f); });
        if (auto* component = ui::DataSource::Of(source_)) {
            std::weak_ptr<bool> alive = alive_;
            component->FreeNotification([this, alive, component] {
                if (auto a = alive.lock(); a && *a && static_cast<db::DataSource*>(component) == source_) {
                    source_ = nullptr;
                    subscription_ = 0;
                    model_->reset();
                }
            });
        }
    }
    model_->reset();
    layoutChanged();
    syncCurrent();
}

db::DataSet* Grid::DataSet() const { return source_ ? source_->GetDataSet() : nullptr; }

void Grid::layoutChanged() {
    QHeaderView* h = view_->horizontalHeader();
    bool anySort = false;
    for (size_t i = 0; i < columns_.size(); ++i) {
        GridColumn* c = columns_[i];
        int section = static_cast<int>(i);
        view_->setColumnHidden(section, !c->Showing());
        if (h->sectionSize(section) != c->width_) {
            QSignalBlocker block(h);
            h->resizeSection(section, c->width_);
        }
        if (c->SortOrder() != ui::SortOrder::None) {
            anySort = true;
            h->setSortIndicator(section, c->SortOrder() == ui::SortOrder::Ascending ? Qt::AscendingOrder
                                                                                     : Qt::DescendingOrder);
        }
    }
    h->setSortIndicatorShown(anySort);
    bandStrip_->setVisible(!bands_.empty());
    footerStrip_->setVisible(showFooter_);
    Invalidate();
}

void Grid::Invalidate() {
    view_->viewport()->update();
    bandStrip_->update();
    footerStrip_->update();
}

void Grid::SetReadOnly(bool readOnly) { readOnly_ = readOnly; }

void Grid::SetMultiSelect(bool multi) {
    multiSelect_ = multi;
    view_->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void Grid::SetShowFooter(bool show) {
    showFooter_ = show;
    layoutChanged();
}

int Grid::RowCount() const {
    db::DataSet* ds = DataSet();
    return ds && ds->Active() ? ds->RecordCount() : 0;
}

int Grid::FocusedRow() const {
    db::DataSet* ds = DataSet();
    return ds && ds->Active() ? ds->RecNo() - 1 : -1;
}

void Grid::SetFocusedRow(int row) {
    db::DataSet* ds = DataSet();
    if (!ds || !ds->Active()) return;
    ds->SetRecNo(row + 1);
    syncCurrent();
}

GridColumn* Grid::FocusedColumn() const {
    int c = view_->currentIndex().column();
    return c >= 0 && c < ColumnCount() ? Columns(c) : nullptr;
}

void Grid::SetFocusedColumn(GridColumn* column) {
    int row = std::max(FocusedRow(), 0);
    if (RowCount() == 0 || !column) {
        lastColumn_ = column ? column->Index() : -1;
        return;
    }
    view_->setCurrentIndex(model_->index(row, column->Index()));
}

std::vector<int> Grid::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& i : view_->selectionModel()->selectedRows()) rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void Grid::SelectRow(int row, bool selected) {
    QItemSelectionModel::SelectionFlags f = (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                            QItemSelectionModel::Rows;
    if (!multiSelect_ && selected) f |= QItemSelectionModel::Clear;
    view_->selectionModel()->select(model_->index(row, 0), f);
}

void Grid::SelectAll() {
    if (multiSelect_) view_->selectAll();
}

void Grid::ClearSelection() { view_->clearSelection(); }

core::Variant Grid::Value(int row, const std::string& fieldName) const {
    db::DataSet* ds = DataSet();
    if (!ds || !ds->Active()) return core::Null;
    db::Field& f = ds->FieldByName(fieldName);
    // The row being edited shows its pending values.
    if (row == FocusedRow() && ds->State() != db::DataSetState::Browse) return f.Value();
    return ds->ValueAt(row, f);
}

std::string Grid::format(const GridColumn* c, const core::Variant& value, const std::string& fallback) const {
    if (c->DisplayFormat.empty() || value.isNullOrEmpty()) return value.isNullOrEmpty() ? std::string() : fallback;
    if (value.type() == core::VarType::Date) return core::FormatDateTime(c->DisplayFormat, value.toDateTime());
    if (value.isNumeric()) return core::FormatFloat(c->DisplayFormat, value.toDouble());
    return fallback;
}

std::string Grid::CellText(int row, const GridColumn* c) const {
    db::DataSet* ds = DataSet();
    db::Field* f = c->Field();
    if (!ds || !f || row < 0 || row >= RowCount()) return {};
    bool editing = row == FocusedRow() && ds->State() != db::DataSetState::Browse;
    core::Variant v = editing ? f->Value() : ds->ValueAt(row, *f);
    std::string own = editing ? f->DisplayText() : ds->DisplayTextAt(row, *f);
    if (v.isNullOrEmpty()) return own;
    return format(c, v, own);
}

std::string Grid::FooterValue(const GridColumn* c) const {
    std::string text = c->FooterText;
    // A summary of no rows (a closed dataset) is 0, as the user would read it.
    if (c->FooterKind != SummaryKind::None) {
        double sum = 0, lo = 0, hi = 0;
        int count = 0;
        for (int row = 0; row < RowCount(); ++row) {
            core::Variant v = Value(row, c->FieldName);
            if (v.isNullOrEmpty()) continue;
            double d = c->FooterKind == SummaryKind::Count ? 0 : v.toDouble();
            if (count == 0) lo = hi = d;
            lo = std::min(lo, d);
            hi = std::max(hi, d);
            sum += d;
            ++count;
        }
        double result = 0;
        switch (c->FooterKind) {
            case SummaryKind::Sum: result = sum; break;
            case SummaryKind::Count: result = count; break;
            case SummaryKind::Min: result = lo; break;
            case SummaryKind::Max: result = hi; break;
            case SummaryKind::Average: result = count ? sum / count : 0; break;
            case SummaryKind::None: break;
        }
        text = c->FooterFormat.empty() ? core::FloatToStr(result) : core::FormatFloat(c->FooterFormat, result);
    }
    if (OnGetFooterText) OnGetFooterText(*const_cast<GridColumn*>(c), text);
    return text;
}

GridCell Grid::cellFor(int row, int column) const {
    GridColumn* c = Columns(column);
    bool selected = view_->selectionModel()->isRowSelected(row, QModelIndex());
    QColor bg = ContentColor;
    if (AlternateColor.isValid() && row % 2 == 1) bg = AlternateColor;
    GridCell cell{row, c, core::Null, CellText(row, c), selected, false, bg, ContentFontColor, false};
    if (db::DataSet* ds = DataSet(); ds && ds->Active() && c->Field()) cell.value = Value(row, c->FieldName);
    if (selected) {
        cell.background = SelectionColor;
        cell.fontColor = SelectionFontColor;
        cell.bold = SelectionBold;
    }
    return cell;
}

void Grid::dataEvent(db::DataEvent e, db::Field*) {
    switch (e) {
        case db::DataEvent::DataSetChange:
        case db::DataEvent::LayoutChange:
            model_->reset();
            layoutChanged();
            syncCurrent();
            break;
        case db::DataEvent::RecordChange:
        case db::DataEvent::FieldChange:
            model_->rowChanged(FocusedRow());
            footerStrip_->update();
            break;
        case db::DataEvent::DataSetScroll:
            syncCurrent();
            break;
        case db::DataEvent::UpdateState:
            Invalidate();
            break;
        default: break;
    }
}

void Grid::syncCurrent() {
    int row = FocusedRow();
    if (row < 0 || RowCount() == 0) return;
    int column = view_->currentIndex().column();
    if (column < 0) column = lastColumn_ >= 0 ? lastColumn_ : 0;
    for (int c = column; c < ColumnCount() && view_->isColumnHidden(c); ++c) column = c + 1;
    if (column >= ColumnCount()) column = 0;
    if (view_->currentIndex().row() == row && view_->currentIndex().column() == column) return;
    syncing_ = true;
    view_->selectionModel()->setCurrentIndex(model_->index(row, column),
                                             multiSelect_ ? QItemSelectionModel::NoUpdate
                                                          : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    syncing_ = false;
    userMovedTo(row, column);
}

void Grid::userMovedTo(int row, int column) {
    if (!syncing_ && row != FocusedRow()) {
        db::DataSet* ds = DataSet();
        bool moved = false;
        Application::Dispatch(this, [&] {
            ds->SetRecNo(row + 1);
            moved = true;
        });
        if (!moved) {  // the row could not be left (a refused post): stay on it
            syncCurrent();
            return;
        }
    }
    bool rowChanged = row != lastRow_;
    bool columnChanged = column != lastColumn_;
    lastRow_ = row;
    lastColumn_ = column;
    search_.clear();
    if (rowChanged) Application::Dispatch(this, OnFocusedRecordChanged);
    if (columnChanged) Application::Dispatch(this, OnFocusedColumnChanged);
}

void Grid::EditCell(int row, GridColumn* column, const std::string& text) {
    db::DataSet* ds = DataSet();
    db::Field* f = column->Field();
    if (!ds || !f) throw core::Exception(Name() + ": coluna sem campo");
    if (readOnly_ || column->ReadOnly || f->ReadOnly) throw core::Exception(Name() + ": a coluna não pode ser alterada");
    SetFocusedRow(row);
    SetFocusedColumn(column);
    if (ds->State() == db::DataSetState::Browse) source_->Edit();
    f->SetText(text);
}

void Grid::ToggleCheck(int row, GridColumn* column) {
    db::DataSet* ds = DataSet();
    db::Field* f = column->Field();
    if (!ds || !f || readOnly_ || column->ReadOnly || f->ReadOnly) return;
    SetFocusedRow(row);
    SetFocusedColumn(column);
    bool checked = strcasecmp(f->AsString().c_str(), column->ValueChecked.c_str()) == 0;
    if (ds->State() == db::DataSetState::Browse) source_->Edit();
    f->SetAsString(checked ? column->ValueUnchecked : column->ValueChecked);
    if (column->ImmediatePost) ds->Post();
}

bool Grid::IncrementalFind(const std::string& text) {
    GridColumn* c = FocusedColumn();
    if (!c) c = columns_.empty() ? nullptr : columns_.front();
    if (!c || text.empty()) return false;
    QString wanted = QString::fromStdString(text);
    for (int row = 0; row < RowCount(); ++row) {
        if (QString::fromStdString(CellText(row, c)).startsWith(wanted, Qt::CaseInsensitive)) {
            SetFocusedRow(row);
            return true;
        }
    }
    return false;
}

void Grid::ClickTitle(GridColumn* column) {
    if (OnTitleClick) Application::Dispatch(this, [&] { OnTitleClick(column); });
}

bool Grid::handleKey(QKeyEvent* e) {
    if (!IncSearch || QApplication::focusWidget() != view_) return false;  // not while an editor is open
    if (e->key() == Qt::Key_Backspace && !search_.empty()) {
        search_.pop_back();
        std::string keep = search_;
        IncrementalFind(keep);
        search_ = keep;
        return true;
    }
    QString t = e->text();
    if (t.size() != 1 || !t.at(0).isPrint() || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        search_.clear();
        return false;
    }
    std::string attempt = search_ + t.toStdString();
    bool found = false;
    Application::Dispatch(this, [&] { found = IncrementalFind(attempt); });
    if (found) search_ = attempt;
    return true;
}

bool Grid::EnterAsTab() {
    // Next shown column of the same row, back to the first after the last.
    int n = ColumnCount();
    if (n == 0) return true;
    int current = std::max(view_->currentIndex().column(), 0);
    for (int step = 1; step <= n; ++step) {
        int c = (current + step) % n;
        if (!view_->isColumnHidden(c)) {
            if (RowCount() > 0) view_->setCurrentIndex(model_->index(std::max(FocusedRow(), 0), c));
            else lastColumn_ = c;
            break;
        }
    }
    return true;
}

GridSnapshot Grid::Snapshot() const {
    GridSnapshot s;
    std::vector<GridColumn*> shown;
    for (GridColumn* c : columns_)
        if (c->Showing()) shown.push_back(c);
    for (GridColumn* c : shown) {
        s.bands.push_back(c->Band() ? c->Band()->Caption() : std::string());
        s.captions.push_back(c->Caption());
        s.widths.emplace_back(c->Width());
        s.footers.push_back(showFooter_ ? FooterValue(c) : std::string());
    }
    for (int row = 0; row < RowCount(); ++row) {
        std::vector<std::string> line;
        for (GridColumn* c : shown)
            line.push_back(c->IsCheckBox() ? Value(row, c->FieldName).toString() : CellText(row, c));
        s.rows.push_back(std::move(line));
    }
    return s;
}

void Grid::ExportToFile(const std::string& path) const {
    if (!Exporter()) throw core::Exception("Nenhum gerador de planilhas instalado");
    Exporter()(Snapshot(), path);
}

}  // namespace ui
