// Builds the Accessor of a property from its member pointer: soap::Access<&Veiculo4::Placa>().
// Included by generated type tables only; the runtime itself works through the Accessor.
#pragma once
#include <type_traits>
#include "platform/soap/Types.h"

namespace soap {
namespace detail {

// Left undefined, so a pointer to a member that is not a Prop fails to compile.
template <class M>
struct MemberTraits;
template <class C, class T>
struct MemberTraits<Prop<T> C::*> {
    using Class = C;
    using Value = T;
};

template <class T>
struct IsUniquePtr : std::false_type {};
template <class T>
struct IsUniquePtr<std::unique_ptr<T>> : std::true_type {
    using Element = T;
};

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
    using Element = T;
};

// One instantiation per member pointer. Its static functions carry the member in their type, so
// plain function pointers are enough to reach it.
template <auto M>
struct AccessImpl {
    using Traits = MemberTraits<decltype(M)>;
    using C = typename Traits::Class;
    using T = typename Traits::Value;

    // An unchecked downcast: the object must really be a C, so a property table may only be used
    // with objects of its own class.
    static C& self(Remotable& r) { return static_cast<C&>(r); }
    static const C& self(const Remotable& r) { return static_cast<const C&>(r); }
    // Gives the address of the Prop itself, not of its value. The codec casts it back to Prop<T>
    // by the property's Kind, so Kind and T must agree.
    static void* field(Remotable& r) { return &(self(r).*M); }
    static bool specified(const Remotable& r) { return (self(r).*M).specified(); }
    // The reader calls this before appending items, so a repeated array element replaces the
    // earlier items.
    static void setEmpty(Remotable& r) { (self(r).*M).set(T{}); }

    static constexpr Accessor Make() {
        Accessor a{};
        // The runtime handles the kinds whose value type it knows through `field` alone; the
        // others get typed functions (fewer instantiations keep the generated tables cheap).
        a.field = &field;
        // Vectors of plain values need these too, since the reader calls setEmpty for every array
        // kind.
        if constexpr (std::is_enum_v<T> || IsUniquePtr<T>::value || IsVector<T>::value) {
            a.specified = &specified;
            a.setEmpty = &setEmpty;
        }
        if constexpr (std::is_enum_v<T>) {
            // Enums travel as ordinals that index the registered member names: 2 means the third
            // name, so the C++ enum must number its members in that order from 0.
            a.getEnum = [](const Remotable& r) { return static_cast<std::int32_t>((self(r).*M).get()); };
            a.setEnum = [](Remotable& r, std::int32_t v) { (self(r).*M).set(static_cast<T>(v)); };
        } else if constexpr (IsUniquePtr<T>::value) {
            using E = typename IsUniquePtr<T>::Element;
            // The first get() reads the Prop, the second the unique_ptr; the result is null when
            // no object is held.
            a.getObject = [](const Remotable& r) -> const Remotable* { return (self(r).*M).get().get(); };
            a.setObject = [](Remotable& r, std::unique_ptr<Remotable> p) {
                (self(r).*M).set(std::unique_ptr<E>(static_cast<E*>(p.release())));
            };
        } else if constexpr (IsVector<T>::value) {
            using E = typename IsVector<T>::Element;
            // Vectors of other element types get no item functions: the codec edits them directly
            // through `field`.
            if constexpr (std::is_enum_v<E>) {
                a.enumCount = [](const Remotable& r) { return (self(r).*M).get().size(); };
                a.enumItem = [](const Remotable& r, std::size_t i) {
                    return static_cast<std::int32_t>((self(r).*M).get()[i]);
                };
                a.appendEnum = [](Remotable& r, std::int32_t v) {
                    (self(r).*M).edit().push_back(static_cast<E>(v));
                };
            } else if constexpr (IsUniquePtr<E>::value) {
                using O = typename IsUniquePtr<E>::Element;
                a.objectCount = [](const Remotable& r) { return (self(r).*M).get().size(); };
                a.objectItem = [](const Remotable& r, std::size_t i) -> const Remotable* {
                    return (self(r).*M).get()[i].get();
                };
                // A null pointer is appended as a null item, so a nil item in an answer keeps its
                // position.
                a.appendObject = [](Remotable& r, std::unique_ptr<Remotable> p) {
                    (self(r).*M).edit().emplace_back(static_cast<O*>(p.release()));
                };
            }
        }
        return a;
    }
    // Static storage, so the address Access() hands out stays valid for the whole program.
    static constexpr Accessor value = Make();
};

}  // namespace detail

template <auto M>
constexpr const Accessor* Access() {
    return &detail::AccessImpl<M>::value;
}

// Parameters: counting and reaching the items of an array of message objects.
template <class O>
struct ObjectVector {
    // v must point to exactly this vector type, and neither function tests for null; WriteRequest
    // calls count only when there is an argument.
    static std::size_t count(const void* v) {
        return static_cast<const std::vector<std::unique_ptr<O>>*>(v)->size();
    }
    static const Remotable* item(const void* v, std::size_t i) {
        return (*static_cast<const std::vector<std::unique_ptr<O>>*>(v))[i].get();
    }
};

}  // namespace soap
