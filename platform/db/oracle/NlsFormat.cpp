#include "platform/db/oracle/NlsFormat.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <QString>
#include "platform/core/Number.h"
#include "platform/db/oracle/Lexer.h"
#include "platform/db/oracle/OraError.h"

namespace db::oracle {
namespace {

const char* const kMonthsPt[] = {"JANEIRO", "FEVEREIRO", "MARÇO",    "ABRIL",   "MAIO",     "JUNHO",
                                 "JULHO",   "AGOSTO",    "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};
const char* const kMonPt[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
const char* const kMonthsEn[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                 "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
const char* const kMonEn[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
const char* const kDaysPt[] = {"DOMINGO", "SEGUNDA-FEIRA", "TERÇA-FEIRA", "QUARTA-FEIRA", "QUINTA-FEIRA", "SEXTA-FEIRA", "SÁBADO"};
const char* const kDyPt[] = {"DOM", "SEG", "TER", "QUA", "QUI", "SEX", "SÁB"};
const char* const kDaysEn[] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};
const char* const kDyEn[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};

bool portuguese(const Nls& nls) { return nls.language.find("PORTUGUESE") != std::string::npos; }

// Oracle follows the case of the model element: "MON" -> "JAN", "Mon" -> "Jan", "mon" -> "jan".
// Only ASCII letters change case; the accented capitals of the tables stay as they are.
std::string caseLike(std::string_view element, const std::string& word) {
    bool upper0 = std::isupper(static_cast<unsigned char>(element[0]));
    bool upper1 = element.size() > 1 && std::isupper(static_cast<unsigned char>(element[1]));
    if (upper0 && upper1) return word;
    QString w = QString::fromStdString(word).toLower();
    if (upper0 && !w.isEmpty()) w[0] = w[0].toUpper();
    return w.toStdString();
}

bool startsWithCI(std::string_view s, std::size_t at, std::string_view word) {
    if (s.size() - at < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(s[at + i])) != word[i]) return false;
    return true;
}

// Date model elements, longest first so "MONTH" wins over "MON" and "MM".
const char* const kElements[] = {"SSSSS", "MONTH", "RRRR", "YYYY", "HH24", "HH12", "A.M.", "P.M.", "YYY", "MON", "DDD", "DAY",
                                 "YY",    "RR",    "MM",   "DD",   "HH",   "MI",   "SS",   "DY",   "AM",  "PM",  "FM",  "FF",
                                 "IYYY",  "IW",    "WW",   "RM",   "Y",    "D",    "Q",   "J",   "W"};

// The model element that starts at `at` (any case), or nullptr.
const char* elementAt(std::string_view model, std::size_t at) {
    // Every element starts with a letter: the separators between them are no element.
    const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(model[at])));
    if (first < 'A' || first > 'Z') return nullptr;
    for (const char* e : kElements)
        if (e[0] == first && startsWithCI(model, at, e)) return e;
    return nullptr;
}

// `v` in decimal, zero-filled to `width` digits when `fill` (as printf's "%0*ld").
void appendPadded(std::string& out, long v, int width, bool fill) {
    char buf[24];
    char* end = buf + sizeof buf;
    char* p = end;
    const bool negative = v < 0;
    unsigned long u = negative ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
    do {
        *--p = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    const long digits = end - p;
    if (negative) out += '-';
    if (fill)
        for (long k = digits + (negative ? 1 : 0); k < width; ++k) out += '0';
    out.append(p, static_cast<std::size_t>(digits));
}

std::string pad(long v, int width, bool fill) {
    std::string out;
    appendPadded(out, v, width, fill);
    return out;
}

// ---- the TH, SP and SPTH suffixes: always English, whatever the session's language ----

const char* const kOnes[] = {"ZERO",    "ONE",     "TWO",       "THREE",    "FOUR",     "FIVE",    "SIX",
                             "SEVEN",   "EIGHT",   "NINE",      "TEN",      "ELEVEN",   "TWELVE",  "THIRTEEN",
                             "FOURTEEN", "FIFTEEN", "SIXTEEN",  "SEVENTEEN", "EIGHTEEN", "NINETEEN"};
const char* const kTens[] = {"", "", "TWENTY", "THIRTY", "FORTY", "FIFTY", "SIXTY", "SEVENTY", "EIGHTY", "NINETY"};

// 1 .. 999 in words, "ONE HUNDRED TWENTY-THREE" (no "AND").
std::string spellHundreds(long n) {
    std::string out;
    if (n >= 100) {
        out = std::string(kOnes[n / 100]) + " HUNDRED";
        n %= 100;
        if (n == 0) return out;
        out += ' ';
    }
    if (n < 20) return out + kOnes[n];
    out += kTens[n / 10];
    if (n % 10) out += std::string("-") + kOnes[n % 10];
    return out;
}

std::string spell(long n) {
    if (n == 0) return "ZERO";
    struct Scale { long size; const char* name; };
    static const Scale kScales[] = {{1000000000L, " BILLION"}, {1000000L, " MILLION"}, {1000L, " THOUSAND"}, {1L, ""}};
    std::string out;
    for (const Scale& s : kScales) {
        long part = n / s.size % 1000;
        if (part == 0) continue;
        if (!out.empty()) out += ' ';
        out += spellHundreds(part) + s.name;
    }
    return out;
}

// The ordinal of a spelled number changes its last word only.
std::string spellOrdinal(long n) {
    static const std::pair<const char*, const char*> kIrregular[] = {
        {"ONE", "FIRST"}, {"TWO", "SECOND"}, {"THREE", "THIRD"}, {"FIVE", "FIFTH"},
        {"EIGHT", "EIGHTH"}, {"NINE", "NINTH"}, {"TWELVE", "TWELFTH"}, {"ZERO", "ZEROETH"}};
    std::string words = spell(n);
    std::size_t cut = words.find_last_of(" -");
    std::size_t start = cut == std::string::npos ? 0 : cut + 1;
    std::string last = words.substr(start);
    words.erase(start);
    for (const auto& [cardinal, ordinal] : kIrregular)
        if (last == cardinal) return words + ordinal;
    if (last.back() == 'Y') return words + last.substr(0, last.size() - 1) + "IETH";
    return words + last + "TH";
}

std::string ordinalSuffix(long n) {
    if (n % 100 >= 11 && n % 100 <= 13) return "TH";
    switch (n % 10) {
    case 1: return "ST";
    case 2: return "ND";
    case 3: return "RD";
    default: return "TH";
    }
}

enum class Suffix { None, Th, Sp, SpTh };

// The suffix written right after a number element, and its length in the model.
std::pair<Suffix, std::size_t> suffixAt(std::string_view model, std::size_t at) {
    if (startsWithCI(model, at, "SPTH") || startsWithCI(model, at, "THSP")) return {Suffix::SpTh, 4};
    if (startsWithCI(model, at, "SP")) return {Suffix::Sp, 2};
    if (startsWithCI(model, at, "TH")) return {Suffix::Th, 2};
    return {Suffix::None, 0};
}

// Oracle cases a suffixed element by its first two letters as written, suffix included:
// "DDSP" -> "TWENTY-ONE", "Ddsp" or "Jsp" -> "Twenty-One", "ddTH" -> "21st".
std::string caseLikeSuffixed(std::string_view written, const std::string& words) {
    bool upper0 = std::isupper(static_cast<unsigned char>(written[0]));
    bool upper1 = written.size() > 1 && std::isupper(static_cast<unsigned char>(written[1]));
    if (upper0 && upper1) return words;
    std::string out;
    bool wordStart = true;
    for (char c : words) {
        bool letter = std::isalpha(static_cast<unsigned char>(c));
        out += static_cast<char>(upper0 && wordStart && letter ? c : std::tolower(static_cast<unsigned char>(c)));
        wordStart = !letter;
    }
    return out;
}

}  // namespace

std::string FormatDate(core::DateTime d, std::string_view model, const Nls& nls) {
    auto dp = core::DecodeDate(d);
    auto tp = core::DecodeTime(d);
    int dow = core::DayOfWeek(d) - 1;
    bool pt = portuguese(nls);
    bool fill = true;
    std::string out;
    out.reserve(model.size() + 8);
    for (std::size_t i = 0; i < model.size();) {
        char c = model[i];
        if (c == '"') {
            auto end = model.find('"', i + 1);
            if (end == std::string_view::npos) end = model.size();
            out += model.substr(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        const char* el = elementAt(model, i);
        if (!el) {
            if (std::isalnum(static_cast<unsigned char>(c))) throw OraError(1821, "date format not recognized");
            out += c;
            ++i;
            continue;
        }
        const std::string_view e = el;
        std::size_t elementStart = i;
        std::string_view asWritten = model.substr(i, e.size());
        i += e.size();
        // A number element, with the suffix written after it.
        auto number = [&](long v, int width) {
            auto [suffix, length] = suffixAt(model, i);
            std::string_view written = model.substr(elementStart, e.size() + length);
            i += length;
            switch (suffix) {
            case Suffix::None: appendPadded(out, v, width, fill); break;
            case Suffix::Th: {
                bool upper = std::isupper(static_cast<unsigned char>(written[0])) && std::isupper(static_cast<unsigned char>(written[1]));
                std::string th = ordinalSuffix(v);
                if (!upper) for (char& ch : th) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                out += pad(v, width, fill) + th;
                break;
            }
            case Suffix::Sp: out += caseLikeSuffixed(written, spell(v)); break;
            case Suffix::SpTh: out += caseLikeSuffixed(written, spellOrdinal(v)); break;
            }
        };
        int hour12 = tp.hour % 12 == 0 ? 12 : tp.hour % 12;
        if (e == "FM") fill = !fill;
        else if (e == "YYYY" || e == "RRRR") number(dp.year, 4);
        else if (e == "YYY") number(dp.year % 1000, 3);
        else if (e == "YY" || e == "RR") number(dp.year % 100, 2);
        else if (e == "Y") number(dp.year % 10, 1);
        else if (e == "MM") number(dp.month, 2);
        else if (e == "MON") out += caseLike(asWritten, (pt ? kMonPt : kMonEn)[dp.month - 1]);
        else if (e == "MONTH") {
            std::string m = caseLike(asWritten, (pt ? kMonthsPt : kMonthsEn)[dp.month - 1]);
            if (fill) m.resize(std::max<std::size_t>(m.size(), 9), ' ');
            out += m;
        } else if (e == "DD") number(dp.day, 2);
        else if (e == "DDD") number(static_cast<long>(core::DateOf(d) - core::EncodeDate(dp.year, 1, 1)) + 1, 3);
        else if (e == "D") number(dow + 1, 1);
        else if (e == "DY") out += caseLike(asWritten, (pt ? kDyPt : kDyEn)[dow]);
        else if (e == "DAY") out += caseLike(asWritten, (pt ? kDaysPt : kDaysEn)[dow]);
        else if (e == "HH" || e == "HH12") number(hour12, 2);
        else if (e == "HH24") number(tp.hour, 2);
        else if (e == "MI") number(tp.minute, 2);
        else if (e == "SS") number(tp.second, 2);
        else if (e == "SSSSS") number(tp.hour * 3600 + tp.minute * 60 + tp.second, 5);
        else if (e == "Q") number((dp.month - 1) / 3 + 1, 1);
        else if (e == "J") number(static_cast<long>(std::floor(core::DateOf(d).value)) + 2415019, 7);
        else if (e == "AM" || e == "PM") out += caseLike(asWritten, tp.hour < 12 ? "AM" : "PM");
        else if (e == "A.M." || e == "P.M.") out += caseLike(asWritten, tp.hour < 12 ? "A.M." : "P.M.");
        else if (e == "FF") out += pad(tp.millisecond, 3, true);
        else if (e == "W") number((dp.day - 1) / 7 + 1, 1);
        else if (e == "WW") number(static_cast<long>(core::DateOf(d) - core::EncodeDate(dp.year, 1, 1)) / 7 + 1, 2);
        else if (e == "IW" || e == "IYYY") {
            // ISO weeks start on Monday; week 1 holds the year's first Thursday.
            int iso = (dow + 6) % 7 + 1;  // Monday 1 .. Sunday 7
            core::DateTime thursday(std::floor(core::DateOf(d).value) - iso + 4);
            auto tpd = core::DecodeDate(thursday);
            if (e == "IYYY") number(tpd.year, 4);
            else number(static_cast<long>(thursday - core::EncodeDate(tpd.year, 1, 1)) / 7 + 1, 2);
        } else if (e == "RM") {
            static const char* const kRoman[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};
            std::string r = caseLike(asWritten, kRoman[dp.month - 1]);
            if (fill) r.resize(std::max<std::size_t>(r.size(), 4), ' ');
            out += r;
        }
    }
    return out;
}

namespace {

// RR: a two-digit year in the half century around the current year, as Oracle reads it.
int rrYear(int yy) {
    int now = core::YearOf(core::Date());
    int century = now / 100 * 100, last = now % 100;
    if (last < 50) return yy < 50 ? century + yy : century - 100 + yy;
    return yy < 50 ? century + 100 + yy : century + yy;
}

}  // namespace

core::DateTime ParseDate(std::string_view text, std::string_view model, const Nls& nls) {
    int year = -1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    bool pm = false, hasAmPm = false, monthGiven = false, dayGiven = false;
    long julian = -1;
    bool pt = portuguese(nls);
    std::size_t p = 0;
    auto skipBlanks = [&]() { while (p < text.size() && text[p] == ' ') ++p; };
    auto readInt = [&](int maxDigits) {
        skipBlanks();
        std::size_t start = p;
        while (p < text.size() && p - start < static_cast<std::size_t>(maxDigits) && std::isdigit(static_cast<unsigned char>(text[p]))) ++p;
        if (p == start) throw OraError(1858, "a non-numeric character was found where a numeric was expected");
        return std::atoi(std::string(text.substr(start, p - start)).c_str());
    };
    auto readName = [&](const char* const* names, int count) {
        skipBlanks();
        for (int k = 0; k < count; ++k)
            if (startsWithCI(text, p, names[k])) { p += std::string_view(names[k]).size(); return k; }
        throw OraError(1843, "not a valid month");
    };
    for (std::size_t i = 0; i < model.size();) {
        char c = model[i];
        if (c == '"') {
            auto end = model.find('"', i + 1);
            std::size_t len = (end == std::string_view::npos ? model.size() : end) - i - 1;
            p += len;
            i = end == std::string_view::npos ? model.size() : end + 1;
            continue;
        }
        const char* el = elementAt(model, i);
        if (!el) {
            if (std::isalnum(static_cast<unsigned char>(c))) throw OraError(1821, "date format not recognized");
            // Oracle is lenient with punctuation: any one separator matches any other.
            if (p < text.size() && !std::isalnum(static_cast<unsigned char>(text[p]))) ++p;
            ++i;
            continue;
        }
        std::string e = el;
        i += e.size();
        // Suffixes only format output.
        if (suffixAt(model, i).first != Suffix::None) throw OraError(1820, "format code cannot appear in date input format");
        if (e == "FM" || e == "FF") continue;
        if (p >= text.size()) break;  // a shorter text leaves the rest at its defaults
        if (e == "YYYY" || e == "RRRR" || e == "YYY") {
            std::size_t start = p;
            year = readInt(4);
            if (p - start <= 2 && e == "RRRR") year = rrYear(year);
        } else if (e == "YY") {
            // YY: the current century.
            year = core::YearOf(core::Date()) / 100 * 100 + readInt(2);
        } else if (e == "RR") {
            year = rrYear(readInt(2));
        } else if (e == "MM") month = readInt(2), monthGiven = true;
        else if (e == "MON") month = readName(pt ? kMonPt : kMonEn, 12) + 1, monthGiven = true;
        else if (e == "MONTH") month = readName(pt ? kMonthsPt : kMonthsEn, 12) + 1, monthGiven = true;
        else if (e == "RM") {
            // Longest numeral first, so "VIII" is not read as "V".
            static const char* const kRoman[] = {"XII", "XI", "X", "IX", "VIII", "VII", "VI", "V", "IV", "III", "II", "I"};
            static const int kRomanMonth[] = {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
            month = kRomanMonth[readName(kRoman, 12)];
            monthGiven = true;
        } else if (e == "DD") day = readInt(2), dayGiven = true;
        else if (e == "HH" || e == "HH12") {
            hour = readInt(2);
            if (hour < 1 || hour > 12) throw OraError(1849, "hour must be between 1 and 12");
        } else if (e == "HH24") hour = readInt(2);
        else if (e == "MI") minute = readInt(2);
        else if (e == "SS") second = readInt(2);
        else if (e == "AM" || e == "PM" || e == "A.M." || e == "P.M.") {
            skipBlanks();
            hasAmPm = true;
            pm = p < text.size() && std::toupper(static_cast<unsigned char>(text[p])) == 'P';
            p += e.size();
        } else if (e == "J") {
            julian = readInt(7);
            if (julian < 1 || julian > 5373484) throw OraError(1854, "julian date must be between 1 and 5373484");
        } else {
            throw OraError(1820, "format code cannot appear in date input format");
        }
    }
    skipBlanks();
    if (p < text.size()) throw OraError(1830, "date format picture ends before converting entire input string");
    if (hasAmPm) {
        if (hour == 12) hour = 0;
        if (pm) hour += 12;
    }
    if (julian >= 0) {
        // The Julian day names the date; a year, month or day given beside it must agree.
        core::DateTime date(static_cast<double>(julian - 2415019));
        auto dp = core::DecodeDate(date);
        if (year >= 0 && year != dp.year) throw OraError(1831, "year conflicts with Julian date");
        if (monthGiven && month != dp.month) throw OraError(1833, "month conflicts with Julian date");
        if (dayGiven && day != dp.day) throw OraError(1834, "day of month conflicts with Julian date");
        year = dp.year, month = dp.month, day = dp.day;
    }
    if (year < 0) year = core::YearOf(core::Date());
    if (month < 1 || month > 12) throw OraError(1843, "not a valid month");
    if (year < 1 || year > 9999) throw OraError(1841, "(full) year must be between -4713 and +9999, and not be 0");
    if (day < 1 || day > 31) throw OraError(1847, "day of month must be between 1 and last day of month");
    if (day > core::DaysInMonth(year, month)) throw OraError(1839, "date not valid for month specified");
    if (hour > 23) throw OraError(1850, "hour must be between 0 and 23");
    if (minute > 59) throw OraError(1851, "minutes must be between 0 and 59");
    if (second > 59) throw OraError(1852, "seconds must be between 0 and 59");
    return core::EncodeDateTime(year, month, day, hour, minute, second);
}

bool IsNumberModel(std::string_view model) {
    for (char c : model)
        if (c == '9' || c == '0' || c == 'X' || c == 'x') return true;
    return false;
}

namespace {

// [FM][0...]X...: the value rounded to a whole number in hexadecimal, as many places as the
// model has; one leading blank unless FM or a 0 asks otherwise, '#'s when it does not fit or
// is negative.
std::optional<std::string> hexText(bool negative, const std::string& wholeDigits, std::string_view model) {
    std::size_t i = 0;
    bool fm = false;
    if (model.size() >= 2 && (model[0] == 'F' || model[0] == 'f') && (model[1] == 'M' || model[1] == 'm')) {
        fm = true;
        i = 2;
    }
    std::size_t zeros = 0, xs = 0;
    bool lower = false;
    for (; i < model.size() && model[i] == '0'; ++i) ++zeros;
    for (; i < model.size() && (model[i] == 'X' || model[i] == 'x'); ++i) {
        ++xs;
        lower = model[i] == 'x';
    }
    if (xs == 0) return std::nullopt;
    if (i != model.size()) throw OraError(1481, "invalid number format model");
    std::size_t width = zeros + xs;
    std::string overflow(model.size() + 1, '#');
    if (negative && wholeDigits.find_first_not_of('0') != std::string::npos) return overflow;
    // The decimal digits to base 16.
    std::string dec = wholeDigits, hex;
    const char* digitsOf = lower ? "0123456789abcdef" : "0123456789ABCDEF";
    while (dec.find_first_not_of('0') != std::string::npos) {
        std::string q;
        int rem = 0;
        for (char c : dec) {
            int cur = rem * 10 + (c - '0');
            q += static_cast<char>('0' + cur / 16);
            rem = cur % 16;
        }
        hex.insert(hex.begin(), digitsOf[rem]);
        std::size_t nz = q.find_first_not_of('0');
        dec = nz == std::string::npos ? "0" : q.substr(nz);
    }
    if (hex.empty()) hex = "0";
    if (hex.size() > width) return overflow;
    if (zeros) hex.insert(0, width - hex.size(), '0');
    else if (!fm) hex.insert(0, width - hex.size(), ' ');
    return (fm || zeros ? "" : " ") + hex;
}

// The model applied to a value given as its fixed-point text: `fixed(decimals)` is the absolute
// value rounded to that many places ("1234.50"), `negative` its sign.
template <class Fixed>
std::string formatNumber(bool negativeValue, Fixed fixed, std::string_view model, const Nls& nls) {
    bool fm = false, currency = false, mi = false, pr = false, sLead = false, sTrail = false, dollar = false;
    std::string intPart, decPart;  // positions: '9', '0', 'G' in the integer part
    bool inDecimals = false;
    std::string m = Upper(model);
    for (std::size_t i = 0; i < m.size(); ++i) {
        char c = m[i];
        if (m.compare(i, 2, "FM") == 0) { fm = true; ++i; continue; }
        if (m.compare(i, 2, "MI") == 0) { mi = true; ++i; continue; }
        if (m.compare(i, 2, "PR") == 0) { pr = true; ++i; continue; }
        if (c == 'L') { currency = true; continue; }
        if (c == '$') { dollar = true; continue; }
        if (c == 'S') { (intPart.empty() ? sLead : sTrail) = true; continue; }
        if (c == 'D' || c == '.') { inDecimals = true; decPart += 'D'; continue; }
        if (c == '9' || c == '0') { (inDecimals ? decPart : intPart) += c; continue; }
        if (c == 'G' || c == ',') { if (!inDecimals) intPart += (c == 'G' ? 'G' : ','); continue; }
        if (c == 'B' || c == 'V') continue;
        throw OraError(1481, "invalid number format model");
    }
    int decimals = decPart.empty() ? 0 : static_cast<int>(decPart.size()) - 1;
    std::string digits = fixed(decimals);
    bool negative = negativeValue && digits.find_first_not_of("0.") != std::string::npos;
    std::string whole = digits.substr(0, digits.find('.'));
    std::string frac = decimals ? digits.substr(digits.find('.') + 1) : "";
    int positions = 0;
    for (char c : intPart) positions += (c == '9' || c == '0');
    if (whole == "0") whole.clear();
    if (static_cast<int>(whole.size()) > positions) return std::string(m.size() + 1, '#');
    // Integer positions from the right; a leading '0' in the model forces zeros from there on.
    std::string out;
    int di = static_cast<int>(whole.size()) - 1;
    bool zeroFill = false;
    std::size_t firstZero = intPart.find('0');
    for (int k = static_cast<int>(intPart.size()) - 1; k >= 0; --k) {
        char c = intPart[k];
        zeroFill = firstZero != std::string::npos && static_cast<std::size_t>(k) >= firstZero;
        if (c == 'G' || c == ',') {
            bool digitsLeft = di >= 0 || (firstZero != std::string::npos && static_cast<std::size_t>(k) > firstZero);
            out.insert(out.begin(), digitsLeft ? (c == 'G' ? nls.group : ',') : ' ');
            continue;
        }
        if (di >= 0) out.insert(out.begin(), whole[di--]);
        else out.insert(out.begin(), zeroFill ? '0' : ' ');
    }
    // Zero with no decimals still shows one digit.
    if (decimals == 0 && out.find_first_not_of(' ') == std::string::npos && !out.empty()) out.back() = '0';
    // FM drops the trailing zeros that fall on 9-positions after the decimal character.
    if (fm)
        while (!frac.empty() && frac.back() == '0' && decPart[frac.size()] == '9') frac.pop_back();
    if (!decPart.empty()) out += (decPart[0] == 'D' && model.find('.') == std::string_view::npos ? nls.decimal : '.') + frac;
    // The leading blanks hold the sign and the currency symbol.
    std::size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos) first = out.size();
    std::string lead = fm ? "" : out.substr(0, first), body = out.substr(first);
    // Without FM the text keeps its full width: one blank for the sign, ten for L.
    std::string sign;
    if (sLead) sign = negative ? "-" : "+";
    else if (!mi && !pr) sign = negative ? "-" : (fm ? "" : " ");
    std::string cur = std::string(dollar ? "$" : "") + (currency ? nls.currency : "");
    std::string curPad = !fm && currency && nls.currency.size() < 10 ? std::string(10 - nls.currency.size(), ' ') : "";
    std::string open, close;
    if (sTrail) close = negative ? "-" : "+";
    else if (mi) close = negative ? "-" : (fm ? "" : " ");
    if (pr) {
        open = negative ? "<" : (fm ? "" : " ");
        close = negative ? ">" : (fm ? "" : " ");
    }
    return lead + curPad + open + sign + cur + body + close;
}

}  // namespace

std::string FormatNumber(double value, std::string_view model, const Nls& nls) {
    auto fixed = [&](int decimals) {
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.*f", decimals, core::RoundTo(std::fabs(value), decimals));
        return std::string(buf);
    };
    if (auto hex = hexText(value < 0, fixed(0), model)) return *hex;
    return formatNumber(value < 0, fixed, model, nls);
}

std::string FormatNumber(const Decimal& value, std::string_view model, const Nls& nls) {
    auto fixed = [&](int decimals) {
        Decimal r = RoundDecimal(Decimal{value.mantissa < 0 ? -value.mantissa : value.mantissa, value.scale}, decimals);
        std::string digits;
        for (__int128 m = r.mantissa; m > 0; m /= 10) digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
        if (digits.empty()) digits = "0";
        std::size_t places = r.scale > 0 ? static_cast<std::size_t>(r.scale) : 0;
        if (r.scale < 0) digits.append(static_cast<std::size_t>(-r.scale), '0');
        if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
        if (decimals <= 0) return digits;
        // Written out to exactly `decimals` places.
        std::string frac = digits.substr(digits.size() - places) + std::string(static_cast<std::size_t>(decimals) - places, '0');
        return digits.substr(0, digits.size() - places) + "." + frac;
    };
    if (auto hex = hexText(value.mantissa < 0, fixed(0), model)) return *hex;
    return formatNumber(value.mantissa < 0, fixed, model, nls);
}

std::string NumberText(double value, const Nls& nls) {
    if (value == 0) return "0";
    char buf[64];
    double a = std::fabs(value);
    if (a >= 1e15 || a < 1e-10) {
        std::snprintf(buf, sizeof buf, "%.14E", value);
        std::string s = buf;  // trim mantissa zeros: 1.00000000000000E+20 -> 1E+20
        auto e = s.find('E');
        std::string mant = s.substr(0, e), exp = s.substr(e);
        while (!mant.empty() && mant.back() == '0') mant.pop_back();
        if (!mant.empty() && mant.back() == '.') mant.pop_back();
        if (exp.size() > 3 && exp[2] == '0') exp.erase(2, 1);
        for (char& c : mant) if (c == '.') c = nls.decimal;
        return mant + exp;
    }
    std::snprintf(buf, sizeof buf, "%.15g", value);
    std::string s = buf;
    if (s.find('e') != std::string::npos) {  // small magnitudes printed plainly
        std::snprintf(buf, sizeof buf, "%.15f", value);
        s = buf;
        while (s.back() == '0') s.pop_back();
    }
    auto dot = s.find('.');
    if (dot != std::string::npos) {
        s[dot] = nls.decimal;
        // Oracle writes 0.5 as ",5" and -0.5 as "-,5".
        if (dot >= 1 && s[dot - 1] == '0' && (dot == 1 || (dot == 2 && s[0] == '-'))) s.erase(dot - 1, 1);
    }
    return s;
}

double ParseNumber(std::string_view text, std::string_view model, const Nls& nls) {
    return std::strtod(NumberText(text, model, nls).c_str(), nullptr);
}

std::string NumberText(std::string_view text, std::string_view model, const Nls& nls) {
    std::string s;
    bool withModel = !model.empty();
    for (char c : text) {
        if (c == ' ' && s.empty()) continue;
        if (withModel && c == nls.group) continue;
        if (withModel && nls.currency.find(c) != std::string::npos) continue;
        if (c == nls.decimal) s += '.';
        else if (c == '.' || c == ',') throw OraError(1722, "invalid number");  // the other character of NLS_NUMERIC_CHARACTERS
        else if (std::isalpha(static_cast<unsigned char>(c)) && c != 'e' && c != 'E') throw OraError(1722, "invalid number");
        else s += c;
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    if (!s.empty() && s.back() == '-') { s.pop_back(); s.insert(s.begin(), '-'); }
    if (s.empty()) throw OraError(1722, "invalid number");
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (*end != '\0' || s == "." || s == "-" || s == "+") throw OraError(1722, "invalid number");
    (void)v;
    return s;
}

}  // namespace db::oracle
