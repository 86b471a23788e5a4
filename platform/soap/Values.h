// The runtime's value classes for xsd:decimal and xsd:dateTime (the original's TXSDecimal and
// TXSDateTime). Both keep the exact lexical text: a decimal never passes through a double, and
// neither depends on the machine's locale or the Portuguese format settings.
#pragma once
#include <string>
#include <string_view>
#include "platform/core/Currency.h"
#include "platform/core/DateTime.h"

namespace soap {

class XsDecimal {
public:
    XsDecimal() : text_("0") {}
    // Throws core::ConvertError naming the text when it is not an xsd:decimal.
    explicit XsDecimal(std::string_view text);
    static bool IsValid(std::string_view text);
    static XsDecimal FromInt(long long value);
    // For text already checked with IsValid.
    static XsDecimal Trusted(std::string_view text) { return XsDecimal(TrustedText{}, text); }
    static XsDecimal FromCurrency(core::Currency value);  // exact, up to four decimals

    const std::string& text() const { return text_; }
    friend bool operator==(const XsDecimal& a, const XsDecimal& b) { return a.text_ == b.text_; }

    // For text already checked with IsValid, built in place.
    struct TrustedText {};
    XsDecimal(TrustedText, std::string_view text) : text_(text) {}

private:
    std::string text_;
};

class XsDateTime {
public:
    XsDateTime() = default;  // the peer's default value, "0001-01-01T00:00:00"
    // Throws core::ConvertError naming the text when it is not an xsd:dateTime of a year the
    // date type holds (0001 to 9999): impossible days, times and zones are refused.
    explicit XsDateTime(std::string_view text);
    static bool IsValid(std::string_view text);
    static XsDateTime FromDateTime(core::DateTime value);  // local time, no zone, milliseconds
    // For text already checked with IsValid.
    static XsDateTime Trusted(std::string_view text) { return XsDateTime(TrustedText{}, text); }
    // The zone, if any, is ignored; "24:00:00" is the next day's midnight.
    core::DateTime toDateTime() const;

    const std::string& text() const { return text_; }
    friend bool operator==(const XsDateTime& a, const XsDateTime& b) { return a.text_ == b.text_; }

    // For text already checked with IsValid, built in place.
    struct TrustedText {};
    XsDateTime(TrustedText, std::string_view text) : text_(text) {}

private:
    std::string text_ = "0001-01-01T00:00:00";
};

}  // namespace soap
