/*
 * Translates database field types into the report's field kinds for DataSetRowSource::fieldKind.
 */
#include "platform/report/DataSetRowSource.h"

namespace report {

FieldKind KindOfFieldType(db::FieldType type) {
    switch (type) {
    case db::FieldType::String:
    case db::FieldType::Memo: return FieldKind::Text;
    case db::FieldType::Integer: return FieldKind::Integer;
    case db::FieldType::Float: return FieldKind::Float;
    case db::FieldType::Currency: return FieldKind::Currency;
    case db::FieldType::DateTime: return FieldKind::DateTime;
    case db::FieldType::Blob: return FieldKind::Blob;
    case db::FieldType::Boolean: return FieldKind::Boolean;
    // Leaves the switch for Other below; with no default label, compilers can warn when a new
    // field type lacks a case.
    case db::FieldType::Unknown: break;
    }
    return FieldKind::Other;
}

}  // namespace report
