#include "platform/core/Variant.h"

#include <cmath>
#include "platform/core/Exceptions.h"
#include "platform/core/Number.h"

namespace core {
namespace {

template <class... F> struct Overload : F... { using F::operator()...; };
template <class... F> Overload(F...) -> Overload<F...>;

}  // namespace

std::string Variant::toString() const {
    return std::visit(Overload{
        [](std::monostate) { return std::string(); },
        [](NullValue) { return std::string(); },
        [](bool b) { return std::string(b ? "True" : "False"); },
        [](std::int32_t i) { return std::to_string(i); },
        [](std::int64_t i) { return std::to_string(i); },
        [](double d) { return FloatToStr(d); },
        [](Currency c) { return FixedToStr(c.raw(), 4); },  // exact: 16 digits and more show right
        [](DateTime d) {
            return d.value == std::trunc(d.value) ? DateToStr(d) : DateTimeToStr(d);
        },
        [](const std::string& s) { return s; },
    }, v_);
}

double Variant::convertToDouble() const {
    return std::visit(Overload{
        [](std::monostate) { return 0.0; },
        [](NullValue) { return 0.0; },
        [](bool b) { return b ? -1.0 : 0.0; },  // the original's True is -1 as a number
        [](std::int32_t i) { return static_cast<double>(i); },
        [](std::int64_t i) { return static_cast<double>(i); },
        [](double d) { return d; },
        [](Currency c) { return c.toDouble(); },
        [](DateTime d) { return d.value; },
        [](const std::string& s) { return StrToFloat(s); },
    }, v_);
}

std::int64_t Variant::toInt64() const {
    return std::visit(Overload{
        [](std::monostate) -> std::int64_t { return 0; },
        [](NullValue) -> std::int64_t { return 0; },
        [](bool b) -> std::int64_t { return b ? -1 : 0; },
        [](std::int32_t i) -> std::int64_t { return i; },
        [](std::int64_t i) -> std::int64_t { return i; },
        // The original rounds a real to the nearest integer, ties to even.
        [](double d) -> std::int64_t { return static_cast<std::int64_t>(std::nearbyint(d)); },
        [](Currency c) -> std::int64_t {  // ties to even, in integers
            std::int64_t q = c.raw() / Currency::kScale, r = c.raw() % Currency::kScale;
            const std::int64_t half = Currency::kScale / 2;
            if (r > half || (r == half && q % 2 != 0)) ++q;
            if (r < -half || (r == -half && q % 2 != 0)) --q;
            return q;
        },
        [](DateTime d) -> std::int64_t { return static_cast<std::int64_t>(std::nearbyint(d.value)); },
        [](const std::string& s) -> std::int64_t {
            std::int64_t i;
            if (TryStrToInt(s, i)) return i;
            return static_cast<std::int64_t>(std::nearbyint(StrToFloat(s)));
        },
    }, v_);
}

bool Variant::toBool() const {
    if (isString()) {
        const std::string& s = std::get<std::string>(v_);
        if (s == "True" || s == "true" || s == "TRUE") return true;
        if (s == "False" || s == "false" || s == "FALSE" || s.empty()) return false;
        return StrToFloat(s) != 0;
    }
    if (type() == VarType::Boolean) return std::get<bool>(v_);
    return toDouble() != 0;
}

Currency Variant::toCurrency() const {
    if (type() == VarType::Currency) return std::get<Currency>(v_);
    if (type() == VarType::Int64) return Currency::fromUnits(std::get<std::int64_t>(v_));
    if (type() == VarType::Integer) return Currency::fromUnits(std::get<std::int32_t>(v_));
    return Currency::fromDouble(toDouble());
}

DateTime Variant::convertToDateTime() const {
    if (type() == VarType::Date) return std::get<DateTime>(v_);
    if (isString()) return StrToDateTime(std::get<std::string>(v_));
    return DateTime(toDouble());
}

bool operator==(const Variant& a, const Variant& b) {
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    if (a.isEmpty() || b.isEmpty()) return a.isEmpty() && b.isEmpty();
    if (a.isNumeric() && b.isNumeric()) {
        if (a.type() == VarType::Currency || b.type() == VarType::Currency) return a.toCurrency() == b.toCurrency();
        return a.toDouble() == b.toDouble();
    }
    if (a.type() == VarType::Date && b.type() == VarType::Date) return a.toDateTime() == b.toDateTime();
    if (a.type() != b.type()) return false;
    return a.raw() == b.raw();
}

const char* VarTypeName(VarType t) {
    switch (t) {
    case VarType::Empty: return "Empty";
    case VarType::Null: return "Null";
    case VarType::Boolean: return "Boolean";
    case VarType::Integer: return "Integer";
    case VarType::Int64: return "Int64";
    case VarType::Double: return "Double";
    case VarType::Currency: return "Currency";
    case VarType::Date: return "Date";
    case VarType::String: return "String";
    }
    return "?";
}

}  // namespace core
