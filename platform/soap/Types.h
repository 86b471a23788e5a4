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
#include <type_traits>
#include <utility>
#include <vector>
#include "platform/core/Variant.h"
#include "platform/soap/Values.h"

namespace soap {

// Room for the values of an object's properties inside the object's own allocation, after
// the object: a reader asks for it when it makes the object (soap::Create) and builds the
// values it reads there, so an object read from an answer costs one allocation, not one per
// value. Values that do not fit go to the heap, and `spill` counts their bytes.
struct Room {
    std::size_t want = 0;  // asked for when the object is made
    char* next = nullptr;
    char* end = nullptr;
    std::size_t spill = 0;

    static constexpr std::size_t Rounded(std::size_t n) { return (n + 15) & ~std::size_t{15}; }
    void* take(std::size_t n) {
        n = (n + 7) & ~std::size_t{7};
        if (static_cast<std::size_t>(end - next) < n) {
            spill += n;
            return nullptr;
        }
        void* at = next;
        next += n;
        return at;
    }
};

// A property value with its set flag. Writing raises the flag whatever the value (an empty
// string, zero, false or no object included); nothing lowers it again. Owned objects are held
// by unique_ptr, so assigning frees the old value and one object can never have two owners.
//
// A message class has many properties and an answer sets few of them, so an unset property
// costs little: scalars, enumerations and owned objects are held in place next to their flag,
// every other value (strings, decimals, date-times, variants, arrays) in a box made when the
// property is first written, in the owner's room or on the heap; no box is the flag down. An
// unset property reads as the value type's default, the same for every property of the type.
namespace detail {
template <class T>
struct Boxed : std::bool_constant<!std::is_trivially_copyable_v<T>> {};
template <class T, class D>
struct Boxed<std::unique_ptr<T, D>> : std::false_type {};

template <class T, bool = Boxed<T>::value>
class PropValue {
public:
    const T& get() const { return value_; }
    void set(T value) {
        value_ = std::move(value);
        specified_ = true;
    }
    bool specified() const { return specified_; }
    T& edit() {
        specified_ = true;
        return value_;
    }
    template <class... A>
    T& emplace(A&&... args) {
        value_ = T(std::forward<A>(args)...);
        specified_ = true;
        return value_;
    }
    template <class... A>
    T& emplaceIn(Room&, A&&... args) {
        return emplace(std::forward<A>(args)...);
    }

private:
    T value_{};
    bool specified_ = false;
};

template <class T>
class PropValue<T, true> {
public:
    PropValue() = default;
    PropValue(const PropValue& other) : bits_(other.bits_ ? Heap(new T(*other.box())) : 0) {}
    // A box in the other owner's room stays there: its value moves into a box of this one's.
    PropValue(PropValue&& other) {
        if (other.inRoom()) {
            bits_ = Heap(new T(std::move(*other.box())));
        } else {
            bits_ = other.bits_;
            other.bits_ = 0;
        }
    }
    PropValue& operator=(const PropValue& other) {
        if (this == &other) return *this;
        if (!other.bits_) reset();
        else if (bits_) *box() = *other.box();
        else bits_ = Heap(new T(*other.box()));
        return *this;
    }
    PropValue& operator=(PropValue&& other) {
        if (this == &other) return *this;
        if (other.inRoom()) {
            if (bits_) *box() = std::move(*other.box());
            else bits_ = Heap(new T(std::move(*other.box())));
        } else {
            reset();
            bits_ = other.bits_;
            other.bits_ = 0;
        }
        return *this;
    }
    // Inline, the test only: an object's destructor passes its many unset properties quickly.
    ~PropValue() {
        if (bits_) release();
    }

    const T& get() const { return bits_ ? *box() : Unset(); }
    void set(T value) {
        if (bits_) *box() = std::move(value);
        else bits_ = Heap(new T(std::move(value)));
    }
    bool specified() const { return bits_ != 0; }
    T& edit() {
        if (!bits_) bits_ = Heap(new T());
        return *box();
    }
    // Writes a value built from `args` in place.
    template <class... A>
    T& emplace(A&&... args) {
        if (bits_) *box() = T(std::forward<A>(args)...);
        else bits_ = Heap(new T(std::forward<A>(args)...));
        return *box();
    }
    // The same, a new box going into the owner's room when it has space (the runtime's readers).
    template <class... A>
    T& emplaceIn(Room& room, A&&... args) {
        static_assert(alignof(T) <= 8);
        if (bits_) return emplace(std::forward<A>(args)...);
        void* at = room.take(sizeof(T));
        if (!at) return emplace(std::forward<A>(args)...);
        T* made = ::new (at) T(std::forward<A>(args)...);
        bits_ = reinterpret_cast<std::uintptr_t>(made) | kInRoom;
        return *made;
    }

private:
    static constexpr std::uintptr_t kInRoom = 1;  // the box lies in the owner's room
    static_assert(alignof(T) > 1);
    static const T& Unset() {
        static const T value{};
        return value;
    }
    static std::uintptr_t Heap(T* t) { return reinterpret_cast<std::uintptr_t>(t); }
    T* box() const { return reinterpret_cast<T*>(bits_ & ~kInRoom); }
    bool inRoom() const { return (bits_ & kInRoom) != 0; }
    void reset() {
        if (bits_) release();
    }
    [[gnu::noinline]] void release() {
        // A box in the room goes with the owner's allocation: only its value ends here.
        if (inRoom()) box()->~T();
        else delete box();
        bits_ = 0;
    }
    std::uintptr_t bits_ = 0;
};
}  // namespace detail

template <class T>
class Prop : public detail::PropValue<T> {};

class Remotable {
public:
    Remotable() = default;
    Remotable(const Remotable&) = delete;
    Remotable& operator=(const Remotable&) = delete;
    virtual ~Remotable() = default;

    // Every message object is allocated through these, so one made with room after it
    // (soap::Create) is freed whole by the same delete as any other.
    struct WithRoom {
        std::size_t bytes;
    };
    static void* operator new(std::size_t size) { return ::operator new(size); }
    static void* operator new(std::size_t size, WithRoom room) { return ::operator new(Room::Rounded(size) + room.bytes); }
    static void operator delete(void* p) { ::operator delete(p); }
    static void operator delete(void* p, WithRoom) { ::operator delete(p); }
};

// Makes a new object of a message class, for TypeInfo::create; with `room` asking for space,
// the object has it after itself and `room` tells where.
template <class C>
std::unique_ptr<Remotable> Create(Room* room) {
    if (!room || room->want == 0) return std::unique_ptr<Remotable>(new C());
    C* made = new (Remotable::WithRoom{room->want}) C();
    room->next = reinterpret_cast<char*>(made) + Room::Rounded(sizeof(C));
    room->end = room->next + room->want;
    return std::unique_ptr<Remotable>(made);
}

// TypeInfo::create: soap::Create<C> for a class, null for other forms.
struct Creator {
    using Fn = std::unique_ptr<Remotable> (*)(Room*);
    constexpr Creator() = default;
    constexpr Creator(std::nullptr_t) {}
    constexpr Creator(Fn f) : fn(f) {}
    std::unique_ptr<Remotable> operator()(Room* room = nullptr) const { return fn(room); }
    explicit operator bool() const { return fn != nullptr; }
    Fn fn = nullptr;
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
    Creator create;                               // classes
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
