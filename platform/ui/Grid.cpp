#include "platform/ui/Grid.h"

#include <QAbstractTableModel>
#include <QCursor>
#include <QFontMetrics>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <strings.h>

#include "platform/core/Currency.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Number.h"
#include "platform/db/DataSet.h"
#include "platform/db/DisplayFormat.h"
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

}  // namespace

QColor ColorFromNumber(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

void SetGridExporter(GridExporter exporter) { Exporter() = std::move(exporter); }

// ---- model

class GridModel : public QAbstractTableModel {
public:
    explicit GridModel(Grid* grid) : QAbstractTableModel(grid), grid_(grid) {}
    void reset() {
        beginResetModel();
        endResetModel();
    }
    void begin() { beginResetModel(); }
    void end() { endResetModel(); }
    void rowChanged(int row) {
        if (row >= 0 && row < rowCount()) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : grid_->ViewRowCount(); }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : grid_->ColumnCount();
    }
    QVariant data(const QModelIndex& i, int role) const override {
        // Painting asks for data and cannot report a failure: a cell whose text cannot be made
        // (a display hook that throws) shows empty; code reading it through the grid sees the error.
        try {
            return dataOf(i, role);
        } catch (...) {
            return {};
        }
    }
    QVariant dataOf(const QModelIndex& i, int role) const {
        if (!i.isValid() || i.row() >= grid_->ViewRowCount()) return {};
        GridColumn* c = grid_->Columns(i.column());
        const Grid::Shown& shown = grid_->rows_[static_cast<size_t>(i.row())];
        if (shown.kind != GridRowKind::Data) {
            bool right = shown.kind == GridRowKind::GroupFooter || shown.kind == GridRowKind::DetailFooter ||
                         (shown.kind == GridRowKind::Detail && grid_->detailNumeric(i.column()));
            if (role == Qt::TextAlignmentRole && right) return static_cast<int>(Qt::AlignRight | Qt::AlignVCenter);
            if (role != Qt::DisplayRole) return {};
            if (shown.kind == GridRowKind::GroupFooter) return QString::fromStdString(grid_->GroupFooterValue(i.row(), c));
            if (shown.kind == GridRowKind::Group)
                return i.column() == grid_->firstShownColumn() ? QString::fromStdString(grid_->groupText(shown)) : QVariant();
            return grid_->rowText(shown, i.column());
        }
        int record = shown.record;
        switch (role) {
            case Qt::DisplayRole:
                if (c->IsCheckBox()) return {};
                if (grid_->Detail() && i.column() == grid_->firstShownColumn())
                    return QString::fromStdString((grid_->DetailExpanded(record) ? "\u229F " : "\u229E ") +
                                                  grid_->CellText(record, c));
                return QString::fromStdString(grid_->CellText(record, c));
            case Qt::EditRole: {
                db::Field* f = c->Field();
                if (!f) return {};
                return QString::fromStdString(grid_->Value(record, c->FieldName).toString());
            }
            case Qt::CheckStateRole: {
                if (!c->IsCheckBox()) return {};
                std::string v = grid_->Value(record, c->FieldName).toString();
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
        if (grid_->rows_[static_cast<size_t>(i.row())].kind != GridRowKind::Data) return f;
        GridColumn* c = grid_->Columns(i.column());
        db::Field* field = c->Field();
        bool editable = !grid_->ReadOnly() && !c->ReadOnly && field && !field->ReadOnly && grid_->DataSet()->CanModify();
        if (editable && c->IsCheckBox()) f |= Qt::ItemIsUserCheckable;
        else if (editable) f |= Qt::ItemIsEditable;
        return f;
    }
    bool setData(const QModelIndex& i, const QVariant& value, int role) override {
        GridColumn* c = grid_->Columns(i.column());
        int record = grid_->rows_[static_cast<size_t>(i.row())].record;
        bool ok = false;
        Application::Dispatch(grid_, [&] {
            if (role == Qt::CheckStateRole) grid_->ToggleCheck(record, c);
            else if (role == Qt::EditRole) grid_->EditCell(record, c, value.toString().toStdString());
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
        GridCell cell;
        try {
            cell = grid_->cellFor(index.row(), index.column());
        } catch (...) {
            return;  // as in data(): painting cannot report
        }
        cell.focused = option.state & QStyle::State_HasFocus;
        bool data = grid_->rows_[static_cast<size_t>(index.row())].kind == GridRowKind::Data;
        if (data && grid_->OnCustomDrawCell) Application::Dispatch(grid_, [&] { grid_->OnCustomDrawCell(cell); });
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.state &= ~QStyle::State_Selected;  // the cell's own colours show the selection
        opt.backgroundBrush = cell.background;
        opt.palette.setColor(QPalette::Text, cell.fontColor);
        // A check box keeps its white box on any row colour: its mark is drawn dark, not in
        // the selected row's light text colour.
        if (data && cell.column && cell.column->IsCheckBox()) {
            opt.palette.setColor(QPalette::Base, Qt::white);
            opt.palette.setColor(QPalette::Text, Qt::black);
            opt.palette.setColor(QPalette::WindowText, Qt::black);
        }
        opt.font.setBold(cell.bold);
        p->fillRect(opt.rect, cell.background);
        const QWidget* w = opt.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, p, w);
        // The focused row is framed, selected or not: in a grid of many selected rows it is
        // the row the grids below follow.
        if (index.row() == grid_->view_->currentIndex().row()) {
            p->save();
            p->setPen(QPen(cell.fontColor, 1, Qt::DotLine));
            const QRect r = opt.rect.adjusted(0, 0, -1, -1);
            p->drawLine(r.topLeft(), r.topRight());
            p->drawLine(r.bottomLeft(), r.bottomRight());
            if (index.column() == grid_->firstShownColumn()) p->drawLine(r.topLeft(), r.bottomLeft());
            int last = grid_->ColumnCount() - 1;
            while (last >= 0 && !grid_->Columns(last)->Showing()) --last;
            if (index.column() == last) p->drawLine(r.topRight(), r.bottomRight());
            p->restore();
        }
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
        // The scrolling columns first, cut where the fixed bands cover them; the fixed ones on top.
        const QRect port = grid_->view_->viewport()->geometry();
        const int left = port.x() + grid_->fixedWidth(FixedKind::Left);
        const int right = port.x() + port.width() - grid_->fixedWidth(FixedKind::Right);
        for (FixedKind side : {FixedKind::None, FixedKind::Left, FixedKind::Right}) {
            p.save();
            if (side == FixedKind::None) p.setClipRect(QRect(left, 0, std::max(right - left, 0), height()));
            if (footer_) paintFooter(p, side);
            else paintBands(p, side);
            p.restore();
        }
    }

    void paintFooter(QPainter& p, FixedKind side) {
        for (int i = 0; i < grid_->ColumnCount(); ++i) {
            GridColumn* c = grid_->Columns(i);
            if (grid_->view_->isColumnHidden(i) || c->Fixed() != side) continue;
            const QRect span = grid_->sectionSpan(i);
            QRect r(span.x(), 1, span.width(), height() - 2);
            p.fillRect(r, palette().color(QPalette::Button));
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(r.adjusted(0, 0, -1, -1));
            std::string text;
            try {
                text = grid_->FooterValue(c);
            } catch (...) {
                // painting cannot report; FooterValue from code raises the same error
            }
            if (text.empty()) continue;
            p.setPen(palette().color(QPalette::ButtonText));
            db::Field* f = c->Field();
            bool right = c->FooterKind != SummaryKind::None || (f && IsNumeric(f->DataType()));
            p.drawText(r.adjusted(3, 0, -3, 0), static_cast<int>(right ? Qt::AlignRight | Qt::AlignVCenter
                                                                       : Qt::AlignLeft | Qt::AlignVCenter),
                       QString::fromStdString(text));
        }
    }

    void paintBands(QPainter& p, FixedKind side) {
        // Consecutive shown columns of one band make one span.
        QHeaderView* h = grid_->view_->horizontalHeader();
        int i = 0;
        while (i < grid_->ColumnCount()) {
            int logical = h->logicalIndex(i);
            if (h->isSectionHidden(logical) || grid_->Columns(logical)->Fixed() != side) {
                ++i;
                continue;
            }
            GridBand* band = grid_->Columns(logical)->Band();
            const QRect first = grid_->sectionSpan(logical);
            int right = first.x() + first.width();
            int j = i + 1;
            for (; j < grid_->ColumnCount(); ++j) {
                int l = h->logicalIndex(j);
                if (h->isSectionHidden(l)) continue;
                if (grid_->Columns(l)->Band() != band) break;
                const QRect next = grid_->sectionSpan(l);
                right = next.x() + next.width();
            }
            QRect r(first.x(), 0, right - first.x(), height() - 1);
            p.fillRect(r, palette().color(QPalette::Button));
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(r.adjusted(0, 0, -1, 0));
            if (band) {
                // A band's caption centres on the part of it in sight.
                QRect text = r;
                if (side == FixedKind::None) {
                    const QRect port = grid_->view_->viewport()->geometry();
                    const int from = port.x() + grid_->fixedWidth(FixedKind::Left);
                    const int to = port.x() + port.width() - grid_->fixedWidth(FixedKind::Right);
                    text = r.intersected(QRect(from, 0, std::max(to - from, 0), height()));
                }
                p.setPen(palette().color(QPalette::ButtonText));
                p.drawText(text, Qt::AlignCenter, QString::fromStdString(band->Caption()));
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

// Mouse moves over the rows and the mouse leaving them, for hints.
class GridMouse : public QObject {
public:
    explicit GridMouse(Grid* grid) : QObject(grid->View()->viewport()), grid_(grid) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseMove) {
            grid_->MouseMovedTo(static_cast<QMouseEvent*>(e)->position().toPoint());
        } else if (e->type() == QEvent::Leave && grid_->OnMouseLeave) {
            grid_->OnMouseLeave();
        }
        return false;
    }

private:
    Grid* grid_;
};

// The main view: moving to a cell never leaves it under a fixed band.
class GridView : public QTableView {
public:
    GridView(Grid* grid) : QTableView(grid), grid_(grid) {}
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override {
        if (!index.isValid()) return QTableView::scrollTo(index, hint);
        const int across = horizontalScrollBar()->value();
        QTableView::scrollTo(index, hint);
        if (index.column() >= grid_->ColumnCount()) return;
        if (grid_->Columns(index.column())->Fixed() != FixedKind::None) {
            horizontalScrollBar()->setValue(across);  // a fixed column is always in sight
            return;
        }
        const int left = grid_->fixedWidth(FixedKind::Left);
        const int right = viewport()->width() - grid_->fixedWidth(FixedKind::Right);
        const int x = columnViewportPosition(index.column());
        const int w = columnWidth(index.column());
        QScrollBar* bar = horizontalScrollBar();
        if (x < left) bar->setValue(bar->value() - (left - x));
        else if (x + w > right && w <= right - left) bar->setValue(bar->value() + (x + w - right));
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QTableView::resizeEvent(e);
        if (grid_->BestFit()) grid_->layoutChanged();
        else grid_->placeFixedViews();
    }
    void updateGeometries() override {
        QTableView::updateGeometries();
        // A scroll bar that came or went changes the room the columns were fitted into.
        if (grid_->BestFit() && viewport()->width() - 2 != grid_->fitRoom_) grid_->layoutChanged();
        else grid_->placeFixedViews();
    }

private:
    Grid* grid_;
};

// ---- bands and columns

GridBand::GridBand(Grid* grid, std::string name, const std::string& caption)
    : Component(grid->Owner(), std::move(name)), grid_(grid), caption_(caption) {
    grid_->bands_.push_back(this);
    grid_->layoutChanged();
}

GridBand::~GridBand() {
    if (grid_) grid_->removeBand(this);
}

void GridBand::SetCaption(const std::string& caption) {
    caption_ = caption;
    grid_->Invalidate();
}

void GridBand::SetVisible(bool visible) {
    visible_ = visible;
    grid_->layoutChanged();
}

void GridBand::SetFixedKind(ui::FixedKind kind) {
    fixed_ = kind;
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
    grid_->rebuildRows();
    grid_->layoutChanged();
}

GridColumn::~GridColumn() {
    if (grid_) grid_->removeColumn(this);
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
    // A column sorted anew goes last among the sort keys; one unsorted leaves the others' order.
    if (order == ui::SortOrder::None) {
        for (GridColumn* c : grid_->columns_)
            if (c->sortIndex_ > sortIndex_ && sortIndex_ >= 0) --c->sortIndex_;
        sortIndex_ = -1;
    } else if (sortIndex_ < 0) {
        int next = 0;
        for (GridColumn* c : grid_->columns_) next = std::max(next, c->sortIndex_ + 1);
        sortIndex_ = next;
    }
    sort_ = order;
    // The arrow is a promise about the rows' order: the rows follow it.
    grid_->rebuildRows();
    grid_->layoutChanged();
    grid_->syncCurrent();
}

void GridColumn::SetGroupIndex(int index) {
    groupIndex_ = index;
    grid_->rebuildRows();
    grid_->layoutChanged();
}

void GridColumn::SetFilterValues(std::vector<std::string> values) {
    filter_ = std::move(values);
    grid_->rebuildRows();
    grid_->layoutChanged();
    grid_->syncCurrent();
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

void GridColumn::SetIndex(int index) {
    auto& v = grid_->columns_;
    const int from = Index();
    index = std::clamp(index, 0, static_cast<int>(v.size()) - 1);
    if (from == index) return;
    grid_->model_->reset();
    v.erase(v.begin() + from);
    v.insert(v.begin() + index, this);
    grid_->rebuildRows();
    grid_->layoutChanged();
}

db::Field* GridColumn::Field() const {
    db::DataSet* ds = grid_->DataSet();
    return ds && ds->Active() ? ds->FindField(FieldName) : nullptr;
}

// ---- grid

Grid::Grid(Component* owner, Control* parent, std::string name, GridKind kind)
    : QFrame(ParentWidget(parent)), Control(owner, this, std::move(name)), kind_(kind) {
    view_ = new GridView(this);
    model_ = new GridModel(this);
    view_->setModel(model_);
    view_->setItemDelegate(new GridDelegate(this));
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed |
                           QAbstractItemView::EditKeyPressed);
    view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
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
    view_->viewport()->setMouseTracking(true);
    view_->viewport()->installEventFilter(new GridMouse(this));
    fixedLeft_ = makeFixedView();
    fixedRight_ = makeFixedView();
    // Above the fixed bands: an empty grid says so across its whole width.
    emptyNote_ = new QLabel(view_);
    emptyNote_->setAlignment(Qt::AlignCenter);
    emptyNote_->setAttribute(Qt::WA_TransparentForMouseEvents);
    emptyNote_->setGeometry(0, 8, 400, 20);
    emptyNote_->raise();

    wireHeader(view_->horizontalHeader());
    QObject::connect(view_->horizontalHeader(), &QHeaderView::sectionResized, [this](int section, int, int size) {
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
    QObject::connect(view_, &QTableView::clicked, [this](const QModelIndex& i) { cellClicked(view_, i); });
}

QTableView* Grid::makeFixedView() {
    // Same rows, same selection and current cell, same painting; only its own columns show.
    auto* v = new QTableView(view_);
    v->setModel(model_);
    v->setSelectionModel(view_->selectionModel());
    v->setItemDelegate(new GridDelegate(this));
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(view_->selectionMode());
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setFocusPolicy(Qt::NoFocus);
    v->verticalHeader()->hide();
    v->verticalHeader()->setDefaultSectionSize(view_->verticalHeader()->defaultSectionSize());
    v->horizontalHeader()->setHighlightSections(false);
    v->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setFrameStyle(QFrame::NoFrame);
    v->hide();
    // Rows move together.
    QObject::connect(v->verticalScrollBar(), &QScrollBar::valueChanged, view_->verticalScrollBar(), &QScrollBar::setValue);
    QObject::connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, v->verticalScrollBar(), &QScrollBar::setValue);
    wireHeader(v->horizontalHeader());
    // A click there is a click on the grid: the focus goes to it.
    QObject::connect(v, &QTableView::pressed, [this] { view_->setFocus(Qt::MouseFocusReason); });
    QObject::connect(v, &QTableView::doubleClicked, [this] { Application::Dispatch(this, OnDblClick); });
    QObject::connect(v, &QTableView::clicked, [this, v](const QModelIndex& i) { cellClicked(v, i); });
    return v;
}

void Grid::wireHeader(QHeaderView* h) {
    QObject::connect(h, &QHeaderView::sectionClicked, [this](int section) {
        if (section >= 0 && section < ColumnCount()) ClickTitle(Columns(section));
    });
    h->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(h, &QHeaderView::customContextMenuRequested, [this, h](const QPoint& at) {
        int section = h->logicalIndexAt(at);
        if (section < 0 || section >= ColumnCount()) return;
        GridColumn* c = Columns(section);
        // The column's filter: its distinct texts, ticked when shown.
        QMenu menu;
        QAction* all = menu.addAction(QString::fromStdString(GridLocalizer::For(this).Text("GridFilterAll", "(Todos)")));
        menu.addSeparator();
        std::vector<std::string> texts = DistinctTexts(c);
        for (const std::string& t : texts) {
            QAction* a = menu.addAction(QString::fromStdString(t));
            a->setCheckable(true);
            a->setChecked(c->FilterValues().empty() ||
                          std::find(c->FilterValues().begin(), c->FilterValues().end(), t) != c->FilterValues().end());
        }
        QAction* chosen = menu.exec(h->mapToGlobal(at));
        if (!chosen) return;
        Application::Dispatch(this, [&] {
            if (chosen == all) return c->SetFilterValues({});
            std::vector<std::string> keep;
            for (QAction* a : menu.actions())
                if (a->isCheckable() && a->isChecked()) keep.push_back(a->text().toStdString());
            c->SetFilterValues(keep.size() == texts.size() ? std::vector<std::string>{} : keep);
        });
    });
    QObject::connect(h, &QHeaderView::sectionDoubleClicked, [this](int section) {
        if (section >= 0 && section < ColumnCount() && OnTitleDblClick)
            Application::Dispatch(this, [&] { OnTitleDblClick(Columns(section)); });
    });
}

void Grid::cellClicked(QTableView* view, const QModelIndex& i) {
    // A click on a group row opens or closes it.
    if (i.isValid() && rows_[static_cast<size_t>(i.row())].kind == GridRowKind::Group) {
        if (expanded_.count(rows_[static_cast<size_t>(i.row())].key)) Collapse(i.row());
        else Expand(i.row());
        return;
    }
    // A click on a master row's box opens or closes its details.
    if (i.isValid() && detail_ && i.column() == firstShownColumn()) {
        const Shown& r = rows_[static_cast<size_t>(i.row())];
        QPoint at = view->viewport()->mapFromGlobal(QCursor::pos());
        if (r.kind == GridRowKind::Data && at.x() < view->visualRect(i).left() + 18) {
            ExpandDetail(r.record, !DetailExpanded(r.record));
            return;
        }
    }
    Application::Dispatch(this, OnCellClick);
}

int Grid::fixedWidth(ui::FixedKind side) const {
    QTableView* v = side == FixedKind::Left ? fixedLeft_ : side == FixedKind::Right ? fixedRight_ : nullptr;
    return v && !v->isHidden() ? v->width() : 0;
}

void Grid::placeFixedViews() {
    if (!fixedLeft_ || !fixedRight_) return;
    QHeaderView* h = view_->horizontalHeader();
    const QRect port = view_->viewport()->geometry();
    int widths[2] = {0, 0};
    for (size_t i = 0; i < columns_.size(); ++i) {
        GridColumn* c = columns_[i];
        if (!c->Showing() || c->Fixed() == FixedKind::None) continue;
        widths[c->Fixed() == FixedKind::Left ? 0 : 1] += h->sectionSize(static_cast<int>(i));
    }
    // Nothing to scroll: every column already shows where it stands.
    const bool scrolls = h->length() > port.width();
    const int height = (h->isHidden() ? 0 : h->height()) + port.height();
    const int top = h->isHidden() ? port.y() : h->y();
    for (QTableView* v : {fixedLeft_, fixedRight_}) {
        const bool left = v == fixedLeft_;
        const int w = std::min(widths[left ? 0 : 1], port.width());
        if (w <= 0 || (!left && !scrolls)) {
            v->hide();
            continue;
        }
        v->horizontalHeader()->setFixedHeight(h->height());
        v->horizontalHeader()->setVisible(!h->isHidden());
        v->setGeometry(left ? port.x() : port.x() + port.width() - w, top, w, height);
        v->verticalScrollBar()->setValue(view_->verticalScrollBar()->value());
        v->show();
    }
    if (emptyNote_) {
        emptyNote_->setGeometry(port.x(), port.y() + 8, std::max(port.width(), 200), 20);
        emptyNote_->raise();
    }
}

QRect Grid::sectionSpan(int column) const {
    const GridColumn* c = Columns(column);
    QHeaderView* h = view_->horizontalHeader();
    QTableView* fixed = c->Fixed() == FixedKind::Left ? fixedLeft_ : c->Fixed() == FixedKind::Right ? fixedRight_ : nullptr;
    if (fixed && !fixed->isHidden())
        return QRect(fixed->x() + fixed->horizontalHeader()->sectionViewportPosition(column), 0, h->sectionSize(column), 1);
    return QRect(view_->viewport()->x() + h->sectionViewportPosition(column), 0, h->sectionSize(column), 1);
}

QRect Grid::ColumnRect(const GridColumn* column) const {
    const int i = column ? column->Index() : -1;
    if (i < 0 || i >= ColumnCount() || view_->isColumnHidden(i)) return {};
    const QRect port = view_->viewport()->geometry();
    QRect span = sectionSpan(i);
    QRect r(span.x(), port.y(), span.width(), port.height());
    // The scrolling columns show between the fixed bands.
    int left = port.x(), right = port.x() + port.width();
    if (column->Fixed() == FixedKind::None) {
        left += fixedWidth(FixedKind::Left);
        right -= fixedWidth(FixedKind::Right);
    }
    r = r.intersected(QRect(left, port.y(), std::max(right - left, 0), port.height()));
    return r.isEmpty() ? QRect() : r.translated(view_->pos());
}

int Grid::TitleWidth(const GridColumn* column) const {
    const QString caption = QString::fromStdString(column->Caption());
    if (caption.isEmpty()) return 0;
    QHeaderView* h = view_->horizontalHeader();
    const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    int need = QFontMetrics(h->font()).horizontalAdvance(caption) + 2 * margin + 4;
    if (h->isSortIndicatorShown())
        need += h->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, h) + margin;
    return need;
}

int Grid::ShownWidth(const GridColumn* column) const { return std::max(column->width_, TitleWidth(column)); }

void Grid::ScrollHorizontally(int position) { view_->horizontalScrollBar()->setValue(position); }

Grid::~Grid() {
    *alive_ = false;
    if (source_ && subscription_) source_->Unsubscribe(subscription_);
    if (detail_ && detail_->Source && detailSubscription_) detail_->Source->Unsubscribe(detailSubscription_);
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
    rebuildRows();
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
                    rebuildRows();
                }
            });
        }
    }
    rebuildRows();
    layoutChanged();
    syncCurrent();
}

db::DataSet* Grid::DataSet() const { return source_ ? source_->GetDataSet() : nullptr; }

void Grid::SetBestFit(bool on) {
    bestFit_ = on;
    layoutChanged();
}

void Grid::fitColumns() {
    std::vector<GridColumn*> shown;
    for (GridColumn* c : columns_)
        if (c->Showing()) shown.push_back(c);
    if (shown.empty()) return;
    const QFontMetrics title(view_->horizontalHeader()->font());
    const QFontMetrics cell(view_->font());
    // Enough rows to judge a column by, without reading a long list through.
    const int rows = std::min(static_cast<int>(order_.size()), 500);
    std::vector<int> need;
    for (GridColumn* c : shown) {
        int w = title.horizontalAdvance(QString::fromStdString(c->Caption())) + 20;  // margins and sort arrow
        if (c->IsCheckBox()) w = std::max(w, 24);
        else
            for (int p = 0; p < rows; ++p)
                w = std::max(w, cell.horizontalAdvance(QString::fromStdString(CellText(order_[static_cast<size_t>(p)], c))) + 10);
        need.push_back(w);
    }
    int room = view_->viewport()->width() - 2;
    if (room < 50) return;  // not laid out yet
    fitRoom_ = room;
    // The narrow columns get what they need; the wide ones share the rest alike.
    std::vector<size_t> byNeed(shown.size());
    for (size_t i = 0; i < byNeed.size(); ++i) byNeed[i] = i;
    std::stable_sort(byNeed.begin(), byNeed.end(), [&](size_t a, size_t b) { return need[a] < need[b]; });
    std::vector<int> width(shown.size());
    int left = room;
    for (size_t k = 0; k < byNeed.size(); ++k) {
        const int share = left / static_cast<int>(byNeed.size() - k);
        width[byNeed[k]] = std::max(std::min(need[byNeed[k]], share), 16);
        left -= width[byNeed[k]];
    }
    // What is left over widens the column of the longest texts: no empty strip beside the grid.
    if (left > 0) width[byNeed.back()] += left;
    for (size_t i = 0; i < shown.size(); ++i) shown[i]->width_ = width[i];
}

void Grid::layoutChanged() {
    if (bestFit_) fitColumns();
    QHeaderView* h = view_->horizontalHeader();
    // The columns of a left band come first and those of a right band last, whatever their order.
    std::vector<int> order;
    for (FixedKind side : {FixedKind::Left, FixedKind::None, FixedKind::Right})
        for (size_t i = 0; i < columns_.size(); ++i)
            if (columns_[i]->Fixed() == side) order.push_back(static_cast<int>(i));
    for (int visual = 0; visual < static_cast<int>(order.size()); ++visual) {
        const int from = h->visualIndex(order[static_cast<size_t>(visual)]);
        if (from != visual && from >= 0) h->moveSection(from, visual);
    }
    // The arrow takes room in the titles: known before their widths are.
    const bool anySort = std::any_of(columns_.begin(), columns_.end(),
                                     [](GridColumn* c) { return c->SortOrder() != ui::SortOrder::None; });
    for (QTableView* v : {view_, fixedLeft_, fixedRight_}) v->horizontalHeader()->setSortIndicatorShown(anySort);
    for (size_t i = 0; i < columns_.size(); ++i) {
        GridColumn* c = columns_[i];
        int section = static_cast<int>(i);
        view_->setColumnHidden(section, !c->Showing());
        fixedLeft_->setColumnHidden(section, !c->Showing() || c->Fixed() != FixedKind::Left);
        fixedRight_->setColumnHidden(section, !c->Showing() || c->Fixed() != FixedKind::Right);
        const int width = ShownWidth(c);
        if (h->sectionSize(section) != width) {
            QSignalBlocker block(h);
            h->resizeSection(section, width);
        }
        fixedLeft_->horizontalHeader()->resizeSection(section, width);
        fixedRight_->horizontalHeader()->resizeSection(section, width);
    }
    // The titles have room for one arrow: it stands on the column that orders the rows first.
    if (anySort) {
        GridColumn* first = sortColumns().front();
        const Qt::SortOrder order = first->SortOrder() == ui::SortOrder::Ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
        for (QTableView* v : {view_, fixedLeft_, fixedRight_}) v->horizontalHeader()->setSortIndicator(first->Index(), order);
    }
    // An empty grid says so, in the localizer's words when there is one.
    emptyNote_->setText(QString::fromStdString(GridLocalizer::For(this).Text("GridNoData", "<Não há dados para exibir>")));
    emptyNote_->setVisible(order_.empty());
    bandStrip_->setVisible(!bands_.empty());
    footerStrip_->setVisible(showFooter_);
    placeFixedViews();
    Invalidate();
}

void Grid::Invalidate() {
    view_->viewport()->update();
    fixedLeft_->viewport()->update();
    fixedRight_->viewport()->update();
    bandStrip_->update();
    footerStrip_->update();
}

void Grid::SetReadOnly(bool readOnly) { readOnly_ = readOnly; }

void Grid::SetMultiSelect(bool multi) {
    multiSelect_ = multi;
    for (QTableView* v : {view_, fixedLeft_, fixedRight_})
        v->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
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
    ensureShown(row);
    syncCurrent();
}

GridColumn* Grid::FocusedColumn() const {
    int c = view_->currentIndex().column();
    return c >= 0 && c < ColumnCount() ? Columns(c) : nullptr;
}

void Grid::SetFocusedColumn(GridColumn* column) {
    int row = ViewRowOfRecord(std::max(FocusedRow(), 0));
    if (row < 0) row = std::max(view_->currentIndex().row(), 0);
    if (ViewRowCount() == 0 || !column) {
        lastColumn_ = column ? column->Index() : -1;
        return;
    }
    view_->setCurrentIndex(model_->index(row, column->Index()));
}

std::vector<int> Grid::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& i : view_->selectionModel()->selectedRows()) {
        const Shown& r = rows_[static_cast<size_t>(i.row())];
        if (r.kind == GridRowKind::Data) rows.push_back(r.record);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

void Grid::SelectRow(int row, bool selected) {
    QItemSelectionModel::SelectionFlags f = (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                            QItemSelectionModel::Rows;
    if (!multiSelect_ && selected) f |= QItemSelectionModel::Clear;
    if (selected) ensureShown(row);
    int viewRow = ViewRowOfRecord(row);
    if (viewRow >= 0) view_->selectionModel()->select(model_->index(viewRow, 0), f);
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

std::string Grid::CellText(int row, const GridColumn* c) const {
    db::DataSet* ds = DataSet();
    db::Field* f = c->Field();
    if (!ds || !f || row < 0 || row >= RowCount()) return {};
    bool editing = row == FocusedRow() && ds->State() != db::DataSetState::Browse;
    // The column's format stands over the field's for a number or a date; anything else (an
    // empty cell, a text) the field shows itself, through its text handler.
    core::Variant v = editing ? f->Value() : ds->ValueAt(row, *f);
    if (c->DisplayFormat.empty() || v.isNullOrEmpty() || (!v.isNumeric() && v.type() != core::VarType::Date))
        return editing ? f->DisplayText() : ds->DisplayTextAt(row, *f);
    return db::FormatValue(v, f->DataType(), c->DisplayFormat);
}

std::string Grid::SummaryFormat(const GridColumn* c, SummaryKind kind, const std::string& mask) const {
    // A sum without a mask of its own reads like the figures above it; a count is a count.
    if (!mask.empty() || kind == SummaryKind::Count) return mask;
    if (!c->DisplayFormat.empty()) return c->DisplayFormat;
    db::Field* f = c->Field();
    return f && db::IsNumericType(f->DataType()) ? f->DisplayFormat : std::string();
}

std::string Grid::summary(const GridColumn* c, SummaryKind kind, const std::string& mask, int from, int to) const {
    if (kind == SummaryKind::None) return {};
    // Money and weights add up exactly: a long list of cents never drifts in the last figure.
    core::Currency sum;
    double lo = 0, hi = 0;
    int count = 0;
    for (int p = from; p <= to && c->Field(); ++p) {
        core::Variant v = Value(order_[static_cast<size_t>(p)], c->FieldName);
        if (v.isNullOrEmpty()) continue;
        ++count;
        if (kind == SummaryKind::Count) continue;
        const double d = v.toDouble();
        if (count == 1) lo = hi = d;
        lo = std::min(lo, d);
        hi = std::max(hi, d);
        if (kind == SummaryKind::Sum || kind == SummaryKind::Average) sum += v.toCurrency();
    }
    double result = 0;
    switch (kind) {
        case SummaryKind::Sum: result = sum.toDouble(); break;
        case SummaryKind::Count: result = count; break;
        case SummaryKind::Min: result = lo; break;
        case SummaryKind::Max: result = hi; break;
        case SummaryKind::Average: result = count ? sum.toDouble() / count : 0; break;
        case SummaryKind::None: return {};
    }
    return db::FormatNumber(result, SummaryFormat(c, kind, mask));
}

std::string Grid::FooterValue(const GridColumn* c) const {
    // A summary of no rows (a closed dataset) is 0, as the user would read it.
    std::string text = c->FooterKind == SummaryKind::None
                           ? c->FooterText
                           : summary(c, c->FooterKind, c->FooterFormat, 0, static_cast<int>(order_.size()) - 1);
    if (OnGetFooterText) OnGetFooterText(*const_cast<GridColumn*>(c), text);
    return text;
}

std::string Grid::GroupFooterValue(int viewRow, const GridColumn* c) const {
    const Shown& r = rows_.at(static_cast<size_t>(viewRow));
    if (r.kind == GridRowKind::Data) return {};
    return summary(c, c->GroupFooterKind, c->GroupFooterFormat, r.first, r.last);
}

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
    std::vector<GridColumn*> filtered;
    for (GridColumn* c : columns_)
        if (!c->filter_.empty() && c->Field()) filtered.push_back(c);
    for (int i = 0; i < RowCount(); ++i) {
        bool shown = std::all_of(filtered.begin(), filtered.end(), [&](GridColumn* c) {
            return std::find(c->filter_.begin(), c->filter_.end(), CellText(i, c)) != c->filter_.end();
        });
        if (shown) order_.push_back(i);
    }
    // A data row, then its details when they are open.
    auto addData = [this](int level, int position) {
        int record = order_[static_cast<size_t>(position)];
        rows_.push_back({GridRowKind::Data, level, record, position, position, {}});
        if (!detail_ || !DetailExpanded(record)) return;
        rows_.push_back({GridRowKind::DetailHeader, level, record, position, position, {}});
        for (int d : DetailRecords(record))
            rows_.push_back({GridRowKind::Detail, level, record, position, position, {}, d});
        bool sums = std::any_of(detail_->Columns.begin(), detail_->Columns.end(),
                                [](const GridDetail::Column& c) { return c.FooterKind != SummaryKind::None; });
        if (sums) rows_.push_back({GridRowKind::DetailFooter, level, record, position, position, {}});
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
                rows_.push_back({GridRowKind::Group, static_cast<int>(level), record, p, q, key});
                if (expanded_.count(key)) build(level + 1, p, q, key);
                // Group footers show whether the group is open or not.
                if (footers) rows_.push_back({GridRowKind::GroupFooter, static_cast<int>(level), record, p, q, key});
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

bool Grid::DetailExpanded(int record) const { return detail_ && detailOpen_.count(masterKey(record)) > 0; }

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
    text += expanded_.count(r.key) ? "\u25BE " : "\u25B8 ";
    return text + c->Caption() + " : " + CellText(r.record, c);
}

GridRowInfo Grid::ViewRow(int viewRow) const {
    const Shown& r = rows_.at(static_cast<size_t>(viewRow));
    bool open = r.kind == GridRowKind::Group ? expanded_.count(r.key) > 0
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
    std::string key = rows_[static_cast<size_t>(viewRow)].key;
    expanded_.insert(key);
    int column = std::max(view_->currentIndex().column(), 0);
    rebuildRows();
    syncing_ = true;
    view_->setCurrentIndex(model_->index(viewRow, column));
    syncing_ = false;
}

void Grid::Collapse(int viewRow) {
    if (rows_.at(static_cast<size_t>(viewRow)).kind != GridRowKind::Group) return;
    std::string key = rows_[static_cast<size_t>(viewRow)].key;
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
            if (r.kind == GridRowKind::Group && expanded_.insert(r.key).second) opened = true;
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

GridCell Grid::cellFor(int viewRow, int column) const {
    GridColumn* c = Columns(column);
    const Shown& shown = rows_[static_cast<size_t>(viewRow)];
    int row = shown.record;
    bool selected = view_->selectionModel()->isRowSelected(viewRow, QModelIndex());
    QColor bg = ContentColor;
    if (AlternateColor.isValid() && viewRow % 2 == 1) bg = AlternateColor;
    if (shown.kind != GridRowKind::Data) {
        // Group, footer and detail rows: the view's own colours, never the colouring hook's business.
        bool plain = shown.kind == GridRowKind::Detail;
        GridCell cell{row, c, core::Null, {}, selected, false, plain ? ContentColor : palette().color(QPalette::Button),
                      ContentFontColor, shown.kind == GridRowKind::Group || shown.kind == GridRowKind::DetailHeader};
        return cell;
    }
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
            rebuildRows();
            layoutChanged();
            syncCurrent();
            break;
        case db::DataEvent::RecordChange:
        case db::DataEvent::FieldChange:
            model_->rowChanged(ViewRowOfRecord(FocusedRow()));
            footerStrip_->update();
            break;
        case db::DataEvent::DataSetScroll:
            ensureShown(FocusedRow());
            syncCurrent();
            break;
        case db::DataEvent::UpdateState:
            Invalidate();
            break;
        default: break;
    }
}

void Grid::syncCurrent() {
    int record = FocusedRow();
    if (record < 0 || RowCount() == 0) return;
    int row = ViewRowOfRecord(record);
    if (row < 0) return;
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
    int record = row < ViewRowCount() && rows_[static_cast<size_t>(row)].kind == GridRowKind::Data
                     ? rows_[static_cast<size_t>(row)].record : -1;
    if (!syncing_ && record >= 0 && record != FocusedRow()) {
        db::DataSet* ds = DataSet();
        bool moved = false;
        Application::Dispatch(this, [&] {
            ds->SetRecNo(record + 1);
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
    f->SetTextByUser(text);
}

void Grid::ToggleCheck(int row, GridColumn* column) {
    db::DataSet* ds = DataSet();
    db::Field* f = column->Field();
    if (!ds || !f || readOnly_ || column->ReadOnly || f->ReadOnly) return;
    SetFocusedRow(row);
    SetFocusedColumn(column);
    bool checked = strcasecmp(f->AsString().c_str(), column->ValueChecked.c_str()) == 0;
    if (ds->State() == db::DataSetState::Browse) source_->Edit();
    f->SetAsStringByUser(checked ? column->ValueUnchecked : column->ValueChecked);
    if (column->ImmediatePost) ds->Post();
}

bool Grid::IncrementalFind(const std::string& text) {
    GridColumn* c = FocusedColumn();
    if (!c) c = columns_.empty() ? nullptr : columns_.front();
    if (!c || text.empty()) return false;
    QString wanted = QString::fromStdString(text);
    for (int row : order_) {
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
    // Only the plain data grid keeps Enter for its columns; in a table or banded view Enter
    // moves on to the next control like anywhere else on the form.
    if (kind_ != GridKind::DBGrid) return false;
    // Next shown column of the same row, back to the first after the last.
    int n = ColumnCount();
    if (n == 0) return true;
    int current = std::max(view_->currentIndex().column(), 0);
    for (int step = 1; step <= n; ++step) {
        int c = (current + step) % n;
        if (!view_->isColumnHidden(c)) {
            if (ViewRowCount() > 0) view_->setCurrentIndex(model_->index(std::max(view_->currentIndex().row(), 0), c));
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
    for (int row : order_) {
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

void Grid::MouseMovedTo(const QPoint& viewportPos) {
    if (!OnMouseMove) return;
    const QModelIndex at = view_->indexAt(viewportPos);
    const int row = at.isValid() ? at.row() : -1;
    const bool dados = row >= 0 && row < static_cast<int>(rows_.size()) && rows_[static_cast<size_t>(row)].kind == GridRowKind::Data;
    if (!dados || at.column() < 0 || at.column() >= ColumnCount()) {
        OnMouseMove(-1, nullptr);
        return;
    }
    OnMouseMove(rows_[static_cast<size_t>(row)].record, Columns(at.column()));
}

void Grid::ShowHint(const std::string& text) {
    if (text.empty()) {
        QToolTip::hideText();
        return;
    }
    QToolTip::showText(QCursor::pos(), QString::fromStdString(text), view_->viewport());
}

}  // namespace ui
