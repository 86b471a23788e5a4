// Oracle's NUMBER arithmetic on the values SQLite keeps. SQLite holds a NUMBER as a 64-bit
// integer or a binary REAL; Oracle computes in decimal, so 0.1 + 0.2 = 0.3 and a sum of money
// values compares exactly with a limit of the same scale. A REAL stands for the shortest decimal
// (up to 15 significant digits) that reads back as it; the operations below work on those
// decimals exactly and give back the REAL nearest to the exact result. Integers keep all their
// digits; an integer result past 64 bits, or any result past NUMBER's range, raises ORA-01426.
#pragma once
#include <cstdint>
#include <optional>

namespace db::oracle {

struct Decimal {
    __int128 mantissa = 0;  // value = mantissa / 10^scale
    int scale = 0;          // 0 .. 38
};

// The number a binary value stands for: the decimal with the fewest decimal places (at most 15
// significant digits) that reads back as `x`; empty when there is none.
std::optional<Decimal> DecimalOf(double x);
inline Decimal DecimalOf(std::int64_t i) { return Decimal{i, 0}; }

// A result as SQLite should keep it: an integer when it is whole and fits, else the nearest REAL.
struct NumberValue {
    bool isInteger = false;
    std::int64_t integer = 0;
    double real = 0;
    double toDouble() const { return isInteger ? static_cast<double>(integer) : real; }
};

NumberValue ToValue(Decimal d);  // ORA-01426 past NUMBER's range

enum class ArithOp { Add, Sub, Mul, Div };

// a op b with exact decimals; operands without an exact decimal (REALs of more than 15 digits)
// fall back to binary arithmetic. Division by zero raises ORA-01476, overflow ORA-01426.
NumberValue Arith(ArithOp op, const NumberValue& a, const NumberValue& b);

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
