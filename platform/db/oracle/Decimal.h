// Oracle's NUMBER arithmetic on the values SQLite keeps. Every number has one form in SQLite, so
// SQLite's own equality, grouping and uniqueness stay exact:
//  - a 64-bit INTEGER when it is whole and fits;
//  - else a REAL when it has at most 15 significant digits (a REAL stands for the shortest
//    decimal that reads back as it, and 15 digits always do);
//  - else a long number: a BLOB of kLongNumberBytes holding up to 38 significant digits, whose
//    bytes sort as the values do (so two long numbers compare and order exactly).
// The operations below work on those decimals exactly. A sum, difference or product that needs
// more than 38 digits, or any result past NUMBER's range, raises ORA-01426 rather than round; a
// quotient that does not end within 38 digits is given as the nearest REAL.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace db::oracle {

struct Decimal {
    __int128 mantissa = 0;  // value = mantissa / 10^scale
    int scale = 0;          // negative for whole numbers with trailing zeros
};

// The number a binary value stands for: the decimal with the fewest digits (at most 15
// significant) that reads back as `x`; empty when there is none.
std::optional<Decimal> DecimalOf(double x);
inline Decimal DecimalOf(std::int64_t i) { return Decimal{i, 0}; }

// A result as SQLite keeps it (see above).
struct NumberValue {
    NumberValue() = default;
    NumberValue(bool whole, std::int64_t i, double r) : isInteger(whole), integer(i), real(r) {}
    bool isInteger = false;
    std::int64_t integer = 0;
    double real = 0;
    bool isLong = false;
    Decimal exact;  // the long number's value
    double toDouble() const;
};

NumberValue ToValue(Decimal d);  // ORA-01426 past 38 digits or NUMBER's range

// The long number's bytes: a tag, the sign, the decimal exponent and 38 digits in pairs, all
// inverted for a negative value.
inline constexpr int kLongNumberBytes = 22;
std::string LongNumberBytes(const Decimal& d);
std::optional<Decimal> LongNumberOf(const void* bytes, int size);

// Oracle's text for a decimal without a model ("123456789012345678901234567890", "-,5").
std::string DecimalText(const Decimal& d, char decimalChar);
// The decimal a numeric literal writes ("12345678901234567890.5", "1E40"); empty when it is none.
std::optional<Decimal> DecimalOfLiteral(const std::string& literal);
// `d` rounded half away from zero to `places` decimal places (negative: left of the point).
Decimal RoundDecimal(Decimal d, int places);

enum class ArithOp { Add, Sub, Mul, Div };

// a op b with exact decimals; operands without an exact decimal (REALs of more than 15 digits)
// fall back to binary arithmetic. Division by zero raises ORA-01476, overflow ORA-01426.
NumberValue Arith(ArithOp op, const NumberValue& a, const NumberValue& b);

// -1, 0 or 1: exact for decimals, binary for the rest.
int Compare(const NumberValue& a, const NumberValue& b);

// For a comparison with a column that holds no long number (whole numbers of 64 bits, or
// at most 15 significant digits): the least such value at or above the long number `d` (up)
// or the greatest at or below it. `col >= d` then answers as `col >= KeyNeighbour(d, true)`,
// `col > d` as `col > KeyNeighbour(d, false)`, and so on, so the plain comparison stays exact.
NumberValue KeyNeighbour(const Decimal& d, bool up);

// A value written into a NUMBER(precision, scale) column: rounded half away from zero to the
// scale, ORA-01438 when its integer part needs more than precision - scale digits.
NumberValue StoreNumber(const NumberValue& v, int precision, int scale);

// Exact sums for SUM and AVG: adds and removes values (window frames) without rounding.
class DecimalSum {
public:
    void add(const NumberValue& v);
    void remove(const NumberValue& v);
    std::int64_t count() const { return count_; }
    NumberValue total() const;
    NumberValue average() const;

private:
    Decimal exact_;
    double inexact_ = 0;    // the part made of values without an exact decimal
    std::int64_t inexactCount_ = 0;
    std::int64_t count_ = 0;
};

}  // namespace db::oracle
