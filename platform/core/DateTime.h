// A point in time as days since 1899-12-30, the time of day as the fraction (TDateTime).
#pragma once
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

struct DateTime {
    double value = 0.0;

    constexpr DateTime() = default;
    constexpr explicit DateTime(double v) : value(v) {}

    // Whole milliseconds since the epoch, rounded: the unit every decode works in, so
    // 23:59:59.9996 is never read back as a time of 24:00. Throws ConvertError for a value
    // outside the years 1 to 9999 (or not a number), which no date decodes to.
    std::int64_t totalMilliseconds() const;
    // Within the years 1 to 9999.
    bool representable() const;
    static DateTime fromMilliseconds(std::int64_t ms);

    friend constexpr auto operator<=>(DateTime a, DateTime b) = default;
    friend constexpr DateTime operator+(DateTime d, double days) { return DateTime(d.value + days); }
    friend constexpr DateTime operator-(DateTime d, double days) { return DateTime(d.value - days); }
    friend constexpr double operator-(DateTime a, DateTime b) { return a.value - b.value; }
};

struct DateParts { int year = 0, month = 0, day = 0; };
struct TimeParts { int hour = 0, minute = 0, second = 0, millisecond = 0; };

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
bool IsValidDate(int year, int month, int day);

// Throws ConvertError on an impossible date or time.
DateTime EncodeDate(int year, int month, int day);
DateTime EncodeTime(int hour, int minute, int second, int millisecond = 0);
bool TryEncodeDate(int year, int month, int day, DateTime& out);
DateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int ms = 0);

DateParts DecodeDate(DateTime d);
TimeParts DecodeTime(DateTime d);
int YearOf(DateTime d);
int MonthOf(DateTime d);
int DayOf(DateTime d);

DateTime DateOf(DateTime d);  // midnight of the same day
DateTime TimeOf(DateTime d);  // the fraction only
int DayOfWeek(DateTime d);    // 1 = Sunday .. 7 = Saturday
DateTime IncMonth(DateTime d, int months);  // clamps the day to the month's end
int DaysBetween(DateTime a, DateTime b);    // whole days, never negative

// Formatting with the original's date codes: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn
// s ss z zzz am/pm ampm c ddddd t tt, / and : as the separators of the format settings, and
// quoted literal text. Month and day names follow the format settings (Portuguese).
std::string FormatDateTime(std::string_view format, DateTime d);
std::string DateToStr(DateTime d);      // short date format, "dd/mm/yyyy"
std::string TimeToStr(DateTime d);      // long time format, "hh:nn:ss"
std::string DateTimeToStr(DateTime d);  // date, then the time unless it is midnight

// Parses with the short date format's field order and separator ("31/12/2026", "1/2/26");
// a time may follow. Throws ConvertError "'x' is not a valid date".
DateTime StrToDate(std::string_view text);
DateTime StrToDateTime(std::string_view text);
bool TryStrToDate(std::string_view text, DateTime& out);

}  // namespace core
