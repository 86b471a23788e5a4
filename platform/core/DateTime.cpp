/*
 * Converts between a DateTime, a double counting days from 1899-12-30 with the time as its
 * fraction, and calendar parts, milliseconds and text. Decoding goes through totalMilliseconds,
 * which refuses values out of range, then splits off whole days with floorDiv and hands them to
 * civilFromDays; encoding checks the parts and goes back through daysFromCivil. Formatting and
 * parsing read Settings() on each call, so the same input can give another result once the
 * settings change. The Try functions report bad input with false, where their counterparts throw
 * ConvertError.
 */
#include "platform/core/DateTime.h"

#include <cmath>
#include <cstdio>
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"

namespace core {
namespace {

constexpr std::int64_t kMsPerDay = 86400000;
// Days from 1899-12-30 to 1970-01-01, for the civil calendar arithmetic below.
constexpr std::int64_t kEpochShift = 25569;

// Rounds toward minus infinity, where C++ division rounds toward zero: -64800000 ms over a day of
// 86400000 gives -1, not 0, so the remainder left for the time of day is never negative.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // The year is taken to start in March, so the leap day falls at its end, and January and
    // February belong to the year before.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of that March-based year, from 0: 1 March gives 0 and 1 January gives (153 * 10 + 2) / 5
    // = 306.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 moves the origin from 0000-03-01 to
    // 1970-01-01. For the latter, era is 4 and doe 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Inverse of daysFromCivil, over the same March-based years and eras; z may be negative.
DateParts civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The leap days passed so far are taken out before dividing by 365. For 1970-01-01, (135080 -
    // 92 + 3 - 0) / 365 gives 369, where 135080 / 365 would give 370.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// What printf's %0*d gives, without its cost (reports format a date on every row).
std::string pad(int v, int width) {
    // Widened before the sign is dropped, since the smallest int has no positive counterpart. The
    // sign counts in the width: -5 in 3 gives "-05".
    const std::string digits = std::to_string(v < 0 ? -static_cast<long long>(v) : static_cast<long long>(v));
    std::string out = v < 0 ? "-" : "";
    const int length = static_cast<int>(digits.size()) + (v < 0 ? 1 : 0);
    if (length < width) out.append(width - length, '0');
    return out + digits;
}

// The pattern must be in lower case, since only s is folded, and i must not exceed s.size(), or
// the unsigned subtraction wraps.
bool startsWithNoCase(std::string_view s, size_t i, std::string_view what) {
    if (s.size() - i < what.size()) return false;
    for (size_t k = 0; k < what.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(s[i + k])) != what[k]) return false;
    return true;
}

}  // namespace

// 0001-01-01 and the day after 9999-12-31, in days since 1899-12-30.
constexpr double kFirstDay = -693593.0;
constexpr double kPastLastDay = 2958466.0;

// The upper bound is exclusive so that every time on 9999-12-31 passes; NaN fails the comparison
// and is refused.
bool DateTime::representable() const { return value >= kFirstDay && value < kPastLastDay; }

std::int64_t DateTime::totalMilliseconds() const {
    if (!representable()) throw ConvertError("Invalid date value: " + std::to_string(value));
    // The time part of a date before the epoch counts forward from its day, as the original
    // stores it (-1.25 is 1899-12-29 06:00).
    double day = std::trunc(value);
    double frac = std::fabs(value - day);
    // Rounded to the nearest millisecond because a binary fraction is seldom exact; truncating
    // could lose a millisecond of a time built by EncodeTime.
    std::int64_t ms = static_cast<std::int64_t>(day) * kMsPerDay + std::llround(frac * kMsPerDay);
    return ms;
}

DateTime DateTime::fromMilliseconds(std::int64_t ms) {
    // The floor leaves a remainder within the day: -64800000 gives day -1 and 21600000 ms, a
    // fraction of 0.25, hence -1.25.
    std::int64_t day = floorDiv(ms, kMsPerDay);
    double frac = static_cast<double>(ms - day * kMsPerDay) / kMsPerDay;
    // Before the epoch the fraction counts away from zero (-1.25 is 1899-12-29 06:00).
    return DateTime(day < 0 ? static_cast<double>(day) - frac : static_cast<double>(day) + frac);
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A bad month gives 0 instead of reading outside the table; IncMonth can pass one when its
    // month total is negative, and EncodeDate then throws.
    if (m < 1 || m > 12) return 0;
    return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

bool IsValidDate(int y, int m, int d) {
    return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m);
}

bool TryEncodeDate(int y, int m, int d, DateTime& out) {
    // On failure out keeps its earlier value.
    if (!IsValidDate(y, m, d)) return false;
    out = DateTime(static_cast<double>(daysFromCivil(y, m, d) + kEpochShift));
    return true;
}

DateTime EncodeDate(int y, int m, int d) {
    DateTime out;
    if (!TryEncodeDate(y, m, d, out)) throw ConvertError("Invalid argument to date encode");
    return out;
}

DateTime EncodeTime(int h, int n, int s, int ms) {
    if (h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59 || ms < 0 || ms > 999)
        throw ConvertError("Invalid argument to time encode");
    return DateTime((((h * 60.0 + n) * 60.0 + s) * 1000.0 + ms) / kMsPerDay);
}

DateTime EncodeDateTime(int y, int m, int d, int h, int n, int s, int ms) {
    // Composed in milliseconds: before the epoch the time counts forward from the day
    // (1899-12-29 06:00 is -1.25), which adding the two values would get wrong.
    return DateTime::fromMilliseconds(EncodeDate(y, m, d).totalMilliseconds() +
                                      EncodeTime(h, n, s, ms).totalMilliseconds());
}

DateParts DecodeDate(DateTime d) {
    std::int64_t day = floorDiv(d.totalMilliseconds(), kMsPerDay);
    return civilFromDays(day - kEpochShift);
}

TimeParts DecodeTime(DateTime d) {
    std::int64_t ms = d.totalMilliseconds();
    // Stays within 0 to 86399999 even before the epoch: -1.25 has ms -64800000, and taking away
    // -86400000 leaves 21600000, which is 06:00.
    std::int64_t inDay = ms - floorDiv(ms, kMsPerDay) * kMsPerDay;
    TimeParts t;
    t.millisecond = static_cast<int>(inDay % 1000);
    inDay /= 1000;
    t.second = static_cast<int>(inDay % 60);
    inDay /= 60;
    t.minute = static_cast<int>(inDay % 60);
    t.hour = static_cast<int>(inDay / 60);
    return t;
}

int YearOf(DateTime d) { return DecodeDate(d).year; }
int MonthOf(DateTime d) { return DecodeDate(d).month; }
int DayOf(DateTime d) { return DecodeDate(d).day; }

DateTime DateOf(DateTime d) {
    DateParts p = DecodeDate(d);
    return EncodeDate(p.year, p.month, p.day);
}

DateTime TimeOf(DateTime d) {
    TimeParts t = DecodeTime(d);
    return EncodeTime(t.hour, t.minute, t.second, t.millisecond);
}

int DayOfWeek(DateTime d) {
    std::int64_t day = static_cast<std::int64_t>(std::floor(DateOf(d).value));
    // 1899-12-30 was a Saturday (7).
    std::int64_t r = (day + 6) % 7;
    // The remainder takes the sign of the dividend, so earlier days need the 7 added: day -7 gives
    // -1, then 6, and the result is 7, a Saturday again.
    if (r < 0) r += 7;
    return static_cast<int>(r) + 1;
}

DateTime IncMonth(DateTime d, int months) {
    DateParts p = DecodeDate(d);
    // Months counted from year 0, so the year carries by itself: December 2023 plus 2 is 24276 +
    // 11 + 2 = 24289, which splits into 2024 and remainder 1, February.
    int total = p.year * 12 + (p.month - 1) + months;
    int y = total / 12, m = total % 12 + 1;
    // The day is cut to the length of the target month: 31 December 2023 plus 2 months gives 29
    // February 2024.
    int day = std::min(p.day, DaysInMonth(y, m));
    return DateTime(EncodeDate(y, m, day).value + TimeOf(d).value);
}

int DaysBetween(DateTime a, DateTime b) {
    // Whole periods of 24 hours, in either order, not midnights crossed: from 18:00 to 06:00 the
    // next day is 0.
    return static_cast<int>(std::llabs((a.totalMilliseconds() - b.totalMilliseconds())) / kMsPerDay);
}

std::string FormatDateTime(std::string_view fmt, DateTime d) {
    const FormatSettings& fs = Settings();
    DateParts dp = DecodeDate(d);
    TimeParts tp = DecodeTime(d);
    std::string out;
    bool lastWasHour = false;
    size_t i = 0;
    // Length of the run of one letter starting at i, in either case; c must be lower case.
    auto count = [&](char c) {
        size_t n = 0;
        while (i + n < fmt.size() && std::tolower(static_cast<unsigned char>(fmt[i + n])) == c) ++n;
        return n;
    };
    // The whole mask is searched first, because the marker usually follows the hour it affects.
    bool use12 = false;
    for (size_t k = 0; k < fmt.size(); ++k)
        if (startsWithNoCase(fmt, k, "am/pm") || startsWithNoCase(fmt, k, "ampm") ||
            startsWithNoCase(fmt, k, "a/p"))
            use12 = true;
    while (i < fmt.size()) {
        char c = fmt[i];
        char lc = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Quoted text is copied without its quotes; an unclosed quote runs to the end of the mask.
        if (c == '\'' || c == '"') {
            size_t end = fmt.find(c, i + 1);
            if (end == std::string_view::npos) end = fmt.size();
            out.append(fmt.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        if (c == '/') { out += fs.dateSeparator; ++i; continue; }
        if (c == ':') { out += fs.timeSeparator; ++i; continue; }
        // Tested before the single letters; otherwise the a would be copied, the m read as the
        // month and the slash as the date separator.
        if (startsWithNoCase(fmt, i, "am/pm")) { out += tp.hour < 12 ? "am" : "pm"; i += 5; continue; }
        if (startsWithNoCase(fmt, i, "ampm")) { out += tp.hour < 12 ? fs.timeAMString : fs.timePMString; i += 4; continue; }
        if (startsWithNoCase(fmt, i, "a/p")) { out += tp.hour < 12 ? "a" : "p"; i += 3; continue; }
        switch (lc) {
        case 'c': {
            out += FormatDateTime(fs.shortDateFormat, d);
            // Midnight prints the date alone, so DateTimeToStr has no time part for a pure date.
            if (TimeOf(d).value != 0) out += " " + FormatDateTime(fs.longTimeFormat, d);
            ++i;
            continue;
        }
        case 'd': {
            size_t n = count('d');
            if (n == 1) out += std::to_string(dp.day);
            else if (n == 2) out += pad(dp.day, 2);
            else if (n == 3) out += fs.shortDayNames[DayOfWeek(d) - 1];
            else if (n == 4) out += fs.longDayNames[DayOfWeek(d) - 1];
            else if (n == 5) out += FormatDateTime(fs.shortDateFormat, d);
            else out += FormatDateTime(fs.longDateFormat, d);
            i += n;
            lastWasHour = false;
            continue;
        }
        case 'm': {
            size_t n = count('m');
            // One or two m's after an hour mean minutes, and separators in between do not clear
            // the flag: in "dd/mm/yyyy hh:mm" the first mm is the month and the second the
            // minutes.
            if (lastWasHour && n <= 2) {
                out += n == 1 ? std::to_string(tp.minute) : pad(tp.minute, 2);
            } else if (n == 1) out += std::to_string(dp.month);
            else if (n == 2) out += pad(dp.month, 2);
            else if (n == 3) out += fs.shortMonthNames[dp.month - 1];
            else out += fs.longMonthNames[dp.month - 1];
            i += n;
            lastWasHour = false;
            continue;
        }
        case 'y': {
            size_t n = count('y');
            out += n <= 2 ? pad(dp.year % 100, 2) : pad(dp.year, 4);
            i += n;
            lastWasHour = false;
            continue;
        }
        case 'h': {
            size_t n = count('h');
            int h = tp.hour;
            // On the 12-hour clock both 0 and 12 print as 12, and 13 as 1.
            if (use12) { h %= 12; if (h == 0) h = 12; }
            out += n == 1 ? std::to_string(h) : pad(h, 2);
            i += n;
            lastWasHour = true;
            continue;
        }
        case 'n': {
            size_t n = count('n');
            out += n == 1 ? std::to_string(tp.minute) : pad(tp.minute, 2);
            i += n;
            lastWasHour = false;
            continue;
        }
        case 's': {
            size_t n = count('s');
            out += n == 1 ? std::to_string(tp.second) : pad(tp.second, 2);
            i += n;
            lastWasHour = false;
            continue;
        }
        case 'z': {
            size_t n = count('z');
            // Two z's already pad to three digits, so 7 ms prints as "007".
            out += n == 1 ? std::to_string(tp.millisecond) : pad(tp.millisecond, 3);
            i += n;
            continue;
        }
        case 't': {
            size_t n = count('t');
            out += FormatDateTime(n == 1 ? fs.shortTimeFormat : fs.longTimeFormat, d);
            i += n;
            continue;
        }
        default:
            out += c;
            ++i;
        }
    }
    return out;
}

std::string DateToStr(DateTime d) { return FormatDateTime(Settings().shortDateFormat, d); }
std::string TimeToStr(DateTime d) { return FormatDateTime(Settings().longTimeFormat, d); }
std::string DateTimeToStr(DateTime d) { return FormatDateTime("c", d); }

namespace {

// Reads up to three numbers separated by the date separator, in the order of the short date
// format's fields, then an optional time "hh:nn[:ss]".
bool parseDateTime(std::string_view text, DateTime& out, bool allowTime) {
    const FormatSettings& fs = Settings();
    std::string order;
    for (char c : fs.shortDateFormat) {
        char lc = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Only the first appearance of each letter counts, so "dd/mm/yyyy" gives "dmy"; a format
        // lacking one of the three falls back to that order.
        if ((lc == 'd' || lc == 'm' || lc == 'y') && order.find(lc) == std::string::npos) order += lc;
    }
    if (order.size() != 3) order = "dmy";
    size_t i = 0;
    auto skipSpaces = [&] { while (i < text.size() && text[i] == ' ') ++i; };
    auto number = [&](int& v, int& digits) {
        v = 0;
        digits = 0;
        // Nine digits at most keep v within an int; a tenth digit is left over and fails the next
        // check.
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && digits < 9) {
            v = v * 10 + (text[i] - '0');
            ++i;
            ++digits;
        }
        return digits > 0;
    };
    skipSpaces();
    int vals[3], digs[3];
    for (int k = 0; k < 3; ++k) {
        if (k > 0) {
            if (i >= text.size() || text[i] != fs.dateSeparator) return false;
            ++i;
        }
        if (!number(vals[k], digs[k])) return false;
    }
    int y = 0, m = 0, d = 0, yDigits = 0;
    for (int k = 0; k < 3; ++k) {
        if (order[k] == 'd') d = vals[k];
        if (order[k] == 'm') m = vals[k];
        if (order[k] == 'y') { y = vals[k]; yDigits = digs[k]; }
    }
    // Decided by the digits typed, not the value: "49" becomes 2049 and "50" becomes 1950, while
    // "0049" stays year 49.
    if (yDigits <= 2) y += y < 50 ? 2000 : 1900;  // two-digit years pivot at 50
    DateTime date;
    if (!TryEncodeDate(y, m, d, date)) return false;
    skipSpaces();
    if (i < text.size()) {
        if (!allowTime) return false;
        int h = 0, n = 0, s = 0, hd, nd, sd;
        if (!number(h, hd)) return false;
        if (i >= text.size() || text[i] != fs.timeSeparator) return false;
        ++i;
        if (!number(n, nd)) return false;
        if (i < text.size() && text[i] == fs.timeSeparator) {
            ++i;
            if (!number(s, sd)) return false;
        }
        skipSpaces();
        // Text left over fails the parse, and the ranges are checked here so that EncodeTime does
        // not throw from a function that answers with false.
        if (i != text.size() || h > 23 || n > 59 || s > 59) return false;
        date = DateTime(date.value + EncodeTime(h, n, s).value);
    }
    // Assigned only once everything has been accepted, so a failed parse leaves out untouched.
    out = date;
    return true;
}

}  // namespace

bool TryStrToDate(std::string_view text, DateTime& out) { return parseDateTime(text, out, false); }

DateTime StrToDate(std::string_view text) {
    DateTime out;
    if (!parseDateTime(text, out, false)) throw ConvertError("'" + std::string(text) + "' is not a valid date");
    return out;
}

DateTime StrToDateTime(std::string_view text) {
    DateTime out;
    if (!parseDateTime(text, out, true))
        throw ConvertError("'" + std::string(text) + "' is not a valid date and time");
    return out;
}

}  // namespace core
