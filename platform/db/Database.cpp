#include "platform/db/Database.h"

#include <algorithm>
#include "platform/core/Exceptions.h"
#include "platform/db/DataSet.h"
#include "platform/db/Params.h"
#include "platform/db/SqlText.h"

namespace db {

// ---- session ----

Session::Session(std::string name) : name_(std::move(name)) {}

Session::~Session() = default;

Session& Session::Default() {
    static Session session("Default");
    return session;
}

Session& DefaultSession() { return Session::Default(); }

Database* Session::FindDatabase(std::string_view databaseName) const {
    for (Database* d : databases_)
        if (SameText(d->DatabaseName, databaseName)) return d;
    return nullptr;
}

Database& Session::DatabaseByName(std::string_view databaseName) const {
    Database* d = FindDatabase(databaseName);
    if (!d) throw core::Exception("Database '" + std::string(databaseName) + "' not found");
    return *d;
}

void Session::AddAlias(std::string name, std::string driverName, ParamList params) {
    for (Alias& a : aliases_) {
        if (SameText(a.name, name)) {
            a = Alias{std::move(name), std::move(driverName), std::move(params)};
            return;
        }
    }
    aliases_.push_back(Alias{std::move(name), std::move(driverName), std::move(params)});
}

bool Session::HasAlias(std::string_view name) const { return findAlias(name) != nullptr; }

const Session::Alias* Session::findAlias(std::string_view name) const {
    for (const Alias& a : aliases_)
        if (SameText(a.name, name)) return &a;
    return nullptr;
}

// ---- database ----

Database::Database(std::string databaseName, Session& session)
    : DatabaseName(std::move(databaseName)), session_(session) {
    session_.databases_.push_back(this);
}

Database::~Database() {
    try {
        Close();
    } catch (...) {
        // A destructor cannot report it; the connection is dropped all the same.
    }
    std::erase(session_.databases_, this);
}

void Database::error(const std::string& message) const {
    throw core::Exception(DatabaseName.empty() ? message : DatabaseName + ": " + message);
}

ParamList Database::connectParams(std::string& driverName) const {
    ParamList params;
    for (int i = 0; i < Params.count(); ++i) params.emplace_back(Params.nameAt(i), Params.valueAt(i));
    driverName = DriverName;
    if (!AliasName.empty()) {
        const Session::Alias* alias = session_.findAlias(AliasName);
        if (!alias) error("Alias '" + AliasName + "' not found");
        if (driverName.empty()) driverName = alias->driver;
        params.insert(params.end(), alias->params.begin(), alias->params.end());  // own first
    }
    if (driverName.empty()) driverName = FindParam(params, "DRIVER NAME").value_or(DefaultDriverName());
    return params;
}

void Database::Open() {
    if (Connected()) return;
    if (BeforeConnect) BeforeConnect(*this);
    std::string driverName;
    ParamList params = connectParams(driverName);
    std::shared_ptr<Connection> c = FindDriver(driverName)->connect(params);
    c->setAttribute("SESSION NAME", session_.Name());
    connection_ = c;
    adopted_ = false;
    if (!AfterConnect) return;
    try {
        AfterConnect(*this);
    } catch (...) {
        connection_.reset();
        throw;
    }
}

void Database::Close() {
    if (!Connected()) return;
    if (BeforeDisconnect) BeforeDisconnect(*this);
    CloseDataSets();
    // Our own connection ends with its last reference; an adopted one stays with its owner.
    // A transaction left open on our own connection is rolled back by closing it.
    connection_.reset();
    adopted_ = false;
    if (AfterDisconnect) AfterDisconnect(*this);
}

void Database::SetHandle(std::shared_ptr<Connection> handle) {
    Close();
    if (!handle) return;
    core::Variant owner = handle->attribute("SESSION NAME");
    if (!owner.isNullOrEmpty() && !SameText(owner.toString(), session_.Name()))
        throw core::Exception("Database handle owned by a different session");
    connection_ = std::move(handle);
    adopted_ = true;
}

void Database::StartTransaction() {
    Open();
    connection_->begin();
}

void Database::Commit() {
    if (!Connected()) error("Cannot perform this operation on a closed database");
    connection_->commit();
}

void Database::Rollback() {
    if (!Connected()) error("Cannot perform this operation on a closed database");
    connection_->rollback();
}

bool Database::InTransaction() const { return Connected() && connection_->inTransaction(); }

std::int64_t Database::Execute(const std::string& sql, const db::Params* params) {
    Open();
    StatementPtr s = connection_->prepare(sql);
    for (const std::string& name : s->paramNames()) {
        const Param* p = params ? params->FindParam(name) : nullptr;
        if (!p) throw core::Exception("No value for parameter '" + name + "'");
        core::Variant v = p->BindValue();
        if (p->DataType == FieldType::Blob && !v.isNull())
            s->bindBlob(name, std::get<std::string>(v.raw()));
        else
            s->bind(name, v);
    }
    s->execute();
    return s->rowsAffected();
}

void Database::ApplyUpdates(const std::vector<DataSet*>& dataSets) {
    StartTransaction();
    try {
        for (DataSet* d : dataSets) d->ApplyUpdates();
        Commit();
    } catch (...) {
        if (InTransaction()) Rollback();
        throw;
    }
    for (DataSet* d : dataSets) d->CommitUpdates();
}

void Database::CloseDataSets() {
    // Closing unregisters, so work on a copy.
    std::vector<DataSet*> open = dataSets_;
    for (DataSet* d : open) d->Close();
}

void Database::RegisterDataSet(DataSet* dataSet) {
    if (std::find(dataSets_.begin(), dataSets_.end(), dataSet) == dataSets_.end()) dataSets_.push_back(dataSet);
}

void Database::UnregisterDataSet(DataSet* dataSet) { std::erase(dataSets_, dataSet); }

}  // namespace db
