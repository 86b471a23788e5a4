// Message types of the SOAP runtime (the original's TRemotable with published properties and
// their stored tests). A message class derives from Remotable and holds one Prop per property;
// a TypeInfo describes its XML identity and its properties in element order, and the runtime
// writes and reads any registered type by walking that table.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>
#include "platform/core/Variant.h"
#include "platform/soap/Values.h"

namespace soap {

// A property value with its set flag. Writing raises the flag whatever the value (an empty
// string, zero, false or no object included); nothing lowers it again. Owned objects are held
// by unique_ptr, so assigning frees the old value and one object can never have two owners.
template <class T>
class Prop {
public:
    const T& get() const { return value_; }
    void set(T value) {
        value_ = std::move(value);
        specified_ = true;
    }
    bool specified() const { return specified_; }
    // Raises the flag and hands out the value for building in place (appending array items).
    T& edit() {
        specified_ = true;
        return value_;
    }

private:
    T value_{};
    bool specified_ = false;
};

class Remotable {
public:
    Remotable() = default;
    Remotable(const Remotable&) = delete;
    Remotable& operator=(const Remotable&) = delete;
    virtual ~Remotable() = default;
};

enum class Kind : std::uint8_t {
    String, Int, Long, Double, Bool, Decimal, DateTime, Enum, Variant, Bytes, Object,
    StringArray, IntArray, EnumArray, VariantArray, ObjectArray,
};

// Element flags of a property or parameter.
enum Flags : std::uint8_t {
    kOptional = 1,  // written only when set
    kNillable = 4,  // may carry xsi:nil="true"
    kAlways = 8,    // written in every message, set or not (the booking types)
};

struct TypeInfo;
struct Accessor;

struct PropInfo {
    std::string_view name;  // the property and its element
    Kind kind;
    std::uint8_t flags;
    const TypeInfo* type;   // enumeration, class, or the item type of an array; else null
    const char* itemName;   // item element of an array property; else null
    const Accessor* access;
};

struct EnumInfo {
    std::span<const char* const> members;  // wire texts in ordinal order; may hold "{firm}"
};

struct TypeInfo {
    enum class Form : std::uint8_t { Class, Enum, Array, Scalar };
    Form form;
    const char* name;      // name in the system ("Veiculo4", "ArrayOfPedido2")
    const char* xmlName;   // external name ("Veiculo", "ArrayOfPedido")
    const char* ns;        // namespace URI; may hold "{firm}"
    std::span<const PropInfo> props;              // classes
    std::unique_ptr<Remotable> (*create)();       // classes
    EnumInfo enumInfo;                            // enumerations
    const TypeInfo* itemType = nullptr;           // arrays (null for simple items)
    const char* itemName = nullptr;               // arrays
    bool always = false;  // class whose properties are written in every message (no set flags)
};

// Typed access to one property of a class, made once per property by soap::Access<&C::member>
// (platform/soap/Access.h). Only the members that fit the property's kind are filled.
struct Accessor {
    void* (*field)(Remotable&);                 // the Prop<...> itself
    // Enum
    std::int32_t (*getEnum)(const Remotable&);
    void (*setEnum)(Remotable&, std::int32_t);
    // EnumArray
    std::size_t (*enumCount)(const Remotable&);
    std::int32_t (*enumItem)(const Remotable&, std::size_t);
    void (*appendEnum)(Remotable&, std::int32_t);
    // Object
    const Remotable* (*getObject)(const Remotable&);
    void (*setObject)(Remotable&, std::unique_ptr<Remotable>);
    // ObjectArray
    std::size_t (*objectCount)(const Remotable&);
    const Remotable* (*objectItem)(const Remotable&, std::size_t);
    void (*appendObject)(Remotable&, std::unique_ptr<Remotable>);
    // Enum, Object and array kinds: whether the flag is up, raising it with the empty value
    bool (*specified)(const Remotable&);
    void (*setEmpty)(Remotable&);
};

// Whether a property of an object was set, for every kind.
bool Specified(const PropInfo& p, const Remotable& obj);
// The Prop<T> of a property whose value type the caller knows from its kind.
template <class T>
const Prop<T>& FieldOf(const PropInfo& p, const Remotable& obj) {
    return *static_cast<const Prop<T>*>(p.access->field(const_cast<Remotable&>(obj)));
}

}  // namespace soap
