// The grid over a dataset (the original's DBGrid and the table and banded views of its grid
// library): columns bound to fields with caption, width, visibility, display format, alignment
// and sort order; bands over the columns; footer summaries; check-box columns; multi-row
// selection; the focused row (the dataset's current row) and column; title-click and
// double-click events; a cell-drawing hook for colours; editing of bound fields in the grid;
// incremental find; and the export of all rows through an installed spreadsheet writer.
#pragma once
#include <QColor>
#include <QFont>
#include <QFrame>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Variant.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Control.h"
#include "platform/ui/StdCtrls.h"

class QTableView;
class QHeaderView;
class QKeyEvent;
class QLabel;

namespace ui {

class Grid;
class GridModel;

enum class SortOrder { None, Ascending, Descending };
enum class SummaryKind { None, Sum, Count, Min, Max, Average };
enum class GridKind { DBGrid, TableView, BandedTableView };
// A band fixed at the left or right edge stays in place while the other bands scroll sideways.
enum class FixedKind { None, Left, Right };

class GridBand : public Component {
public:
    GridBand(Grid* grid, std::string name, const std::string& caption);
    ~GridBand() override;
    std::string ClassName() const override { return "TcxGridBand"; }
    std::string Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);  // hides or shows the band's columns with it
    ui::FixedKind FixedKind() const { return fixed_; }
    void SetFixedKind(ui::FixedKind kind);
    int Index() const;

private:
    friend class Grid;
    Grid* grid_;
    std::string caption_;
    bool visible_ = true;
    ui::FixedKind fixed_ = ui::FixedKind::None;
};

class GridColumn : public Component {
public:
    GridColumn(Grid* grid, std::string name, const std::string& fieldName, const std::string& caption, int width);
    ~GridColumn() override;
    std::string ClassName() const override { return "TcxGridColumn"; }

    std::string FieldName;
    std::string Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    int Width() const { return width_; }
    void SetWidth(int width);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    GridBand* Band() const { return band_; }
    void SetBand(GridBand* band);
    ui::SortOrder SortOrder() const { return sort_; }
    // Among sorted columns, the one sorted first orders the rows first (0), the next breaks its
    // ties, and so on; -1 when not sorted.
    int SortIndex() const { return sortIndex_; }
    void SetSortOrder(ui::SortOrder order);
    int Index() const;
    // Moves the column to `index` among the grid's columns (cxGrid's writable Index).
    void SetIndex(int index);
    db::Field* Field() const;
    // Shown (visible itself and in a visible band or none).
    bool Showing() const { return visible_ && (!band_ || band_->Visible()); }
    ui::FixedKind Fixed() const { return band_ ? band_->FixedKind() : ui::FixedKind::None; }

    std::string DisplayFormat;  // over the field's own: ",0.00", "dd/mm/yyyy"
    bool AlignmentSet = false;
    ui::Alignment Alignment = ui::Alignment::Left;
    void SetAlignment(ui::Alignment a) {
        Alignment = a;
        AlignmentSet = true;
    }
    bool ReadOnly = false;

    // A check-box column: the field holds ValueChecked or ValueUnchecked; with ImmediatePost a
    // click posts the row at once.
    void SetCheckBox(const std::string& valueChecked, const std::string& valueUnchecked, bool immediatePost);
    bool IsCheckBox() const { return checkBox_; }
    std::string ValueChecked = "1";
    std::string ValueUnchecked = "0";
    bool ImmediatePost = false;

    // Grouping: columns with a group index >= 0 group the rows, in the order of their indexes
    // (ascending values); such columns are usually hidden.
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int index);
    // The summary in the footer of each group under this column.
    SummaryKind GroupFooterKind = SummaryKind::None;
    std::string GroupFooterFormat;

    // The grid's own filter on this column: only records whose text in the column is one of
    // these are shown (empty: no filter). The user sets it from the title's context menu.
    const std::vector<std::string>& FilterValues() const { return filter_; }
    void SetFilterValues(std::vector<std::string> values);

    // The footer item under the column: a summary of every shown row, or a fixed text.
    SummaryKind FooterKind = SummaryKind::None;
    std::string FooterFormat;  // FormatFloat mask
    std::string FooterText;    // shown when FooterKind is None

private:
    friend class Grid;
    Grid* grid_;
    std::string caption_;
    int width_;
    bool visible_ = true;
    GridBand* band_ = nullptr;
    ui::SortOrder sort_ = ui::SortOrder::None;
    int sortIndex_ = -1;
    bool checkBox_ = false;
    int groupIndex_ = -1;
    std::vector<std::string> filter_;
};

// One row as the view shows it: a group row, a data row (a record of the dataset) or the footer
// row of a group.
enum class GridRowKind { Group, Data, GroupFooter, DetailHeader, Detail, DetailFooter };
struct GridRowInfo {
    GridRowKind kind;
    int level;      // group level (0 = outermost); data rows lie one below the deepest group
    int record;     // the dataset row (0-based); for a group, its first record; for detail rows, the master's
    bool expanded;  // groups and master rows
    int detailRecord = -1;  // detail rows: the row of the detail dataset
};

// The detail level of a grid: the rows of another dataset whose key matches the master row's,
// shown read-only under each opened master row, with their own titles and footer sums. Its
// columns take the cells of the master's shown columns in order.
class GridDetail {
public:
    struct Column {
        std::string FieldName;
        std::string Caption;
        std::string DisplayFormat;
        SummaryKind FooterKind = SummaryKind::None;
        std::string FooterFormat;
    };
    std::vector<Column> Columns;
    std::string MasterKeyField;
    std::string DetailKeyField;
    db::DataSource* Source = nullptr;
    Column& AddColumn(const std::string& fieldName, const std::string& caption, const std::string& format = {}) {
        Columns.push_back({fieldName, caption, format, SummaryKind::None, {}});
        return Columns.back();
    }
}; 

// One cell about to be painted; the hook reads it and sets the colours.
struct GridCell {
    int row = -1;
    GridColumn* column = nullptr;
    core::Variant value;
    std::string text;
    bool selected = false;
    bool focused = false;
    QColor background;
    QColor fontColor;
    bool bold = false;
};

// All rows as shown (visible columns), for spreadsheet writers and listings.
struct GridSnapshot {
    std::vector<std::string> bands;  // per visible column: its band's caption ("" without)
    std::vector<std::string> captions;
    std::vector<std::vector<std::string>> rows;
    std::vector<core::Variant> widths;
    std::vector<std::string> footers;
};

using GridExporter = std::function<void(const GridSnapshot& table, const std::string& path)>;
// The spreadsheet writer that ExportToFile uses (installed by the spreadsheet module).
void SetGridExporter(GridExporter exporter);

class Grid : public QFrame, public Control {
public:
    Grid(Component* owner, Control* parent, std::string name, GridKind kind = GridKind::DBGrid);
    ~Grid() override;
    std::string ClassName() const override;

    void SetDataSource(db::DataSource* source);
    db::DataSource* DataSource() const { return source_; }
    db::DataSet* DataSet() const;

    GridColumn* AddColumn(const std::string& name, const std::string& fieldName, const std::string& caption,
                          int width = 80);
    GridBand* AddBand(const std::string& name, const std::string& caption);
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    GridColumn* Columns(int index) const { return columns_.at(static_cast<size_t>(index)); }
    GridColumn* ColumnByFieldName(const std::string& fieldName) const;
    int BandCount() const { return static_cast<int>(bands_.size()); }
    GridBand* Bands(int index) const { return bands_.at(static_cast<size_t>(index)); }

    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool multi);
    bool ShowFooter() const { return showFooter_; }
    void SetShowFooter(bool show);
    bool IncSearch = false;
    // Columns sized to their titles and texts within the grid's visible width: the narrow ones
    // whole, the widest sharing what is left; sized again as the grid or its rows change.
    bool BestFit() const { return bestFit_; }
    void SetBestFit(bool on);

    // Records are the dataset's rows (0-based); the focused record is the dataset's current row.
    // Grouped grids show records under group rows; ViewRow* tell the rows as shown.
    int RowCount() const;
    int FocusedRow() const;
    void SetFocusedRow(int row);
    GridColumn* FocusedColumn() const;
    void SetFocusedColumn(GridColumn* column);
    std::vector<int> SelectedRows() const;
    int SelectedRowCount() const { return static_cast<int>(SelectedRows().size()); }
    void SelectRow(int row, bool selected = true);
    void SelectAll();
    void ClearSelection();

    int ViewRowCount() const { return static_cast<int>(rows_.size()); }
    // The records the grid shows after its own filter, in display order (closed groups included).
    const std::vector<int>& ShownRecords() const { return order_; }
    void ClearFilter();
    // The distinct texts of a column over all records, sorted (the filter menu's choices).
    std::vector<std::string> DistinctTexts(const GridColumn* column) const;
    GridRowInfo ViewRow(int viewRow) const;
    int ViewRowOfRecord(int record) const;  // -1 inside a collapsed group
    bool IsGrouped() const;
    void Expand(int viewRow);  // one level
    void Collapse(int viewRow);
    void ExpandAll();
    void CollapseAll();
    int TopViewRow() const;
    void SetTopViewRow(int viewRow);
    // Key fields (';'-separated) name records across reloads: their values for a record, and the
    // first record that has given values (-1 when none).
    std::string KeyFieldNames;
    std::vector<core::Variant> KeyValues(int record) const;
    int FindRecordByKey(const std::vector<core::Variant>& keyValues) const;
    // The text of a group footer item: the column's group summary over the group's records.
    std::string GroupFooterValue(int viewRow, const GridColumn* column) const;

    // The detail level (nullptr: none); the grid keeps following its data source.
    GridDetail* SetDetail(db::DataSource* source, const std::string& masterKeyField, const std::string& detailKeyField);
    GridDetail* Detail() const { return detail_.get(); }
    bool DetailExpanded(int record) const;
    void ExpandDetail(int record, bool expand = true);
    void ExpandAllDetails(bool expand = true);
    // The detail dataset's rows of one master record, in their order.
    std::vector<int> DetailRecords(int record) const;
    std::string DetailText(int detailRecord, const GridDetail::Column& column) const;
    std::string DetailFooterValue(int record, const GridDetail::Column& column) const;

    std::string CellText(int row, const GridColumn* column) const;
    core::Variant Value(int row, const std::string& fieldName) const;
    std::string FooterValue(const GridColumn* column) const;

    // As the user would: focus the cell, type the text into it (the row enters editing and the
    // field takes the text); the row is posted when it is left or posted.
    void EditCell(int row, GridColumn* column, const std::string& text);
    void ToggleCheck(int row, GridColumn* column);
    // Moves to the first row whose focused-column text starts with `text` (case ignored).
    bool IncrementalFind(const std::string& text);
    // The title of a column clicked, as the user would.
    void ClickTitle(GridColumn* column);

    GridSnapshot Snapshot() const;
    void ExportToFile(const std::string& path) const;

    // Colours: content, alternate rows (invalid = none), selected rows.
    QColor ContentColor = QColor(Qt::white);
    QColor ContentFontColor = QColor(Qt::black);
    QColor AlternateColor;
    QColor SelectionColor = QColor(0x0A, 0x24, 0x6A);
    QColor SelectionFontColor = QColor(Qt::white);
    bool SelectionBold = false;

    std::function<void(GridCell& cell)> OnCustomDrawCell;
    std::function<void(GridColumn* column)> OnTitleClick;
    std::function<void(GridColumn* column)> OnTitleDblClick;
    std::function<void(GridColumn& column, std::string& text)> OnGetFooterText;
    NotifyEvent OnFocusedRecordChanged;
    NotifyEvent OnFocusedColumnChanged;
    NotifyEvent OnCellClick;
    // The mouse over the rows: the data record and column under it (-1 and null elsewhere).
    std::function<void(int record, GridColumn* column)> OnMouseMove;
    NotifyEvent OnMouseLeave;
    // What OnMouseMove reports for a point of the view's viewport.
    void MouseMovedTo(const QPoint& viewportPos);
    // Shows a hint at the mouse, as a hint style controller does; an empty text hides it.
    void ShowHint(const std::string& text);

    bool EnterAsTab() override;
    bool WantsReturn() const override { return true; }
    bool ClicksOnMouseRelease() const override { return false; }
    QTableView* View() const { return view_; }
    // Where a column's cells show, in the grid's coordinates, as far as they can be seen: a
    // column of a fixed band at its band's place, another one cut where the fixed bands cover
    // it; empty when hidden or scrolled out of sight.
    QRect ColumnRect(const GridColumn* column) const;
    // The width a column's title needs to show whole (margins and sort arrow included); a
    // column is never shown narrower.
    int TitleWidth(const GridColumn* column) const;
    // The width a column shows at: its own, or its title's when that is wider.
    int ShownWidth(const GridColumn* column) const;
    // Scrolls sideways (pixels from the left end), as the user would with the scroll bar.
    void ScrollHorizontally(int position);
    // Repaints everything (after changing colours, formats or footers).
    void Invalidate();

private:
    friend class GridColumn;
    friend class GridBand;
    friend class GridModel;
    friend class GridDelegate;
    friend class GridStrip;
    friend class GridKeys;
    friend class GridMouse;
    friend class GridView;
    void layoutChanged();
    void dataEvent(db::DataEvent e, db::Field* field);
    void syncCurrent();
    void userMovedTo(int row, int column);
    bool handleKey(QKeyEvent* e);
    void removeColumn(GridColumn* c);
    void removeBand(GridBand* b);
    GridCell cellFor(int viewRow, int column) const;
    struct Shown {
        GridRowKind kind;
        int level;
        int record;
        int first, last;  // positions in order_ of the group's records
        int key;          // groups: their identity across rebuilds, in keys_ (a list shows a row per record)
        int detailRecord = -1;
    };
    const std::string& keyOf(const Shown& r) const { return keys_[static_cast<size_t>(r.key)]; }
    void rebuildRows();
    int firstShownColumn() const;
    void ensureShown(int record);
    std::string summary(const GridColumn* c, SummaryKind kind, const std::string& mask, int from, int to) const;
    std::string groupText(const Shown& r) const;
    std::vector<GridColumn*> groupColumns() const;
    std::vector<GridColumn*> sortColumns() const;  // by sort index
    std::vector<int> order_;    // records in display order (sorted by the group columns)
    std::vector<Shown> rows_;   // what the view shows
    std::vector<std::string> keys_;
    std::set<std::string> expanded_;
    std::unique_ptr<GridDetail> detail_;
    int detailSubscription_ = 0;
    std::set<std::string> detailOpen_;  // master keys whose details show
    std::string masterKey(int record) const;
    QString rowText(const Shown& r, int column) const;
    bool detailNumeric(int column) const;
    std::string SummaryFormat(const GridColumn* column, SummaryKind kind, const std::string& mask) const;

    GridKind kind_;
    db::DataSource* source_ = nullptr;
    int subscription_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::vector<GridColumn*> columns_;
    std::vector<GridBand*> bands_;
    bool readOnly_ = false;
    bool multiSelect_ = false;
    bool showFooter_ = false;
    bool bestFit_ = false;
    int fitRoom_ = -1;  // the width the columns were last fitted into
    void fitColumns();
    bool syncing_ = false;
    int lastRow_ = -1;
    int lastColumn_ = -1;
    std::string search_;
    QTableView* view_;
    GridModel* model_;
    // The views of the fixed bands, laid over the main view's left and right edges.
    QTableView* fixedLeft_ = nullptr;
    QTableView* fixedRight_ = nullptr;
    QTableView* makeFixedView();
    void wireHeader(QHeaderView* header);
    void cellClicked(QTableView* view, const QModelIndex& index);
    void placeFixedViews();
    // Pixels of the main view's viewport the fixed bands cover on the left and on the right.
    int fixedWidth(ui::FixedKind side) const;
    // A shown column's left edge and width, in the main view's coordinates, as painted.
    QRect sectionSpan(int column) const;
    QWidget* bandStrip_;
    QWidget* footerStrip_;
    QLabel* emptyNote_ = nullptr;
    // Each caption's advance in the header's font: shaping the titles again on every reload of
    // the rows would cost more than the reload's own reading of the grid's rows.
    mutable QFont titleFont_;
    mutable std::map<std::string, int> titleAdvance_;
};

// Colours given as the original's colour numbers (blue, green, red bytes: 16762052).
QColor ColorFromNumber(int bgr);

}  // namespace ui
