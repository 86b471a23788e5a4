#include "platform/db/UpdateSql.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"

namespace db {

Lines& UpdateSql::SQL(UpdateKind kind) {
    switch (kind) {
    case UpdateKind::Modify: return ModifySQL;
    case UpdateKind::Insert: return InsertSQL;
    case UpdateKind::Delete: return DeleteSQL;
    }
    return ModifySQL;
}

void UpdateSql::Apply(UpdateKind kind) {
    if (!dataSet_) throw core::Exception("Update object has no dataset");
    Apply(kind, *dataSet_);
}

void UpdateSql::Apply(UpdateKind kind, DataSet& dataSet) {
    dataSet_ = &dataSet;
    std::string sql = SQL(kind).joined();
    auto* query = dynamic_cast<Query*>(&dataSet);
    if (!query) dataSet.Error("Update object needs a query on a database");
    Database& db = query->GetDatabase();
    db.Open();
    StatementPtr s = db.Handle()->prepare(sql);
    for (const std::string& name : s->paramNames()) {
        // OLD_ first, as the original reads it; a field really named OLD_X still binds.
        const Field* field = nullptr;
        bool old = false;
        if (name.size() > 4 && name.compare(0, 4, "OLD_") == 0) {
            field = dataSet.FindField(std::string_view(name).substr(4));
            old = field != nullptr;
        }
        if (!field) field = &dataSet.FieldByName(name);
        core::Variant v = old ? field->OldValue() : field->NewValue();
        if (v.isString() && std::get<std::string>(v.raw()).empty()) v = core::Null;
        if (field->DataType() == FieldType::Blob && v.isString())
            s->bindBlob(name, std::get<std::string>(v.raw()));
        else
            s->bind(name, v);
    }
    s->execute();
}

}  // namespace db
