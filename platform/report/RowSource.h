// What a banded report reads its rows from (the data set of the original's report components):
// a forward cursor over named, typed fields. In-memory rows implement it here; database
// data sets get an adapter, so a report never knows where its rows come from.
#pragma once
#include <string>
#include <string_view>
#include "platform/core/Variant.h"

namespace report {

enum class FieldKind { Text, Integer, Float, Currency, Date, DateTime, Time, Boolean, Blob, Other };

// Numbers that a listing right-aligns and a spreadsheet stores as numbers.
bool IsNumericKind(FieldKind kind);

// A value as a report or a grid shows it: through the data layer's one formatting routine
// (db::FormatValue) for the kinds it knows; dates, times, booleans ("yes text;no text") and
// BLOBs, which it has no field type for, here. Null shows as "".
std::string FormatValue(const core::Variant& value, FieldKind kind, std::string_view displayFormat);

class RowSource {
public:
    virtual ~RowSource() = default;

    virtual int fieldCount() const = 0;
    virtual std::string fieldName(int field) const = 0;
    // The caption a user knows the field by; the name when it has none.
    virtual std::string displayLabel(int field) const { return fieldName(field); }
    virtual FieldKind fieldKind(int field) const = 0;
    virtual std::string displayFormat(int /*field*/) const { return {}; }

    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    virtual core::Variant value(int field) const = 0;
    // The field's text on the current row; by default FormatValue with the field's format.
    virtual std::string displayText(int field) const;

    // Case-insensitive, as data set field names are; -1 when there is no such field.
    int fieldIndex(std::string_view name) const;
};

}  // namespace report
