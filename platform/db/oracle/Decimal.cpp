/*
 * Does exact decimal arithmetic on pairs of a 128-bit mantissa and a power-of-ten scale, and moves
 * numbers between that pair and the forms SQLite stores. An operand arrives as a NumberValue,
 * decimalOf turns it into a Decimal, the operation runs on mantissas brought to a common scale,
 * and ToValue strips the result, checks its range and picks integer, REAL or long form. A REAL
 * with no short exact decimal sends the whole operation down a double path, where checked enforces
 * the range. LongNumberBytes and LongNumberOf are the two directions of the BLOB form, so a change
 * to one needs the matching change in the other. DecimalSum keeps an exact and a binary running
 * total side by side and joins them only when asked for the total.
 */
#include "platform/db/oracle/Decimal.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include "platform/db/oracle/OraError.h"

namespace db::oracle {
namespace {

using i128 = __int128;

// k must stay at or below 38: a signed 128-bit integer ends near 1.7 * 10^38, so 10^39 would
// overflow.
constexpr i128 pow10c(int k) {
    i128 p = 1;
    for (int i = 0; i < k; ++i) p *= 10;
    return p;
}

// NUMBER keeps 38 significant digits, magnitudes below 1E126, and nothing below 1E-130.
constexpr int kDigits = 38;
constexpr i128 kDigitLimit = pow10c(kDigits);
constexpr int kMaxExponent = 125;
constexpr int kMaxScale = 130;
constexpr double kNumberLimit = 1e126;
// 10^k is exact as a double up to 10^22.
constexpr double kPow10d[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// First byte of a long number's BLOB; LongNumberOf refuses bytes that start with anything else.
constexpr unsigned char kLongTag = 0xEE;

i128 abs128(i128 v) { return v < 0 ? -v : v; }

core::DatabaseError overflow() { return OraError(1426, "numeric overflow"); }

// Powers of ten up to 10^38: counting digits by comparison, not 128-bit division.
struct Powers {
    // One more entry than kDigits, because both 10^0 and 10^38 are looked up.
    i128 p[kDigits + 1];
    constexpr Powers() : p{} {
        for (int k = 0; k <= kDigits; ++k) p[k] = pow10c(k);
    }
};
constexpr Powers kPowers;

// Ends at 10^19, the largest power of ten that fits an unsigned 64-bit integer. An index of 19 is
// usable only in unsigned arithmetic; as a signed 64-bit value the last safe index is 18.
constexpr std::uint64_t kPow10u[] = {1ull,
                                     10ull,
                                     100ull,
                                     1000ull,
                                     10000ull,
                                     100000ull,
                                     1000000ull,
                                     10000000ull,
                                     100000000ull,
                                     1000000000ull,
                                     10000000000ull,
                                     100000000000ull,
                                     1000000000000ull,
                                     10000000000000ull,
                                     100000000000000ull,
                                     1000000000000000ull,
                                     10000000000000000ull,
                                     100000000000000000ull,
                                     1000000000000000000ull,
                                     10000000000000000000ull};

// Gives 0 for zero, not 1. For 1000 the comparisons pass for 1, 10, 100 and 1000, so n ends at 4.
// The bound of 20 stops a twenty-digit value at the end of the table.
int digitCount(std::uint64_t v) {
    int n = 0;
    while (n < 20 && v >= kPow10u[n]) ++n;
    return n;
}

int digitCount(i128 v) {
    v = abs128(v);
    if (v <= static_cast<i128>(std::numeric_limits<std::uint64_t>::max())) return digitCount(static_cast<std::uint64_t>(v));
    // A value past 64 bits is above 1.8 * 10^19 and so has at least 20 digits; the first 19
    // comparisons can be skipped.
    int n = 19;
    // A 128-bit value stays below 10^39.
    while (n <= kDigits && v >= kPowers.p[n]) ++n;
    return n;
}

// The decimal digits of |v|, most significant first, into `out` (40 bytes); their count.
int writeDigits(i128 v, char* out) {
    unsigned __int128 a = static_cast<unsigned __int128>(abs128(v));
    char buf[40];
    int n = 0;
    // Nineteen digits at a time in 64 bits: one 128-bit division per chunk, not per digit.
    while (a > std::numeric_limits<std::uint64_t>::max()) {
        auto chunk = static_cast<std::uint64_t>(a % kPow10u[19]);
        a /= kPow10u[19];
        // All 19 digits of a chunk are written, zeros included, because more significant digits
        // still follow. Stopping when the chunk reaches 0 would lose inner zeros.
        for (int k = 0; k < 19; ++k, chunk /= 10) buf[n++] = static_cast<char>('0' + chunk % 10);
    }
    // The n == 0 test makes zero come out as "0" instead of an empty text.
    for (auto low = static_cast<std::uint64_t>(a); low > 0 || n == 0; low /= 10) buf[n++] = static_cast<char>('0' + low % 10);
    for (int k = 0; k < n; ++k) out[k] = buf[n - 1 - k];
    return n;
}

// The sign is dropped; callers add it from the mantissa.
std::string digitsOf(i128 v) {
    char buf[40];
    return std::string(buf, static_cast<std::size_t>(writeDigits(v, buf)));
}

// Brings `d` to `scale` (>= its own); false when the mantissa would not fit.
bool rescale(Decimal& d, int scale) {
    // On overflow the mantissa has already been overwritten while the scale has not, so after
    // false the caller must discard `d`. Arith throws at that point and DecimalSum works on
    // copies.
    for (int s = d.scale; s < scale; ++s)
        if (__builtin_mul_overflow(d.mantissa, static_cast<i128>(10), &d.mantissa)) return false;
    d.scale = scale;
    return true;
}

// Gives each value a single form by moving trailing zeros into the scale: 1500 at scale 2 becomes
// 15 at scale 0, and 150 at scale 0 becomes 15 at scale -1. Digit counts mean significant digits
// only after this step.
void stripZeros(Decimal& d) {
    // Zero needs its own exit, since 0 % 10 is 0 and the loops below would never end.
    if (d.mantissa == 0) {
        d.scale = 0;
        return;
    }
    // Most mantissas fit 64 bits, where dividing is cheap.
    if (d.mantissa >= std::numeric_limits<std::int64_t>::min() && d.mantissa <= std::numeric_limits<std::int64_t>::max()) {
        auto m = static_cast<std::int64_t>(d.mantissa);
        while (m % 10 == 0) {
            m /= 10;
            --d.scale;
        }
        d.mantissa = m;
        return;
    }
    // A wider one (a quotient of 37 digits): its low 19 digits tell the zeros in one division.
    const bool negative = d.mantissa < 0;
    auto a = static_cast<unsigned __int128>(abs128(d.mantissa));
    auto low = static_cast<std::uint64_t>(a % kPow10u[19]);
    int zeros = 0;
    // All 19 low digits are zero, so the rest of the zeros are counted in the upper part. For
    // 10^20 the division leaves 10, one more zero is found, and the result is 1 with 20 zeros
    // removed.
    if (low == 0) {
        a /= kPow10u[19];  // now below 2^64: |mantissa| < 10^39
        zeros = 19;
        auto m = static_cast<std::uint64_t>(a);
        while (m % 10 == 0) {
            m /= 10;
            ++zeros;
        }
        a = m;
    } else {
        // `low` is not zero here, so z stays below 19 and one division by 10^z removes the zeros
        // from the full value.
        int z = 0;
        while (low % 10 == 0) {
            low /= 10;
            ++z;
        }
        if (z > 0) a /= kPow10u[z];
        zeros = z;
    }
    d.mantissa = negative ? -static_cast<i128>(a) : static_cast<i128>(a);
    d.scale -= zeros;
}

// Stripping comes first so that places made only of zeros don't cause rounding, and again
// afterwards because rounding can create zeros: 95 at scale 131 rounds to 10 at scale 130, which
// is then 1 at scale 129.
void normalize(Decimal& d) {
    stripZeros(d);
    // Places past what NUMBER keeps: rounded half away from zero.
    if (d.scale > kMaxScale) d = RoundDecimal(d, kMaxScale);
    stripZeros(d);
}

// Turns infinity, NaN and magnitudes from 1E126 up into ORA-01426. Tiny values pass unchanged.
double checked(double r) {
    if (!std::isfinite(r) || std::fabs(r) >= kNumberLimit) throw overflow();
    return r;
}

double toDouble(const Decimal& d) {
    i128 a = abs128(d.mantissa);
    // Below 2^53 the mantissa is exact as a double, and so is the power of ten, so the single
    // division or multiplication rounds once and gives the nearest double. 15 at scale 1 becomes
    // 15 / 10 = 1.5.
    if (a < (static_cast<i128>(1) << 53)) {
        if (d.scale >= 0 && d.scale <= 22) return checked(static_cast<double>(d.mantissa) / kPow10d[d.scale]);
        if (d.scale < 0 && d.scale >= -22) return checked(static_cast<double>(d.mantissa) * kPow10d[-d.scale]);
    }
    // from_chars rounds correctly from the full digits (as strtod does, without its cost).
    char text[64];
    char* p = text;
    // writeDigits leaves the sign out, so it is written here.
    if (d.mantissa < 0) *p++ = '-';
    p += writeDigits(d.mantissa, p);
    *p++ = 'e';
    p = std::to_chars(p, text + sizeof text, -d.scale).ptr;
    double r = 0;
    if (std::from_chars(text, p, r).ec == std::errc()) return checked(r);
    *p = '\0';
    return checked(std::strtod(text, nullptr));  // past a double's range: strtod's infinity or zero
}

NumberValue real(double r) { return NumberValue{false, 0, checked(r)}; }

// Empty only for a REAL that has no exact decimal; integers and long numbers always give one.
std::optional<Decimal> decimalOf(const NumberValue& v) {
    if (v.isLong) return v.exact;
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

// Callers keep Div away from here: any operation other than Add and Sub is treated as a
// multiplication.
NumberValue integers(ArithOp op, std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    bool over = op == ArithOp::Add ? __builtin_add_overflow(a, b, &r)
              : op == ArithOp::Sub ? __builtin_sub_overflow(a, b, &r)
                                   : __builtin_mul_overflow(a, b, &r);
    if (!over) return NumberValue{true, r, 0};
    // Past 64 bits: the exact result, a long number.
    i128 x = a, y = b;
    // The 128-bit recomputation cannot overflow, as the largest product of two 64-bit values is
    // 2^126. 9223372036854775807 + 1 ends here and becomes a long number of 19 digits.
    return ToValue(Decimal{op == ArithOp::Add ? x + y : op == ArithOp::Sub ? x - y : x * y, 0});
}

bool fits64(i128 v) { return v >= std::numeric_limits<std::int64_t>::min() && v <= std::numeric_limits<std::int64_t>::max(); }

// a + b, a - b or a * b when the operands and the exact result fit 64 bits (money, weights and
// quantities do), without 128-bit arithmetic; empty otherwise (the wide path then decides).
std::optional<Decimal> narrow(ArithOp op, const Decimal& a, const Decimal& b) {
    if (!fits64(a.mantissa) || !fits64(b.mantissa)) return std::nullopt;
    auto x = static_cast<std::int64_t>(a.mantissa), y = static_cast<std::int64_t>(b.mantissa);
    std::int64_t r = 0;
    if (op == ArithOp::Mul) {
        if (__builtin_mul_overflow(x, y, &r)) return std::nullopt;
        return Decimal{r, a.scale + b.scale};
    }
    const int scale = std::max(a.scale, b.scale);
    const int dx = scale - a.scale, dy = scale - b.scale;
    // 10^18 is the largest power of ten a signed 64-bit integer holds, so a wider gap between
    // scales goes to the 128-bit path.
    if (dx > 18 || dy > 18) return std::nullopt;
    // Both sides are brought to the larger scale: for 1.5 + 0.25, 15 at scale 1 becomes 150 at
    // scale 2, and 150 + 25 gives 175, that is 1.75.
    if (__builtin_mul_overflow(x, static_cast<std::int64_t>(kPow10u[dx]), &x) ||
        __builtin_mul_overflow(y, static_cast<std::int64_t>(kPow10u[dy]), &y))
        return std::nullopt;
    if (op == ArithOp::Add ? __builtin_add_overflow(x, y, &r) : __builtin_sub_overflow(x, y, &r)) return std::nullopt;
    return Decimal{r, scale};
}

// a / b to about 37 digits; `exact` tells whether nothing was left over.
std::optional<Decimal> divide(const Decimal& a, const Decimal& b, bool& exact) {
    // Widens the dividend to 37 digits, which still fits 128 bits. For 1 / 4, k is 36 and the
    // quotient is 25 * 10^34 at scale 36, which strips to 0.25. A dividend of more than 37 digits
    // leaves no room and gives an empty result. `b` must not be zero.
    int k = 37 - digitCount(a.mantissa);
    if (k < 0) return std::nullopt;
    i128 num = a.mantissa * kPowers.p[k];
    i128 q = num / b.mantissa, r = num - q * b.mantissa;
    exact = r == 0;
    // Rounds half away from zero. The direction comes from the operands' signs, because a quotient
    // truncated to 0 no longer has one.
    if (2 * abs128(r) >= abs128(b.mantissa)) q += (num < 0) != (b.mantissa < 0) ? -1 : 1;
    return Decimal{q, a.scale - b.scale + k};
}

// The decimal exponent of a normalised, non-zero decimal: 1.5 -> 0, 0.05 -> -2.
int exponentOf(const Decimal& d) { return digitCount(d.mantissa) - 1 - d.scale; }

}  // namespace

double NumberValue::toDouble() const {
    if (isInteger) return static_cast<double>(integer);
    if (isLong) return db::oracle::toDouble(exact);
    return real;
}

std::optional<Decimal> DecimalOf(double x) {
    if (x == 0) return Decimal{};
    if (!std::isfinite(x)) return std::nullopt;
    double ax = std::fabs(x);
    if (ax < 1e15) {
        // The fewest places whose decimal reads back as x. Below 10^15 the scaled value is
        // within a fraction of its integer, so rounding it finds that decimal when there is one.
        for (int k = 0; k <= 22; ++k) {
            double s = x * kPow10d[k];
            // A scaled value of 10^15 or more would have more than 15 digits, beyond what a REAL
            // reliably stands for.
            if (std::fabs(s) >= 1e15) break;
            double r = std::nearbyint(s);
            // Dividing back is the test for the right decimal: for 0.1, k = 0 gives 0 and fails,
            // while k = 1 gives 1 / 10, which equals x, so the result is 1 at scale 1.
            if (r / kPow10d[k] == x) return Decimal{static_cast<std::int64_t>(r), k};
        }
    } else if (ax < 9.2e18 && x == std::trunc(x)) {
        // Whole doubles from 10^15 up are taken as the integer they hold. The limit of 9.2e18 lies
        // just under 2^63, which keeps the cast in range.
        return Decimal{static_cast<std::int64_t>(x), 0};
    }
    // Between 1E-7 and 1E15 the search above has tried every 15-digit decimal.
    if (ax >= kNumberLimit || (ax >= 1e-7 && ax < 1e15)) return std::nullopt;
    // Very large or very small: its 15-digit form, when that reads back.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", x);
    if (std::strtod(buf, nullptr) != x) return std::nullopt;
    // DecimalOfLiteral accepts no sign, so the minus is skipped here and put back on the mantissa.
    std::optional<Decimal> d = DecimalOfLiteral(buf[0] == '-' ? buf + 1 : buf);
    if (d && x < 0) d->mantissa = -d->mantissa;
    return d;
}

// A scale already at or below `places` is left alone, never padded. 1250 to -2 places drops two
// digits: 12 with remainder 50, which is half, so 13 at scale -2, or 1300. The result may still
// carry trailing zeros.
Decimal RoundDecimal(Decimal d, int places) {
    if (d.scale <= places) return d;
    int drop = d.scale - places;
    // |mantissa| < 10^39 <= half of 10^drop: nothing is left.
    if (drop > kDigits) return Decimal{0, 0};
    i128 p = kPowers.p[drop];
    i128 q = d.mantissa / p, r = d.mantissa % p;
    if (2 * abs128(r) >= p) q += d.mantissa < 0 ? -1 : 1;
    return Decimal{q, places};
}

// Picks the stored form. The order of the tests matters, because equal values must end in the same
// form: zero first, then a 64-bit integer, then a REAL for up to 15 digits, and a long number only
// when neither fits.
NumberValue ToValue(Decimal d) {
    normalize(d);
    if (d.mantissa == 0) return NumberValue{true, 0, 0};
    int digits = digitCount(d.mantissa);
    if (digits - 1 - d.scale > kMaxExponent) throw overflow();
    // After stripping, a scale of 0 or less means a whole number of digits - scale places. 15 at
    // scale -2 has 4 places and becomes 1500. Past 19 places it cannot fit 64 bits, and the test
    // also keeps the multiplication below small.
    if (d.scale <= 0 && digits - d.scale <= 19) {
        i128 v = d.mantissa;
        for (int s = d.scale; s < 0; ++s) v *= 10;
        if (v >= std::numeric_limits<std::int64_t>::min() && v <= std::numeric_limits<std::int64_t>::max())
            return NumberValue{true, static_cast<std::int64_t>(v), 0};
    }
    if (digits <= 15) return real(toDouble(d));
    // A 39-digit mantissa can still fit 128 bits, so the limit of 38 digits needs its own test.
    if (abs128(d.mantissa) >= kDigitLimit) throw overflow();
    NumberValue v;
    v.isLong = true;
    v.exact = d;
    return v;
}

// `d` must be non-zero with at most 38 digits, since the resize would cut off more. For
// 12345678901234567.5 the bytes are the tag, 2, then 146 (exponent 16 plus 130), then the pairs
// 12, 34, 56 and so on.
std::string LongNumberBytes(const Decimal& d) {
    std::string digits = digitsOf(d.mantissa);
    // Padding on the right lines the digits up from the most significant one, so comparing bytes
    // from left to right compares values of equal exponent.
    digits.resize(kDigits, '0');
    std::string out(kLongNumberBytes, '\0');
    bool negative = d.mantissa < 0;
    // Complementing a negative number's bytes reverses their order, so the larger magnitude sorts
    // first.
    auto put = [&](std::size_t at, int v) { out[at] = static_cast<char>(negative ? 255 - v : v); };
    out[0] = static_cast<char>(kLongTag);
    // The sign byte is not complemented: 1 before 2 puts negative numbers ahead of positive ones.
    out[1] = static_cast<char>(negative ? 1 : 2);
    // The offset of 130 maps exponents from -130 to 125 onto 0 to 255, exactly one byte.
    put(2, exponentOf(d) + kMaxScale);
    for (std::size_t i = 0; i < kDigits / 2; ++i) put(3 + i, (digits[2 * i] - '0') * 10 + (digits[2 * i + 1] - '0'));
    return out;
}

// Reads back what LongNumberBytes writes, and gives empty for bytes with another size, tag or
// sign, a pair above 99 or a leading zero digit.
std::optional<Decimal> LongNumberOf(const void* bytes, int size) {
    if (size != kLongNumberBytes) return std::nullopt;
    const auto* b = static_cast<const unsigned char*>(bytes);
    if (b[0] != kLongTag || (b[1] != 1 && b[1] != 2)) return std::nullopt;
    bool negative = b[1] == 1;
    auto get = [&](int at) { return negative ? 255 - b[at] : b[at]; };
    i128 m = 0;
    for (int i = 0; i < kDigits / 2; ++i) {
        int pair = get(3 + i);
        if (pair > 99) return std::nullopt;
        m = m * 100 + pair;
    }
    if (m < kDigitLimit / 10) return std::nullopt;  // the first digit is never 0
    // The first of the 38 digits stands at 10^exponent, so the last one is 37 - exponent places
    // after the point. Exponent 16 gives scale 21, and stripping 20 padding zeros returns
    // 12345678901234567.5 to scale 1.
    Decimal d{negative ? -m : m, kDigits - 1 - (get(2) - kMaxScale)};
    stripZeros(d);
    return d;
}

// Expects a stripped decimal, since the digits are shown as they stand and their count decides
// when to switch notation.
std::string DecimalText(const Decimal& d, char decimalChar) {
    if (d.mantissa == 0) return "0";
    std::string digits = digitsOf(d.mantissa);
    std::string sign = d.mantissa < 0 ? "-" : "";
    int exponent = exponentOf(d);
    // Oracle switches to scientific notation past 40 characters.
    if (exponent >= 40 || exponent < -(40 - static_cast<int>(digits.size()) - 1)) {
        std::string mant = digits.substr(0, 1);
        if (digits.size() > 1) mant += decimalChar + digits.substr(1);
        std::string e = std::to_string(exponent < 0 ? -exponent : exponent);
        // The exponent has at least two digits: a 38-digit number with exponent -2 ends in "E-02".
        if (e.size() < 2) e.insert(e.begin(), '0');
        return sign + mant + "E" + (exponent < 0 ? "-" : "+") + e;
    }
    if (d.scale <= 0) return sign + digits + std::string(static_cast<std::size_t>(-d.scale), '0');
    // No zero is written before the point: 5 at scale 2 gives ".05", and -5 at scale 1 with a
    // comma gives "-,5".
    if (static_cast<int>(digits.size()) <= d.scale)
        return sign + decimalChar + std::string(static_cast<std::size_t>(d.scale) - digits.size(), '0') + digits;
    std::size_t point = digits.size() - static_cast<std::size_t>(d.scale);
    return sign + digits.substr(0, point) + decimalChar + digits.substr(point);
}

// Takes digits with at most one point and an optional exponent. A sign, a space, a second point or
// an exponent without digits gives empty; too many digits or too large a value throws instead.
std::optional<Decimal> DecimalOfLiteral(const std::string& literal) {
    std::string digits;
    int scale = 0;
    bool point = false, any = false;
    std::size_t i = 0;
    for (; i < literal.size(); ++i) {
        char c = literal[i];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') break;
        any = true;
        // Places are counted before leading zeros are skipped, so "0.05" gives the digits "5" with
        // scale 2.
        if (point) ++scale;
        if (digits.empty() && c == '0') continue;  // leading zeros
        digits += c;
    }
    if (!any) return std::nullopt;
    long exponent = 0;
    if (i < literal.size() && (literal[i] == 'e' || literal[i] == 'E')) {
        ++i;
        bool negative = i < literal.size() && literal[i] == '-';
        if (i < literal.size() && (literal[i] == '-' || literal[i] == '+')) ++i;
        if (i >= literal.size()) return std::nullopt;
        // Past the cap further exponent digits are still consumed but no longer counted, so a very
        // long exponent neither overflows nor makes the literal look malformed.
        for (; i < literal.size() && literal[i] >= '0' && literal[i] <= '9'; ++i)
            if (exponent < 100000) exponent = exponent * 10 + (literal[i] - '0');
        if (negative) exponent = -exponent;
    }
    if (i != literal.size()) return std::nullopt;
    if (digits.empty()) return Decimal{};
    // Trailing zeros move into the scale; what is left must fit NUMBER's 38 digits.
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
        --scale;
    }
    if (digits.size() > static_cast<std::size_t>(kDigits)) throw overflow();
    long s = static_cast<long>(scale) - exponent;
    // Decimal exponent of the first digit: for "1E40" s is -40 and e is 40. It is tested before
    // the cast to int, while s is still a long.
    long e = static_cast<long>(digits.size()) - 1 - s;
    if (e > kMaxExponent) throw overflow();
    // With at most 38 digits, a scale above 168 puts the value below 10^-130, where it would round
    // to zero anyway.
    if (s > kMaxScale + kDigits) return Decimal{};
    i128 m = 0;
    for (char c : digits) m = m * 10 + (c - '0');
    Decimal d{m, static_cast<int>(s)};
    normalize(d);
    return d;
}

NumberValue Arith(ArithOp op, const NumberValue& a, const NumberValue& b) {
    // A long number is not tested, because ToValue stores zero as an integer.
    if (op == ArithOp::Div && !b.isLong && b.toDouble() == 0) throw OraError(1476, "divisor is equal to zero");
    if (a.isInteger && b.isInteger && op != ArithOp::Div) return integers(op, a.integer, b.integer);
    auto x = decimalOf(a), y = decimalOf(b);
    // One operand without an exact decimal is enough to make the whole operation binary.
    if (!x || !y) return binary(op, a.toDouble(), b.toDouble());
    if (op != ArithOp::Div)
        if (auto r = narrow(op, *x, *y)) return ToValue(*r);
    Decimal r;
    switch (op) {
    case ArithOp::Add:
    case ArithOp::Sub: {
        int scale = std::max(x->scale, y->scale);
        // An exact result that needs more digits than NUMBER keeps is refused, not rounded.
        if (!rescale(*x, scale) || !rescale(*y, scale)) throw overflow();
        bool over = op == ArithOp::Add ? __builtin_add_overflow(x->mantissa, y->mantissa, &r.mantissa)
                                       : __builtin_sub_overflow(x->mantissa, y->mantissa, &r.mantissa);
        if (over) throw overflow();
        r.scale = scale;
        break;
    }
    case ArithOp::Mul:
        if (__builtin_mul_overflow(x->mantissa, y->mantissa, &r.mantissa)) throw overflow();
        r.scale = x->scale + y->scale;
        break;
    case ArithOp::Div: {
        // A REAL below NUMBER's smallest magnitude is zero as a NUMBER.
        if (y->mantissa == 0) throw OraError(1476, "divisor is equal to zero");
        bool exact = false;
        auto q = divide(*x, *y, exact);
        // The dividend was too wide for divide, so the quotient is computed in binary.
        if (!q) return binary(op, a.toDouble(), b.toDouble());
        // A quotient that does not end is rounded anyway: the nearest REAL.
        if (!exact) return real(toDouble(*q));
        r = *q;
        break;
    }
    }
    return ToValue(r);
}

// Compares sign, then decimal exponent, then digits, so scales far apart never have to be aligned,
// which could overflow.
int Compare(const NumberValue& a, const NumberValue& b) {
    if (a.isInteger && b.isInteger) return a.integer < b.integer ? -1 : a.integer > b.integer;
    auto x = decimalOf(a), y = decimalOf(b);
    if (!x || !y) {
        double p = a.toDouble(), q = b.toDouble();
        return p < q ? -1 : p > q;
    }
    stripZeros(*x);
    stripZeros(*y);
    int sx = x->mantissa < 0 ? -1 : x->mantissa > 0, sy = y->mantissa < 0 ? -1 : y->mantissa > 0;
    if (sx != sy || sx == 0) return sx < sy ? -1 : sx > sy;
    int ex = exponentOf(*x), ey = exponentOf(*y);
    // Among negative numbers the larger exponent is the smaller value, hence the factor sx.
    if (ex != ey) return (ex < ey ? -1 : 1) * sx;
    // Same exponent: the digits, padded to one length, decide.
    i128 mx = x->mantissa, my = y->mantissa;
    // 1.5 and 1.25 have mantissas 15 and 125; padded to 38 digits they begin 15 and 12, so 1.5 is
    // the greater. Zeros don't change the sign, so negative mantissas compare correctly too.
    for (int n = digitCount(mx); n < kDigits; ++n) mx *= 10;
    for (int n = digitCount(my); n < kDigits; ++n) my *= 10;
    return mx < my ? -1 : mx > my;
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
    // Rounding comes before the size test because it can add a digit: in a NUMBER(5,2), 999.995
    // becomes 1000, which has 4 whole digits where 3 are allowed, and is refused.
    Decimal x = RoundDecimal(*d, scale);
    stripZeros(x);
    // Digits left of the point.
    int whole = digitCount(x.mantissa) - x.scale;
    if (x.mantissa != 0 && whole > precision - scale) throw tooLarge();
    return ToValue(x);
}

void DecimalSum::add(const NumberValue& v) {
    ++count_;
    auto d = decimalOf(v);
    if (d) {
        // Works on copies, so an overflow while aligning leaves exact_ as it was. The sum's scale
        // only grows: 1.5 plus 0.25 is kept as 175 at scale 2, and later values are aligned to at
        // least that scale.
        Decimal x = *d, acc = exact_;
        int scale = std::max(x.scale, acc.scale);
        i128 sum = 0;
        if (!rescale(x, scale) || !rescale(acc, scale) || __builtin_add_overflow(acc.mantissa, x.mantissa, &sum)) throw overflow();
        exact_ = Decimal{sum, scale};
        return;
    }
    inexact_ += v.toDouble();
    ++inexactCount_;
}

// Takes back a value added earlier. decimalOf decides the same way both times, so the value leaves
// the part it went into.
void DecimalSum::remove(const NumberValue& v) {
    --count_;
    auto d = decimalOf(v);
    if (d) {
        Decimal x = *d, acc = exact_;
        int scale = std::max(x.scale, acc.scale);
        i128 diff = 0;
        if (!rescale(x, scale) || !rescale(acc, scale) || __builtin_sub_overflow(acc.mantissa, x.mantissa, &diff)) throw overflow();
        exact_ = Decimal{diff, scale};
        return;
    }
    inexact_ -= v.toDouble();
    --inexactCount_;
}

NumberValue DecimalSum::total() const {
    NumberValue exact = ToValue(exact_);
    // Tests the count rather than inexact_, because adding and removing doubles can leave a small
    // residue that must not make an exact sum binary.
    if (inexactCount_ == 0) return exact;
    return real(exact.toDouble() + inexact_);
}

NumberValue DecimalSum::average() const {
    // With nothing added the divisor is 0 and Arith raises ORA-01476, so callers need to check
    // count() first.
    return Arith(ArithOp::Div, total(), NumberValue{true, count_, 0});
}

}  // namespace db::oracle

namespace db::oracle {

// Tries up to two candidates and keeps the closer one. For 12345678901234567.5 upward, the
// 15-digit candidate is 12345678901234600 and the whole one 12345678901234568, so the latter is
// returned.
NumberValue KeyNeighbour(const Decimal& d, bool up) {
    // Whole division toward +infinity (up) or -infinity.
    auto divide = [up](i128 m, i128 p) {
        i128 q = m / p, r = m % p;
        // C++ division truncates toward zero, so a correction is needed only when the wanted
        // direction leads away from zero.
        if (r != 0 && up && m > 0) ++q;
        if (r != 0 && !up && m < 0) --q;
        return q;
    };
    NumberValue best;
    bool have = false;
    auto consider = [&](const Decimal& c) {
        NumberValue v = ToValue(c);
        // A candidate that would itself be a long number cannot occur in such a column.
        if (v.isLong) return;
        if (!have || (up ? Compare(v, best) < 0 : Compare(v, best) > 0)) best = v;
        have = true;
    };
    int digits = digitCount(d.mantissa);
    if (digits > 15) {
        int drop = digits - 15;
        consider(Decimal{divide(d.mantissa, pow10c(drop)), d.scale - drop});
    }
    // Beyond 38 places pow10c would overflow.
    if (d.scale > 0 && d.scale <= kDigits) {
        i128 whole = divide(d.mantissa, pow10c(d.scale));
        if (whole >= std::numeric_limits<std::int64_t>::min() && whole <= std::numeric_limits<std::int64_t>::max())
            consider(Decimal{whole, 0});
    }
    // With no candidate, `d` itself is returned as a long number, so callers must be ready for
    // that form.
    if (!have) {
        NumberValue v;
        v.isLong = true;
        v.exact = d;
        return v;
    }
    return best;
}

}  // namespace db::oracle
