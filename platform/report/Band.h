// A band of a report (QuickReport's and ReportBuilder's band): a horizontal strip of elements
// printed at its place in the page flow.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "platform/report/Elements.h"

namespace report {

enum class BandKind { Title, PageHeader, ColumnHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };

class Band {
public:
    explicit Band(BandKind kind) : kind_(kind) {}
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    BandKind kind() const { return kind_; }

    double height = 0;  // mm
    bool enabled = true;
    // Runs before each printing of the band, with the row of that moment; false skips it.
    std::function<bool(Band&, const RowView&)> beforePrint;
    // Runs after each printing of the band (a group's new-page rule for the next group).
    std::function<void(Band&)> afterPrint;

    template <class T, class... Args>
    T& add(Args&&... args) {
        auto e = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *e;
        elements_.push_back(std::move(e));
        return ref;
    }
    Label& addLabel(std::string name, Rect r, std::string text) { return add<Label>(std::move(name), r, std::move(text)); }
    DataText& addDataText(std::string name, Rect r, std::string field) { return add<DataText>(std::move(name), r, std::move(field)); }
    SysData& addSysData(std::string name, Rect r, SysVar v) { return add<SysData>(std::move(name), r, v); }

    // First element of that name, or null.
    Element* find(const std::string& name) const;
    template <class T>
    T* findAs(const std::string& name) const { return dynamic_cast<T*>(find(name)); }
    // Frees the element; false when it is not in this band.
    bool remove(const Element* element);

    const std::vector<std::unique_ptr<Element>>& elements() const { return elements_; }
    // The right edge of the rightmost element: where a listing places its next column.
    double contentRight() const;

private:
    BandKind kind_;
    std::vector<std::unique_ptr<Element>> elements_;
};

// Rows with the same key (a field's text, or a computed key) print between one header and one
// footer.
struct Group {
    std::string field;
    std::function<std::string(const RowView&)> key;  // instead of the field when set
    Band header{BandKind::GroupHeader};
    Band footer{BandKind::GroupFooter};
    bool newPage = false;                 // each group after the first starts a page
    bool repeatHeaderOnNewPage = false;   // a group that runs over a page break shows its header again
};

}  // namespace report
