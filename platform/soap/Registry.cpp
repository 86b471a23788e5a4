/*
 * Keeps process-wide tables of pointers to type and service descriptors, which libraries fill
 * while loading and empty while unloading. Adding a type enters it in three tables, by name, by
 * namespace with XML name, and in registration order; lookups return the front of a key's list.
 * The descriptors themselves are not copied, so each must stay alive until it is removed. One
 * mutex guards all the tables and is not recursive, so a method holding it must not call another
 * that locks.
 */
#include "platform/soap/Registry.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace soap {

namespace {
constexpr std::string_view kFirm = "{firm}";

// Removes one descriptor from the entries of a key, and the key when none is left.
template <class Map, class T>
void Erase(Map& map, const T* item) {
    // Walks the whole map instead of looking up one key. Dropping emptied keys matters: lookups
    // call front() without checking, so a key may never hold an empty list.
    for (auto it = map.begin(); it != map.end();) {
        auto& v = it->second;
        v.erase(std::remove(v.begin(), v.end(), item), v.end());
        it = v.empty() ? map.erase(it) : std::next(it);
    }
}
}  // namespace

bool HasFirm(std::string_view text) { return text.find(kFirm) != std::string_view::npos; }

std::string WithFirm(std::string_view text, std::string_view firm) {
    std::string out(text);
    // The search resumes after the inserted text, so a segment that itself contains the
    // placeholder cannot loop. With "acme", "urn:{firm}:v1" is replaced at 4, the search goes on
    // from 8, and the result is "urn:acme:v1".
    for (size_t pos = out.find(kFirm); pos != std::string::npos; pos = out.find(kFirm, pos + firm.size()))
        out.replace(pos, kFirm.size(), firm);
    return out;
}

// Each key keeps every descriptor registered under it, first one answering: two libraries may
// register the same types, and either may be unloaded first.
struct Registry::Impl {
    mutable std::mutex mutex;
    std::map<std::pair<std::string, std::string>, std::vector<const TypeInfo*>, std::less<>> byXml;
    std::map<std::string, std::vector<const TypeInfo*>, std::less<>> byName;
    // Keyed by descriptor address, not type name: two descriptors sharing a name keep separate
    // item names.
    std::map<std::pair<const TypeInfo*, std::string>, std::string, std::less<>> items;
    std::map<std::string, std::vector<const ServiceInfo*>, std::less<>> services;
    std::vector<const TypeInfo*> all;
};

Registry& Registry::Instance() {
    // Built on first use, so static initializers in other libraries can register in whatever order
    // they run.
    static Registry registry;
    return registry;
}

Registry::Registry() : impl_(new Impl) {}
Registry::~Registry() { delete impl_; }

namespace {
template <class V, class T>
bool AddOnce(V& v, const T* item) {
    if (std::find(v.begin(), v.end(), item) != v.end()) return false;
    v.push_back(item);
    return true;
}
}  // namespace

bool Registry::addType(const TypeInfo& type) {
    std::lock_guard lock(impl_->mutex);
    auto& named = impl_->byName[type.name];
    // This one test keeps duplicates out of the other two tables as well.
    if (!AddOnce(named, &type)) return true;
    impl_->all.push_back(&type);
    auto& xml = impl_->byXml[std::make_pair(std::string(type.ns), std::string(type.xmlName))];
    xml.push_back(&type);
    return xml.front() == &type && named.front() == &type;
}

bool Registry::addElement(const TypeInfo& element) {
    // The content class was registered first and keeps answering for the XML identity.
    addType(element);
    // The addType result is ignored because sharing the XML identity makes it false even on
    // success; here only the name decides.
    return findByName(element.name) == &element;
}

void Registry::addItemName(const TypeInfo& owner, const char* property, const char* itemName) {
    std::lock_guard lock(impl_->mutex);
    // emplace keeps the first item name given for a property; a later one is ignored.
    impl_->items.emplace(std::make_pair(&owner, std::string(property)),
                         "[ArrayItemName=\"" + std::string(itemName) + "\"]");
}

void Registry::addService(const ServiceInfo& service) {
    std::lock_guard lock(impl_->mutex);
    AddOnce(impl_->services[service.name], &service);
}

void Registry::removeType(const TypeInfo& type) {
    std::lock_guard lock(impl_->mutex);
    Erase(impl_->byName, &type);
    Erase(impl_->byXml, &type);
    impl_->all.erase(std::remove(impl_->all.begin(), impl_->all.end(), &type), impl_->all.end());
    // Entries left behind would be picked up by a later descriptor placed at the same address.
    for (auto it = impl_->items.begin(); it != impl_->items.end();)
        it = it->first.first == &type ? impl_->items.erase(it) : std::next(it);
}

void Registry::removeService(const ServiceInfo& service) {
    std::lock_guard lock(impl_->mutex);
    Erase(impl_->services, &service);
}

const TypeInfo* Registry::findType(std::string_view ns, std::string_view xmlName,
                                   std::string_view firm) const {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->byXml.find(std::make_pair(std::string(ns), std::string(xmlName)));
    if (it != impl_->byXml.end()) return it->second.front();
    if (firm.empty()) return nullptr;
    // Reached when no exact key matches. If several templates expand to the same URI, the first in
    // key order wins, not the first registered.
    for (const auto& [key, types] : impl_->byXml)
        if (key.second == xmlName && HasFirm(key.first) && WithFirm(key.first, firm) == ns) return types.front();
    return nullptr;
}

const TypeInfo* Registry::findByName(std::string_view name) const {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->byName.find(name);
    return it == impl_->byName.end() ? nullptr : it->second.front();
}

const ServiceInfo* Registry::findService(std::string_view name) const {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->services.find(name);
    return it == impl_->services.end() ? nullptr : it->second.front();
}

std::string Registry::itemName(const TypeInfo& owner, std::string_view property) const {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->items.find(std::make_pair(&owner, std::string(property)));
    return it == impl_->items.end() ? std::string() : it->second;
}

std::vector<const TypeInfo*> Registry::types() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->all;
}

Registry::Counts Registry::counts() const {
    std::lock_guard lock(impl_->mutex);
    Counts c;
    // Counts names, not descriptors: two libraries registering "Veiculo4" add one class here but
    // two entries to types().
    for (const auto& [name, types] : impl_->byName) {
        switch (types.front()->form) {
            case TypeInfo::Form::Class: ++c.classes; break;
            case TypeInfo::Form::Enum: ++c.enums; break;
            case TypeInfo::Form::Array: ++c.arrays; break;
            case TypeInfo::Form::Scalar: break;
        }
    }
    c.itemNames = impl_->items.size();
    c.services = impl_->services.size();
    return c;
}

}  // namespace soap
