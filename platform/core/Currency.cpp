#include "platform/core/Currency.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <limits>
#include "platform/core/Exceptions.h"
#include "platform/core/Number.h"

namespace core {
namespace {

std::int64_t checkedRaw(long double scaled, const char* what) {
    if (!std::isfinite(static_cast<double>(scaled)) ||
        std::fabs(static_cast<double>(scaled)) >= 9.2e18)
        throw ConvertError(std::string("Currency overflow in ") + what);
    return static_cast<std::int64_t>(std::llround(static_cast<double>(scaled)));
}

}  // namespace

Currency Currency::fromDouble(double value) {
    // Round on the decimal form so 0.285 becomes 0.2850, not 0.2849.
    return fromRaw(checkedRaw(static_cast<long double>(RoundTo(value, 4)) * kScale, "conversion"));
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
    return FloatToStrF(toDouble(), decimals, thousands);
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
    return Currency::fromDouble(a.toDouble() * factor);
}

Currency operator/(Currency a, double divisor) {
    if (divisor == 0) throw Exception("Division by zero");
    return Currency::fromDouble(a.toDouble() / divisor);
}

}  // namespace core
