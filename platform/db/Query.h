// A query on a named database (the original's TQuery): SQL as a list of lines, named
// parameters, Open for statements that return rows (read whole into the dataset), ExecSQL for
// the rest (PL/SQL blocks write OUT parameters back). With a master DataSource, parameters not
// given a value take the master's same-named fields and the query reopens when the master
// moves to another row.
#pragma once
#include <string>
#include "platform/db/DataSet.h"
#include "platform/db/Lines.h"
#include "platform/db/ModuleSession.h"
#include "platform/db/Params.h"

namespace db {

class Database;
class DataSource;
class Session;

class Query : public DataSet {
public:
    // The database is looked up in `session`; without one, in the calling module's
    // (ModuleSession.h), so a plug-in's queries find the plug-in's own "Data_Base".
    explicit Query(std::string databaseName = "", Session& session = ModuleSession());
    ~Query() override;

    std::string DatabaseName;

    // Changing the SQL closes the query and rebuilds Params (values kept by name).
    Lines& SQL() { return sql_; }
    const Lines& SQL() const { return sql_; }
    db::Params& Params() { return params_; }
    Param& ParamByName(std::string_view name) { return params_.ParamByName(name); }
    int ParamCount() const { return params_.Count(); }

    void ExecSQL();
    std::int64_t RowsAffected() const { return rowsAffected_; }
    // Statements are prepared (and cached by their text) on demand; these keep the original's
    // calls meaningful.
    void Prepare();
    void UnPrepare();
    bool Prepared() const { return statement_ != nullptr; }

    // The database this query runs on: the session's database named DatabaseName.
    Database& GetDatabase() const;
    Session& GetSession() const { return *session_; }

    // Reads the current row again from the database by its key, through the update object's
    // FetchRowStatement, and takes what is stored as read (DataSet::TakeStored). False, with the
    // row untouched, when the row is no longer stored.
    bool RefreshRecord(bool keepChanges);

    void SetDataSource(DataSource* master);
    DataSource* GetDataSource() const { return master_; }

protected:
    void OpenCursor() override;
    void CloseCursor() override;

private:
    void sqlChanged();
    bool fetchRow(const std::string& sql, bool keepChanges);
    void bindParams();
    void masterChanged();
    bool masterValuesChanged() const;

    Session* session_;
    Lines sql_;
    db::Params params_;
    // Which parameter each of the statement's names binds, kept while neither the names nor
    // the parameter list change (a block statement binds hundreds on every open).
    std::vector<std::string> bindNames_;
    std::vector<Param*> bindParams_;
    std::uint64_t bindVersion_ = 0;
    bool bindKnown_ = false;
    StatementPtr statement_;
    std::weak_ptr<Connection> preparedOn_;
    Database* openOn_ = nullptr;
    std::int64_t rowsAffected_ = 0;
    DataSource* master_ = nullptr;
    int masterListener_ = 0;
};

}  // namespace db
