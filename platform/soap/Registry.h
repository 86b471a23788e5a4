// The process-wide registries of remotable types and invokable interfaces. A type is found by
// its namespace URI and XML name, never by its class name. A library registers while it loads;
// registering the same descriptor again changes nothing. The registry lives in the platform
// library and outlives a plug-in, so a plug-in withdraws its descriptors when it is unloaded.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>
#include "platform/soap/Service.h"

namespace soap {

class Registry {
public:
    static Registry& Instance();

    // Returns false when another type already answers for the same name or namespace and XML
    // name; that one keeps answering.
    bool addType(const TypeInfo& type);
    // An element class: its own name, the XML identity and properties of its content class.
    bool addElement(const TypeInfo& element);
    // The item element of an array-typed property of a class, in its bracketed form
    // ("[ArrayItemName="Veiculo"]"), kept for lookup by class and property.
    void addItemName(const TypeInfo& owner, const char* property, const char* itemName);
    void addService(const ServiceInfo& service);
    // Withdraws a descriptor (and the item names of a class); another library's registration of
    // the same key, if any, answers from then on.
    void removeType(const TypeInfo& type);
    void removeService(const ServiceInfo& service);

    // A namespace holding "{firm}" matches the URI built with the given firm segment.
    const TypeInfo* findType(std::string_view ns, std::string_view xmlName,
                             std::string_view firm = {}) const;
    const TypeInfo* findByName(std::string_view name) const;
    const ServiceInfo* findService(std::string_view name) const;
    std::string itemName(const TypeInfo& owner, std::string_view property) const;

    // Every registered type (content and element classes, enumerations, arrays), in order.
    std::vector<const TypeInfo*> types() const;

    struct Counts {
        std::size_t classes = 0, enums = 0, arrays = 0, itemNames = 0, services = 0;
    };
    Counts counts() const;

private:
    Registry();
    ~Registry();
    struct Impl;
    Impl* impl_;
};

// Substitutes the client-firm segment for "{firm}" in a namespace or enumeration text.
std::string WithFirm(std::string_view text, std::string_view firm);
bool HasFirm(std::string_view text);

}  // namespace soap
