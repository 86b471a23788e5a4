// The statements that write a cached row back (the original's TUpdateSQL): one for a modified
// row, one for an inserted row, one for a deleted row. ":NAME" binds the row's new value of
// field NAME, ":OLD_NAME" the value it had when read. A statement of comments only does
// nothing (an in-memory buffer that accepts edits but writes nothing).
#pragma once
#include <functional>
#include <string>
#include "platform/db/DataSet.h"
#include "platform/db/Lines.h"

namespace db {

// The code of the error an applied modify or delete that found no row raises.
constexpr int kNoRowAffected = -1403;
// The code of the error an applied modify raises when another session changed the row after
// it was read.
constexpr int kRowChanged = -8177;

class Database;

class UpdateSql {
public:
    UpdateSql() = default;
    UpdateSql(const UpdateSql&) = delete;
    UpdateSql& operator=(const UpdateSql&) = delete;

    Lines ModifySQL;
    Lines InsertSQL;
    Lines DeleteSQL;
    Lines& SQL(UpdateKind kind);

    // A modify first locks its row (SELECT ... FOR UPDATE by the statement's own WHERE) and
    // compares each column it writes from a field ("COL = :COL") with the value the row was
    // read with; a difference raises kRowChanged and nothing is written. Off only for buffers
    // whose rows were never read from the table they write.
    bool CheckChanges = true;
    // How the messages name the row ("O pedido 1010"); by default the table and its key.
    std::function<std::string(DataSet&)> RecordName;

    // The dataset whose rows it writes (also set by ApplyUpdates).
    void SetDataSet(DataSet* dataSet) { dataSet_ = dataSet; }
    DataSet* GetDataSet() const { return dataSet_; }

    // Runs the statement of `kind` for the dataset's current row (during ApplyUpdates: the row
    // being applied) on the dataset's database. Raises the database's error unchanged, or
    // "Field 'X' not found" for a bind that names no field; an UPDATE or DELETE that changed
    // no row raises a DatabaseError of code kNoRowAffected.
    void Apply(UpdateKind kind);
    void Apply(UpdateKind kind, DataSet& dataSet);

private:
    void checkUnchanged(DataSet& dataSet, Database& db, const std::string& sql);
    std::string describe(DataSet& dataSet, const std::string& table, const std::string& where) const;
    DataSet* dataSet_ = nullptr;
};

}  // namespace db
