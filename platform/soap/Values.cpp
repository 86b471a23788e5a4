#include "platform/soap/Values.h"

#include <cstdio>
#include "platform/core/Exceptions.h"

namespace soap {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// n digits at text[pos], advancing pos.
bool Digits(std::string_view t, size_t& pos, size_t n, int& value) {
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
    size_t pos = 0;
    if (pos < t.size() && (t[pos] == '+' || t[pos] == '-')) ++pos;
    size_t digits = 0;
    while (pos < t.size() && IsDigit(t[pos])) ++pos, ++digits;
    if (pos < t.size() && t[pos] == '.') {
        ++pos;
        while (pos < t.size() && IsDigit(t[pos])) ++pos, ++digits;
    }
    return digits > 0 && pos == t.size();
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
        std::snprintf(buf, sizeof buf, "%04llu", frac);
        std::string f(buf);
        while (f.back() == '0') f.pop_back();
        text += "." + f;
    }
    return XsDecimal((negative ? "-" : "") + text);
}

bool XsDateTime::IsValid(std::string_view t) {
    size_t pos = 0;
    int v = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (pos < t.size() && t[pos] == '-') ++pos;
    size_t yearStart = pos;
    while (pos < t.size() && IsDigit(t[pos])) ++pos;
    if (pos - yearStart < 4) return false;
    if (!Expect(t, pos, '-') || !Digits(t, pos, 2, month) || !Expect(t, pos, '-') ||
        !Digits(t, pos, 2, day) || !Expect(t, pos, 'T') || !Digits(t, pos, 2, hour) ||
        !Expect(t, pos, ':') || !Digits(t, pos, 2, minute) || !Expect(t, pos, ':') ||
        !Digits(t, pos, 2, second))
        return false;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 24 || minute > 59 || second > 59)
        return false;
    if (pos < t.size() && t[pos] == '.') {
        ++pos;
        size_t start = pos;
        while (pos < t.size() && IsDigit(t[pos])) ++pos;
        if (pos == start) return false;
    }
    if (pos == t.size()) return true;
    if (t[pos] == 'Z') return pos + 1 == t.size();
    if (t[pos] != '+' && t[pos] != '-') return false;
    ++pos;
    return Digits(t, pos, 2, v) && v <= 14 && Expect(t, pos, ':') && Digits(t, pos, 2, v) &&
           v <= 59 && pos == t.size();
}

XsDateTime::XsDateTime(std::string_view text) {
    if (!IsValid(text)) throw core::ConvertError("'" + std::string(text) + "' is not a valid xsd:dateTime");
    text_ = std::string(text);
}

XsDateTime XsDateTime::FromDateTime(core::DateTime value) {
    core::DateParts d = core::DecodeDate(value);
    core::TimeParts t = core::DecodeTime(value);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", d.year, d.month, d.day,
                  t.hour, t.minute, t.second, t.millisecond);
    return XsDateTime(buf);
}

core::DateTime XsDateTime::toDateTime() const {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    std::sscanf(text_.c_str(), "%d-%d-%dT%d:%d:%d", &y, &mo, &d, &h, &mi, &s);
    size_t dot = text_.find('.');
    if (dot != std::string::npos) {
        int scale = 100;
        for (size_t i = dot + 1; i < text_.size() && IsDigit(text_[i]) && scale > 0; ++i, scale /= 10)
            ms += (text_[i] - '0') * scale;
    }
    if (h == 24) h = 0;
    return core::EncodeDateTime(y, mo, d, h, mi, s, ms);
}

}  // namespace soap
