// Numbers to and from text, with the original's rules: format masks ("#,##0.00", "000000",
// "0.0;-0.0;zero"), 15 significant digits, and decimal rounding of ties away from zero on the
// shortest decimal form of the value (so 2.675 shows as 2,68, as the original does).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// Rounds to `decimals` places, ties away from zero, on the value's 15-digit decimal form.
double RoundTo(double value, int decimals);

// A finite value's 15-digit decimal form, as the rest of this file reads it: value = mantissa *
// 10^exponent, the mantissa of at most 15 digits without trailing zeros (0 and 0 for zero).
struct DecimalForm {
    std::int64_t mantissa = 0;
    int exponent = 0;
};
DecimalForm ToDecimalForm(double value);

std::string FloatToStr(double value);                   // "1,5", "1E20", "0,0001"
std::string FormatFloat(std::string_view mask, double value);
// Fixed decimals with ("number" style) or without thousand separators.
std::string FloatToStrF(double value, int decimals, bool thousands);
std::string IntToStr(std::int64_t value);
// The exact value units / 10^scale (money held as ten-thousandths), every digit kept: as
// FloatToStr and FormatFloat show it, without the 15 digits of a double.
std::string FixedToStr(std::int64_t units, int scale);     // "11234567890123,45"
std::string FormatFixed(std::string_view mask, std::int64_t units, int scale);

// Strict parsers: throw ConvertError "'x' is not a valid floating point value" / "... integer value".
double StrToFloat(std::string_view text);               // decimal separator of the settings
std::int64_t StrToInt(std::string_view text);
bool TryStrToFloat(std::string_view text, double& out);
bool TryStrToInt(std::string_view text, std::int64_t& out);
double StrToFloatDef(std::string_view text, double fallback);
std::int64_t StrToIntDef(std::string_view text, std::int64_t fallback);

}  // namespace core
