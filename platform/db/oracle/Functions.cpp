// The SQL functions Oracle has and SQLite lacks, registered on every connection of the engine.
// Long (about 1,250 lines): each built-in is a few lines, and the one table that registers them
// (kBuiltins) sees them all; its larger families are sections of their own (UTF-8 characters,
// regular expressions, sequences, LISTAGG, NUMBER arithmetic in exact decimals).
#include "platform/db/oracle/Functions.h"

#include "platform/db/oracle/Sequences.h"

#include <sqlite3.h>
#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>
#include "platform/core/Number.h"
#include "platform/db/oracle/Decimal.h"
#include "platform/db/oracle/NlsFormat.h"
#include "platform/db/oracle/Lexer.h"
#include "platform/db/oracle/OraError.h"
#include "platform/db/SqliteDriver.h"

namespace db::oracle {
namespace {

using core::Variant;
using core::VarType;

// One call of a built-in: arguments as Variants, the session, the result.
struct Call {
    sqlite3_context* ctx;
    int argc;
    sqlite3_value** argv;
    Session& session() const { return *static_cast<Session*>(sqlite3_user_data(ctx)); }
    const Nls& nls() const { return session().nls; }
    bool null(int i) const { return i >= argc || sqlite3_value_type(argv[i]) == SQLITE_NULL; }
    Variant arg(int i) const { return i < argc ? FromSqlite(argv[i]) : Variant(core::Null); }
    // The long number of argument i, if it is one.
    std::optional<Decimal> longNumber(int i) const {
        if (i >= argc || sqlite3_value_type(argv[i]) != SQLITE_BLOB) return std::nullopt;
        return LongNumberOf(sqlite3_value_blob(argv[i]), sqlite3_value_bytes(argv[i]));
    }
    // A function that works in binary refuses a long number rather than round it.
    double num(int i) const {
        if (longNumber(i)) throw OraError(1426, "numeric overflow");
        return ToNumber(arg(i), nls());
    }
    // A count or position: truncated and held within +-limit, so no conversion overflows.
    long whole(int i, long limit = 1000000000L) const {
        double d = num(i);
        if (std::isnan(d)) throw OraError(1722, "invalid number");
        d = std::trunc(d);
        return d > static_cast<double>(limit) ? limit : d < -static_cast<double>(limit) ? -limit : static_cast<long>(d);
    }
    std::string text(int i) const { return ToText(arg(i), nls()); }
    core::DateTime date(int i) const { return ToDate(arg(i), nls()); }
    bool isText(int i) const { return i < argc && sqlite3_value_type(argv[i]) == SQLITE_TEXT; }
    int type(int i) const { return i < argc ? sqlite3_value_type(argv[i]) : SQLITE_NULL; }
    void result(const Variant& v) const { SetResult(ctx, v); }
    // result(arg(i)) without the trip through a Variant for the values it hands back as they
    // came (an empty text becomes NULL and a blob text, so those still take it).
    void resultArg(int i) const {
        const int t = type(i);
        if (t == SQLITE_INTEGER || t == SQLITE_FLOAT || t == SQLITE_NULL || (t == SQLITE_TEXT && sqlite3_value_bytes(argv[i]) > 0))
            return sqlite3_result_value(ctx, argv[i]);
        result(arg(i));
    }
    // resultArg, but a long number stays one (a Variant would hold it as the nearest REAL).
    void resultChosen(int i) const {
        if (type(i) == SQLITE_BLOB && longNumber(i)) return sqlite3_result_value(ctx, argv[i]);
        resultArg(i);
    }
    // As result(Variant(s)) sets it, without the copy into a Variant.
    void resultText(const std::string& s) const {
        if (s.empty()) return sqlite3_result_null(ctx);
        sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    void resultNull() const { sqlite3_result_null(ctx); }
    void resultDouble(double d) const { sqlite3_result_double(ctx, d); }
    void resultNumber(double d) const {
        if (std::fabs(d) < 9e15 && d == std::floor(d)) sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
        else sqlite3_result_double(ctx, d);
    }
};

template <void (*F)(const Call&)>
void trampoline(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    try {
        F(Call{ctx, argc, argv});
    } catch (const core::DatabaseError& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    } catch (const std::exception& e) {
        std::string msg = OraError(6502, std::string("PL/SQL: numeric or value error: ") + e.what()).message();
        sqlite3_result_error(ctx, msg.c_str(), -1);
    }
}

// ---- UTF-8 characters ----

std::vector<std::size_t> charStarts(const std::string& s) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) out.push_back(i);
    return out;
}

std::string charRange(const std::string& s, const std::vector<std::size_t>& starts, std::size_t from, std::size_t count) {
    if (from >= starts.size() || count == 0) return {};
    std::size_t b = starts[from];
    std::size_t e = from + count >= starts.size() ? s.size() : starts[from + count];
    return s.substr(b, e - b);
}

int compareValues(const Variant& a, const Variant& b, const Nls& nls) {
    if (a.isNumeric() || a.type() == VarType::Date) {
        double x = a.type() == VarType::Date ? a.toDateTime().value : a.toDouble();
        double y = ToNumber(b, nls);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    std::string x = ToText(a, nls), y = ToText(b, nls);
    return x < y ? -1 : x > y ? 1 : 0;
}

bool numberArg(sqlite3_value* v, const Nls& nls, NumberValue& out);
NumberValue textNumber(const std::string& text, const std::string& model, const Nls& nls);
core::DatabaseError yearOutOfRange();
void setNumber(sqlite3_context* ctx, const NumberValue& v);

// ---- the functions ----

// NVL(number, text): Oracle converts the text to a number before it looks at the first.
// Dates are REAL here too, so only an integer first argument is surely a number.
void fnNvl(const Call& c) {
    const int first = c.type(0);
    if (first == SQLITE_INTEGER && c.isText(1)) (void)c.num(1);
    c.resultChosen(first == SQLITE_NULL ? 1 : 0);
}
void fnNvl2(const Call& c) { c.resultArg(c.null(0) ? 2 : 1); }

bool binaryNumber(int type) { return type == SQLITE_INTEGER || type == SQLITE_FLOAT; }

// Oracle compares the expression with each search value in the type of the first search value
// (text that is no number raises ORA-01722) and NULL matches NULL; a text result reads as a
// number when the first result is a number.
void fnDecode(const Call& c) {
    if (c.argc < 3) throw OraError(938, "not enough arguments for function");
    const int expr = c.type(0);
    const bool numeric = !c.null(1) && !c.isText(1);
    auto matches = [&](int i) {
        const int search = c.type(i);
        if (expr == SQLITE_NULL || search == SQLITE_NULL) return expr == SQLITE_NULL && search == SQLITE_NULL;
        // Plain INTEGERs and REALs compare as the doubles ToNumber gives, text with text byte
        // for byte; the rest (long numbers, text as numbers) takes the conversions.
        if (numeric) {
            // Two INTEGERs by their own value: as doubles, those past 2^53 would meet their neighbours.
            if (expr == SQLITE_INTEGER && search == SQLITE_INTEGER) return sqlite3_value_int64(c.argv[0]) == sqlite3_value_int64(c.argv[i]);
            if (binaryNumber(expr) && binaryNumber(search)) return sqlite3_value_double(c.argv[0]) == sqlite3_value_double(c.argv[i]);
            return ToNumber(c.arg(0), c.nls()) == ToNumber(c.arg(i), c.nls());
        }
        if (expr == SQLITE_TEXT && search == SQLITE_TEXT) {
            const unsigned char* a = sqlite3_value_text(c.argv[0]);
            const unsigned char* b = sqlite3_value_text(c.argv[i]);
            const int n = sqlite3_value_bytes(c.argv[0]);
            return n == sqlite3_value_bytes(c.argv[i]) && std::memcmp(a, b, static_cast<std::size_t>(n)) == 0;
        }
        return c.text(0) == c.text(i);
    };
    int chosen = -1, i = 1;
    for (; i + 1 < c.argc; i += 2)
        if (matches(i)) {
            chosen = i + 1;
            break;
        }
    if (chosen < 0 && i < c.argc) chosen = i;
    if (chosen < 0 || c.null(chosen)) return c.resultNull();
    if (c.isText(chosen) && !c.null(2) && !c.isText(2)) return c.resultNumber(ToNumber(c.arg(chosen), c.nls()));
    c.resultChosen(chosen);
}

core::DateTime truncDate(core::DateTime d, std::string fmt) {
    fmt = Upper(fmt);
    auto dp = core::DecodeDate(d);
    auto tp = core::DecodeTime(d);
    if (fmt == "DD" || fmt == "DDD" || fmt == "J") return core::DateOf(d);
    if (fmt == "MM" || fmt == "MON" || fmt == "MONTH" || fmt == "RM") return core::EncodeDate(dp.year, dp.month, 1);
    if (fmt == "YYYY" || fmt == "YYY" || fmt == "YY" || fmt == "Y" || fmt == "YEAR" || fmt == "RRRR" || fmt == "RR" || fmt == "SYYYY")
        return core::EncodeDate(dp.year, 1, 1);
    if (fmt == "Q") return core::EncodeDate(dp.year, (dp.month - 1) / 3 * 3 + 1, 1);
    if (fmt == "HH" || fmt == "HH12" || fmt == "HH24") return core::DateOf(d) + core::EncodeTime(tp.hour, 0, 0).value;
    if (fmt == "MI") return core::DateOf(d) + core::EncodeTime(tp.hour, tp.minute, 0).value;
    if (fmt == "D" || fmt == "DY" || fmt == "DAY") return core::DateOf(d) - (core::DayOfWeek(d) - 1);
    // IW: the Monday of the ISO week; WW and W: the weekday the year and the month began on.
    if (fmt == "IW") return core::DateOf(d) - (core::DayOfWeek(d) + 5) % 7;
    if (fmt == "WW") {
        core::DateTime first = core::EncodeDate(dp.year, 1, 1);
        return core::DateOf(d) - static_cast<int>(core::DateOf(d).value - first.value) % 7;
    }
    if (fmt == "W") {
        core::DateTime first = core::EncodeDate(dp.year, dp.month, 1);
        return core::DateOf(d) - static_cast<int>(core::DateOf(d).value - first.value) % 7;
    }
    throw OraError(1898, "too many precision specifiers");
}

void fnTrunc(const Call& c) {
    if (c.null(0)) return c.resultNull();
    if (c.isText(1)) return c.resultDouble(truncDate(c.date(0), c.text(1)).value);
    int n = c.argc > 1 && !c.null(1) ? static_cast<int>(c.whole(1, 300)) : 0;
    if (c.argc > 1 && c.null(1)) return c.resultNull();
    if (auto d = c.longNumber(0)) {
        Decimal x = *d;
        int drop = x.scale - n;
        if (drop > 38) x = Decimal{};
        else if (drop > 0) {
            __int128 p = 1;
            for (int k = 0; k < drop; ++k) p *= 10;
            x = Decimal{x.mantissa / p, n};  // toward zero
        }
        return setNumber(c.ctx, ToValue(x));
    }
    if (c.argc == 1 && sqlite3_value_type(c.argv[0]) == SQLITE_FLOAT) {
        // A day (dates are REAL) or a number of few digits not within a millionth below the
        // next whole: its decimal has the same whole part, with no need to find the decimal.
        const double v = sqlite3_value_double(c.argv[0]);
        const double whole = std::trunc(v);
        if (std::fabs(v) < 1e9 && std::fabs(v - whole) < 0.999999) return c.resultNumber(whole);
    }
    double v = c.num(0);
    // On the decimal the value stands for (1.15 is not 1.1499999999999999 to Oracle, nor is
    // 1.9999999999 two): its digits past n are dropped.
    if (auto d = DecimalOf(v)) {
        int drop = d->scale - n;
        if (drop <= 0) return c.resultNumber(v);
        __int128 kept = 0;
        if (drop <= 38) {
            __int128 p = 1;
            for (int k = 0; k < drop; ++k) p *= 10;
            kept = d->mantissa / p * p;  // toward zero
        }
        return c.resultNumber(ToValue(Decimal{kept, d->scale}).toDouble());
    }
    double f = std::pow(10.0, n);
    c.resultNumber(std::trunc(v * f) / f);
}

// ROUND(x, n >= 0) of an INTEGER or of a REAL that stands for a decimal of at most 15 digits,
// as the general path below rounds it (on the value's 15 significant digits, half away from
// zero, then the nearest double), without text: true when it set the result.
bool roundShort(const Call& c, int n) {
    const int type = c.type(0);
    if (type == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_value_int64(c.argv[0]);
        // 15 digits at most: nothing to round, the value comes back as it is.
        if (v <= -1000000000000000LL || v >= 1000000000000000LL) return false;
        sqlite3_result_int64(c.ctx, v);
        return true;
    }
    if (type != SQLITE_FLOAT) return false;
    const double v = sqlite3_value_double(c.argv[0]);
    if (!(std::fabs(v) < 1e15)) return false;
    // The fewest places that read back as v (DecimalOf's search); below 10^15 a decimal of
    // at most 15 digits is the value's 15-digit form.
    constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    for (int k = 0; k <= 22; ++k) {
        const double scaled = v * kPow10[k];
        if (std::fabs(scaled) >= 1e15) return false;
        const double m = std::nearbyint(scaled);
        if (m / kPow10[k] != v) continue;
        if (k <= n) {
            c.resultNumber(v);
            return true;
        }
        const Decimal r = RoundDecimal(Decimal{static_cast<std::int64_t>(m), k}, n);
        c.resultNumber(static_cast<double>(static_cast<std::int64_t>(r.mantissa)) / kPow10[n]);
        return true;
    }
    return false;
}

void fnRound(const Call& c) {
    if (c.null(0)) return c.resultNull();
    if (c.isText(1)) {
        core::DateTime d = c.date(0);
        std::string fmt = Upper(c.text(1));
        if (fmt == "DD" || fmt == "DDD" || fmt == "J") return c.resultDouble(std::floor(d.value + 0.5));
        auto dp = core::DecodeDate(d);
        if (fmt == "MM" || fmt == "MON" || fmt == "MONTH")
            return c.resultDouble(dp.day >= 16 ? core::IncMonth(core::EncodeDate(dp.year, dp.month, 1), 1).value
                                               : core::EncodeDate(dp.year, dp.month, 1).value);
        if (fmt == "YYYY" || fmt == "YEAR" || fmt == "YY")
            return c.resultDouble(core::EncodeDate(dp.month >= 7 ? dp.year + 1 : dp.year, 1, 1).value);
        // IW: the nearest Monday; from Thursday noon on, the next one.
        if (fmt == "IW") {
            core::DateTime monday = truncDate(d, "IW");
            return c.resultDouble(d.value - monday.value >= 3.5 ? monday.value + 7 : monday.value);
        }
        return c.resultDouble(truncDate(d, fmt).value);
    }
    if (c.argc > 1 && c.null(1)) return c.resultNull();
    int n = 0;
    if (c.type(1) == SQLITE_INTEGER) n = static_cast<int>(std::clamp<sqlite3_int64>(sqlite3_value_int64(c.argv[1]), -300, 300));
    else if (c.argc > 1) n = static_cast<int>(c.whole(1, 300));
    if (n >= 0 && roundShort(c, n)) return;
    if (auto d = c.longNumber(0)) return setNumber(c.ctx, ToValue(RoundDecimal(*d, n)));
    // A whole number of more than 15 digits is rounded as itself: through a double it would
    // lose the digits past the 15th.
    if (c.type(0) == SQLITE_INTEGER)
        return setNumber(c.ctx, ToValue(RoundDecimal(Decimal{sqlite3_value_int64(c.argv[0]), 0}, n)));
    double v = c.num(0);
    double r = n >= 0 ? core::RoundTo(v, n) : core::RoundTo(v / std::pow(10.0, -n), 0) * std::pow(10.0, -n);
    c.resultNumber(r);
}

void fnToChar(const Call& c) {
    if (c.null(0)) return c.resultNull();
    auto exact = c.longNumber(0);
    if (c.argc < 2 || c.null(1)) {
        if (c.isText(0)) return c.result(c.arg(0));
        if (exact) return c.resultText(DecimalText(*exact, c.nls().decimal));
        return c.resultText(c.text(0));
    }
    std::string model = c.text(1);
    if (exact && IsNumberModel(model)) return c.resultText(FormatNumber(*exact, model, c.nls()));
    if (IsNumberModel(model)) return c.resultText(FormatNumber(c.num(0), model, c.nls()));
    c.resultText(FormatDate(c.date(0), model, c.nls()));
}

// TO_CHAR of an expression the translation knows to be a date, without a model.
void fnDateText(const Call& c) {
    if (c.null(0)) return c.resultNull();
    c.resultText(FormatDate(c.date(0), c.nls().dateFormat, c.nls()));
}

void fnToDate(const Call& c) {
    if (c.null(0)) return c.resultNull();
    int t = sqlite3_value_type(c.argv[0]);
    if (t == SQLITE_FLOAT || t == SQLITE_INTEGER) return c.resultDouble(c.num(0));
    std::string text = c.text(0);
    if (c.argc > 1 && !c.null(1)) return c.resultDouble(ParseDate(text, c.text(1), c.nls()).value);
    c.resultDouble(ToDate(Variant(text), c.nls()).value);
}

// A text as a number by the session's NLS, every digit kept (up to NUMBER's 38; past them, the
// nearest binary value, as before).
NumberValue textNumber(const std::string& text, const std::string& model, const Nls& nls) {
    std::string s = NumberText(text, model, nls);
    bool negative = !s.empty() && s[0] == '-';
    std::string digits = !s.empty() && (s[0] == '-' || s[0] == '+') ? s.substr(1) : s;
    std::optional<Decimal> d;
    try {
        d = DecimalOfLiteral(digits);
    } catch (const core::DatabaseError&) {
    }
    if (!d) {
        double v = std::strtod(s.c_str(), nullptr);
        if (v == std::trunc(v) && std::fabs(v) < 9e15) return NumberValue{true, static_cast<std::int64_t>(v), 0};
        return NumberValue{false, 0, v};
    }
    if (negative) d->mantissa = -d->mantissa;
    return ToValue(*d);
}

// A bind written into a NUMBER or DATE column: text converts by the session's NLS.
void fnAsNumber(const Call& c) {
    if (c.longNumber(0)) return sqlite3_result_value(c.ctx, c.argv[0]);  // already a number, every digit
    if (!c.isText(0)) return c.result(c.arg(0));
    setNumber(c.ctx, textNumber(c.text(0), "", c.nls()));
}
void fnAsDate(const Call& c) {
    if (!c.isText(0)) return c.result(c.arg(0));
    c.resultDouble(c.date(0).value);
}

void fnToNumber(const Call& c) {
    if (c.null(0)) return c.resultNull();
    int t = sqlite3_value_type(c.argv[0]);
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) return c.result(c.arg(0));
    if (c.longNumber(0)) return sqlite3_result_value(c.ctx, c.argv[0]);
    setNumber(c.ctx, textNumber(c.text(0), c.argc > 1 && !c.null(1) ? c.text(1) : "", c.nls()));
}

void fnSubstr(const Call& c) {
    if (c.null(0) || c.null(1) || (c.argc > 2 && c.null(2))) return c.resultNull();
    std::string s = c.text(0);
    auto starts = charStarts(s);
    long n = static_cast<long>(starts.size());
    long pos = c.whole(1);
    if (pos == 0) pos = 1;
    if (pos < 0) pos = n + pos + 1;
    if (pos < 1 || pos > n) return c.resultNull();
    long len = c.argc > 2 ? c.whole(2) : n;
    if (len < 1) return c.resultNull();
    c.resultText(charRange(s, starts, static_cast<std::size_t>(pos - 1), static_cast<std::size_t>(len)));
}

void fnInstr(const Call& c) {
    if (c.null(0) || c.null(1)) return c.resultNull();
    std::string s = c.text(0), sub = c.text(1);
    auto starts = charStarts(s);
    long n = static_cast<long>(starts.size());
    long pos = c.argc > 2 ? c.whole(2) : 1;
    long occ = c.argc > 3 ? c.whole(3) : 1;
    if (occ < 1) throw OraError(1428, "argument '" + std::to_string(occ) + "' is out of range");
    if (pos == 0) return c.resultNumber(0);
    auto charIndex = [&](std::size_t byte) {
        return static_cast<long>(std::lower_bound(starts.begin(), starts.end(), byte) - starts.begin()) + 1;
    };
    if (pos > 0) {
        if (pos > n) return c.resultNumber(0);
        std::size_t at = starts[pos - 1];
        for (;;) {
            auto f = s.find(sub, at);
            if (f == std::string::npos) return c.resultNumber(0);
            if (--occ == 0) return c.resultNumber(charIndex(f));
            at = f + 1;
        }
    }
    long from = n + pos + 1;  // backwards from this character
    if (from < 1) return c.resultNumber(0);
    std::size_t at = starts[from - 1];
    for (;;) {
        auto f = s.rfind(sub, at);
        if (f == std::string::npos) return c.resultNumber(0);
        if (--occ == 0) return c.resultNumber(charIndex(f));
        if (f == 0) return c.resultNumber(0);
        at = f - 1;
    }
}

void pad(const Call& c, bool left) {
    if (c.null(0) || c.null(1)) return c.resultNull();
    std::string s = c.text(0), p = c.argc > 2 ? c.text(2) : " ";
    if (c.argc > 2 && c.null(2)) return c.resultNull();
    // A VARCHAR2 in SQL holds at most 4000: a wider pad is cut there.
    long width = std::min(c.whole(1), 4000L);
    if (width < 1) return c.resultNull();
    auto starts = charStarts(s);
    long n = static_cast<long>(starts.size());
    if (n >= width) return c.resultText(charRange(s, starts, 0, static_cast<std::size_t>(width)));
    auto pstarts = charStarts(p);
    if (pstarts.empty()) return c.resultNull();
    std::string fill;
    for (long k = 0; k < width - n; ++k) fill += charRange(p, pstarts, static_cast<std::size_t>(k) % pstarts.size(), 1);
    c.resultText(left ? fill + s : s + fill);
}
void fnLpad(const Call& c) { pad(c, true); }
void fnRpad(const Call& c) { pad(c, false); }

void trim(const Call& c, bool leading, bool trailing) {
    if (c.null(0) || (c.argc > 1 && c.null(1))) return c.resultNull();
    std::string s = c.text(0), set = c.argc > 1 ? c.text(1) : " ";
    std::size_t b = 0, e = s.size();
    if (leading) while (b < e && set.find(s[b]) != std::string::npos) ++b;
    if (trailing) while (e > b && set.find(s[e - 1]) != std::string::npos) --e;
    c.resultText(s.substr(b, e - b));
}
void fnLtrim(const Call& c) { trim(c, true, false); }
void fnRtrim(const Call& c) { trim(c, false, true); }
void fnTrim(const Call& c) {
    // TRIM(c FROM s) trims one character; a longer set is LTRIM's and RTRIM's.
    if (c.argc > 1 && !c.null(1) && QString::fromStdString(c.text(1)).size() != 1)
        throw OraError(30001, "trim set should have only one character");
    trim(c, true, true);
}

void fnReplace(const Call& c) {
    if (c.null(0)) return c.resultNull();
    std::string s = c.text(0);
    if (c.null(1)) return c.resultText(s);
    std::string from = c.text(1), to = c.argc > 2 && !c.null(2) ? c.text(2) : "";
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        if (s.compare(i, from.size(), from) == 0) { out += to; i += from.size(); }
        else out += s[i++];
    }
    c.resultText(out);
}

void fnUpper(const Call& c) {
    if (c.null(0)) return c.resultNull();
    c.resultText(QString::fromStdString(c.text(0)).toUpper().toStdString());
}
void fnLower(const Call& c) {
    if (c.null(0)) return c.resultNull();
    c.resultText(QString::fromStdString(c.text(0)).toLower().toStdString());
}
void fnInitcap(const Call& c) {
    if (c.null(0)) return c.resultNull();
    QString s = QString::fromStdString(c.text(0)).toLower();
    bool start = true;
    for (auto& ch : s) {
        if (ch.isLetterOrNumber()) { if (start) ch = ch.toUpper(); start = false; }
        else start = true;
    }
    c.resultText(s.toStdString());
}

void fnLength(const Call& c) {
    if (c.null(0)) return c.resultNull();
    c.resultNumber(static_cast<double>(charStarts(c.text(0)).size()));
}

core::DateTime addMonths(core::DateTime d, int months) {
    auto dp = core::DecodeDate(d);
    long target = dp.year + (dp.month - 1 + static_cast<long>(months)) / 12;
    if (target < 1 || target > 9999) throw yearOutOfRange();
    core::DateTime time = core::TimeOf(d);
    core::DateTime r = core::IncMonth(core::DateOf(d), months);
    // The last day of a month moves to the last day of the target month.
    if (dp.day == core::DaysInMonth(dp.year, dp.month)) {
        auto rp = core::DecodeDate(r);
        r = core::EncodeDate(rp.year, rp.month, core::DaysInMonth(rp.year, rp.month));
    }
    return r + time.value;
}

void fnAddMonths(const Call& c) {
    if (c.null(0) || c.null(1)) return c.resultNull();
    c.resultDouble(addMonths(c.date(0), static_cast<int>(c.whole(1, 120000))).value);
}

void fnLastDay(const Call& c) {
    if (c.null(0)) return c.resultNull();
    core::DateTime d = c.date(0);
    auto dp = core::DecodeDate(d);
    c.resultDouble(core::EncodeDate(dp.year, dp.month, core::DaysInMonth(dp.year, dp.month)).value + core::TimeOf(d).value);
}

void fnMonthsBetween(const Call& c) {
    if (c.null(0) || c.null(1)) return c.resultNull();
    core::DateTime a = c.date(0), b = c.date(1);
    auto da = core::DecodeDate(a), db = core::DecodeDate(b);
    double months = (da.year - db.year) * 12.0 + (da.month - db.month);
    bool lastA = da.day == core::DaysInMonth(da.year, da.month), lastB = db.day == core::DaysInMonth(db.year, db.month);
    if (da.day == db.day || (lastA && lastB)) return c.resultNumber(months);
    double frac = (da.day - db.day + (core::TimeOf(a).value - core::TimeOf(b).value)) / 31.0;
    c.resultDouble(months + frac);
}

// GREATEST and LEAST compare and answer in the type of their first argument.
void extreme(const Call& c, int sign) {
    if (c.argc < 1) throw OraError(938, "not enough arguments for function");
    for (int i = 0; i < c.argc; ++i)
        if (c.null(i)) return c.resultNull();
    if (c.isText(0)) {
        std::string best = c.text(0);
        for (int i = 1; i < c.argc; ++i) {
            std::string v = c.text(i);
            if ((v > best && sign > 0) || (v < best && sign < 0)) best = v;
        }
        return c.resultText(best);
    }
    // Exact decimals, long numbers too.
    int best = 0;
    NumberValue value;
    numberArg(c.argv[0], c.nls(), value);
    for (int i = 1; i < c.argc; ++i) {
        NumberValue v;
        numberArg(c.argv[i], c.nls(), v);
        if (Compare(v, value) * sign > 0) {
            best = i;
            value = v;
        }
    }
    if (c.isText(best)) return setNumber(c.ctx, value);
    sqlite3_result_value(c.ctx, c.argv[best]);
}
void fnGreatest(const Call& c) { extreme(c, 1); }
void fnLeast(const Call& c) { extreme(c, -1); }

void fnSysContext(const Call& c) {
    std::string ns = Upper(c.text(0)), param = Upper(c.text(1));
    const Session& s = c.session();
    if (ns != "USERENV") {
        auto it = s.attributes.find(ns + "." + param);
        return it == s.attributes.end() ? c.resultNull() : c.result(it->second);
    }
    if (param == "SESSION_USER" || param == "CURRENT_USER" || param == "CURRENT_SCHEMA" || param == "OS_USER" ||
        param == "PROXY_USER" || param == "AUTHENTICATED_IDENTITY")
        return c.resultText(s.user);
    if (param == "SESSION_USERID" || param == "CURRENT_USERID") return c.resultNumber(static_cast<double>(s.uid));
    if (param == "IP_ADDRESS") return c.resultText("127.0.0.1");
    if (param == "HOST" || param == "TERMINAL" || param == "SERVER_HOST") return c.resultText("localhost");
    if (param == "DB_NAME" || param == "INSTANCE_NAME") return c.resultText("ORVEK");
    if (param == "LANGUAGE") return c.resultText(s.nls.language + "_" + s.nls.territory + ".AL32UTF8");
    if (param == "LANG") return c.resultText(s.nls.language.find("PORTUGUESE") != std::string::npos ? "PTB" : "US");
    if (param == "NLS_DATE_FORMAT") return c.resultText(s.nls.dateFormat);
    if (param == "NLS_CURRENCY") return c.resultText(s.nls.currency);
    if (param == "NLS_TERRITORY") return c.resultText(s.nls.territory);
    if (param == "SID" || param == "SESSIONID") return c.resultNumber(static_cast<double>(s.uid) + 1);
    if (param == "MODULE" || param == "ACTION" || param == "CLIENT_INFO" || param == "CLIENT_IDENTIFIER") {
        auto it = s.attributes.find("USERENV." + param);
        return it == s.attributes.end() ? c.resultNull() : c.result(it->second);
    }
    throw OraError(2003, "invalid USERENV parameter");
}

NumberValue numberOf(const Call& c, int i) {
    NumberValue v;
    if (!numberArg(c.argv[i], c.nls(), v)) throw OraError(1722, "invalid number");
    return v;
}

std::optional<Decimal> exactOf(const NumberValue& v) {
    if (v.isLong) return v.exact;
    if (v.isInteger) return Decimal{v.integer, 0};
    return DecimalOf(v.real);
}

// `d` scaled up to `scale` places, empty when that needs more than 38 digits.
std::optional<__int128> scaledTo(const Decimal& d, int scale) {
    constexpr __int128 kLimit = static_cast<__int128>(1000000000000000000LL) * 100000000000000000LL * 10;  // 10^36
    __int128 m = d.mantissa;
    for (int s = d.scale; s < scale; ++s) {
        if (m >= kLimit || m <= -kLimit) return std::nullopt;
        m *= 10;
    }
    return m;
}

NumberValue wholeOf(const NumberValue& v, double (*round)(double)) {
    // A long quotient to a whole number in decimal: through a double it loses its digits.
    if (v.isLong && v.exact.scale > 0) {
        __int128 p = 1;
        for (int k = 0; k < v.exact.scale && k < 38; ++k) p *= 10;
        __int128 q = v.exact.mantissa / p, r = v.exact.mantissa % p;
        if (round != static_cast<double (*)(double)>(std::trunc) && r != 0) {
            __int128 twice = (r < 0 ? -r : r) * 2;
            if (twice > p || (twice == p && q % 2 != 0)) q += v.exact.mantissa < 0 ? -1 : 1;
        }
        return ToValue(Decimal{q, 0});
    }
    if (v.isLong) return v;
    double r = round(v.toDouble());
    if (std::fabs(r) < 9e18) return NumberValue{true, static_cast<std::int64_t>(r), 0};
    return NumberValue{false, 0, r};
}

// MOD: a - b * TRUNC(a / b), in decimal (MOD(0.3, 0.1) is 0); MOD(a, 0) is a.
void fnMod(const Call& c) {
    if (c.null(0) || c.null(1)) return c.resultNull();
    NumberValue a = numberOf(c, 0), b = numberOf(c, 1);
    if (b.toDouble() == 0) return setNumber(c.ctx, a);
    // Exactly, as a remainder of the two at one scale (the sign is the dividend's, as Oracle's).
    auto da = exactOf(a), db = exactOf(b);
    if (da && db) {
        int scale = std::max(da->scale, db->scale);
        auto ma = scaledTo(*da, scale), mb = scaledTo(*db, scale);
        if (ma && mb && *mb != 0) return setNumber(c.ctx, ToValue(Decimal{*ma % *mb, scale}));
    }
    NumberValue q = wholeOf(Arith(ArithOp::Div, a, b), std::trunc);
    setNumber(c.ctx, Arith(ArithOp::Sub, a, Arith(ArithOp::Mul, b, q)));
}

// REMAINDER: a - b * N with N the integer nearest a / b, the even one on a tie.
void fnRemainder(const Call& c) {
    if (c.null(0) || c.null(1)) return c.resultNull();
    NumberValue a = numberOf(c, 0), b = numberOf(c, 1);
    if (b.toDouble() == 0) throw OraError(1476, "divisor is equal to zero");
    NumberValue q = wholeOf(Arith(ArithOp::Div, a, b), std::nearbyint);
    setNumber(c.ctx, Arith(ArithOp::Sub, a, Arith(ArithOp::Mul, b, q)));
}

// TRANSLATE(s, from, to): each character of `from` becomes the one at its place in `to`, or
// goes when `to` is shorter.
void fnTranslate(const Call& c) {
    if (c.null(0) || c.null(1) || c.null(2)) return c.resultNull();
    std::string s = c.text(0), from = c.text(1), to = c.text(2);
    auto fs = charStarts(from), ts = charStarts(to), ss = charStarts(s);
    std::string out;
    for (std::size_t i = 0; i < ss.size(); ++i) {
        std::string ch = charRange(s, ss, i, 1);
        std::size_t at = fs.size();
        for (std::size_t k = 0; k < fs.size(); ++k)
            if (charRange(from, fs, k, 1) == ch) {
                at = k;
                break;
            }
        if (at == fs.size()) out += ch;
        else if (at < ts.size()) out += charRange(to, ts, at, 1);
    }
    c.resultText(out);
}
void fnAbs(const Call& c) { c.null(0) ? c.resultNull() : c.resultNumber(std::fabs(c.num(0))); }
void fnCeil(const Call& c) { c.null(0) ? c.resultNull() : c.resultNumber(std::ceil(c.num(0))); }
void fnFloor(const Call& c) { c.null(0) ? c.resultNull() : c.resultNumber(std::floor(c.num(0))); }
void fnSign(const Call& c) { c.null(0) ? c.resultNull() : c.resultNumber(c.num(0) > 0 ? 1 : c.num(0) < 0 ? -1 : 0); }
void fnPower(const Call& c) { c.null(0) || c.null(1) ? c.resultNull() : c.resultNumber(std::pow(c.num(0), c.num(1))); }
void fnChr(const Call& c) {
    if (c.null(0)) return c.resultNull();
    QString s(QChar(static_cast<char16_t>(c.whole(0, 0xFFFF))));
    c.resultText(s.toStdString());
}
void fnAscii(const Call& c) {
    if (c.null(0)) return c.resultNull();
    QString s = QString::fromStdString(c.text(0));
    c.resultNumber(s.isEmpty() ? 0 : s.at(0).unicode());
}

void fnConcat(const Call& c) {
    std::string out;
    for (int i = 0; i < c.argc; ++i) {
        const int type = c.type(i);
        if (type == SQLITE_NULL) continue;
        // Text joins as its bytes, a long number with every digit (as TO_CHAR writes it), the
        // rest as ToText writes it.
        if (type == SQLITE_TEXT) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(c.argv[i]));
            out.append(text, static_cast<std::size_t>(sqlite3_value_bytes(c.argv[i])));
        } else if (auto exact = c.longNumber(i)) {
            out += DecimalText(*exact, c.nls().decimal);
        } else {
            out += c.text(i);
        }
    }
    c.resultText(out);
}

// NEXT_DAY(d, day): the first such weekday after d, the day named in the session's language
// (full or abbreviated), the time of day kept.
void fnNextDay(const Call& c) {
    if (c.null(0) || c.null(1)) return c.resultNull();
    core::DateTime d = c.date(0);
    QString wanted = QString::fromStdString(c.text(1)).trimmed().toUpper();
    // The full name or the abbreviation; what follows the abbreviation is ignored.
    for (int k = 1; k <= 7; ++k) {
        core::DateTime candidate(d.value + k);
        QString full = QString::fromStdString(FormatDate(candidate, "FMDAY", c.nls())).trimmed().toUpper();
        QString abbreviation = QString::fromStdString(FormatDate(candidate, "DY", c.nls())).trimmed().toUpper();
        if (wanted == full || (!abbreviation.isEmpty() && wanted.startsWith(abbreviation))) return c.resultDouble(candidate.value);
    }
    throw OraError(1846, "not a valid day of the week");
}

// ---- regular expressions (POSIX classes, Perl's shorthands, as Oracle reads them) ----

QRegularExpression regexOf(const Call& c, int pattern, int matchParam) {
    QRegularExpression::PatternOptions o = QRegularExpression::UseUnicodePropertiesOption;
    if (matchParam < c.argc && !c.null(matchParam))
        for (char m : c.text(matchParam)) {
            if (m == 'i') o |= QRegularExpression::CaseInsensitiveOption;
            else if (m == 'c') o &= ~QRegularExpression::CaseInsensitiveOption;
            else if (m == 'n') o |= QRegularExpression::DotMatchesEverythingOption;
            else if (m == 'm') o |= QRegularExpression::MultilineOption;
            else if (m == 'x') o |= QRegularExpression::ExtendedPatternSyntaxOption;
            else throw OraError(1760, "illegal argument for function");
        }
    QRegularExpression re(QString::fromStdString(c.text(pattern)), o);
    if (!re.isValid()) throw OraError(12726, "unmatched bracket in regular expression");
    return re;
}

void argsBetween(const Call& c, int least, int most) {
    if (c.argc < least) throw OraError(938, "not enough arguments for function");
    if (c.argc > most) throw OraError(939, "too many arguments for function");
}

long positive(const Call& c, int i, long fallback) {
    if (i >= c.argc) return fallback;
    long v = c.whole(i);
    if (v < 1) throw OraError(1428, "argument '" + std::to_string(v) + "' is out of range");
    return v;
}

// The occurrence-th match at or after position (1-based characters); invalid when none.
QRegularExpressionMatch nthMatch(const QRegularExpression& re, const QString& s, long position, long occurrence) {
    qsizetype at = static_cast<qsizetype>(position - 1);
    QRegularExpressionMatch m;
    if (at > s.size()) return m;
    auto it = re.globalMatch(s, at);
    for (long k = 0; it.hasNext();) {
        m = it.next();
        if (++k == occurrence) return m;
    }
    return QRegularExpressionMatch();
}

void fnRegexpLike(const Call& c) {
    if (c.null(0) || c.null(1)) return c.resultNull();
    c.resultNumber(regexOf(c, 1, 2).match(QString::fromStdString(c.text(0))).hasMatch() ? 1 : 0);
}

void fnRegexpSubstr(const Call& c) {
    argsBetween(c, 2, 6);
    if (c.null(0) || c.null(1)) return c.resultNull();
    QRegularExpression re = regexOf(c, 1, 4);
    long sub = c.argc > 5 ? c.whole(5) : 0;
    if (sub < 0 || sub > 9) throw OraError(1428, "argument '" + std::to_string(sub) + "' is out of range");
    auto m = nthMatch(re, QString::fromStdString(c.text(0)), positive(c, 2, 1), positive(c, 3, 1));
    if (!m.hasMatch() || sub > m.lastCapturedIndex()) return c.resultNull();
    c.resultText(m.captured(static_cast<int>(sub)).toStdString());
}

void fnRegexpInstr(const Call& c) {
    argsBetween(c, 2, 7);
    if (c.null(0) || c.null(1)) return c.resultNull();
    QRegularExpression re = regexOf(c, 1, 5);
    long after = c.argc > 4 ? c.whole(4) : 0;
    long sub = c.argc > 6 ? c.whole(6) : 0;
    if (after < 0 || sub < 0 || sub > 9) throw OraError(1428, "argument is out of range");
    auto m = nthMatch(re, QString::fromStdString(c.text(0)), positive(c, 2, 1), positive(c, 3, 1));
    if (!m.hasMatch() || sub > m.lastCapturedIndex() || m.capturedStart(static_cast<int>(sub)) < 0) return c.resultNumber(0);
    int i = static_cast<int>(sub);
    c.resultNumber(static_cast<double>((after ? m.capturedEnd(i) : m.capturedStart(i)) + 1));
}

void fnRegexpReplace(const Call& c) {
    argsBetween(c, 2, 6);
    if (c.null(0)) return c.resultNull();
    if (c.null(1)) return c.result(c.arg(0));
    QRegularExpression re = regexOf(c, 1, 5);
    QString s = QString::fromStdString(c.text(0));
    QString with = c.argc > 2 && !c.null(2) ? QString::fromStdString(c.text(2)) : QString();
    long position = positive(c, 3, 1);
    long occurrence = c.argc > 4 ? c.whole(4) : 0;  // 0: every one
    if (occurrence < 0) throw OraError(1428, "argument '" + std::to_string(occurrence) + "' is out of range");
    QString out = s.left(static_cast<qsizetype>(std::min<long>(position - 1, static_cast<long>(s.size()))));
    qsizetype copied = out.size();
    long k = 0;
    auto it = re.globalMatch(s, copied);
    while (it.hasNext()) {
        auto m = it.next();
        if (occurrence && ++k != occurrence) continue;
        out += s.mid(copied, m.capturedStart() - copied);
        for (qsizetype j = 0; j < with.size(); ++j) {  // \1 .. \9 name a subexpression
            if (with[j] == '\\' && j + 1 < with.size() && with[j + 1].isDigit()) {
                out += m.captured(with[j + 1].digitValue());
                ++j;
            } else {
                out += with[j];
            }
        }
        copied = m.capturedEnd();
        if (occurrence) break;
    }
    out += s.mid(copied);
    c.resultText(out.toStdString());
}

void fnRegexpCount(const Call& c) {
    argsBetween(c, 2, 4);
    if (c.null(0) || c.null(1)) return c.resultNull();
    QRegularExpression re = regexOf(c, 1, 3);
    QString s = QString::fromStdString(c.text(0));
    long position = positive(c, 2, 1);
    if (position - 1 > s.size()) return c.resultNumber(0);
    long n = 0;
    for (auto it = re.globalMatch(s, static_cast<qsizetype>(position - 1)); it.hasNext(); it.next()) ++n;
    c.resultNumber(static_cast<double>(n));
}

void fnSysdate(const Call& c) { c.resultDouble(c.session().sysdate().value); }
void fnUser(const Call& c) { c.resultText(c.session().user); }
void fnUid(const Call& c) { c.resultNumber(static_cast<double>(c.session().uid)); }

// ---- sequences ----

// A sequence named without its schema is looked up in every schema; one match is required.
std::string resolveSequence(sqlite3* db, const std::string& name) {
    sqlite3_stmt* st = nullptr;
    const char* sql = "SELECT NAME FROM ORA_SEQUENCE WHERE NAME = ?1 OR NAME LIKE '%!_!_' || ?1 ESCAPE '!'";
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) throw OraError(2289, "sequence does not exist");
    sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    std::vector<std::string> found;
    while (sqlite3_step(st) == SQLITE_ROW) found.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    if (std::find(found.begin(), found.end(), name) != found.end()) return name;
    if (found.size() != 1) throw OraError(2289, "sequence does not exist (" + OracleName(name) + ")");
    return found[0];
}

// The definition of a sequence and its last value in ORA_SEQUENCE.
SequenceDef readSequence(sqlite3* db, const std::string& name) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT * FROM ORA_SEQUENCE WHERE NAME = ?1", -1, &st, nullptr);
    if (rc != SQLITE_OK) throw SqliteError(db, rc, "SELECT");
    sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    SequenceDef def;
    if (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0, n = sqlite3_column_count(st); i < n; ++i) {
            std::string column = sqlite3_column_name(st, i);
            bool null = sqlite3_column_type(st, i) == SQLITE_NULL;
            std::int64_t v = sqlite3_column_int64(st, i);
            if (column == "LAST_VALUE") def.lastValue = v;
            else if (column == "INCREMENT_BY") def.increment = v;
            else if (column == "MIN_VALUE" && !null) def.minValue = v;
            else if (column == "MAX_VALUE" && !null) def.maxValue = v;
            else if (column == "CYCLE_FLAG") def.cycle = v != 0;
        }
    }
    sqlite3_finalize(st);
    return def;
}

void fnNextval(const Call& c) {
    sqlite3* db = sqlite3_context_db_handle(c.ctx);
    std::string name = resolveSequence(db, c.text(0));
    SequenceDef def = readSequence(db, name);
    std::int64_t v;
    if (auto& store = c.session().sequences) {
        // Drawn outside the caller's transaction: a rollback does not give the number back.
        v = store->next(name, def);
    } else {
        v = NextSequenceValue(name, def.lastValue, def);
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, "UPDATE ORA_SEQUENCE SET LAST_VALUE = ?2 WHERE NAME = ?1", -1, &st, nullptr);
        if (rc != SQLITE_OK) throw SqliteError(db, rc, "UPDATE");
        sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 2, v);
        rc = sqlite3_step(st);
        if (rc != SQLITE_DONE) {
            auto err = SqliteError(db, rc, "UPDATE");
            sqlite3_finalize(st);
            throw err;
        }
        sqlite3_finalize(st);
    }
    c.session().currval[name] = v;
    sqlite3_result_int64(c.ctx, v);
}

void fnCurrval(const Call& c) {
    std::string name = resolveSequence(sqlite3_context_db_handle(c.ctx), c.text(0));
    auto& cv = c.session().currval;
    auto it = cv.find(name);
    if (it == cv.end()) throw OraError(8002, "sequence " + OracleName(name) + ".CURRVAL is not yet defined in this session");
    sqlite3_result_int64(c.ctx, it->second);
}

// ---- LISTAGG(value, separator, key, descending) ----

struct ListAgg {
    std::vector<std::pair<Variant, std::string>>* items;
    std::string* separator;
};

void listaggStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    auto* agg = static_cast<ListAgg*>(sqlite3_aggregate_context(ctx, sizeof(ListAgg)));
    if (!agg) return;
    if (!agg->items) {
        agg->items = new std::vector<std::pair<Variant, std::string>>();
        agg->separator = new std::string(sqlite3_value_type(argv[1]) == SQLITE_NULL ? "" : reinterpret_cast<const char*>(sqlite3_value_text(argv[1])));
        if (argc > 3 && sqlite3_value_int(argv[3])) agg->separator->insert(0, "\x01");  // marks descending
    }
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL) return;
    // A number joins as Oracle writes it: the session's decimal character, every digit.
    std::string text;
    const Nls& nls = static_cast<Session*>(sqlite3_user_data(ctx))->nls;
    if (type == SQLITE_TEXT) text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    else if (auto exact = type == SQLITE_BLOB ? LongNumberOf(sqlite3_value_blob(argv[0]), sqlite3_value_bytes(argv[0])) : std::nullopt)
        text = DecimalText(*exact, nls.decimal);
    else text = ToText(FromSqlite(argv[0]), nls);
    agg->items->emplace_back(FromSqlite(argv[2]), std::move(text));
}

void listaggFinal(sqlite3_context* ctx) {
    auto* agg = static_cast<ListAgg*>(sqlite3_aggregate_context(ctx, 0));
    if (!agg || !agg->items) return sqlite3_result_null(ctx);
    bool desc = !agg->separator->empty() && (*agg->separator)[0] == '\x01';
    std::string sep = desc ? agg->separator->substr(1) : *agg->separator;
    Nls nls;
    std::stable_sort(agg->items->begin(), agg->items->end(), [&](const auto& a, const auto& b) {
        if (a.first.isNull() != b.first.isNull()) return desc ? a.first.isNull() : b.first.isNull();
        if (a.first.isNull()) return false;
        int cmp = compareValues(a.first, b.first, nls);
        return desc ? cmp > 0 : cmp < 0;
    });
    std::string out;
    for (std::size_t i = 0; i < agg->items->size(); ++i) out += (i ? sep : "") + (*agg->items)[i].second;
    delete agg->items;
    delete agg->separator;
    if (out.empty()) return sqlite3_result_null(ctx);
    sqlite3_result_text(ctx, out.c_str(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

// ---- NUMBER arithmetic: a + b, a - b, a * b, a / b, SUM and AVG in exact decimals ----

// An operand as a number: text converts by the session's NLS (ORA-01722 when it is not one).
bool numberArg(sqlite3_value* v, const Nls& nls, NumberValue& out) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return false;
    case SQLITE_INTEGER: out = NumberValue{true, sqlite3_value_int64(v), 0}; return true;
    case SQLITE_FLOAT: out = NumberValue{false, 0, sqlite3_value_double(v)}; return true;
    case SQLITE_BLOB:
        if (auto d = LongNumberOf(sqlite3_value_blob(v), sqlite3_value_bytes(v))) {
            out = NumberValue{};
            out.isLong = true;
            out.exact = *d;
            return true;
        }
        [[fallthrough]];
    default: out = textNumber(FromSqlite(v).toString(), "", nls); return true;
    }
}

void setNumber(sqlite3_context* ctx, const NumberValue& v) {
    if (v.isInteger) sqlite3_result_int64(ctx, v.integer);
    else if (v.isLong) {
        std::string bytes = LongNumberBytes(v.exact);
        sqlite3_result_blob(ctx, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    } else sqlite3_result_double(ctx, v.real);
}

// ORA_EXTRACT(field, d): EXTRACT(field FROM d) of a date.
void fnExtract(const Call& c) {
    if (c.null(1)) return c.resultNull();
    const std::string field = c.text(0);
    const core::DateTime d = c.date(1);
    const auto dp = core::DecodeDate(d);
    const auto tp = core::DecodeTime(d);
    if (field == "YEAR") return c.resultNumber(dp.year);
    if (field == "MONTH") return c.resultNumber(dp.month);
    if (field == "DAY") return c.resultNumber(dp.day);
    if (field == "HOUR") return c.resultNumber(tp.hour);
    if (field == "MINUTE") return c.resultNumber(tp.minute);
    c.resultNumber(tp.second);
}

// ORA_KEY(v, up): v as a number for a plain comparison with a column that holds no long
// number; a long one becomes its neighbour that such a column can hold (see KeyNeighbour).
void fnKey(const Call& c) {
    NumberValue v;
    if (!numberArg(c.argv[0], c.nls(), v)) return c.resultNull();
    if (v.isLong) v = KeyNeighbour(v.exact, c.whole(1) != 0);
    setNumber(c.ctx, v);
}

// ORA_CMP(a, b): -1, 0 or 1 for two numbers, exactly whatever form each has (a long number
// against an INTEGER or REAL, which SQLite would order by type); NULL when either is.
void compareNumbers(sqlite3_context* ctx, int, sqlite3_value** argv) {
    try {
        const Nls& nls = static_cast<Session*>(sqlite3_user_data(ctx))->nls;
        NumberValue a, b;
        if (!numberArg(argv[0], nls, a) || !numberArg(argv[1], nls, b)) return sqlite3_result_null(ctx);
        sqlite3_result_int(ctx, Compare(a, b));
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// ORA_BLANKS(text, n, characters): a CHAR padded with blanks to n bytes (or characters), for a
// blank-padded comparison with a longer CHAR; NULL stays NULL.
void padBlanks(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int bytes = sqlite3_value_bytes(argv[0]);
    const sqlite3_int64 size = sqlite3_value_int64(argv[1]);
    sqlite3_int64 length = bytes;
    if (sqlite3_value_int64(argv[2]) != 0) {
        length = 0;
        for (int i = 0; i < bytes; ++i) length += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    }
    if (length >= size || size > 4000) return sqlite3_result_value(ctx, argv[0]);
    std::string out(text, static_cast<std::size_t>(bytes));
    out.append(static_cast<std::size_t>(size - length), ' ');
    sqlite3_result_text(ctx, out.c_str(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

template <ArithOp Op>
void arith(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    try {
        const Nls& nls = static_cast<Session*>(sqlite3_user_data(ctx))->nls;
        // A chain of one operator (a + b + c) comes as one call, folded left to right as the
        // nested form would be: SQLite's parser cannot take fifty nested calls.
        NumberValue a, b;
        if (!numberArg(argv[0], nls, a)) return sqlite3_result_null(ctx);
        for (int i = 1; i < argc; ++i) {
            if (!numberArg(argv[i], nls, b)) return sqlite3_result_null(ctx);
            a = Arith(Op, a, b);
        }
        setNumber(ctx, a);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// ORA_STORE(value, kind, size, scale, column): a value written into a column of that declared
// type, as Oracle stores it (kinds as the translation gives them: N, V, C, D; K and U for a
// table's row id key written by an INSERT or an UPDATE, a number that is never NULL).
void store(sqlite3_context* ctx, int, sqlite3_value** argv) {
    try {
        const char* kind = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
            if (!kind || (kind[0] != 'K' && kind[0] != 'U')) return sqlite3_result_null(ctx);
            const std::string column = "(" + std::string(reinterpret_cast<const char*>(sqlite3_value_text(argv[4]))) + ")";
            if (kind[0] == 'U') throw OraError(1407, "cannot update " + column + " to NULL");
            throw OraError(1400, "cannot insert NULL into " + column);
        }
        const Nls& nls = static_cast<Session*>(sqlite3_user_data(ctx))->nls;
        long size = static_cast<long>(sqlite3_value_int64(argv[2]));
        long scale = static_cast<long>(sqlite3_value_int64(argv[3]));
        switch (kind ? kind[0] : 0) {
        case 'K':
        case 'U':
        case 'N': {
            NumberValue v;
            numberArg(argv[0], nls, v);
            if (size > 0) v = StoreNumber(v, static_cast<int>(size), static_cast<int>(scale));
            return setNumber(ctx, v);
        }
        case 'V':
        case 'C': {
            std::string text;
            if (sqlite3_value_type(argv[0]) == SQLITE_BLOB) {
                auto d = LongNumberOf(sqlite3_value_blob(argv[0]), sqlite3_value_bytes(argv[0]));
                if (!d) return sqlite3_result_value(ctx, argv[0]);
                text = DecimalText(*d, nls.decimal);
            } else {
                text = ToText(FromSqlite(argv[0]), nls);
            }
            long length = scale ? static_cast<long>(charStarts(text).size()) : static_cast<long>(text.size());
            if (length > size) {
                std::string column = reinterpret_cast<const char*>(sqlite3_value_text(argv[4]));
                throw OraError(12899, "value too large for column " + column + " (actual: " + std::to_string(length) +
                                          ", maximum: " + std::to_string(size) + ")");
            }
            // CHAR is blank-padded to its length.
            if (kind[0] == 'C') text.append(static_cast<std::size_t>(size - length), ' ');
            return sqlite3_result_text(ctx, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        }
        case 'D':
            if (sqlite3_value_type(argv[0]) == SQLITE_TEXT || sqlite3_value_type(argv[0]) == SQLITE_FLOAT ||
                sqlite3_value_type(argv[0]) == SQLITE_INTEGER)
                return sqlite3_result_double(ctx, ToDate(FromSqlite(argv[0]), nls).value);
            return sqlite3_result_value(ctx, argv[0]);
        default: return sqlite3_result_value(ctx, argv[0]);
        }
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// ORA_ROWNUM(id, op, value, conditions): true when a row that passed the block's other
// conditions takes the next ROWNUM and that number satisfies "ROWNUM op value"; a row that
// fails takes no number. The count lives in the statement's auxiliary data of `id`, which
// SQLite keeps for one run of the statement.
void rownum(sqlite3_context* ctx, int, sqlite3_value** argv) {
    try {
        auto* count = static_cast<std::int64_t*>(sqlite3_get_auxdata(ctx, 0));
        if (!count) {
            sqlite3_set_auxdata(ctx, 0, new std::int64_t(0), [](void* p) { delete static_cast<std::int64_t*>(p); });
            count = static_cast<std::int64_t*>(sqlite3_get_auxdata(ctx, 0));
            if (!count) return sqlite3_result_error_nomem(ctx);
        }
        if (sqlite3_value_type(argv[3]) == SQLITE_NULL || sqlite3_value_double(argv[3]) == 0) return sqlite3_result_int(ctx, 0);
        if (sqlite3_value_type(argv[2]) == SQLITE_NULL) return sqlite3_result_int(ctx, 0);
        NumberValue v;
        numberArg(argv[2], static_cast<Session*>(sqlite3_user_data(ctx))->nls, v);
        double limit = v.toDouble(), candidate = static_cast<double>(*count + 1);
        std::string op = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
        bool pass = op == "=" ? candidate == limit : op == "<" ? candidate < limit : op == "<=" ? candidate <= limit
                  : op == ">" ? candidate > limit : op == ">=" ? candidate >= limit : candidate != limit;
        if (pass) ++*count;
        sqlite3_result_int(ctx, pass ? 1 : 0);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// SQLite aligns an aggregate's memory to 8 bytes, a 128-bit mantissa wants 16: the running
// sum is copied in and out.
struct SumState {
    bool started;
    unsigned char storage[sizeof(DecimalSum)];
    DecimalSum load() const {
        DecimalSum d;
        if (started) std::memcpy(static_cast<void*>(&d), storage, sizeof d);
        return d;
    }
    void store(const DecimalSum& d) {
        std::memcpy(storage, static_cast<const void*>(&d), sizeof d);
        started = true;
    }
};

template <bool Remove>
void sumStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    try {
        NumberValue v;
        if (!numberArg(argv[0], static_cast<Session*>(sqlite3_user_data(ctx))->nls, v)) return;
        auto* s = static_cast<SumState*>(sqlite3_aggregate_context(ctx, sizeof(SumState)));
        if (!s) return sqlite3_result_error_nomem(ctx);
        DecimalSum sum = s->load();
        if (Remove) sum.remove(v);
        else sum.add(v);
        s->store(sum);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

template <bool Average>
void sumValue(sqlite3_context* ctx) {
    try {
        auto* s = static_cast<SumState*>(sqlite3_aggregate_context(ctx, 0));
        if (!s || !s->started) return sqlite3_result_null(ctx);
        DecimalSum sum = s->load();
        if (sum.count() == 0) return sqlite3_result_null(ctx);
        setNumber(ctx, Average ? sum.average() : sum.total());
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// ORA_ONE_ROW(v): the value of a scalar subquery's only row, NULL without rows, ORA-01427
// when it has more (SQLite would hand out the first).
struct OneRowState {
    sqlite3_value* value;
    std::int64_t rows;
};

void oneRowStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* s = static_cast<OneRowState*>(sqlite3_aggregate_context(ctx, sizeof(OneRowState)));
    if (!s) return sqlite3_result_error_nomem(ctx);
    if (++s->rows > 1) {
        std::string msg = OraError(1427, "single-row subquery returns more than one row").message();
        return sqlite3_result_error(ctx, msg.c_str(), -1);
    }
    s->value = sqlite3_value_dup(argv[0]);
    if (!s->value) sqlite3_result_error_nomem(ctx);
}

void oneRowFinal(sqlite3_context* ctx) {
    auto* s = static_cast<OneRowState*>(sqlite3_aggregate_context(ctx, 0));
    if (!s || !s->value) return sqlite3_result_null(ctx);
    if (s->rows == 1) sqlite3_result_value(ctx, s->value);
    else sqlite3_result_error(ctx, OraError(1427, "single-row subquery returns more than one row").message().c_str(), -1);
    sqlite3_value_free(s->value);
    s->value = nullptr;
}

struct Builtin {
    const char* name;
    int args;  // -1: any number
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
    bool deterministic;
};

const Builtin kBuiltins[] = {
    {"NVL", 2, trampoline<fnNvl>, true},
    {"NVL2", 3, trampoline<fnNvl2>, true},
    {"DECODE", -1, trampoline<fnDecode>, true},
    {"TRUNC", 1, trampoline<fnTrunc>, true},
    {"TRUNC", 2, trampoline<fnTrunc>, true},
    {"ROUND", 1, trampoline<fnRound>, true},
    {"ROUND", 2, trampoline<fnRound>, true},
    {"TO_CHAR", 1, trampoline<fnToChar>, true},
    {"TO_CHAR", 2, trampoline<fnToChar>, true},
    {"TO_CHAR", 3, trampoline<fnToChar>, true},
    {"ORA_DATE_TEXT", 1, trampoline<fnDateText>, true},
    {"TO_DATE", 1, trampoline<fnToDate>, true},
    {"TO_DATE", 2, trampoline<fnToDate>, true},
    {"TO_DATE", 3, trampoline<fnToDate>, true},
    {"TO_NUMBER", 1, trampoline<fnToNumber>, true},
    {"ORA_AS_NUMBER", 1, trampoline<fnAsNumber>, true},
    {"ORA_AS_DATE", 1, trampoline<fnAsDate>, true},
    {"ORA_KEY", 2, trampoline<fnKey>, true},
    {"ORA_EXTRACT", 2, trampoline<fnExtract>, true},
    {"TO_NUMBER", 2, trampoline<fnToNumber>, true},
    {"SUBSTR", 2, trampoline<fnSubstr>, true},
    {"SUBSTR", 3, trampoline<fnSubstr>, true},
    {"INSTR", 2, trampoline<fnInstr>, true},
    {"INSTR", 3, trampoline<fnInstr>, true},
    {"INSTR", 4, trampoline<fnInstr>, true},
    {"LPAD", 2, trampoline<fnLpad>, true},
    {"LPAD", 3, trampoline<fnLpad>, true},
    {"RPAD", 2, trampoline<fnRpad>, true},
    {"RPAD", 3, trampoline<fnRpad>, true},
    {"LTRIM", 1, trampoline<fnLtrim>, true},
    {"LTRIM", 2, trampoline<fnLtrim>, true},
    {"RTRIM", 1, trampoline<fnRtrim>, true},
    {"RTRIM", 2, trampoline<fnRtrim>, true},
    {"TRIM", 1, trampoline<fnTrim>, true},
    {"TRIM", 2, trampoline<fnTrim>, true},
    {"REPLACE", 2, trampoline<fnReplace>, true},
    {"REPLACE", 3, trampoline<fnReplace>, true},
    {"UPPER", 1, trampoline<fnUpper>, true},
    {"LOWER", 1, trampoline<fnLower>, true},
    {"INITCAP", 1, trampoline<fnInitcap>, true},
    {"LENGTH", 1, trampoline<fnLength>, true},
    {"ADD_MONTHS", 2, trampoline<fnAddMonths>, true},
    {"LAST_DAY", 1, trampoline<fnLastDay>, true},
    {"MONTHS_BETWEEN", 2, trampoline<fnMonthsBetween>, true},
    {"GREATEST", -1, trampoline<fnGreatest>, true},
    {"LEAST", -1, trampoline<fnLeast>, true},
    {"SYS_CONTEXT", 2, trampoline<fnSysContext>, false},
    {"MOD", 2, trampoline<fnMod>, true},
    {"REMAINDER", 2, trampoline<fnRemainder>, true},
    {"TRANSLATE", 3, trampoline<fnTranslate>, true},
    {"ABS", 1, trampoline<fnAbs>, true},
    {"CEIL", 1, trampoline<fnCeil>, true},
    {"FLOOR", 1, trampoline<fnFloor>, true},
    {"SIGN", 1, trampoline<fnSign>, true},
    {"POWER", 2, trampoline<fnPower>, true},
    {"CHR", 1, trampoline<fnChr>, true},
    {"ASCII", 1, trampoline<fnAscii>, true},
    {"ORA_CONCAT", -1, trampoline<fnConcat>, true},
    {"CONCAT", 2, trampoline<fnConcat>, true},
    {"NEXT_DAY", 2, trampoline<fnNextDay>, true},
    {"REGEXP_LIKE", 2, trampoline<fnRegexpLike>, true},
    {"REGEXP_LIKE", 3, trampoline<fnRegexpLike>, true},
    {"REGEXP_SUBSTR", -1, trampoline<fnRegexpSubstr>, true},
    {"REGEXP_INSTR", -1, trampoline<fnRegexpInstr>, true},
    {"REGEXP_REPLACE", -1, trampoline<fnRegexpReplace>, true},
    {"REGEXP_COUNT", -1, trampoline<fnRegexpCount>, true},
    // Deterministic: one SYSDATE for a whole statement, as Oracle gives it, read once per run
    // rather than once per row.
    {"ORA_SYSDATE", 0, trampoline<fnSysdate>, true},
    {"ORA_USER", 0, trampoline<fnUser>, false},
    {"ORA_UID", 0, trampoline<fnUid>, false},
    {"ORA_NEXTVAL", 1, trampoline<fnNextval>, false},
    {"ORA_CURRVAL", 1, trampoline<fnCurrval>, false},
};

}  // namespace

void RegisterBuiltins(sqlite3* db, Session* session) {
    for (const auto& b : kBuiltins) {
        int flags = SQLITE_UTF8 | (b.deterministic ? SQLITE_DETERMINISTIC : 0);
        sqlite3_create_function_v2(db, b.name, b.args, flags, session, b.fn, nullptr, nullptr, nullptr);
    }
    sqlite3_create_function_v2(db, "ORA_ADD", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, session, arith<ArithOp::Add>, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORA_SUB", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, session, arith<ArithOp::Sub>, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORA_MUL", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, session, arith<ArithOp::Mul>, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORA_DIV", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, session, arith<ArithOp::Div>, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORA_CMP", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, session, compareNumbers, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORA_BLANKS", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, session, padBlanks, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORA_ROWNUM", 4, SQLITE_UTF8, session, rownum, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORA_STORE", 5, SQLITE_UTF8 | SQLITE_DETERMINISTIC, session, store, nullptr, nullptr, nullptr);
    // SQLite's own SUM and AVG add binary REALs; these replace them, also as window functions.
    sqlite3_create_window_function(db, "SUM", 1, SQLITE_UTF8, session, sumStep<false>, sumValue<false>, sumValue<false>,
                                   sumStep<true>, nullptr);
    sqlite3_create_window_function(db, "AVG", 1, SQLITE_UTF8, session, sumStep<false>, sumValue<true>, sumValue<true>,
                                   sumStep<true>, nullptr);
    sqlite3_create_function_v2(db, "ORA_ONE_ROW", 1, SQLITE_UTF8, session, nullptr, oneRowStep, oneRowFinal, nullptr);
    sqlite3_create_function_v2(db, "ORA_LISTAGG", 4, SQLITE_UTF8, session, nullptr, listaggStep, listaggFinal, nullptr);
    RegisterExactOrder(db);
}

bool IsLongNumber(const core::Variant& v) {
    const auto* s = std::get_if<std::string>(&v.raw());
    return s && s->size() == static_cast<std::size_t>(kLongNumberBytes) && LongNumberOf(s->data(), kLongNumberBytes);
}

std::optional<Decimal> LongNumberIn(const core::Variant& v) {
    const auto* s = std::get_if<std::string>(&v.raw());
    if (!s || s->size() != static_cast<std::size_t>(kLongNumberBytes)) return std::nullopt;
    return LongNumberOf(s->data(), kLongNumberBytes);
}

core::Variant NumberVariant(const NumberValue& n) {
    if (n.isLong) return Variant(LongNumberBytes(n.exact));
    if (n.isInteger) return Variant(n.integer);
    return Variant(n.real);
}

core::Variant FromSqliteExact(sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_BLOB && LongNumberOf(sqlite3_value_blob(v), sqlite3_value_bytes(v)))
        return Variant(std::string(static_cast<const char*>(sqlite3_value_blob(v)), static_cast<std::size_t>(kLongNumberBytes)));
    return FromSqlite(v);
}

NumberValue TextNumber(const std::string& text, const Nls& nls) { return textNumber(text, "", nls); }

core::Variant BinaryNumber(const core::Variant& v) {
    auto d = LongNumberIn(v);
    if (!d) return v;
    NumberValue n;
    n.isLong = true;
    n.exact = *d;
    return Variant(n.toDouble());
}

core::Variant FromSqlite(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return Variant(static_cast<std::int64_t>(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return Variant(sqlite3_value_double(v));
    case SQLITE_TEXT: return Variant(std::string(reinterpret_cast<const char*>(sqlite3_value_text(v)), static_cast<std::size_t>(sqlite3_value_bytes(v))));
    case SQLITE_BLOB:
        // A long number reaches callers that hold binary numbers as the nearest one.
        if (auto d = LongNumberOf(sqlite3_value_blob(v), sqlite3_value_bytes(v))) {
            NumberValue n;
            n.isLong = true;
            n.exact = *d;
            return Variant(n.toDouble());
        }
        return Variant(std::string(static_cast<const char*>(sqlite3_value_blob(v)), static_cast<std::size_t>(sqlite3_value_bytes(v))));
    default: return Variant(core::Null);
    }
}

void SetResult(sqlite3_context* ctx, const core::Variant& v) {
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Null: sqlite3_result_null(ctx); break;
    case VarType::Boolean: sqlite3_result_int(ctx, v.toBool() ? 1 : 0); break;
    case VarType::Integer:
    case VarType::Int64: sqlite3_result_int64(ctx, v.toInt64()); break;
    case VarType::Double:
    case VarType::Currency: sqlite3_result_double(ctx, v.toDouble()); break;
    case VarType::Date: sqlite3_result_double(ctx, v.toDateTime().value); break;
    case VarType::String: {
        const auto& s = std::get<std::string>(v.raw());
        if (s.empty()) sqlite3_result_null(ctx);
        else if (IsLongNumber(v)) sqlite3_result_blob(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        else sqlite3_result_text(ctx, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

void BindValue(sqlite3_stmt* stmt, int index, const core::Variant& v) {
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Null: sqlite3_bind_null(stmt, index); break;
    case VarType::Boolean: sqlite3_bind_int(stmt, index, v.toBool() ? 1 : 0); break;
    case VarType::Integer:
    case VarType::Int64: sqlite3_bind_int64(stmt, index, v.toInt64()); break;
    case VarType::Double:
    case VarType::Currency: sqlite3_bind_double(stmt, index, v.toDouble()); break;
    case VarType::Date: sqlite3_bind_double(stmt, index, v.toDateTime().value); break;
    case VarType::String: {
        const auto& s = std::get<std::string>(v.raw());
        if (s.empty()) sqlite3_bind_null(stmt, index);
        else if (IsLongNumber(v)) sqlite3_bind_blob(stmt, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        else sqlite3_bind_text(stmt, index, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

double ToNumber(const core::Variant& v, const Nls& nls) {
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Null: return 0;
    case VarType::String:
        if (IsLongNumber(v)) return BinaryNumber(v).toDouble();
        return ParseNumber(std::get<std::string>(v.raw()), "", nls);
    case VarType::Date: return v.toDateTime().value;
    default: return v.toDouble();
    }
}

namespace {

core::DatabaseError yearOutOfRange() { return OraError(1841, "(full) year must be between -4713 and +9999, and not be 0"); }

core::DateTime checkedDate(core::DateTime d) {
    if (!d.representable()) throw yearOutOfRange();
    return d;
}

core::DateTime toDate(const core::Variant& v, const Nls& nls);

}  // namespace

// Date arithmetic far out of range gives Oracle's error, not an overflow.
core::DateTime ToDate(const core::Variant& v, const Nls& nls) { return checkedDate(toDate(v, nls)); }

namespace {

core::DateTime toDate(const core::Variant& v, const Nls& nls) {
    if (v.type() == VarType::Date) return v.toDateTime();
    if (v.isString()) {
        const auto& s = std::get<std::string>(v.raw());
        core::DateTime d;
        if (db::ParseIsoDateTime(s, d)) return d;
        try {
            return ParseDate(s, nls.dateFormat, nls);
        } catch (const core::DatabaseError&) {
            // The data-access layer writes dates as dd/mm/yyyy hh:nn:ss; accept that too.
            return ParseDate(s, "DD/MM/YYYY HH24:MI:SS", nls);
        }
    }
    return core::DateTime(v.toDouble());
}

}  // namespace

std::string ToText(const core::Variant& v, const Nls& nls) {
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Null: return {};
    case VarType::String:
        if (auto d = LongNumberIn(v)) return DecimalText(*d, nls.decimal);
        return std::get<std::string>(v.raw());
    case VarType::Boolean: return v.toBool() ? "1" : "0";
    case VarType::Date: return FormatDate(v.toDateTime(), nls.dateFormat, nls);
    // An integer keeps every digit (a double would round past 15).
    case VarType::Integer:
    case VarType::Int64: return std::to_string(v.toInt64());
    default: return NumberText(v.toDouble(), nls);
    }
}

}  // namespace db::oracle
