// A database data set as a report's (or an export's) row source. Rows are read by position
// without moving the data set's current row, so grids bound to it neither scroll nor flicker
// while a report runs; texts are the fields' display texts (OnGetText, DisplayFormat).
#pragma once
#include "platform/db/DataSet.h"
#include "platform/report/RowSource.h"

namespace report {

FieldKind KindOfFieldType(db::FieldType type);

class DataSetRowSource : public RowSource {
public:
    explicit DataSetRowSource(db::DataSet& dataSet) : dataSet_(dataSet) {}

    int fieldCount() const override { return dataSet_.FieldCount(); }
    std::string fieldName(int field) const override { return dataSet_.Fields(field).FieldName(); }
    std::string displayLabel(int field) const override { return dataSet_.Fields(field).DisplayName(); }
    FieldKind fieldKind(int field) const override { return KindOfFieldType(dataSet_.Fields(field).DataType()); }
    std::string displayFormat(int field) const override { return dataSet_.Fields(field).DisplayFormat; }

    void first() override { row_ = 0; }
    void next() override { ++row_; }
    bool eof() const override { return !dataSet_.Active() || row_ >= dataSet_.RecordCount(); }
    core::Variant value(int field) const override { return dataSet_.ValueAt(row_, dataSet_.Fields(field)); }
    std::string displayText(int field) const override { return dataSet_.DisplayTextAt(row_, dataSet_.Fields(field)); }

    db::DataSet& dataSet() const { return dataSet_; }

private:
    db::DataSet& dataSet_;
    int row_ = 0;
};

}  // namespace report
