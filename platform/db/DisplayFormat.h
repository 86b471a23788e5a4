// The one routine through which every data-aware control, grid column, grid footer and field
// shows a value with its display or edit format, so that a figure reads the same wherever it
// appears.
#pragma once
#include <string>
#include <string_view>

#include "platform/core/Variant.h"
#include "platform/db/Field.h"

namespace db {

bool IsNumericType(FieldType type);

// `value` of a field of `type` through `format`: numbers through a FormatFloat mask (",0.00",
// "#,###,###,##0.00"), dates through FormatDateTime codes ("dd/mm/yyyy hh:mm"). Null shows
// empty. Without a format, or for a value the format cannot read (a text in a number column),
// the value's own text with the format settings.
std::string FormatValue(const core::Variant& value, FieldType type, std::string_view format);

// A computed figure (a footer sum, a count) through a mask; without one, its plain text.
std::string FormatNumber(double value, std::string_view format);

}  // namespace db
