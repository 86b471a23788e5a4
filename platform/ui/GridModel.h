// The grid's Qt model over its shown rows, and what the grid's files share. Private to the grid.
#pragma once
#include "platform/ui/Grid.h"

#include <QAbstractTableModel>
#include <strings.h>
#include "platform/core/Currency.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Application.h"

namespace ui {

inline GridExporter& Exporter() {
    static GridExporter exporter;
    return exporter;
}

inline bool IsNumeric(db::FieldType t) {
    return t == db::FieldType::Integer || t == db::FieldType::Float || t == db::FieldType::Currency;
}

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

}  // namespace ui
