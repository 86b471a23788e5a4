#include "platform/db/oracle/Decimal.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include "platform/db/oracle/OraError.h"

namespace db::oracle {
namespace {

using i128 = __int128;

constexpr int kMaxScale = 38;
// Oracle's NUMBER holds magnitudes below 1E126.
constexpr double kNumberLimit = 1e126;
// 10^k is exact as a double up to 10^22.
constexpr double kPow10d[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

i128 pow10(int k) {
    i128 p = 1;
    for (int i = 0; i < k; ++i) p *= 10;
    return p;
}

i128 abs128(i128 v) { return v < 0 ? -v : v; }

core::DatabaseError overflow() { return OraError(1426, "numeric overflow"); }

// Brings `d` to `scale` (>= its own); false when the mantissa would not fit.
bool rescale(Decimal& d, int scale) {
    for (int s = d.scale; s < scale; ++s)
        if (__builtin_mul_overflow(d.mantissa, static_cast<i128>(10), &d.mantissa)) return false;
    d.scale = scale;
    return true;
}

void normalize(Decimal& d) {
    while (d.scale > 0 && d.mantissa % 10 == 0) {
        d.mantissa /= 10;
        --d.scale;
    }
    // More places than NUMBER keeps: round half away from zero.
    while (d.scale > kMaxScale) {
        i128 q = d.mantissa / 10, r = d.mantissa % 10;
        if (r >= 5) ++q;
        else if (r <= -5) --q;
        d.mantissa = q;
        --d.scale;
    }
}

double checked(double r) {
    if (!std::isfinite(r) || std::fabs(r) >= kNumberLimit) throw overflow();
    return r;
}

double toDouble(const Decimal& d) {
    i128 a = abs128(d.mantissa);
    if (a < (static_cast<i128>(1) << 53) && d.scale <= 22)
        return checked(static_cast<double>(d.mantissa) / kPow10d[d.scale]);
    // strtod rounds correctly from the full digits.
    std::string digits;
    for (; a > 0; a /= 10) digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(a % 10)));
    if (digits.empty()) digits = "0";
    std::string text = (d.mantissa < 0 ? "-" : "") + digits + "e-" + std::to_string(d.scale);
    return checked(std::strtod(text.c_str(), nullptr));
}

NumberValue real(double r) { return NumberValue{false, 0, checked(r)}; }

std::optional<Decimal> decimalOf(const NumberValue& v) {
    if (v.isInteger) return DecimalOf(v.integer);
    return DecimalOf(v.real);
}

NumberValue binary(ArithOp op, double a, double b) {
    switch (op) {
    case ArithOp::Add: return real(a + b);
    case ArithOp::Sub: return real(a - b);
    case ArithOp::Mul: return real(a * b);
    case ArithOp::Div: return real(a / b);
    }
    return real(0);
}

NumberValue integers(ArithOp op, std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    bool over = op == ArithOp::Add ? __builtin_add_overflow(a, b, &r)
              : op == ArithOp::Sub ? __builtin_sub_overflow(a, b, &r)
                                   : __builtin_mul_overflow(a, b, &r);
    if (over) throw overflow();
    return NumberValue{true, r, 0};
}

int digitCount(i128 v) {
    int n = 0;
    for (v = abs128(v); v > 0; v /= 10) ++n;
    return n;
}

std::optional<Decimal> divide(const Decimal& a, const Decimal& b) {
    // Enough digits in the quotient for a correctly rounded double and then some.
    int k = 37 - digitCount(a.mantissa);
    if (k < 0) return std::nullopt;
    i128 num = a.mantissa * pow10(k);
    i128 q = num / b.mantissa, r = num % b.mantissa;
    if (2 * abs128(r) >= abs128(b.mantissa)) q += (num < 0) != (b.mantissa < 0) ? -1 : 1;
    Decimal d{q, a.scale - b.scale + k};
    if (d.scale < 0 && !rescale(d, 0)) return std::nullopt;
    return d;
}

}  // namespace

std::optional<Decimal> DecimalOf(double x) {
    if (x == 0) return Decimal{};
    if (!std::isfinite(x)) return std::nullopt;
    double ax = std::fabs(x);
    if (ax >= 1e15) {
        if (ax < 9.2e18 && x == std::trunc(x)) return Decimal{static_cast<std::int64_t>(x), 0};
        return std::nullopt;
    }
    // The fewest places whose decimal reads back as x. Below 10^15 the scaled value is within
    // a fraction of its integer, so rounding it finds that decimal when there is one.
    for (int k = 0; k <= 22; ++k) {
        double s = x * kPow10d[k];
        if (std::fabs(s) >= 1e15) break;
        double r = std::nearbyint(s);
        if (r / kPow10d[k] == x) return Decimal{static_cast<std::int64_t>(r), k};
    }
    return std::nullopt;
}

NumberValue ToValue(Decimal d) {
    normalize(d);
    if (d.scale == 0 && d.mantissa >= std::numeric_limits<std::int64_t>::min() &&
        d.mantissa <= std::numeric_limits<std::int64_t>::max())
        return NumberValue{true, static_cast<std::int64_t>(d.mantissa), 0};
    return NumberValue{false, 0, toDouble(d)};
}

NumberValue Arith(ArithOp op, const NumberValue& a, const NumberValue& b) {
    if (op == ArithOp::Div && b.toDouble() == 0) throw OraError(1476, "divisor is equal to zero");
    if (a.isInteger && b.isInteger && op != ArithOp::Div) return integers(op, a.integer, b.integer);
    auto x = decimalOf(a), y = decimalOf(b);
    if (!x || !y) return binary(op, a.toDouble(), b.toDouble());
    Decimal r;
    switch (op) {
    case ArithOp::Add:
    case ArithOp::Sub: {
        int scale = std::max(x->scale, y->scale);
        if (!rescale(*x, scale) || !rescale(*y, scale)) return binary(op, a.toDouble(), b.toDouble());
        bool over = op == ArithOp::Add ? __builtin_add_overflow(x->mantissa, y->mantissa, &r.mantissa)
                                       : __builtin_sub_overflow(x->mantissa, y->mantissa, &r.mantissa);
        if (over) return binary(op, a.toDouble(), b.toDouble());
        r.scale = scale;
        break;
    }
    case ArithOp::Mul:
        if (__builtin_mul_overflow(x->mantissa, y->mantissa, &r.mantissa)) return binary(op, a.toDouble(), b.toDouble());
        r.scale = x->scale + y->scale;
        break;
    case ArithOp::Div: {
        auto q = divide(*x, *y);
        if (!q) return binary(op, a.toDouble(), b.toDouble());
        r = *q;
        break;
    }
    }
    // Only integer operands raise past 64 bits (above): with a REAL one a whole result that
    // large comes back as the nearest REAL.
    return ToValue(r);
}

NumberValue StoreNumber(const NumberValue& v, int precision, int scale) {
    auto tooLarge = [] { return OraError(1438, "value larger than specified precision allowed for this column"); };
    auto d = decimalOf(v);
    if (!d) {
        double r = v.toDouble(), f = std::pow(10.0, scale);
        r = std::round(r * f) / f;
        if (std::fabs(r) >= std::pow(10.0, precision - scale)) throw tooLarge();
        return real(r);
    }
    Decimal x = *d;
    while (x.scale > scale) {
        i128 q = x.mantissa / 10, r = x.mantissa % 10;
        if (r >= 5) ++q;
        else if (r <= -5) --q;
        x.mantissa = q;
        --x.scale;
    }
    // Digits left of the point.
    int whole = digitCount(x.mantissa) - x.scale;
    if (x.mantissa != 0 && whole > precision - scale) throw tooLarge();
    return ToValue(x);
}

void DecimalSum::add(const NumberValue& v) {
    ++count_;
    auto d = decimalOf(v);
    if (d) {
        Decimal x = *d, acc = exact_;
        int scale = std::max(x.scale, acc.scale);
        i128 sum = 0;
        if (rescale(x, scale) && rescale(acc, scale) && !__builtin_add_overflow(acc.mantissa, x.mantissa, &sum)) {
            exact_ = Decimal{sum, scale};
            return;
        }
    }
    inexact_ += v.toDouble();
    ++inexactCount_;
}

void DecimalSum::remove(const NumberValue& v) {
    --count_;
    auto d = decimalOf(v);
    if (d) {
        Decimal x = *d, acc = exact_;
        int scale = std::max(x.scale, acc.scale);
        i128 diff = 0;
        if (rescale(x, scale) && rescale(acc, scale) && !__builtin_sub_overflow(acc.mantissa, x.mantissa, &diff)) {
            exact_ = Decimal{diff, scale};
            return;
        }
    }
    inexact_ -= v.toDouble();
    --inexactCount_;
}

NumberValue DecimalSum::total() const {
    NumberValue exact = ToValue(exact_);
    if (inexactCount_ == 0) return exact;
    return real(exact.toDouble() + inexact_);
}

NumberValue DecimalSum::average() const {
    return Arith(ArithOp::Div, total(), NumberValue{true, count_, 0});
}

}  // namespace db::oracle
