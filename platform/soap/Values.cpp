/*
 * Checks, builds and converts the text forms of decimals and timestamps. A text constructor runs
 * its IsValid first and throws ConvertError on a bad text, and the From functions format a native
 * value and pass it through that same constructor, so their output obeys the same grammar.
 * Timestamps have one parser, ParseStamp, behind both IsValid and toDateTime: what one accepts,
 * the other can read. The text is stored as given, and a Stamp lives just for one parse.
 */
#include "platform/soap/Values.h"

#include <cstdio>
#include "platform/core/Exceptions.h"

namespace soap {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// n digits at text[pos], advancing pos.
bool Digits(std::string_view t, size_t& pos, size_t n, int& value) {
    // On failure pos stays where it was, though value may already hold part of the number.
    if (pos + n > t.size()) return false;
    value = 0;
    for (size_t i = 0; i < n; ++i) {
        if (!IsDigit(t[pos + i])) return false;
        value = value * 10 + (t[pos + i] - '0');
    }
    pos += n;
    return true;
}

bool Expect(std::string_view t, size_t& pos, char c) {
    if (pos >= t.size() || t[pos] != c) return false;
    ++pos;
    return true;
}

}  // namespace

bool XsDecimal::IsValid(std::string_view t) {
    const char* p = t.data();
    const char* const e = p + t.size();
    if (p < e && (*p == '+' || *p == '-')) ++p;
    // Digits on both sides of the point are counted together, so "5." and ".5" pass while "", "+"
    // and "." fail; an exponent or a blank stops the scan before e.
    const char* digits = p;
    while (p < e && IsDigit(*p)) ++p;
    std::size_t count = static_cast<std::size_t>(p - digits);
    if (p < e && *p == '.') {
        digits = ++p;
        while (p < e && IsDigit(*p)) ++p;
        count += static_cast<std::size_t>(p - digits);
    }
    return count > 0 && p == e;
}

XsDecimal::XsDecimal(std::string_view text) {
    if (!IsValid(text)) throw core::ConvertError("'" + std::string(text) + "' is not a valid xsd:decimal");
    text_ = std::string(text);
}

XsDecimal XsDecimal::FromInt(long long value) { return XsDecimal(std::to_string(value)); }

XsDecimal XsDecimal::FromCurrency(core::Currency value) {
    std::int64_t raw = value.raw();
    // Work on the magnitude as unsigned so the most negative value does not overflow.
    bool negative = raw < 0;
    unsigned long long mag = negative ? 0ULL - static_cast<unsigned long long>(raw)
                                      : static_cast<unsigned long long>(raw);
    std::string text = std::to_string(mag / core::Currency::kScale);
    unsigned long long frac = mag % core::Currency::kScale;
    if (frac != 0) {
        char buf[8];
        // With a scale of 10000, a raw -12500 splits into 1 and 2500 and becomes "-1.25"; a raw 5
        // gives "0005" and so "0.0005", the padding keeping the digit in its place. Trimming zeros
        // stops in time because frac is not zero.
        std::snprintf(buf, sizeof buf, "%04llu", frac);
        std::string f(buf);
        while (f.back() == '0') f.pop_back();
        text += "." + f;
    }
    return XsDecimal((negative ? "-" : "") + text);
}

namespace {

// The fields of an xsd:dateTime, for the years the date type holds (0001 to 9999).
struct Stamp {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};

bool ParseZone(std::string_view t, size_t pos) {
    if (pos == t.size()) return true;
    if (t[pos] == 'Z') return pos + 1 == t.size();
    if (t[pos] != '+' && t[pos] != '-') return false;
    ++pos;
    int hours = 0, minutes = 0;
    if (!Digits(t, pos, 2, hours) || !Expect(t, pos, ':') || !Digits(t, pos, 2, minutes) || pos != t.size())
        return false;
    // Offsets end at 14:00 either way: "+14:00" passes, "-14:01" does not.
    return minutes <= 59 && (hours < 14 || (hours == 14 && minutes == 0));
}

bool ParseStamp(std::string_view t, Stamp& s) {
    size_t pos = 0;
    if (!Digits(t, pos, 4, s.year) || !Expect(t, pos, '-') || !Digits(t, pos, 2, s.month) ||
        !Expect(t, pos, '-') || !Digits(t, pos, 2, s.day) || !Expect(t, pos, 'T') || !Digits(t, pos, 2, s.hour) ||
        !Expect(t, pos, ':') || !Digits(t, pos, 2, s.minute) || !Expect(t, pos, ':') || !Digits(t, pos, 2, s.second))
        return false;
    if (!core::IsValidDate(s.year, s.month, s.day) || s.hour > 24 || s.minute > 59 || s.second > 59) return false;
    bool fraction = false;
    if (pos < t.size() && t[pos] == '.') {
        ++pos;
        size_t start = pos;
        // Digits weigh 100, 10, 1 and then 0: ".1239" gives 123 ms, cut and not rounded. The sum
        // builds on the zero of a fresh Stamp. A non-zero digit past the third still sets
        // fraction, which keeps "24:00:00.0001" out.
        for (int scale = 100; pos < t.size() && IsDigit(t[pos]); ++pos, scale /= 10) {
            if (scale > 0) s.millisecond += (t[pos] - '0') * scale;
            fraction = fraction || t[pos] != '0';
        }
        if (pos == start) return false;
    }
    // 24:00:00 is the end of the day, no later, and the last day has none after it.
    if (s.hour == 24 && (s.minute != 0 || s.second != 0 || fraction || (s.year == 9999 && s.month == 12 && s.day == 31)))
        return false;
    return ParseZone(t, pos);
}

}  // namespace

bool XsDateTime::IsValid(std::string_view t) {
    Stamp s;
    return ParseStamp(t, s);
}

XsDateTime::XsDateTime(std::string_view text) {
    if (!IsValid(text)) throw core::ConvertError("'" + std::string(text) + "' is not a valid xsd:dateTime");
    text_ = std::string(text);
}

XsDateTime XsDateTime::FromDateTime(core::DateTime value) {
    core::DateParts d = core::DecodeDate(value);
    core::TimeParts t = core::DecodeTime(value);
    char buf[40];
    // ParseStamp wants fixed widths, so the fields are zero-padded; 45 ms must be written ".045",
    // since ".45" would read back as 450.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", d.year, d.month, d.day,
                  t.hour, t.minute, t.second, t.millisecond);
    return XsDateTime(buf);
}

core::DateTime XsDateTime::toDateTime() const {
    Stamp s;
    if (!ParseStamp(text_, s)) throw core::ConvertError("'" + text_ + "' is not a valid xsd:dateTime");
    // Adding one to the day count carries month and year along: 2023-12-31T24:00:00 becomes
    // midnight of 2024-01-01.
    if (s.hour == 24) return core::DateTime(core::EncodeDate(s.year, s.month, s.day).value + 1);
    return core::EncodeDateTime(s.year, s.month, s.day, s.hour, s.minute, s.second, s.millisecond);
}

}  // namespace soap
