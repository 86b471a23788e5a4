#include "platform/db/oracle/Routines.h"

#include <charconv>

namespace db::oracle {

std::string RowsKey(const core::Variant& value) {
    if (value.isNullOrEmpty()) return {};
    if (!value.isNumeric()) return "'" + value.toString();
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value.toDouble());
    return ec == std::errc() ? std::string(buf, end) : value.toString();
}

Routines& Routines::Instance() {
    static Routines instance;
    return instance;
}

void Routines::add(Routine routine) {
    routine.name = Upper(routine.name);
    std::lock_guard lock(mutex_);
    auto name = routine.name;
    if (!routine.returns.empty()) returnsByStoredName_[StoredRoutineName(name)] = routine.returns;
    routines_[name] = std::make_shared<const Routine>(std::move(routine));
}

std::shared_ptr<const Routine> Routines::find(const std::string& qualified) const {
    std::lock_guard lock(mutex_);
    auto it = routines_.find(Upper(qualified));
    return it == routines_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<const Routine>> Routines::all() const {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<const Routine>> out;
    for (const auto& [name, r] : routines_) out.push_back(r);
    return out;
}

RoutineKind Routines::routineKind(const std::string& qualified) const {
    auto r = find(qualified);
    return r ? r->kind : RoutineKind::None;
}

void Routines::declareReturns(const std::string& qualified, const std::string& type) {
    std::lock_guard lock(mutex_);
    returnsByStoredName_[StoredRoutineName(Upper(qualified))] = type;
}

std::string Routines::routineReturnType(const std::string& storedName) const {
    std::lock_guard lock(mutex_);
    auto it = returnsByStoredName_.find(Upper(storedName));
    return it == returnsByStoredName_.end() ? std::string() : it->second;
}

}  // namespace db::oracle
