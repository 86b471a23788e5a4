// Fixed-point money with four decimals (the original's Currency), held as an int64 count of
// ten-thousandths so sums never drift.
#pragma once
#include <compare>
#include <cstdint>
#include <string>

namespace core {

class Currency {
public:
    static constexpr std::int64_t kScale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(std::int64_t raw) { Currency c; c.raw_ = raw; return c; }
    static Currency fromDouble(double value);  // its 15-digit form to 4 decimals, ties away from zero
    // Decimal text read exactly, whatever the format settings: "1.234,56" or "1234.56"; beyond
    // four decimals rounded, ties away from zero. Throws ConvertError.
    static Currency fromString(const std::string& text);
    static constexpr Currency fromUnits(std::int64_t units) { return fromRaw(units * kScale); }

    constexpr std::int64_t raw() const { return raw_; }
    double toDouble() const { return static_cast<double>(raw_) / kScale; }
    // Whole cents, rounding ties away from zero: what bar codes and bank files carry.
    std::int64_t cents() const;
    // Fixed decimals with the settings' separators ("1.234,56" with thousands), every digit of
    // the amount kept; beyond `decimals` rounded, ties away from zero.
    std::string toString(int decimals = 2, bool thousands = false) const;

    friend constexpr auto operator<=>(Currency a, Currency b) = default;
    friend Currency operator+(Currency a, Currency b);
    friend Currency operator-(Currency a, Currency b);
    friend Currency operator-(Currency a) { return fromRaw(-a.raw_); }
    Currency& operator+=(Currency o) { return *this = *this + o; }
    Currency& operator-=(Currency o) { return *this = *this - o; }
    // Scaling by a factor (quantity, rate), in integers: the factor is taken at its 15-digit
    // decimal form (1.1 is 11/10, not the double next to it), the exact product or quotient
    // rounded to 4 decimals, ties away from zero. Past the type's range: ConvertError.
    friend Currency operator*(Currency a, double factor);
    friend Currency operator/(Currency a, double divisor);

private:
    std::int64_t raw_ = 0;
};

}  // namespace core
