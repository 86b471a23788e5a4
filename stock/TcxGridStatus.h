// TcxGridStatus: keeps the expanded groups, selection, focus and top row of a grid view across
// a reload, naming rows by the view's key field values, so the state survives rows being added,
// removed or reordered.
#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Variant.h"

namespace ui {
class Grid;
}

// One row of the view: the key values of its data record and its grouping level (0 for the
// outermost group, data rows one below the deepest group).
class TRecordInfo {
public:
    std::vector<core::Variant> KeyValues;
    int ALevel = 0;
};

// Owns its items.
using TRecordInfos = std::vector<std::unique_ptr<TRecordInfo>>;

class TcxGridStatus {
public:
    // Captures the selection, the expanded groups and the focus of the view.
    explicit TcxGridStatus(ui::Grid& AGridView);
    // Puts the captured state back onto the view (after its data was reloaded).
    void Restore(ui::Grid& AGridView) const;

    TRecordInfos GroupRecords;
    TRecordInfos SelectedRecords;
    // The grid selects whole rows, never a column range: both stay -1.
    int SelStartItem = -1;
    int SelEndItem = -1;
    std::unique_ptr<TRecordInfo> AFocusedRow;
    std::unique_ptr<TRecordInfo> TopRow;

private:
    void SaveSelection(ui::Grid& v);
    void SaveExpanded(ui::Grid& v);
    void SaveFocus(ui::Grid& v);
    void RestoreExpanded(ui::Grid& v) const;
    void RestoreSelection(ui::Grid& v) const;
    void RestoreFocus(ui::Grid& v) const;
};

// The view row that shows the described record, opening the groups on the way (one level
// each); nullopt when the record is gone.
std::optional<int> FindRecord(ui::Grid& AGridView, const TRecordInfo& info);
