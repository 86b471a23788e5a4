#include "platform/db/UpdateSql.h"

#include <cctype>

#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"

namespace db {
namespace {

// An UPDATE or DELETE statement (a block's count says nothing about the row).
bool isPlainDml(const std::string& sql) {
    std::size_t i = 0;
    for (;;) {
        while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
        if (sql.compare(i, 2, "/*") == 0) {
            auto end = sql.find("*/", i + 2);
            if (end == std::string::npos) return false;
            i = end + 2;
        } else if (sql.compare(i, 2, "--") == 0) {
            auto end = sql.find('\n', i);
            if (end == std::string::npos) return false;
            i = end + 1;
        } else {
            break;
        }
    }
    std::string word;
    while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i]))) word += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i++])));
    return word == "UPDATE" || word == "DELETE";
}

}  // namespace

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
    // A modify or delete that found no row lost the edit (another session deleted or changed
    // the key meanwhile): that is a failure, so the save rolls back instead of reporting it done.
    if ((kind == UpdateKind::Modify || kind == UpdateKind::Delete) && s->rowsAffected() == 0 && isPlainDml(sql))
        throw core::DatabaseError(kNoRowAffected, "Registro alterado ou excluído por outro usuário: nenhuma linha foi gravada.");
}

}  // namespace db
