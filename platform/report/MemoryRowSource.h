// Rows held in memory: for reports built from computed data and for tests.
#pragma once
#include <string>
#include <vector>
#include "platform/report/RowSource.h"

namespace report {

class MemoryRowSource : public RowSource {
public:
    struct Column {
        Column(std::string n, FieldKind k = FieldKind::Text, std::string l = {}, std::string f = {})
            : name(std::move(n)), kind(k), label(std::move(l)), displayFormat(std::move(f)) {}
        std::string name;
        FieldKind kind = FieldKind::Text;
        std::string label;          // empty: the name
        std::string displayFormat;  // empty: the format settings
    };

    MemoryRowSource() = default;
    explicit MemoryRowSource(std::vector<Column> columns) : columns_(std::move(columns)) {}

    void addColumn(Column column) { columns_.push_back(std::move(column)); }
    // Throws core::Exception when the row's length differs from the column count.
    void addRow(std::vector<core::Variant> values);
    int rowCount() const { return static_cast<int>(rows_.size()); }

    int fieldCount() const override { return static_cast<int>(columns_.size()); }
    std::string fieldName(int field) const override { return columns_.at(field).name; }
    std::string displayLabel(int field) const override;
    FieldKind fieldKind(int field) const override { return columns_.at(field).kind; }
    std::string displayFormat(int field) const override { return columns_.at(field).displayFormat; }

    void first() override { pos_ = 0; }
    void next() override { if (pos_ < rows_.size()) ++pos_; }
    bool eof() const override { return pos_ >= rows_.size(); }
    core::Variant value(int field) const override { return rows_.at(pos_).at(field); }

private:
    std::vector<Column> columns_;
    std::vector<std::vector<core::Variant>> rows_;
    std::size_t pos_ = 0;
};

}  // namespace report
