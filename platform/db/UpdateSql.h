// The statements that write a cached row back (the original's TUpdateSQL): one for a modified
// row, one for an inserted row, one for a deleted row. ":NAME" binds the row's new value of
// field NAME, ":OLD_NAME" the value it had when read. A statement of comments only does
// nothing (an in-memory buffer that accepts edits but writes nothing).
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>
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
    // Columns the dataset reads otherwise than the table holds them (a decoded code, a figure
    // computed from another table, a value taken from elsewhere when the column is empty): they
    // are written but never compared, or the check would see changes nobody made.
    std::vector<std::string> UncheckedColumns;
    // How the messages name the row ("O pedido 1010"); by default the table and its key.
    std::function<std::string(DataSet&)> RecordName;
    // Reads the stored row again by its key (":OLD_X" / ":X" the row's values as read, other
    // binds the query's parameters), whatever search brought the row. Empty: the columns the
    // modify writes, read from its table by its WHERE.
    Lines FetchRowSQL;

    // The dataset whose rows it writes (also set by ApplyUpdates).
    void SetDataSet(DataSet* dataSet) { dataSet_ = dataSet; }
    DataSet* GetDataSet() const { return dataSet_; }

    // Runs the statement of `kind` for the dataset's current row (during ApplyUpdates: the row
    // being applied) on the dataset's database. Raises the database's error unchanged, or
    // "Field 'X' not found" for a bind that names no field; an UPDATE or DELETE that changed
    // no row raises a DatabaseError of code kNoRowAffected.
    void Apply(UpdateKind kind);
    void Apply(UpdateKind kind, DataSet& dataSet);

    // The fields whose values find the row (the binds of the modify's WHERE, ":OLD_X" as X),
    // so that a screen can read the row again.
    std::vector<std::string> KeyFields(const DataSet& dataSet) const;
    // The statement that reads the row again (FetchRowSQL, or with `fromModify` or without it
    // the one made from the modify); empty when there is none.
    std::string FetchRowStatement(bool fromModify = false) const;
    // "O pedido 1010 foi excluído por outro usuário depois de lido. Nada foi gravado.": what a
    // save of the dataset's current row says when the row is no longer stored.
    std::string RowGoneMessage(DataSet& dataSet) const;
    // Whether a save writes the field (a bind of the modify or the insert). Statements that bind
    // no field at all (a buffer) are taken to keep every field.
    bool Stores(const Field& field) const;

private:
    // The statement as read once for every row of a save, with the fields it reads found: kept
    // while the text, UncheckedColumns and the dataset's fields stay as they were.
    struct Parsed {
        struct Column {
            std::string name;
            const Field* field;
            bool withDefault;  // "NVL(:FIELD, default)": not compared for a row read empty
        };
        // Where one bind of a guarded modify takes its value: the field's value read or written
        // (of a compared column's field: as Checked holds it for the row).
        struct Bind {
            const Field* field;
            bool old;
            int column = -1;
        };
        // The guarded modify for one way a row compares its columns (Checked::compared).
        struct Guarded {
            std::string text;
            std::size_t hash = 0;
            std::vector<Bind> binds;  // by the statement's binds, in order; made at its first run
            bool planned = false;
        };
        bool valid = false;
        std::string table, condition;
        std::size_t conditionBegin = 0, conditionEnd = 0;  // the WHERE's text in the statement
        std::vector<Column> columns;
        std::vector<std::string> binds;  // what each column is written from (":FIELD")
        std::map<std::string, Guarded> guarded;
        std::uint64_t fieldsVersion = 0;  // the dataset's fields it points to (DataSet::FieldsVersion)
    };
    // The columns a modify writes from a field and compares for the current row.
    struct Checked {
        const Parsed* parsed = nullptr;
        // Per column of `parsed`: '0' not compared, '1' compared with the value read, '2'
        // compared with the value written, which is the one read (the field was not changed).
        std::string compared;
        std::vector<const std::string*> columns;
        std::vector<const Field*> fields;
        // Per column of `parsed`: its field's values, read and written, for this row.
        std::vector<const core::Variant*> read, written;
    };
    bool checkedColumns(DataSet& dataSet, const std::string& sql, Checked& out);
    void parseChecked(DataSet& dataSet, const std::string& sql);
    // Runs the modify with "each compared column still holds what was read" added to its WHERE;
    // false when that found no row (nothing written).
    bool guardedModify(DataSet& dataSet, Database& db, const std::string& sql);
    // Locks the row and compares each checked column with what was read; raises kRowChanged or
    // kNoRowAffected naming the row.
    void checkUnchanged(DataSet& dataSet, Database& db, const std::string& sql);
    std::string describe(DataSet& dataSet, const std::string& table, const std::string& where) const;
    DataSet* dataSet_ = nullptr;
    Parsed parsed_;
    Checked checked_;
    std::string parsedSql_;
    const DataSet* parsedFor_ = nullptr;
    std::vector<std::string> parsedUnchecked_;  // UncheckedColumns as `parsed_` was made with
    mutable std::string storedFrom_;            // the statements `stored_` was read from
    mutable std::vector<std::string> stored_;   // their binds, upper case, OLD_ ones left out
};

}  // namespace db
