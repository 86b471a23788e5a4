/*
 * Saves and puts back what the user sees in a grid: open groups, selection, focus and top row. The
 * constructor turns the rows into key values plus a grouping level while the old data is still
 * loaded; Restore looks each one up again through FindRecord, which opens groups on its way.
 * Records that are gone are passed over.
 */
#include "stock/TcxGridStatus.h"

#include <algorithm>

#include "platform/ui/Grid.h"

namespace {

// The grouping columns' fields, outermost first.
std::vector<std::string> CamposAgrupados(const ui::Grid& v) {
    std::vector<std::pair<int, std::string>> g;
    for (int i = 0; i < v.ColumnCount(); ++i)
        if (v.Columns(i)->GroupIndex() >= 0) g.emplace_back(v.Columns(i)->GroupIndex(), v.Columns(i)->FieldName);
    // Pairs sort by group index first, which gives the outermost-first order.
    std::sort(g.begin(), g.end());
    std::vector<std::string> out;
    for (auto& [i, f] : g) out.push_back(f);
    return out;
}

// Null equals only null; other values are compared by their text.
bool MesmosValores(const std::vector<core::Variant>& a, const std::vector<core::Variant>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].isNull() != b[i].isNull() || (!a[i].isNull() && a[i].toString() != b[i].toString())) return false;
    return true;
}

std::unique_ptr<TRecordInfo> CreateRecordInfo(const ui::Grid& v, int record, int level) {
    auto info = std::make_unique<TRecordInfo>();
    info->KeyValues = v.KeyValues(record);
    info->ALevel = level;
    return info;
}

// Redraw off for the duration of a restore, back on (and repainted) also after a failure.
class SemRedesenho {
public:
    explicit SemRedesenho(ui::Grid& v) : v_(v) { v_.setUpdatesEnabled(false); }
    ~SemRedesenho() {
        v_.setUpdatesEnabled(true);
        v_.Invalidate();
    }
    SemRedesenho(const SemRedesenho&) = delete;
    SemRedesenho& operator=(const SemRedesenho&) = delete;

private:
    ui::Grid& v_;
};

}  // namespace

std::optional<int> FindRecord(ui::Grid& v, const TRecordInfo& info) {
    const int record = v.FindRecordByKey(info.KeyValues);
    if (record < 0) return std::nullopt;
    const std::vector<std::string> grupos = CamposAgrupados(v);
    // Expanding a group adds rows below i, and the count is read again on each turn, so the walk
    // goes on into the group just opened.
    for (int i = 0; i < v.ViewRowCount(); ++i) {
        const ui::GridRowInfo row = v.ViewRow(i);
        if (row.kind == ui::GridRowKind::Group) {
            // A group contains the record when the grouping values agree from level 0 down to the
            // group's own level.
            bool contem = true;
            for (int n = 0; n <= row.level && n < static_cast<int>(grupos.size()); ++n)
                contem = contem && MesmosValores({v.Value(row.record, grupos[static_cast<std::size_t>(n)])},
                                                 {v.Value(record, grupos[static_cast<std::size_t>(n)])});
            if (!contem) continue;
            // Ends a search for a group: with ALevel 1, the level 0 group is opened and the
            // matching level 1 group is returned. For data under two groups ALevel is 2, so no
            // group row ends it.
            if (row.level >= info.ALevel) return i;
            if (!row.expanded) v.Expand(i);
            continue;
        }
        if (row.kind == ui::GridRowKind::Data && MesmosValores(v.KeyValues(row.record), info.KeyValues)) return i;
    }
    return std::nullopt;
}

TcxGridStatus::TcxGridStatus(ui::Grid& v) {
    SaveSelection(v);
    SaveExpanded(v);
    SaveFocus(v);
}

void TcxGridStatus::SaveSelection(ui::Grid& v) {
    const int nivelDados = static_cast<int>(CamposAgrupados(v).size());
    for (int record : v.SelectedRows()) SelectedRecords.push_back(CreateRecordInfo(v, record, nivelDados));
}

void TcxGridStatus::SaveExpanded(ui::Grid& v) {
    for (int i = 0; i < v.ViewRowCount(); ++i) {
        const ui::GridRowInfo row = v.ViewRow(i);
        if (row.kind == ui::GridRowKind::Group && row.expanded) GroupRecords.push_back(CreateRecordInfo(v, row.record, row.level));
    }
}

void TcxGridStatus::SaveFocus(ui::Grid& v) {
    const int nivelDados = static_cast<int>(CamposAgrupados(v).size());
    if (v.FocusedRow() >= 0 && v.FocusedRow() < v.RowCount()) AFocusedRow = CreateRecordInfo(v, v.FocusedRow(), nivelDados);
    const int top = v.TopViewRow();
    if (top != -1 && top < v.ViewRowCount()) {
        const ui::GridRowInfo row = v.ViewRow(top);
        TopRow = CreateRecordInfo(v, row.record, row.kind == ui::GridRowKind::Group ? row.level : nivelDados);
    }
}

void TcxGridStatus::Restore(ui::Grid& v) const {
    SemRedesenho semRedesenho(v);
    // Starts from closed groups, so those the reload left open do not stay open by themselves.
    v.CollapseAll();
    RestoreExpanded(v);
    RestoreSelection(v);
    RestoreFocus(v);
}

void TcxGridStatus::RestoreExpanded(ui::Grid& v) const {
    for (const auto& g : GroupRecords)
        if (auto i = FindRecord(v, *g); i && !v.ViewRow(*i).expanded) v.Expand(*i);
}

void TcxGridStatus::RestoreSelection(ui::Grid& v) const {
    v.ClearSelection();
    // FindRecord gives a view row, while SelectRow wants the data record behind it.
    for (const auto& s : SelectedRecords)
        if (auto i = FindRecord(v, *s); i && v.ViewRow(*i).kind == ui::GridRowKind::Data) v.SelectRow(v.ViewRow(*i).record);
}

void TcxGridStatus::RestoreFocus(ui::Grid& v) const {
    if (AFocusedRow)
        if (auto i = FindRecord(v, *AFocusedRow)) v.SetFocusedRow(v.ViewRow(*i).record);
    // Comes last, because finding the focused row may open groups and shift the view rows.
    if (TopRow)
        if (auto i = FindRecord(v, *TopRow)) v.SetTopViewRow(*i);
}
