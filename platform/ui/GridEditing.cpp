// The grid at work: a cell as painted, following the dataset, moving the current row, editing and
// check cells, incremental find, keys, Enter as Tab, snapshot and export, hints.
#include "platform/ui/Grid.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QToolTip>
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
