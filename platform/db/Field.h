// One column of a dataset's current row (the original's TField): typed access to the value,
// the text shown for it, old and new values for cached updates, and the field events.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include "platform/core/Variant.h"
#include "platform/db/Driver.h"

namespace db {

class DataSet;

enum class FieldKind { Data, Calculated, Lookup };

class Field {
public:
    Field(DataSet& dataSet, std::string name, FieldType type, FieldKind kind);
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    // Assigning a value is SetValue: MainTable.FieldByName("CODIGO") = 12;
    Field& operator=(const core::Variant& value) {
        SetValue(value);
        return *this;
    }

    const std::string& FieldName() const { return name_; }
    FieldType DataType() const { return type_; }
    FieldKind Kind() const { return kind_; }
    bool Calculated() const { return kind_ != FieldKind::Data; }
    int Index() const { return index_; }  // position among the dataset's fields
    DataSet& Dataset() const { return dataSet_; }
    std::string DisplayName() const { return DisplayLabel.empty() ? name_ : DisplayLabel; }

    // The current row's value; Null when the dataset has no row.
    // (AsString, AsInteger, AsFloat and AsDateTime take a value of their own type inline,
    // see the end of DataSet.h: they are the inner loop of every walk over a query.)
    core::Variant Value() const;
    bool IsNull() const;
    inline std::string AsString() const;
    inline std::int64_t AsInteger() const;
    inline double AsFloat() const;
    core::Currency AsCurrency() const;
    inline core::DateTime AsDateTime() const;
    bool AsBoolean() const;

    // Writing needs the dataset in edit or insert state (or a calculated field while the
    // dataset calculates). The value is converted to the field's type: a text that does not
    // convert raises "'x' is not a valid integer value for field 'NAME'". An empty string is
    // stored as Null, as Oracle stores it.
    void SetValue(const core::Variant& value);
    void SetAsString(std::string_view text);
    void SetAsInteger(std::int64_t value) { SetValue(core::Variant(value)); }
    void SetAsFloat(double value) { SetValue(core::Variant(value)); }
    void SetAsCurrency(core::Currency value) { SetValue(core::Variant(value)); }
    void SetAsDateTime(core::DateTime value) { SetValue(core::Variant(value)); }
    void SetAsBoolean(bool value) { SetValue(core::Variant(value)); }
    void Clear() { SetValue(core::Null); }
    // A write the user made (typing, a pick from a list, a tick, a search that fills the field):
    // the field is marked, so that leaving the record asks before dropping it. The program's own
    // writes (SetValue and the rest: totals, states a rule derives) leave no mark.
    void SetValueByUser(const core::Variant& value);
    void SetTextByUser(std::string_view text);
    void SetAsStringByUser(std::string_view text);

    // The value the row had when it was read (or last confirmed by CommitUpdates); Null for
    // a row inserted since. NewValue is the value being written. Both are the row's own, valid
    // until the row changes.
    const core::Variant& OldValue() const;
    const core::Variant& NewValue() const;

    // A BLOB (or memo) field written since the row went into editing.
    bool Modified() const;

    // What a grid or a label shows: OnGetText, else DisplayFormat, else the value's own text
    // with the format settings. Text is what an edit box shows while editing.
    std::string DisplayText() const;
    std::string Text() const;
    void SetText(std::string_view text);  // OnSetText, else SetAsString

    // Converts `value` to this field's type, or raises the error naming the field.
    core::Variant Coerce(const core::Variant& value) const;

    // Settings
    std::string DisplayLabel;
    std::string DisplayFormat;  // numbers: FormatFloat masks; dates: FormatDateTime codes
    std::string EditFormat;
    int Size = 0;
    int DisplayWidth = 0;
    bool Required = false;
    bool ReadOnly = false;
    bool Visible = true;
    // What the user sees but never writes (a tick that picks rows to print): changing it
    // alone leaves the row unchanged, so no save writes it.
    bool ViewState = false;

    // Lookup fields: the value of LookupResultField in the row of LookupDataSet whose
    // LookupKeyFields equal this dataset's KeyFields (lists separated by ';').
    std::string KeyFields;
    DataSet* LookupDataSet = nullptr;
    std::string LookupKeyFields;
    std::string LookupResultField;

    // Events
    std::function<void(Field&)> OnChange;    // after a new value is stored
    std::function<void(Field&)> OnValidate;  // before it is stored; raise to refuse it
    std::function<void(Field&, std::string& text, bool displayText)> OnGetText;
    std::function<void(Field&, std::string_view text)> OnSetText;

private:
    friend class DataSet;
    // The accessors for a value of another type (conversions, and their errors).
    std::string stringFrom(const core::Variant& v) const;
    std::int64_t integerFrom(const core::Variant& v) const;
    double floatFrom(const core::Variant& v) const;
    core::DateTime dateTimeFrom(const core::Variant& v) const;
    const core::Variant& current() const;
    std::string name_;
    FieldType type_;
    FieldKind kind_;
    int index_ = -1;
    bool declared_ = false;  // added by the program, not made from a result column
    DataSet& dataSet_;
};

}  // namespace db

// The inline accessors need the dataset.
#include "platform/db/DataSet.h"
