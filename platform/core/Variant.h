// A dynamically typed value (the original's Variant): what field values, parameters and many
// routines carry and dispatch on. Empty (unassigned) and Null (no value) are distinct.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include "platform/core/Currency.h"
#include "platform/core/DateTime.h"

namespace core {

enum class VarType { Empty, Null, Boolean, Integer, Int64, Double, Currency, Date, String };

struct NullValue {
    friend constexpr bool operator==(NullValue, NullValue) { return true; }
};
inline constexpr NullValue Null{};

class Variant {
public:
    Variant() = default;
    Variant(NullValue) : v_(NullValue{}) {}
    Variant(bool b) : v_(b) {}
    Variant(int i) : v_(static_cast<std::int32_t>(i)) {}
    Variant(std::int64_t i) : v_(i) {}
    Variant(long long i) : v_(static_cast<std::int64_t>(i)) {}
    Variant(double d) : v_(d) {}
    Variant(Currency c) : v_(c) {}
    Variant(DateTime d) : v_(d) {}
    Variant(std::string s) : v_(std::move(s)) {}
    Variant(const char* s) : v_(std::string(s)) {}
    Variant(std::string_view s) : v_(std::string(s)) {}

    // The alternatives are declared in VarType's order.
    VarType type() const {
        std::size_t i = v_.index();
        return i < 8 ? static_cast<VarType>(i) : VarType::String;
    }
    bool isEmpty() const { return type() == VarType::Empty; }
    bool isNull() const { return type() == VarType::Null; }
    bool isNullOrEmpty() const { return isEmpty() || isNull(); }
    bool isNumeric() const {  // integer kinds, double, currency
        std::size_t i = v_.index();
        return i >= 3 && i <= 6;
    }
    bool isString() const { return type() == VarType::String; }

    // Conversions as the original does them; Null converts to 0 / "" / false, and text
    // converts by the format settings. A text that is not a number throws ConvertError.
    std::string toString() const;
    double toDouble() const {  // the common kinds inline: every walk over numbers calls it
        if (auto d = std::get_if<double>(&v_)) return *d;
        if (auto i = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*i);
        return convertToDouble();
    }
    std::int64_t toInt64() const;
    int toInt() const { return static_cast<int>(toInt64()); }
    bool toBool() const;
    Currency toCurrency() const;
    DateTime toDateTime() const {
        if (auto d = std::get_if<DateTime>(&v_)) return *d;
        return convertToDateTime();
    }

    // Same kind and value; numbers compare by value across kinds; Null equals only Null.
    friend bool operator==(const Variant& a, const Variant& b);

    const auto& raw() const { return v_; }

    // Replaces the value in place, without a temporary Variant: what the readers of result
    // rows use for every cell. T is one of raw()'s alternatives.
    template <class T, class... A>
    void emplace(A&&... args) {
        if (std::holds_alternative<std::string>(v_))
            v_.template emplace<T>(std::forward<A>(args)...);
        else  // nothing to destroy: build over the old value without visiting it
            std::construct_at(&v_, std::in_place_type<T>, std::forward<A>(args)...);
    }

private:
    double convertToDouble() const;
    DateTime convertToDateTime() const;

    std::variant<std::monostate, NullValue, bool, std::int32_t, std::int64_t, double, Currency,
                 DateTime, std::string>
        v_;
    static_assert(std::variant_size_v<decltype(v_)> == 9 &&
                  std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(VarType::Date), decltype(v_)>, DateTime>,
                  "type() maps the alternatives' positions onto VarType");
};

const char* VarTypeName(VarType t);

}  // namespace core
