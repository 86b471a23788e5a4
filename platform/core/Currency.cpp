#include "platform/core/Currency.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <limits>
#include "platform/core/Exceptions.h"
#include "platform/core/Number.h"

namespace core {
namespace {

using Int128 = __int128;

Int128 pow10(int k) {
    Int128 p = 1;
    while (k-- > 0) p *= 10;
    return p;
}

// n / (d * 10^shift) rounded to a whole number, ties away from zero; d != 0.
Int128 dividedRounded(Int128 n, std::int64_t d, int shift) {
    if (shift > 38) return 0;  // |n| < 10^35 here: less than half
    using U = unsigned __int128;
    const bool negative = (n < 0) != (d < 0);
    const U num = n < 0 ? U(0) - U(n) : U(n);
    const U den = d < 0 ? U(0) - U(Int128(d)) : U(d);
    // In two steps, so d * 10^shift is never formed: q + r/den = num/den, then by p = 10^shift.
    const U q = num / den, r = num % den, p = U(pow10(shift));
    const U whole = q / p, rest = q % p;
    // The fraction left is (rest + r/den) / p with r/den < 1 and p even past 1: it is a half
    // or more exactly when rest >= p/2.
    const bool up = p == 1 ? 2 * r >= den : rest >= p / 2;
    const U m = up ? whole + 1 : whole;
    return negative ? -Int128(m) : Int128(m);
}

std::int64_t narrowed(Int128 v, const char* what) {
    if (v > INT64_MAX || v < INT64_MIN) throw ConvertError(std::string("Currency overflow in ") + what);
    return static_cast<std::int64_t>(v);
}

}  // namespace

Currency Currency::fromDouble(double value) {
    // Rounded on the decimal form, so 0.285 becomes 0.2850, not 0.2849, and in integers, so
    // 9999999999999.99 keeps its cents (scaled as a double it would not).
    if (!std::isfinite(value)) throw ConvertError("Currency overflow in conversion");
    const DecimalForm f = ToDecimalForm(value);
    Int128 n = f.mantissa;
    const int shift = f.exponent + 4;
    for (int k = 0; k < shift; ++k)
        if (__builtin_mul_overflow(n, Int128(10), &n)) throw ConvertError("Currency overflow in conversion");
    return fromRaw(narrowed(shift >= 0 ? n : dividedRounded(n, 1, -shift), "conversion"));
}

Currency Currency::fromString(const std::string& text) {
    auto bad = [&]() -> Currency { throw ConvertError("'" + text + "' is not a valid currency value"); };
    std::string_view t = text;
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    bool negative = false;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    // A comma is the decimal separator and dots group thousands ("1.234,56"); without a comma a
    // single dot is the decimal point ("1234.56") and several group thousands ("1.234.567").
    const size_t comma = t.find(',');
    const size_t dots = static_cast<size_t>(std::count(t.begin(), t.end(), '.'));
    const char decimal = comma != std::string_view::npos ? ',' : dots == 1 ? '.' : 0;
    const char thousands = decimal == '.' ? 0 : '.';
    // The magnitude in ten-thousandths, one unit beyond INT64_MAX for the most negative value.
    const unsigned long long limit = static_cast<unsigned long long>(INT64_MAX) + (negative ? 1 : 0);
    unsigned long long raw = 0;
    int digits = 0, decimals = -1;  // decimals counts after the separator; -1 before it
    bool roundUp = false;
    for (char c : t) {
        if (c >= '0' && c <= '9') {
            ++digits;
            if (decimals >= 4) {  // beyond the fourth decimal only the fifth rounds
                if (decimals++ == 4) roundUp = c >= '5';
                continue;
            }
            if (raw > (limit - static_cast<unsigned>(c - '0')) / 10) return bad();
            raw = raw * 10 + static_cast<unsigned>(c - '0');
            if (decimals >= 0) ++decimals;
        } else if (c == decimal && decimals < 0) {
            decimals = 0;
        } else if (c == thousands && thousands != 0 && decimals < 0) {
            continue;
        } else {
            return bad();
        }
    }
    if (digits == 0) return bad();
    for (int k = std::max(decimals, 0); k < 4; ++k) {
        if (raw > limit / 10) return bad();
        raw *= 10;
    }
    if (roundUp && ++raw > limit) return bad();  // ties away from zero, as fromDouble
    return fromRaw(negative ? static_cast<std::int64_t>(0ULL - raw) : static_cast<std::int64_t>(raw));
}

std::int64_t Currency::cents() const {
    std::int64_t q = raw_ / 100, r = raw_ % 100;
    if (r >= 50) ++q;
    if (r <= -50) --q;
    return q;
}

std::string Currency::toString(int decimals, bool thousands) const {
    std::string mask = thousands ? "#,##0" : "0";
    if (decimals > 0) mask += "." + std::string(decimals, '0');
    return FormatFixed(mask, raw_, 4);
}

Currency operator+(Currency a, Currency b) {
    std::int64_t r;
    if (__builtin_add_overflow(a.raw_, b.raw_, &r)) throw ConvertError("Currency overflow in addition");
    return Currency::fromRaw(r);
}

Currency operator-(Currency a, Currency b) {
    std::int64_t r;
    if (__builtin_sub_overflow(a.raw_, b.raw_, &r)) throw ConvertError("Currency overflow in subtraction");
    return Currency::fromRaw(r);
}

Currency operator*(Currency a, double factor) {
    const DecimalForm f = ToDecimalForm(factor);
    Int128 n = static_cast<Int128>(a.raw_) * f.mantissa;  // |raw| < 2^63, |mantissa| < 10^15
    if (f.exponent >= 0) {
        for (int k = 0; k < f.exponent; ++k)
            if (__builtin_mul_overflow(n, Int128(10), &n)) throw ConvertError("Currency overflow in multiplication");
        return Currency::fromRaw(narrowed(n, "multiplication"));
    }
    return Currency::fromRaw(narrowed(dividedRounded(n, 1, -f.exponent), "multiplication"));
}

Currency operator/(Currency a, double divisor) {
    if (divisor == 0) throw Exception("Division by zero");
    const DecimalForm f = ToDecimalForm(divisor);
    // raw / (m * 10^e) = raw * 10^-e / m; a numerator past 128 bits means a quotient past the
    // type's range, the mantissa having at most 15 digits.
    Int128 n = a.raw_;
    for (int k = 0; k < -f.exponent; ++k)
        if (__builtin_mul_overflow(n, Int128(10), &n)) throw ConvertError("Currency overflow in division");
    const int shift = f.exponent > 0 ? f.exponent : 0;
    if (shift > 38) return Currency();
    return Currency::fromRaw(narrowed(dividedRounded(n, f.mantissa, shift), "division"));
}

}  // namespace core
