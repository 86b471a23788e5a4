#include "platform/report/RowSource.h"

#include <cctype>
#include "platform/core/DateTime.h"
#include "platform/db/DisplayFormat.h"

namespace report {

bool IsNumericKind(FieldKind kind) {
    return kind == FieldKind::Integer || kind == FieldKind::Float || kind == FieldKind::Currency;
}

namespace {

std::string BooleanText(bool value, std::string_view format) {
    if (format.empty()) return value ? "True" : "False";
    auto semi = format.find(';');
    std::string_view yes = format.substr(0, semi);
    std::string_view no = semi == std::string_view::npos ? std::string_view{} : format.substr(semi + 1);
    return std::string(value ? yes : no);
}

db::FieldType FieldTypeOf(FieldKind kind) {
    switch (kind) {
    case FieldKind::Text: return db::FieldType::String;
    case FieldKind::Integer: return db::FieldType::Integer;
    case FieldKind::Float: return db::FieldType::Float;
    case FieldKind::Currency: return db::FieldType::Currency;
    case FieldKind::DateTime: return db::FieldType::DateTime;
    default: return db::FieldType::Unknown;
    }
}

}  // namespace

std::string FormatValue(const core::Variant& value, FieldKind kind, std::string_view displayFormat) {
    if (value.isNullOrEmpty()) return {};
    // Kinds the data layer has no field type for; the rest read as the grids and fields show them.
    switch (kind) {
    case FieldKind::Date:
        return displayFormat.empty() ? core::DateToStr(value.toDateTime())
                                     : core::FormatDateTime(displayFormat, value.toDateTime());
    case FieldKind::Time:
        return displayFormat.empty() ? core::TimeToStr(value.toDateTime())
                                     : core::FormatDateTime(displayFormat, value.toDateTime());
    case FieldKind::Boolean:
        return BooleanText(value.toBool(), displayFormat);
    case FieldKind::Blob:
        return "(BLOB)";
    default:
        return db::FormatValue(value, FieldTypeOf(kind), displayFormat);
    }
}

std::string RowSource::displayText(int field) const {
    return FormatValue(value(field), fieldKind(field), displayFormat(field));
}

int RowSource::fieldIndex(std::string_view name) const {
    const int n = fieldCount();
    for (int i = 0; i < n; ++i) {
        const std::string f = fieldName(i);
        if (f.size() != name.size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < f.size() && same; ++k)
            same = std::toupper(static_cast<unsigned char>(f[k])) ==
                   std::toupper(static_cast<unsigned char>(name[k]));
        if (same) return i;
    }
    return -1;
}

}  // namespace report
