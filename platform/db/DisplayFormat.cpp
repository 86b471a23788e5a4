#include "platform/db/DisplayFormat.h"

#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Number.h"

namespace db {
namespace {

std::string OwnText(const core::Variant& v) {
    if (v.type() == core::VarType::String) return std::get<std::string>(v.raw());
    return v.toString();
}

}  // namespace

bool IsNumericType(FieldType type) {
    return type == FieldType::Integer || type == FieldType::Float || type == FieldType::Currency;
}

std::string FormatValue(const core::Variant& value, FieldType type, std::string_view format) {
    if (value.isNullOrEmpty()) return {};
    if (IsNumericType(type) || (type != FieldType::DateTime && value.isNumeric())) {
        if (format.empty()) return OwnText(value);
        try {
            // Money keeps every digit: a double holds only 15 of them.
            if (value.type() == core::VarType::Currency)
                return core::FormatFixed(format, value.toCurrency().raw(), 4);
            return core::FormatFloat(format, value.toDouble());
        } catch (const core::ConvertError&) {
            return OwnText(value);
        }
    }
    if (type == FieldType::DateTime || value.type() == core::VarType::Date) {
        core::DateTime date;
        try {
            date = value.toDateTime();
        } catch (const core::ConvertError&) {
            return OwnText(value);
        }
        return format.empty() ? core::DateTimeToStr(date) : core::FormatDateTime(format, date);
    }
    return OwnText(value);
}

std::string FormatNumber(double value, std::string_view format) {
    return format.empty() ? core::FloatToStr(value) : core::FormatFloat(format, value);
}

}  // namespace db
