#include "platform/core/Currency.h"

#include <cmath>
#include <limits>
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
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
    std::string s;
    const FormatSettings& fs = Settings();
    // Accept the settings' form ("1.234,56") and the plain machine form ("1234.56").
    bool local = text.find(fs.decimalSeparator) != std::string::npos ||
                 (fs.thousandSeparator == '.' && text.find('.') != std::string::npos &&
                  text.find('.') != text.rfind('.'));
    for (char c : text) {
        if (local && c == fs.thousandSeparator) continue;
        if (local && c == fs.decimalSeparator) { s += '.'; continue; }
        s += c;
    }
    ScopedFormatSettings keep;
    Settings().decimalSeparator = '.';
    double v;
    if (!TryStrToFloat(s, v)) throw ConvertError("'" + text + "' is not a valid currency value");
    return fromDouble(v);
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
