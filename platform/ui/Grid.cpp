// The grid (table and banded views over a dataset): building it, its layout and fixed sides,
// columns and bands, data source, selection, values and summaries. Its rows are shown by
// GridGrouping.cpp, painted through GridPainting.h and edited in GridEditing.cpp.
#include "platform/ui/Grid.h"

#include <QCursor>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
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
#include "platform/ui/GridModel.h"
#include "platform/ui/GridPainting.h"

namespace ui {

// The lowest byte is red, the next green, the third blue; bits above the low 24 are dropped. For
// example 16762052 is 0xFFC4C4, which gives red 196, green 196 and blue 255, a light blue.
QColor ColorFromNumber(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

void SetGridExporter(GridExporter exporter) { Exporter() = std::move(exporter); }

// ---- grid

Grid::Grid(Component* owner, Control* parent, std::string name, GridKind kind)
    : QFrame(ParentWidget(parent)), Control(owner, this, std::move(name)), kind_(kind) {
    view_ = new GridView(this);
    model_ = new GridModel(this);
    // Setting a model gives the view a new selection model, so this must come before the fixed
    // views borrow that selection model and before currentChanged is connected to it below.
    view_->setModel(model_);
    view_->setItemDelegate(new GridDelegate(this));
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed |
                           QAbstractItemView::EditKeyPressed);
    view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // makeFixedView copies this height, so it is set before the fixed views are made; with
    // differing heights their rows would not line up with the main view's.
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
    // Without tracking, the viewport gets move events only while a button is held, and the filter
    // installed next would miss plain hovering.
    view_->viewport()->setMouseTracking(true);
    view_->viewport()->installEventFilter(new GridMouse(this));
    fixedLeft_ = makeFixedView();
    fixedRight_ = makeFixedView();
    // Above the fixed bands: an empty grid says so across its whole width.
    emptyNote_ = new QLabel(view_);
    emptyNote_->setAlignment(Qt::AlignCenter);
    // The note lies on top of the view, so it lets clicks through to the rows and views beneath
    // it.
    emptyNote_->setAttribute(Qt::WA_TransparentForMouseEvents);
    emptyNote_->setGeometry(0, 8, 400, 20);
    emptyNote_->raise();

    wireHeader(view_->horizontalHeader());
    // A width dragged by the user is kept in the column, where the next layoutChanged reads it
    // again. layoutChanged blocks this signal while it resizes, so only widths from elsewhere are
    // stored. The strips are painted apart from the view and need their own repaint to follow the
    // columns.
    QObject::connect(view_->horizontalHeader(), &QHeaderView::sectionResized, [this](int section, int, int size) {
        if (section < ColumnCount()) Columns(section)->width_ = size;
        bandStrip_->update();
        footerStrip_->update();
    });
    QObject::connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, [this] {
        bandStrip_->update();
        footerStrip_->update();
    });
    // The fixed views share this selection model, so one connection hears moves made in any of the
    // three views. It also fires for moves made by code, such as SetFocusedColumn.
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
    // This must follow setModel, which would otherwise replace the shared selection model with one
    // of the view's own. Sharing works because both views show the same model.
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
    // A hidden scroll bar still has a range and a value, and the two connections below use it to
    // keep the rows level with the main view.
    v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setFrameStyle(QFrame::NoFrame);
    v->hide();
    // Rows move together.
    QObject::connect(v->verticalScrollBar(), &QScrollBar::valueChanged, view_->verticalScrollBar(), &QScrollBar::setValue);
    // The two connections do not chase each other: setValue with the value already held emits no
    // valueChanged, so the exchange ends after one round.
    QObject::connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, v->verticalScrollBar(), &QScrollBar::setValue);
    wireHeader(v->horizontalHeader());
    // A click there is a click on the grid: the focus goes to it.
    QObject::connect(v, &QTableView::pressed, [this] { view_->setFocus(Qt::MouseFocusReason); });
    QObject::connect(v, &QTableView::doubleClicked, [this] { Application::Dispatch(this, OnDblClick); });
    QObject::connect(v, &QTableView::clicked, [this, v](const QModelIndex& i) { cellClicked(v, i); });
    return v;
}

// Serves the main header and both fixed ones. Sections are logical indexes, which equal the
// positions in columns_ however the sections were moved on screen, so the same handlers are right
// for every header.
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
            // The chosen entry has already flipped its tick when exec returns, so the ticks read
            // here are the new ones. With texts A, B and C and no filter, clicking B leaves the
            // filter {A, C}. Clicking B again ticks all three, 3 equals 3, and an empty list is
            // stored: no filter, so texts that appear later show too.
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
        // Open groups are remembered by key, not by row number, because row numbers change
        // whenever a group opens or closes. The return below means a click on a group row raises
        // no OnCellClick.
        if (expanded_.count(keyOf(rows_[static_cast<size_t>(i.row())]))) Collapse(i.row());
        else Expand(i.row());
        return;
    }
    // A click on a master row's box opens or closes its details.
    if (i.isValid() && detail_ && i.column() == firstShownColumn()) {
        const Shown& r = rows_[static_cast<size_t>(i.row())];
        // The position must be taken in the view that was clicked, since a fixed view has its own
        // origin. The box is the first 18 pixels of the first shown column: in a cell starting at
        // x 40, a click at 57 toggles the details and one at 58 is an ordinary cell click.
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
    // isHidden tells whether the view itself was hidden, while isVisible would also be false as
    // long as the grid's window is not on screen yet. The side None covers nothing and gives 0.
    return v && !v->isHidden() ? v->width() : 0;
}

// Lays the fixed views over the edges of the main view's viewport, each as wide as the showing
// columns of its side. It reads the main header's section sizes, so layoutChanged calls it after
// resizing them. Until the constructor has made both views it does nothing.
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
    // Title and rows only: the main view's horizontal scroll bar lies below this height and stays
    // uncovered.
    const int height = (h->isHidden() ? 0 : h->height()) + port.height();
    const int top = h->isHidden() ? port.y() : h->y();
    for (QTableView* v : {fixedLeft_, fixedRight_}) {
        const bool left = v == fixedLeft_;
        const int w = std::min(widths[left ? 0 : 1], port.width());
        // The left view shows whenever it has columns, the right one only when the columns are
        // wider than the viewport. Otherwise the right columns may end before the edge, and an
        // overlay there would show them a second time.
        if (w <= 0 || (!left && !scrolls)) {
            v->hide();
            continue;
        }
        // Same title height as the main header, so that the first row starts at the same y in both
        // views.
        v->horizontalHeader()->setFixedHeight(h->height());
        v->horizontalHeader()->setVisible(!h->isHidden());
        // The right view is set back from the viewport's right edge: with the viewport at x 0, 600
        // wide, and fixed columns of 120, it starts at 480.
        v->setGeometry(left ? port.x() : port.x() + port.width() - w, top, w, height);
        v->verticalScrollBar()->setValue(view_->verticalScrollBar()->value());
        v->show();
    }
    if (emptyNote_) {
        emptyNote_->setGeometry(port.x(), port.y() + 8, std::max(port.width(), 200), 20);
        emptyNote_->raise();
    }
}

// Only x and width carry meaning; y 0 and height 1 are fillers. A fixed view has neither frame nor
// row header, so its x plus the section's position in it is already in the main view's
// coordinates.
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
    // A scrolling column is cut to the gap between the fixed bands. With the viewport at 0 and a
    // left band of 100, a column from 60 to 140 keeps 100 to 140. The max keeps the gap from
    // turning negative when the bands cover the whole viewport.
    r = r.intersected(QRect(left, port.y(), std::max(right - left, 0), port.height()));
    return r.isEmpty() ? QRect() : r.translated(view_->pos());
}

int Grid::TitleWidth(const GridColumn* column) const {
    const std::string& caption = column->Caption();
    if (caption.empty()) return 0;
    QHeaderView* h = view_->horizontalHeader();
    const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    const QFont font = h->font();
    // The cached advances hold for one font only, so a changed header font empties the cache.
    if (!(font == titleFont_)) {
        titleFont_ = font;
        titleAdvance_.clear();
    }
    auto advance = titleAdvance_.find(caption);
    if (advance == titleAdvance_.end())
        advance = titleAdvance_.emplace(caption, QFontMetrics(font).horizontalAdvance(QString::fromStdString(caption))).first;
    // With a text of 50 pixels and a margin of 4 the title needs 50 + 8 + 4 = 62. The arrow's room
    // is added to every column once the header shows an arrow at all, so widths do not jump when
    // the sort moves to another column.
    int need = advance->second + 2 * margin + 4;
    if (h->isSortIndicatorShown())
        need += h->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, h) + margin;
    return need;
}

int Grid::ShownWidth(const GridColumn* column) const { return std::max(column->width_, TitleWidth(column)); }

void Grid::ScrollHorizontally(int position) { view_->horizontalScrollBar()->setValue(position); }

Grid::~Grid() {
    *alive_ = false;
    // The subscribed callback holds a plain pointer to this grid, so it has to go before the grid
    // does. alive_ is already false here, which turns removeColumn and removeBand into no-ops and
    // silences the notification set in SetDataSource.
    if (source_ && subscription_) source_->Unsubscribe(subscription_);
    if (detail_ && detail_->Source && detailSubscription_) detail_->Source->Unsubscribe(detailSubscription_);
    // Columns and bands are not deleted here; clearing their back pointers keeps them from
    // reaching a grid that is gone.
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
    // The columns stay in the grid without a band: they are no longer fixed, and those that only
    // the band's Visible had hidden show again.
    for (GridColumn* c : columns_)
        if (c->band_ == b) c->band_ = nullptr;
    bands_.erase(std::remove(bands_.begin(), bands_.end(), b), bands_.end());
    layoutChanged();
}

GridColumn* Grid::AddColumn(const std::string& name, const std::string& fieldName, const std::string& caption, int width) {
    return new GridColumn(this, name, fieldName, caption, width);
}

GridBand* Grid::AddBand(const std::string& name, const std::string& caption) { return new GridBand(this, name, caption); }

// Case is ignored, the first match wins when several columns share a field, and no match gives
// null.
GridColumn* Grid::ColumnByFieldName(const std::string& fieldName) const {
    for (GridColumn* c : columns_)
        if (strcasecmp(c->FieldName.c_str(), fieldName.c_str()) == 0) return c;
    return nullptr;
}

void Grid::SetDataSource(db::DataSource* source) {
    // The old source is left before the new one is taken, so no event of the old one reaches the
    // grid afterwards. A subscription_ of 0 stands for none.
    if (source_ && subscription_) source_->Unsubscribe(subscription_);
    subscription_ = 0;
    source_ = source;
    if (source_) {
        subscription_ = source_->Subscribe([this](db::DataEvent e, db::Field* f) { dataEvent(e, f); });
        if (auto* component = ui::DataSource::Of(source_)) {
            // The notification stays with the source and may run after the grid has gone or moved
            // to another source. The weak pointer covers the first case and the comparison with
            // source_ the second. The source is then dropped without Unsubscribe, as it is itself
            // going away.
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
    // Going from the smallest need up lets a column that takes less than its share leave more for
    // those after it. Room 300 and needs 40, 200, 260: the shares are 100, then 130, then 130,
    // giving widths 40, 130, 130. With needs 40, 60, 100 nothing is cut and the 100 left over goes
    // to the last, making it 200.
    std::stable_sort(byNeed.begin(), byNeed.end(), [&](size_t a, size_t b) { return need[a] < need[b]; });
    std::vector<int> width(shown.size());
    int left = room;
    for (size_t k = 0; k < byNeed.size(); ++k) {
        const int share = left / static_cast<int>(byNeed.size() - k);
        // The floor of 16 wins over the room: with very many columns the total exceeds it and the
        // grid scrolls.
        width[byNeed[k]] = std::max(std::min(need[byNeed[k]], share), 16);
        left -= width[byNeed[k]];
    }
    // What is left over widens the column of the longest texts: no empty strip beside the grid.
    if (left > 0) width[byNeed.back()] += left;
    for (size_t i = 0; i < shown.size(); ++i) shown[i]->width_ = width[i];
}

// Brings headers, strips and fixed views in line with the columns. The order matters: fitting sets
// the widths, the sort arrow changes what titles need, the sections are then resized, and the
// fixed views are placed last from those sizes.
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
        // Filling positions from the left never disturbs those already filled. For columns 0
        // unfixed, 1 right and 2 left the wanted order is 2, 0, 1, reached by one move of section
        // 2 to the front. A negative position means the header has no such section yet.
        if (from != visual && from >= 0) h->moveSection(from, visual);
    }
    // The arrow takes room in the titles: known before their widths are.
    const bool anySort = std::any_of(columns_.begin(), columns_.end(),
                                     [](GridColumn* c) { return c->SortOrder() != ui::SortOrder::None; });
    for (QTableView* v : {view_, fixedLeft_, fixedRight_}) v->horizontalHeader()->setSortIndicatorShown(anySort);
    for (size_t i = 0; i < columns_.size(); ++i) {
        GridColumn* c = columns_[i];
        int section = static_cast<int>(i);
        // All three views hold every column and hide what is not theirs. The main view keeps the
        // fixed columns too, underneath the overlays, so its scroll range covers the full width.
        view_->setColumnHidden(section, !c->Showing());
        fixedLeft_->setColumnHidden(section, !c->Showing() || c->Fixed() != FixedKind::Left);
        fixedRight_->setColumnHidden(section, !c->Showing() || c->Fixed() != FixedKind::Right);
        const int width = ShownWidth(c);
        if (h->sectionSize(section) != width) {
            // The sectionResized handler would store the shown width as the column's own. With
            // width_ 40 and a title needing 62 the section shows 62 while width_ stays 40, so a
            // shorter caption can make it narrow again.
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
    // order_ holds the records left after the filter, including those in closed groups: a filter
    // that matches nothing brings up the note, collapsing every group does not.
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
    // The dataset counts records from 1 and the grid from 0, so RecNo 1 is row 0; -1 means no open
    // dataset.
    return ds && ds->Active() ? ds->RecNo() - 1 : -1;
}

void Grid::SetFocusedRow(int row) {
    db::DataSet* ds = DataSet();
    if (!ds || !ds->Active()) return;
    // The dataset owns the focused row, so it moves first and the view is then brought to it.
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
    // A record inside a collapsed group has no view row; the column is then focused on the current
    // view row, or on the first.
    if (row < 0) row = std::max(view_->currentIndex().row(), 0);
    if (ViewRowCount() == 0 || !column) {
        // Without rows there is no cell to make current, so the column is only remembered.
        lastColumn_ = column ? column->Index() : -1;
        return;
    }
    view_->setCurrentIndex(model_->index(row, column->Index()));
}

std::vector<int> Grid::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& i : view_->selectionModel()->selectedRows()) {
        const Shown& r = rows_[static_cast<size_t>(i.row())];
        // Group, footer and detail rows can be selected too but are no records of their own, so
        // they are left out. The result is in record order, not in the order of selection.
        if (r.kind == GridRowKind::Data) rows.push_back(r.record);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

void Grid::SelectRow(int row, bool selected) {
    QItemSelectionModel::SelectionFlags f = (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                            QItemSelectionModel::Rows;
    // In single selection the old row is cleared in the same call that selects the new one.
    // Deselecting clears nothing else.
    if (!multiSelect_ && selected) f |= QItemSelectionModel::Clear;
    // This comes before the lookup, because a record that is not shown has no view row to select.
    // If it still has none, nothing is selected.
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
    // The row being edited shows its pending values; a row being inserted is no stored row yet, so
    // the row it would go before keeps showing its own.
    if (row == FocusedRow() && ds->State() == db::DataSetState::Edit) return f.Value();
    return ds->ValueAt(row, f);
}

std::string Grid::CellText(int row, const GridColumn* c) const {
    db::DataSet* ds = DataSet();
    db::Field* f = c->Field();
    // The row is a record number, not a view row; one out of range, or a column without a field,
    // reads as empty text.
    if (!ds || !f || row < 0 || row >= RowCount()) return {};
    bool editing = row == FocusedRow() && ds->State() == db::DataSetState::Edit;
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

// The bounds are positions in order_, both included, so 0 to -1 covers no rows. A column without a
// field also reads no rows and ends with a result of 0.
std::string Grid::summary(const GridColumn* c, SummaryKind kind, const std::string& mask, int from, int to) const {
    if (kind == SummaryKind::None) return {};
    // Money and weights add up exactly: a long list of cents never drifts in the last figure.
    core::Currency sum;
    double lo = 0, hi = 0;
    int count = 0;
    // The field and the row being edited looked up once for all the rows, as Value reads them.
    db::Field* f = c->Field();
    db::DataSet* ds = f ? DataSet() : nullptr;
    const int editing = ds && ds->State() == db::DataSetState::Edit ? FocusedRow() : -1;
    for (int p = from; p <= to && f; ++p) {
        const int row = order_[static_cast<size_t>(p)];
        core::Variant v = row == editing ? f->Value() : ds->ValueAt(row, *f);
        // Empty cells count for nothing: 10, empty, 20 gives a count of 2 and an average of 15,
        // not 10. Count goes on before the conversion to a number, so it works on text columns as
        // well.
        if (v.isNullOrEmpty()) continue;
        ++count;
        if (kind == SummaryKind::Count) continue;
        const double d = v.toDouble();
        // The first value seeds both bounds; starting from 0 would make the minimum of 5 and 8
        // come out as 0.
        if (count == 1) lo = hi = d;
        lo = std::min(lo, d);
        hi = std::max(hi, d);
        if (kind == SummaryKind::Sum || kind == SummaryKind::Average) sum += v.toCurrency();
    }
    if (kind == SummaryKind::Sum) {  // every digit of the exact sum, not a double's 15
        const std::string format = SummaryFormat(c, kind, mask);
        return format.empty() ? core::FixedToStr(sum.raw(), 4) : core::FormatFixed(format, sum.raw(), 4);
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
    // The hook runs last, for summaries and fixed texts alike, and may replace the text.
    if (OnGetFooterText) OnGetFooterText(*const_cast<GridColumn*>(c), text);
    return text;
}

std::string Grid::GroupFooterValue(int viewRow, const GridColumn* c) const {
    // An unknown view row throws, and a data row has no footer text. The range is in positions of
    // order_, so a closed group gives the same figures as an open one.
    const Shown& r = rows_.at(static_cast<size_t>(viewRow));
    if (r.kind == GridRowKind::Data) return {};
    return summary(c, c->GroupFooterKind, c->GroupFooterFormat, r.first, r.last);
}

}  // namespace ui
