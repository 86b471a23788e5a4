#include "platform/db/Query.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/DataSource.h"
#include "platform/db/SqlText.h"
#include "platform/db/UpdateSql.h"

namespace db {

Query::Query(std::string databaseName, Session& session) : DatabaseName(std::move(databaseName)), session_(&session) {
    sql_.setOnChange([this] { sqlChanged(); });
}

Query::~Query() {
    // Handlers may refer to objects already gone; a query being destroyed closes quietly.
    BeforeClose = nullptr;
    AfterClose = nullptr;
    SetDataSource(nullptr);
    Close();
    CloseCursor();
}

void Query::sqlChanged() {
    Close();
    UnPrepare();
    params_.Reset(ParseSqlParams(sql_.joined()).names);
}

Database& Query::GetDatabase() const { return session_->DatabaseByName(DatabaseName); }

void Query::Prepare() {
    Database& db = GetDatabase();
    db.Open();
    if (statement_ && preparedOn_.lock() == db.Handle()) return;
    statement_.reset();
    statement_ = db.Handle()->prepare(sql_.joined());
    preparedOn_ = db.Handle();
}

void Query::UnPrepare() {
    statement_.reset();
    preparedOn_.reset();
}

void Query::bindParams() {
    if (master_ && master_->GetDataSet() && master_->GetDataSet()->Active()) {
        for (const auto& p : params_)
            if (!p->Bound()) p->LinkField(master_->GetDataSet()->FieldByName(p->Name()));
    }
    const std::vector<std::string>& names = statement_->paramNames();
    if (!bindKnown_ || bindVersion_ != params_.Version() || bindNames_ != names) {
        bindParams_ = params_.FindParams(names);
        bindNames_ = names;
        bindVersion_ = params_.Version();
        bindKnown_ = true;
    }
    const std::vector<Param*>& found = bindParams_;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        const Param& p = found[i] ? *found[i] : params_.ParamByName(name);  // the latter raises its "not found"
        core::Variant v = p.BindValue();
        if (p.DataType == FieldType::Blob && v.isString())
            statement_->bindBlob(name, std::get<std::string>(v.raw()));
        else
            statement_->bind(name, v);
        if (p.Direction == ParamType::Output || p.Direction == ParamType::InputOutput || p.Direction == ParamType::Result)
            statement_->bindOutput(name, p.DataType, p.Direction == ParamType::InputOutput);
    }
}

void Query::OpenCursor() {
    Prepare();
    bindParams();
    statement_->execute();
    int columns = statement_->columnCount();
    if (columns == 0) Error("Cursor not returned from Query");
    BeginFields();
    for (int c = 0; c < columns; ++c) {
        FieldType type = statement_->columnType(c);
        int size = type == FieldType::String ? FieldSizeFromDecl(statement_->columnDeclType(c)) : 0;
        DefineColumn(statement_->columnName(c), type, size);
    }
    EndFields();
    const std::vector<int>& slots = columnSlots();
    bool inOrder = FieldCount() == columns;
    for (int c = 0; c < columns && inOrder; ++c) inOrder = slots[c] == c;
    Statement& s = *statement_;
    if (inOrder) {
        ReadRows(s);
    } else {
        while (s.next()) {
            Record& r = NewRow();
            r.values.resize(FieldCount(), core::Variant(core::Null));
            for (int c = 0; c < columns; ++c) s.readColumn(c, r.values[slots[c]]);
        }
    }
    openOn_ = &GetDatabase();
    openOn_->RegisterDataSet(this);
}

void Query::CloseCursor() {
    UnPrepare();
    if (openOn_) openOn_->UnregisterDataSet(this);
    openOn_ = nullptr;
}

void Query::ExecSQL() {
    if (Active()) Error("Cannot perform this operation on an open dataset");
    Prepare();
    bindParams();
    statement_->execute();
    rowsAffected_ = statement_->rowsAffected();
    for (const std::string& name : statement_->paramNames()) {
        if (auto out = statement_->outValue(name)) params_.ParamByName(name).SetValue(*out);
    }
    UnPrepare();
}

bool Query::masterValuesChanged() const {
    DataSet* m = master_ ? master_->GetDataSet() : nullptr;
    if (!m || !m->Active()) return false;
    for (const auto& p : params_) {
        if (p->Bound()) continue;
        Field* f = m->FindField(p->Name());
        if (f && !(f->Value() == p->Value())) return true;
    }
    return false;
}

void Query::masterChanged() {
    if (!Active() || !masterValuesChanged()) return;
    DisableControls();
    try {
        Close();
        Open();
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
}

void Query::SetDataSource(DataSource* master) {
    if (master_ == master) return;
    if (master_) {
        master_->Unsubscribe(masterListener_);
        std::erase(master_->details_, this);
    }
    master_ = master;
    masterListener_ = 0;
    if (!master_) return;
    master_->details_.push_back(this);
    masterListener_ = master_->Subscribe([this](DataEvent event, Field* field) {
        if (field) return;
        if (event == DataEvent::DataSetChange || event == DataEvent::DataSetScroll || event == DataEvent::RecordChange)
            masterChanged();
    });
}

bool Query::RefreshRecord(bool keepChanges) {
    if (!Active() || IsEmpty()) return false;
    if (!UpdateObject) Error("No statement reads the row again");
    const std::string own = UpdateObject->FetchRowStatement();
    if (own.empty()) Error("No statement reads the row again");
    if (fetchRow(own, keepChanges)) return true;
    // The screen's statement may leave the row out (its rights, its joins): the table tells
    // whether the row is still stored.
    const std::string table = UpdateObject->FetchRowStatement(true);
    return !table.empty() && table != own && fetchRow(table, keepChanges);
}

bool Query::fetchRow(const std::string& sql, bool keepChanges) {
    Database& db = GetDatabase();
    db.Open();
    StatementPtr s = db.Handle()->prepare(sql);
    for (const std::string& name : s->paramNames()) {
        // The key as the row was read: another desk may have changed it since.
        const Field* field = nullptr;
        if (name.size() > 4 && name.compare(0, 4, "OLD_") == 0) field = FindField(std::string_view(name).substr(4));
        if (!field) field = FindField(name);
        core::Variant v;
        if (field) {
            v = field->OldValue();
            if (v.isNullOrEmpty() && State() == DataSetState::Insert) v = field->Value();
        } else {
            v = ParamByName(name).BindValue();
        }
        s->bind(name, v.isString() && std::get<std::string>(v.raw()).empty() ? core::Variant(core::Null) : v);
    }
    s->execute();
    std::vector<std::pair<const Field*, core::Variant>> stored;
    bool found = false;
    // Read to the end, so the statement leaves no reading open.
    while (s->next()) {
        if (found) continue;
        found = true;
        for (int c = 0; c < s->columnCount(); ++c)
            if (const Field* f = FindField(s->columnName(c))) stored.emplace_back(f, s->column(c));
    }
    if (!found) return false;
    TakeStored(stored, keepChanges);
    return true;
}

}  // namespace db
