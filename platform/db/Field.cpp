/*
 * Gives typed reads and writes of one column, while the value itself stays with the dataset. Reads
 * fetch the variant through DataSet::fieldValue and convert it, and a failed conversion is raised
 * again with the field's display name in the message. Typed and text writes come down to SetValue
 * and so to DataSet::setFieldValue; the ByUser forms hold the dataset's userWrite_ flag up for the
 * length of that call. Text shown and text edited go through OnGetText and OnSetText when these
 * are set, else through FormatValue and SetAsString.
 */
#include "platform/db/Field.h"

#include <cmath>
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Number.h"
#include "platform/db/DataSet.h"
#include "platform/db/DisplayFormat.h"

namespace db {
namespace {

// A string is handed on exactly as stored; only the other types go through the variant's own text
// form.
std::string valueText(const core::Variant& v) {
    if (v.type() == core::VarType::String) return std::get<std::string>(v.raw());
    return v.toString();
}

}  // namespace

Field::Field(DataSet& dataSet, std::string name, FieldType type, FieldKind kind)
    : name_(std::move(name)), type_(type), kind_(kind), dataSet_(dataSet) {}

core::Variant Field::Value() const { return dataSet_.fieldValue(*this); }

// Empty counts as Null here, by the same test that Coerce and stringFrom use.
bool Field::IsNull() const { return dataSet_.fieldValue(*this).isNullOrEmpty(); }

std::string Field::stringFrom(const core::Variant& v) const {
    if (v.isNullOrEmpty()) return {};
    return valueText(v);
}

// Null is not singled out as it is for text and dates: toInt64 decides what it gives.
std::int64_t Field::integerFrom(const core::Variant& v) const {
    try {
        return v.toInt64();
    } catch (const core::ConvertError&) {
        throw core::ConvertError("'" + v.toString() + "' is not a valid integer value for field '" + DisplayName() + "'");
    }
}

double Field::floatFrom(const core::Variant& v) const {
    try {
        return v.toDouble();
    } catch (const core::ConvertError&) {
        throw core::ConvertError("'" + v.toString() + "' is not a valid floating point value for field '" + DisplayName() + "'");
    }
}

core::Currency Field::AsCurrency() const {
    const core::Variant& v = dataSet_.fieldValue(*this);
    try {
        return v.toCurrency();
    } catch (const core::ConvertError&) {
        throw core::ConvertError("'" + v.toString() + "' is not a valid floating point value for field '" + DisplayName() + "'");
    }
}

core::DateTime Field::dateTimeFrom(const core::Variant& v) const {
    // A Null date reads as DateTime(0), so a caller that must tell it from a real date zero asks
    // IsNull first.
    if (v.isNullOrEmpty()) return core::DateTime(0);
    try {
        return v.toDateTime();
    } catch (const core::ConvertError&) {
        throw core::ConvertError("'" + v.toString() + "' is not a valid date and time for field '" + DisplayName() + "'");
    }
}

bool Field::AsBoolean() const {
    const core::Variant& v = dataSet_.fieldValue(*this);
    try {
        return v.toBool();
    } catch (const core::ConvertError&) {
        throw core::ConvertError("'" + v.toString() + "' is not a valid boolean value for field '" + DisplayName() + "'");
    }
}

core::Variant Field::Coerce(const core::Variant& value) const {
    if (value.isNullOrEmpty()) return core::Null;
    // An empty string becomes Null whatever the field's type, String and Memo included.
    if (value.isString() && std::get<std::string>(value.raw()).empty()) return core::Null;
    try {
        switch (type_) {
        case FieldType::Integer: return core::Variant(value.toInt64());
        case FieldType::Float: return core::Variant(value.toDouble());
        case FieldType::Currency: return core::Variant(value.toCurrency());
        case FieldType::DateTime: return core::Variant(value.toDateTime());
        case FieldType::Boolean: return core::Variant(value.toBool());
        case FieldType::String:
        case FieldType::Memo:
        case FieldType::Blob: return core::Variant(valueText(value));
        case FieldType::Unknown: return value;
        }
    } catch (const core::ConvertError&) {
        // Float and Currency share the last wording, as AsCurrency does.
        const char* kind = type_ == FieldType::Integer    ? "integer"
                           : type_ == FieldType::DateTime ? "date and time"
                           : type_ == FieldType::Boolean  ? "boolean"
                                                          : "floating point";
        throw core::ConvertError("'" + value.toString() + "' is not a valid " + kind + " value for field '" +
                                 DisplayName() + "'");
    }
    return value;
}

void Field::SetValue(const core::Variant& value) { dataSet_.setFieldValue(*this, value); }

namespace {
// The dataset's mark for the next write, taken back however the write ends.
struct ByUser {
    explicit ByUser(bool& flag) : flag_(flag) { flag_ = true; }
    ~ByUser() { flag_ = false; }
    bool& flag_;
};
}  // namespace

void Field::SetValueByUser(const core::Variant& value) {
    ByUser mark(dataSet_.userWrite_);
    SetValue(value);
}

// Goes through SetText, so an OnSetText handler takes the text first; SetAsStringByUser passes
// that handler by.
void Field::SetTextByUser(std::string_view text) {
    ByUser mark(dataSet_.userWrite_);
    SetText(text);
}

namespace {

// Money typed as text is read digit by digit (a double keeps only 15 of them); a form that only
// the number reader takes ("1E3") goes through the double it read.
core::Currency CurrencyOfText(std::string_view text, double read) {
    std::string t(text);
    const char sep = core::Settings().decimalSeparator;
    if (t.find_first_of("eE") == std::string::npos && sep != ',') {
        // With a separator other than ',' a comma in the text would be mixed up with the decimal
        // mark put in below, so the double already read is used instead.
        if (t.find(',') != std::string::npos) return core::Currency::fromDouble(read);
        // fromString is given ',' as the decimal mark: with '.' as separator, "12.50" goes in as
        // "12,50".
        for (char& c : t)
            if (c == sep) c = ',';
    }
    try {
        return core::Currency::fromString(t);
    } catch (const core::ConvertError&) {
        return core::Currency::fromDouble(read);
    }
}

}  // namespace

void Field::SetAsStringByUser(std::string_view text) {
    ByUser mark(dataSet_.userWrite_);
    SetAsString(text);
}

void Field::SetAsString(std::string_view text) {
    // Text goes through the field's type with the format settings ("1,5", "31/12/2026").
    if (text.empty()) {
        SetValue(core::Null);
        return;
    }
    if (type_ == FieldType::Integer) {
        std::int64_t i;
        if (!core::TryStrToInt(text, i))
            throw core::ConvertError("'" + std::string(text) + "' is not a valid integer value for field '" + DisplayName() + "'");
        SetValue(core::Variant(i));
        return;
    }
    if (type_ == FieldType::Float || type_ == FieldType::Currency) {
        // Currency text has to pass the number reader as well; d then serves only as the fallback
        // inside CurrencyOfText.
        double d;
        if (!core::TryStrToFloat(text, d))
            throw core::ConvertError("'" + std::string(text) + "' is not a valid floating point value for field '" + DisplayName() + "'");
        SetValue(type_ == FieldType::Currency ? core::Variant(CurrencyOfText(text, d)) : core::Variant(d));
        return;
    }
    // Dates, booleans and text go on as a string; no conversion is made at this point.
    SetValue(core::Variant(text));
}

const core::Variant& Field::OldValue() const { return dataSet_.oldFieldValue(*this); }

const core::Variant& Field::NewValue() const { return current(); }

bool Field::Modified() const { return dataSet_.blobModified(*this); }

std::string Field::DisplayText() const {
    if (OnGetText) {
        std::string text;
        // The handler's text stands even when empty, with no fall back to DisplayFormat. The cast
        // is needed because the event takes a non-const Field.
        OnGetText(const_cast<Field&>(*this), text, true);
        return text;
    }
    const core::Variant& v = dataSet_.fieldValue(*this);
    // The case of the letters tells the two apart: lower for no content, capitals for some.
    if (type_ == FieldType::Blob) return v.isNullOrEmpty() ? "(blob)" : "(BLOB)";
    return FormatValue(v, type_, DisplayFormat);
}

std::string Field::Text() const {
    if (OnGetText) {
        std::string text;
        OnGetText(const_cast<Field&>(*this), text, false);
        return text;
    }
    // The edit format is a number's only: a date edits in the settings' own form.
    return FormatValue(dataSet_.fieldValue(*this), type_, IsNumericType(type_) ? std::string_view(EditFormat) : std::string_view());
}

void Field::SetText(std::string_view text) {
    // A handler replaces the whole write: nothing is stored unless it writes the field itself.
    if (OnSetText) {
        OnSetText(*this, text);
        return;
    }
    SetAsString(text);
}

}  // namespace db
