// How the grid paints: cells through the colouring hook, the band strip above the titles and the
// footer below the rows, and the views with their key and mouse filters. Private to the grid.
#pragma once
#include "platform/ui/Grid.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <algorithm>
#include "platform/ui/Application.h"
#include "platform/ui/GridModel.h"

namespace ui {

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

}  // namespace ui
