#include "platform/core/Number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <vector>
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"

namespace core {
namespace {

// |value| = 0.digits * 10^exp, digits without trailing zeros ("" for zero).
struct Decimal {
    bool negative = false;
    std::string digits;
    int exp = 0;
};

Decimal toDecimal(double value, int precision = 15) {
    Decimal d;
    d.negative = std::signbit(value) && value != 0;
    if (value == 0 || !std::isfinite(value)) return d;
    // to_chars gives what printf's %.*e gives, without printf's cost (reports format every cell).
    char buf[64];
    const auto end = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, precision - 1).ptr;
    const char* e = std::find(buf, end, 'e');
    d.digits.reserve(precision);
    for (const char* p = buf; p < e; ++p)
        if (*p != '.') d.digits += *p;
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
    d.exp = exponent + 1;
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) d.exp = 0;
    return d;
}

// units / 10^scale exactly, without going through a double.
Decimal fixedDecimal(std::int64_t units, int scale) {
    Decimal d;
    d.negative = units < 0;
    unsigned long long magnitude = d.negative ? 0ULL - static_cast<unsigned long long>(units)
                                              : static_cast<unsigned long long>(units);
    if (magnitude == 0) return d;
    d.digits = std::to_string(magnitude);
    d.exp = static_cast<int>(d.digits.size()) - scale;
    while (d.digits.back() == '0') d.digits.pop_back();
    return d;
}

// Keeps `decimals` places after the point, rounding ties away from zero.
void roundDecimal(Decimal& d, int decimals) {
    int keep = d.exp + decimals;
    if (keep >= static_cast<int>(d.digits.size())) return;
    if (keep < 0) { d.digits.clear(); d.exp = 0; return; }
    bool up = d.digits[keep] >= '5';
    d.digits.resize(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
        if (i < 0) { d.digits.insert(d.digits.begin(), '1'); d.exp += 1; }
        else d.digits[i] += 1;
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) d.exp = 0;
}

std::string integerPart(const Decimal& d) {
    if (d.exp <= 0) return "";
    std::string s = d.digits.substr(0, std::min<size_t>(d.exp, d.digits.size()));
    s.append(d.exp - s.size(), '0');
    return s;
}

std::string fractionPart(const Decimal& d) {
    if (static_cast<int>(d.digits.size()) <= d.exp) return "";
    if (d.exp >= 0) return d.digits.substr(d.exp);
    return std::string(-d.exp, '0') + d.digits;
}

std::string groupThousands(const std::string& digits, char sep) {
    std::string out;
    int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += sep;
        out += digits[i];
    }
    return out;
}

std::vector<std::string> splitSections(std::string_view mask) {
    std::vector<std::string> out(1);
    char quote = 0;
    for (char c : mask) {
        if (quote) { if (c == quote) quote = 0; out.back() += c; continue; }
        if (c == '"' || c == '\'') { quote = c; out.back() += c; continue; }
        if (c == ';') { out.emplace_back(); continue; }
        out.back() += c;
    }
    return out;
}

struct Token {
    enum Kind { Literal, Zero, Hash } kind;
    std::string text;
};

// One section of a mask, read once: placeholders, the decimal point, thousand marks,
// literals; E+ / E- scientific.
struct Section {
    std::vector<Token> intPart, fracPart;
    std::string prefix, suffix;
    bool thousands = false;
    int sciDigits = -1;
    bool sciPlus = false;
    int minFrac = 0, maxFrac = 0, intPlaces = 0, zeroPlaces = 0;
    bool hasLiterals = false;
    bool empty = true;  // no text at all
};

Section parseSection(const std::string& section) {
    Section out;
    out.empty = section.empty();
    auto& intPart = out.intPart;
    auto& fracPart = out.fracPart;
    auto& prefix = out.prefix;
    bool seenDigit = false, seenPoint = false;
    bool& thousands = out.thousands;
    int& sciDigits = out.sciDigits;
    bool& sciPlus = out.sciPlus;
    std::string pendingLiteral;
    for (size_t i = 0; i < section.size(); ++i) {
        char c = section[i];
        if (c == '"' || c == '\'') {
            size_t end = section.find(c, i + 1);
            if (end == std::string::npos) end = section.size();
            pendingLiteral += section.substr(i + 1, end - i - 1);
            i = end;
            continue;
        }
        if ((c == 'E' || c == 'e') && i + 1 < section.size() && (section[i + 1] == '+' || section[i + 1] == '-') &&
            seenDigit) {
            sciPlus = section[i + 1] == '+';
            i += 2;
            sciDigits = 0;
            while (i < section.size() && section[i] == '0') { ++sciDigits; ++i; }
            --i;
            continue;
        }
        if (c == '0' || c == '#') {
            Token::Kind k = c == '0' ? Token::Zero : Token::Hash;
            auto& part = seenPoint ? fracPart : intPart;
            if (!pendingLiteral.empty()) {
                if (!seenDigit) prefix += pendingLiteral;
                else part.push_back({Token::Literal, pendingLiteral});
                pendingLiteral.clear();
            }
            part.push_back({k, {}});
            seenDigit = true;
            continue;
        }
        if (c == '.' && !seenPoint) {
            if (!pendingLiteral.empty()) {
                if (!seenDigit) prefix += pendingLiteral;
                else intPart.push_back({Token::Literal, pendingLiteral});
                pendingLiteral.clear();
            }
            seenPoint = true;
            seenDigit = true;
            continue;
        }
        if (c == ',') { thousands = true; continue; }
        pendingLiteral += c;
    }
    out.suffix = pendingLiteral;

    for (auto& t : fracPart) {
        if (t.kind == Token::Zero) { ++out.maxFrac; out.minFrac = out.maxFrac; }
        else if (t.kind == Token::Hash) ++out.maxFrac;
    }
    for (auto& t : intPart) if (t.kind != Token::Literal) ++out.intPlaces;
    bool firstZeroSeen = false;
    for (auto& t : intPart) {
        if (t.kind == Token::Zero) firstZeroSeen = true;
        if (firstZeroSeen && t.kind != Token::Literal) ++out.zeroPlaces;
        if (t.kind == Token::Literal) out.hasLiterals = true;
    }
    return out;
}

std::string formatSection(const Section& sec, Decimal d, bool withSign) {
    const FormatSettings& fs = Settings();
    const auto& intPart = sec.intPart;
    const auto& fracPart = sec.fracPart;
    const bool thousands = sec.thousands;
    const int sciDigits = sec.sciDigits, minFrac = sec.minFrac, maxFrac = sec.maxFrac, intPlaces = sec.intPlaces;
    const bool sciPlus = sec.sciPlus;

    std::string expText;
    if (sciDigits >= 0 && !d.digits.empty()) {
        int shift = d.exp - std::max(intPlaces, 1);
        d.exp -= shift;
        roundDecimal(d, maxFrac);
        if (d.exp > std::max(intPlaces, 1)) { d.exp -= 1; shift += 1; }
        std::string e = std::to_string(std::abs(shift));
        if (static_cast<int>(e.size()) < sciDigits) e.insert(0, sciDigits - e.size(), '0');
        expText = std::string("E") + (shift < 0 ? "-" : (sciPlus ? "+" : "")) + e;
    } else {
        roundDecimal(d, maxFrac);
    }
    std::string intDigits = integerPart(d);
    std::string frac = fractionPart(d);
    frac.resize(std::max<int>(frac.size(), 0), '0');
    if (static_cast<int>(frac.size()) < maxFrac) frac.append(maxFrac - frac.size(), '0');
    while (static_cast<int>(frac.size()) > minFrac && frac.back() == '0') frac.pop_back();
    bool isZero = d.digits.empty();

    // Fill integer placeholders from the right; extra digits go to the leftmost one.
    std::string body;
    {
        const int zeroPlaces = sec.zeroPlaces;
        std::string digits = intDigits;
        if (static_cast<int>(digits.size()) < zeroPlaces) digits.insert(0, zeroPlaces - digits.size(), '0');
        if (thousands || !sec.hasLiterals) {
            body = thousands ? groupThousands(digits, fs.thousandSeparator) : digits;
        } else {
            std::string out;
            int di = static_cast<int>(digits.size()) - 1;
            for (int ti = static_cast<int>(intPart.size()) - 1; ti >= 0; --ti) {
                const Token& t = intPart[ti];
                if (t.kind == Token::Literal) { out.insert(0, t.text); continue; }
                bool leftmost = true;
                for (int k = ti - 1; k >= 0; --k) if (intPart[k].kind != Token::Literal) leftmost = false;
                if (leftmost) { if (di >= 0) out.insert(0, digits.substr(0, di + 1)); di = -1; }
                else if (di >= 0) out.insert(out.begin(), digits[di--]);
            }
            body = out;
        }
    }
    if (!frac.empty()) {
        body += fs.decimalSeparator;
        // Literals among the decimals keep their places.
        size_t fi = 0;
        for (auto& t : fracPart) {
            if (t.kind == Token::Literal) { body += t.text; continue; }
            if (fi < frac.size()) body += frac[fi++];
        }
    }
    body += expText;
    std::string sign = (withSign && d.negative && !isZero) ? "-" : "";
    return sec.prefix + sign + body + sec.suffix;
}

// A mask's sections, read once per thread: listings format the same few masks on every row.
const std::vector<Section>& parsedMask(std::string_view mask) {
    thread_local std::unordered_map<std::string, std::vector<Section>> cache;
    auto it = cache.find(std::string(mask));
    if (it != cache.end()) return it->second;
    if (cache.size() >= 256) cache.clear();
    std::vector<Section> sections;
    for (const std::string& text : splitSections(mask)) sections.push_back(parseSection(text));
    return cache.emplace(std::string(mask), std::move(sections)).first->second;
}

}  // namespace

double RoundTo(double value, int decimals) {
    Decimal d = toDecimal(value, 15);
    roundDecimal(d, decimals);
    if (d.digits.empty()) return 0.0;
    std::string s = (d.negative ? "-0." : "0.") + d.digits + "e" + std::to_string(d.exp);
    double out = 0;
    std::from_chars(s.data(), s.data() + s.size(), out);
    return out;
}

namespace {

std::string plainText(const Decimal& d) {
    const FormatSettings& fs = Settings();
    if (d.digits.empty()) return "0";
    std::string sign = d.negative ? "-" : "";
    if (d.exp > 15 || d.exp < -3) {
        std::string mant = d.digits.substr(0, 1);
        if (d.digits.size() > 1) mant += fs.decimalSeparator + d.digits.substr(1);
        return sign + mant + "E" + std::to_string(d.exp - 1);
    }
    std::string i = integerPart(d), f = fractionPart(d);
    if (i.empty()) i = "0";
    return sign + i + (f.empty() ? "" : std::string(1, fs.decimalSeparator) + f);
}

// The negative section (when given) shows the magnitude without a sign; the zero one, zero.
std::string formatMasked(std::string_view mask, Decimal d, int sign) {
    const std::vector<Section>& sections = parsedMask(mask);
    if (sign < 0 && sections.size() >= 2 && !sections[1].empty) {
        d.negative = false;
        return formatSection(sections[1], d, false);
    }
    if (sign == 0 && sections.size() >= 3 && !sections[2].empty) return formatSection(sections[2], Decimal{}, false);
    return formatSection(sections[0], d, true);
}

}  // namespace

std::string FloatToStr(double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    return plainText(toDecimal(value, 15));
}

std::string FormatFloat(std::string_view mask, double value) {
    if (mask.empty()) return FloatToStr(value);
    return formatMasked(mask, toDecimal(value, 15), value < 0 ? -1 : value == 0 ? 0 : 1);
}

DecimalForm ToDecimalForm(double value) {
    DecimalForm out;
    if (!std::isfinite(value)) throw ConvertError("Invalid floating point operation");
    const Decimal d = toDecimal(value, 15);
    if (d.digits.empty()) return out;
    for (char c : d.digits) out.mantissa = out.mantissa * 10 + (c - '0');
    if (d.negative) out.mantissa = -out.mantissa;
    out.exponent = d.exp - static_cast<int>(d.digits.size());
    return out;
}

std::string FixedToStr(std::int64_t units, int scale) { return plainText(fixedDecimal(units, scale)); }

std::string FormatFixed(std::string_view mask, std::int64_t units, int scale) {
    if (mask.empty()) return FixedToStr(units, scale);
    return formatMasked(mask, fixedDecimal(units, scale), units < 0 ? -1 : units == 0 ? 0 : 1);
}

std::string FloatToStrF(double value, int decimals, bool thousands) {
    std::string mask = thousands ? "#,##0" : "0";
    if (decimals > 0) mask += "." + std::string(decimals, '0');
    return FormatFloat(mask, value);
}

std::string IntToStr(std::int64_t value) { return std::to_string(value); }

namespace {

std::string_view trimSpaces(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

bool TryStrToFloat(std::string_view text, double& out) {
    std::string_view t = trimSpaces(text);
    if (t.empty()) return false;
    std::string s(t);
    char sep = Settings().decimalSeparator;
    size_t pos = s.find(sep);
    if (pos != std::string::npos) {
        if (s.find(sep, pos + 1) != std::string::npos) return false;
        s[pos] = '.';
    } else if (sep != '.' && s.find('.') != std::string::npos) {
        return false;
    }
    const char* b = s.data();
    if (*b == '+' && *++b == '-') return false;  // from_chars would take the sign after the plus
    auto [p, ec] = std::from_chars(b, s.data() + s.size(), out, std::chars_format::general);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

bool TryStrToInt(std::string_view text, std::int64_t& out) {
    std::string_view t = trimSpaces(text);
    if (t.empty()) return false;
    if (t.front() == '+') {
        t.remove_prefix(1);
        if (t.empty() || t.front() == '-') return false;  // from_chars would take the sign after the plus
    }
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    return ec == std::errc() && p == t.data() + t.size();
}

double StrToFloat(std::string_view text) {
    double out;
    if (!TryStrToFloat(text, out))
        throw ConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return out;
}

std::int64_t StrToInt(std::string_view text) {
    std::int64_t out;
    if (!TryStrToInt(text, out)) throw ConvertError("'" + std::string(text) + "' is not a valid integer value");
    return out;
}

double StrToFloatDef(std::string_view text, double fallback) {
    double out;
    return TryStrToFloat(text, out) ? out : fallback;
}

std::int64_t StrToIntDef(std::string_view text, std::int64_t fallback) {
    std::int64_t out;
    return TryStrToInt(text, out) ? out : fallback;
}

}  // namespace core
