#include "platform/soap/Registry.h"

#include <map>
#include <mutex>
#include <vector>

namespace soap {

namespace {
constexpr std::string_view kFirm = "{firm}";
}

bool HasFirm(std::string_view text) { return text.find(kFirm) != std::string_view::npos; }

std::string WithFirm(std::string_view text, std::string_view firm) {
    std::string out(text);
    for (size_t pos = out.find(kFirm); pos != std::string::npos; pos = out.find(kFirm, pos + firm.size()))
        out.replace(pos, kFirm.size(), firm);
    return out;
}

struct Registry::Impl {
    mutable std::mutex mutex;
    // Keyed by namespace (as registered, "{firm}" included) and XML name; the first type wins.
    std::map<std::pair<std::string, std::string>, const TypeInfo*, std::less<>> byXml;
    std::map<std::string, const TypeInfo*, std::less<>> byName;
    std::map<std::pair<std::string, std::string>, std::string, std::less<>> items;
    std::map<std::string, const ServiceInfo*, std::less<>> services;
    std::vector<const TypeInfo*> firmTypes;
    std::vector<const TypeInfo*> all;
    Counts counts;
};

Registry& Registry::Instance() {
    static Registry registry;
    return registry;
}

Registry::Registry() : impl_(new Impl) {}
Registry::~Registry() { delete impl_; }

bool Registry::addType(const TypeInfo& type) {
    std::lock_guard lock(impl_->mutex);
    auto [it, added] = impl_->byName.emplace(type.name, &type);
    if (!added) return it->second == &type;
    switch (type.form) {
        case TypeInfo::Form::Class: ++impl_->counts.classes; break;
        case TypeInfo::Form::Enum: ++impl_->counts.enums; break;
        case TypeInfo::Form::Array: ++impl_->counts.arrays; break;
        case TypeInfo::Form::Scalar: break;
    }
    if (HasFirm(type.ns)) impl_->firmTypes.push_back(&type);
    impl_->all.push_back(&type);
    return impl_->byXml.emplace(std::make_pair(std::string(type.ns), std::string(type.xmlName)), &type).second;
}

bool Registry::addElement(const TypeInfo& element) {
    std::lock_guard lock(impl_->mutex);
    auto [it, added] = impl_->byName.emplace(element.name, &element);
    if (!added) return it->second == &element;
    ++impl_->counts.classes;
    impl_->all.push_back(&element);
    // The content class was registered first and keeps the XML identity for lookups.
    impl_->byXml.emplace(std::make_pair(std::string(element.ns), std::string(element.xmlName)), &element);
    return true;
}

void Registry::addItemName(const TypeInfo& owner, const char* property, const char* itemName) {
    std::lock_guard lock(impl_->mutex);
    auto key = std::make_pair(std::string(owner.name), std::string(property));
    if (impl_->items.emplace(key, "[ArrayItemName=\"" + std::string(itemName) + "\"]").second)
        ++impl_->counts.itemNames;
}

void Registry::addService(const ServiceInfo& service) {
    std::lock_guard lock(impl_->mutex);
    if (impl_->services.emplace(service.name, &service).second) ++impl_->counts.services;
}

const TypeInfo* Registry::findType(std::string_view ns, std::string_view xmlName,
                                   std::string_view firm) const {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->byXml.find(std::make_pair(std::string(ns), std::string(xmlName)));
    if (it != impl_->byXml.end()) return it->second;
    if (firm.empty()) return nullptr;
    for (const TypeInfo* t : impl_->firmTypes)
        if (xmlName == t->xmlName && WithFirm(t->ns, firm) == ns) return t;
    return nullptr;
}

const TypeInfo* Registry::findByName(std::string_view name) const {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->byName.find(name);
    return it == impl_->byName.end() ? nullptr : it->second;
}

const ServiceInfo* Registry::findService(std::string_view name) const {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->services.find(name);
    return it == impl_->services.end() ? nullptr : it->second;
}

std::string Registry::itemName(const TypeInfo& owner, std::string_view property) const {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->items.find(std::make_pair(std::string(owner.name), std::string(property)));
    return it == impl_->items.end() ? std::string() : it->second;
}

std::vector<const TypeInfo*> Registry::types() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->all;
}

Registry::Counts Registry::counts() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->counts;
}

}  // namespace soap
