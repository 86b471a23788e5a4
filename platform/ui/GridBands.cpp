// The grid's bands and columns: captions, widths, visibility, fixed sides, sorting, grouping and
// filters of a column.
#include "platform/ui/Grid.h"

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

}  // namespace ui
