#include "platform/db/PackedRow.h"

#include <bit>
#include <cmath>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <limits>
#include <string>
#include <type_traits>
#include <variant>

namespace db::packed {
namespace {

// A number's bytes follow its tag, as few as hold it (the tag says how many): most keys,
// codes and amounts of a row take two to four bytes instead of eight.
enum Tag : std::uint8_t {
    kEmpty,
    kNull,
    kFalse,
    kTrue,
    kInt32,                       // + width - 1, widths 1 to 4
    kInt64 = kInt32 + 4,          // + width - 1, widths 1 to 8
    kDouble = kInt64 + 8,         // the 8 bytes
    kWholeDouble,                 // + width - 1, widths 1 to 6: a double that is a whole number
    kDecimal = kWholeDouble + 6,  // + (width - 1) * 6 + scale - 1: a double that is so many decimals exactly
    kCurrency = kDecimal + 24,    // + width - 1, widths 1 to 8
    kDate = kCurrency + 8,        // the 8 bytes
    kWholeDate,                   // + width - 1, widths 1 to 4: a date at midnight, in days
    kDateSeconds = kWholeDate + 4,  // 5 bytes: a date with a time of whole seconds, in seconds
    kDateMilliseconds,              // 6 bytes: in milliseconds
    kSharedText2,                   // a 2-byte number in the shared texts
    kSharedText3,                   // a 3-byte one
    kLongText,                      // a 4-byte length, then the bytes
    kShortText  // and above: the length is the tag less kShortText
};
constexpr std::size_t kMaxShortText = 255 - kShortText;
constexpr int kMaxScale = 6;
constexpr int kMaxWholeDouble = 6;
constexpr std::size_t kGroup = 8;  // values per index entry
// Shorter texts take no more bytes than their number would; longer ones seldom repeat.
constexpr std::size_t kMinShared = 5;
constexpr std::size_t kMaxShared = 255;
constexpr std::uint32_t kMaxSharedTexts = 1u << 20;  // their numbers fit in 3 bytes
// After this many texts of a column, one in four must have been seen before to go on.
constexpr std::uint32_t kColumnTrial = 512;
constexpr std::int64_t kMsPerDay = 86400000;

// The index: where every eighth value starts, from the row's start. A row of up to 64 KB (all
// but those with long text) has 2-byte entries, the first of them even (the index's size);
// a longer one starts with a 1 in 2 bytes, then 4-byte entries.
constexpr std::size_t kNarrowLimit = 0xFFFF;
std::size_t groups(std::size_t count) { return (count + kGroup - 1) / kGroup; }
std::size_t indexBytes(std::size_t count, bool wide) { return wide ? 2 + groups(count) * 4 : groups(count) * 2; }

template <class T>
T load(const std::byte* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class T>
std::byte* store(std::byte* p, T v) {
    std::memcpy(p, &v, sizeof v);
    return p + sizeof v;
}

// The low `width` bytes of a whole number, little-endian, and back with its sign.
std::byte* storeWidth(std::byte* p, std::int64_t v, int width) {
    const auto u = static_cast<std::uint64_t>(v);
    std::memcpy(p, &u, static_cast<std::size_t>(width));  // the low bytes come first
    return p + width;
}

template <int Width>
std::int64_t loadWidth(const std::byte* p) {
    if constexpr (Width == 1) return load<std::int8_t>(p);
    else if constexpr (Width == 2) return load<std::int16_t>(p);
    else if constexpr (Width == 4) return load<std::int32_t>(p);
    else if constexpr (Width == 8) return load<std::int64_t>(p);
    else {
        std::uint64_t u = 0;
        std::memcpy(&u, p, Width);
        return static_cast<std::int64_t>(u << (64 - 8 * Width)) >> (64 - 8 * Width);
    }
}

// How many bytes hold `i` with its sign (1 to 8).
int wholeBytes(std::int64_t i) {
    const auto magnitude = static_cast<std::uint64_t>(i ^ (i >> 63));  // -1 takes as many as 0
    return (std::bit_width(magnitude) + 8) / 8;
}

// How many bytes the double takes as a whole number (1 to 6), or 0 when it is none
// (fractions, -0.0, NaN, or too large).
int wholeDoubleBytes(double d) {
    constexpr double kLimit = static_cast<double>(std::int64_t{1} << (8 * kMaxWholeDouble - 1));
    if (!(d >= -kLimit && d < kLimit)) return 0;
    const auto i = static_cast<std::int64_t>(d);
    if (static_cast<double>(i) != d || (i == 0 && std::signbit(d))) return 0;
    return wholeBytes(i);
}

// Prices, weights and quantities come with two to four decimals: such a double is stored as
// a whole number and a scale when dividing them back gives the same double to the last bit.
constexpr double kTens[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

int decimalScale(double d, std::int32_t& units) {
    if (d == 0) return 0;  // 0.0 is whole; -0.0 keeps its sign as a double
    for (int scale = 1; scale <= kMaxScale; ++scale) {
        const double scaled = d * kTens[scale];
        if (!(scaled >= std::numeric_limits<std::int32_t>::min() && scaled <= std::numeric_limits<std::int32_t>::max())) return 0;
        const auto u = static_cast<std::int32_t>(std::llround(scaled));
        if (static_cast<double>(u) / kTens[scale] == d) {
            units = u;
            return scale;
        }
    }
    return 0;
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A date with a time, as the readers of results make it: the day plus the time of day.
double dateFromMilliseconds(std::int64_t ms) {
    const std::int64_t day = ms >= 0 ? ms / kMsPerDay : -((-ms + kMsPerDay - 1) / kMsPerDay);
    return static_cast<double>(day) + static_cast<double>(ms - day * kMsPerDay) / static_cast<double>(kMsPerDay);
}

// The date in milliseconds when they give back the same double to the last bit.
bool dateMilliseconds(double d, std::int64_t& ms) {
    if (!(d > -1e9 && d < 1e9)) return false;
    auto day = static_cast<std::int64_t>(d);
    if (static_cast<double>(day) > d) --day;  // toward the earlier day
    const double inDay = (d - static_cast<double>(day)) * static_cast<double>(kMsPerDay);
    ms = day * kMsPerDay + static_cast<std::int64_t>(inDay + 0.5);
    return sameBits(dateFromMilliseconds(ms), d);
}

constexpr std::int64_t kSecondsLimit = std::int64_t{1} << 39;     // in 5 bytes with the sign
constexpr std::int64_t kMillisecondsLimit = std::int64_t{1} << 47;  // in 6

enum class DateForm { Days, Seconds, Milliseconds, Double };

DateForm dateForm(double d, std::int64_t& n) {
    if (wholeDoubleBytes(d) && std::abs(d) < 2147483648.0) {
        n = static_cast<std::int64_t>(d);
        return DateForm::Days;
    }
    if (!dateMilliseconds(d, n)) return DateForm::Double;
    if (n % 1000 == 0 && n / 1000 >= -kSecondsLimit && n / 1000 < kSecondsLimit) {
        n /= 1000;
        return DateForm::Seconds;
    }
    if (n >= -kMillisecondsLimit && n < kMillisecondsLimit) return DateForm::Milliseconds;
    return DateForm::Double;
}

// The shared number of a text cell, or -1.
std::int64_t sharedId(const core::Variant& v, std::size_t column, SharedTexts* texts) {
    if (!texts) return -1;
    auto* s = std::get_if<std::string>(&v.raw());
    if (!s || s->size() < kMinShared || s->size() > kMaxShared) return -1;
    return texts->Share(column, *s);
}

std::byte* writeShared(std::int64_t id, std::byte* p) {
    const int width = id <= 0xFFFF ? 2 : 3;
    *p = static_cast<std::byte>(width == 2 ? kSharedText2 : kSharedText3);
    return storeWidth(p + 1, id, width);
}

std::size_t cellSize(const core::Variant& v) {
    struct Sizer {
        std::size_t operator()(std::monostate) const { return 1; }
        std::size_t operator()(core::NullValue) const { return 1; }
        std::size_t operator()(bool) const { return 1; }
        std::size_t operator()(std::int32_t i) const { return 1 + static_cast<std::size_t>(wholeBytes(i)); }
        std::size_t operator()(std::int64_t i) const { return 1 + static_cast<std::size_t>(wholeBytes(i)); }
        std::size_t operator()(double d) const {
            if (const int whole = wholeDoubleBytes(d)) return 1 + static_cast<std::size_t>(whole);
            std::int32_t units;
            return decimalScale(d, units) ? 1 + static_cast<std::size_t>(wholeBytes(units)) : 1 + 8;
        }
        std::size_t operator()(core::Currency c) const { return 1 + static_cast<std::size_t>(wholeBytes(c.raw())); }
        std::size_t operator()(core::DateTime d) const {
            std::int64_t n;
            switch (dateForm(d.value, n)) {
            case DateForm::Days: return 1 + static_cast<std::size_t>(wholeBytes(n));
            case DateForm::Seconds: return 1 + 5;
            case DateForm::Milliseconds: return 1 + 6;
            default: return 1 + 8;
            }
        }
        std::size_t operator()(const std::string& s) const { return s.size() <= kMaxShortText ? 1 + s.size() : 1 + 4 + s.size(); }
    };
    return std::visit(Sizer{}, v.raw());
}

std::byte* writeCell(const core::Variant& v, std::byte* p) {
    struct Writer {
        std::byte* p;
        std::byte* tag(int t) const {
            *p = static_cast<std::byte>(t);
            return p + 1;
        }
        std::byte* whole(int first, std::int64_t i) const {
            const int width = wholeBytes(i);
            return storeWidth(tag(first + width - 1), i, width);
        }
        std::byte* operator()(std::monostate) const { return tag(kEmpty); }
        std::byte* operator()(core::NullValue) const { return tag(kNull); }
        std::byte* operator()(bool b) const { return tag(b ? kTrue : kFalse); }
        std::byte* operator()(std::int32_t i) const { return whole(kInt32, i); }
        std::byte* operator()(std::int64_t i) const { return whole(kInt64, i); }
        std::byte* operator()(double d) const {
            if (wholeDoubleBytes(d)) return whole(kWholeDouble, static_cast<std::int64_t>(d));
            std::int32_t units;
            if (const int scale = decimalScale(d, units)) {
                const int width = wholeBytes(units);
                return storeWidth(tag(kDecimal + (width - 1) * kMaxScale + scale - 1), units, width);
            }
            return store(tag(kDouble), d);
        }
        std::byte* operator()(core::Currency c) const { return whole(kCurrency, c.raw()); }
        std::byte* operator()(core::DateTime d) const {
            std::int64_t n;
            switch (dateForm(d.value, n)) {
            case DateForm::Days: return whole(kWholeDate, n);
            case DateForm::Seconds: return storeWidth(tag(kDateSeconds), n, 5);
            case DateForm::Milliseconds: return storeWidth(tag(kDateMilliseconds), n, 6);
            default: return store(tag(kDate), d.value);
            }
        }
        std::byte* operator()(const std::string& s) const {
            std::byte* q;
            if (s.size() <= kMaxShortText) {
                q = tag(static_cast<int>(kShortText + s.size()));
            } else {
                q = store(tag(kLongText), static_cast<std::uint32_t>(s.size()));
            }
            if (!s.empty()) std::memcpy(q, s.data(), s.size());
            return q + s.size();
        }
    };
    return std::visit(Writer{p}, v.raw());
}

// The bytes of a value by its tag (long text adds its length).
struct CellSizes {
    std::uint8_t size[256] = {};
    constexpr CellSizes() {
        for (int t = 0; t < 256; ++t) size[t] = 1;
        for (int w = 1; w <= 4; ++w) size[kInt32 + w - 1] = static_cast<std::uint8_t>(1 + w);
        for (int w = 1; w <= 8; ++w) size[kInt64 + w - 1] = static_cast<std::uint8_t>(1 + w);
        size[kDouble] = 9;
        for (int w = 1; w <= kMaxWholeDouble; ++w) size[kWholeDouble + w - 1] = static_cast<std::uint8_t>(1 + w);
        for (int w = 1; w <= 4; ++w)
            for (int s = 1; s <= kMaxScale; ++s) size[kDecimal + (w - 1) * kMaxScale + s - 1] = static_cast<std::uint8_t>(1 + w);
        for (int w = 1; w <= 8; ++w) size[kCurrency + w - 1] = static_cast<std::uint8_t>(1 + w);
        size[kDate] = 9;
        for (int w = 1; w <= 4; ++w) size[kWholeDate + w - 1] = static_cast<std::uint8_t>(1 + w);
        size[kDateSeconds] = 6;
        size[kDateMilliseconds] = 7;
        size[kSharedText2] = 3;
        size[kSharedText3] = 4;
        size[kLongText] = 5;
        for (int t = kShortText; t < 256; ++t) size[t] = static_cast<std::uint8_t>(1 + t - kShortText);
    }
};
constexpr CellSizes kCellSizes;
static_assert(kShortText < 80, "room for texts with their length in the tag");

// Where the value after the one at `p` starts.
const std::byte* skipCell(const std::byte* p) {
    const auto tag = static_cast<std::uint8_t>(*p);
    if (tag == kLongText) return p + 5 + load<std::uint32_t>(p + 1);
    return p + kCellSizes.size[tag];
}

void assignText(core::Variant& out, const char* text, std::size_t length) {
    // Reuses the text's room when the slot already holds one.
    if (auto* s = std::get_if<std::string>(&out.raw()); s) {
        const_cast<std::string*>(s)->assign(text, length);
        return;
    }
    out.emplace<std::string>(text, length);
}

// One reader per tag, each knowing its value's kind and width.
template <int Tag>
void readTag(const std::byte* p, core::Variant& out, const SharedTexts* texts) {
    if constexpr (Tag >= kShortText) {
        assignText(out, reinterpret_cast<const char*>(p), static_cast<std::size_t>(Tag - kShortText));
    } else if constexpr (Tag == kEmpty) {
        out.emplace<std::monostate>();
    } else if constexpr (Tag == kNull) {
        out.emplace<core::NullValue>();
    } else if constexpr (Tag == kFalse || Tag == kTrue) {
        out.emplace<bool>(Tag == kTrue);
    } else if constexpr (Tag < kInt64) {
        out.emplace<std::int32_t>(static_cast<std::int32_t>(loadWidth<Tag - kInt32 + 1>(p)));
    } else if constexpr (Tag < kDouble) {
        out.emplace<std::int64_t>(loadWidth<Tag - kInt64 + 1>(p));
    } else if constexpr (Tag == kDouble) {
        out.emplace<double>(load<double>(p));
    } else if constexpr (Tag < kDecimal) {
        out.emplace<double>(static_cast<double>(loadWidth<Tag - kWholeDouble + 1>(p)));
    } else if constexpr (Tag < kCurrency) {
        constexpr int form = Tag - kDecimal;
        const auto units = static_cast<std::int32_t>(loadWidth<form / kMaxScale + 1>(p));
        out.emplace<double>(static_cast<double>(units) / kTens[form % kMaxScale + 1]);
    } else if constexpr (Tag < kDate) {
        out.emplace<core::Currency>(core::Currency::fromRaw(loadWidth<Tag - kCurrency + 1>(p)));
    } else if constexpr (Tag == kDate) {
        out.emplace<core::DateTime>(core::DateTime{load<double>(p)});
    } else if constexpr (Tag < kDateSeconds) {
        out.emplace<core::DateTime>(core::DateTime{static_cast<double>(loadWidth<Tag - kWholeDate + 1>(p))});
    } else if constexpr (Tag == kDateSeconds) {
        out.emplace<core::DateTime>(core::DateTime{dateFromMilliseconds(loadWidth<5>(p) * 1000)});
    } else if constexpr (Tag == kDateMilliseconds) {
        out.emplace<core::DateTime>(core::DateTime{dateFromMilliseconds(loadWidth<6>(p))});
    } else if constexpr (Tag == kSharedText2 || Tag == kSharedText3) {
        std::uint32_t id = 0;
        std::memcpy(&id, p, Tag == kSharedText2 ? 2 : 3);
        const std::string_view t = texts->Text(id);
        assignText(out, t.data(), t.size());
    } else {  // kLongText
        assignText(out, reinterpret_cast<const char*>(p + 4), load<std::uint32_t>(p));
    }
}

using Reader = void (*)(const std::byte*, core::Variant&, const SharedTexts*);

template <std::size_t... Tags>
constexpr std::array<Reader, 256> readers(std::index_sequence<Tags...>) {
    return {&readTag<static_cast<int>(Tags)>...};
}
constexpr std::array<Reader, 256> kReaders = readers(std::make_index_sequence<256>());

void readCell(const std::byte* p, core::Variant& out, const SharedTexts* texts) {
    kReaders[static_cast<std::uint8_t>(*p)](p + 1, out, texts);
}

}  // namespace

std::int64_t SharedTexts::Share(std::size_t column, std::string_view text) {
    if (column >= columns_.size()) columns_.resize(column + 1);
    Column& c = columns_[column];
    if (c.given_up) return -1;
    if (auto it = ids_.find(text); it != ids_.end()) {
        ++c.found;
        ++c.tries;
        return it->second;
    }
    if (texts_.size() >= kMaxSharedTexts) return -1;
    if (++c.tries >= kColumnTrial && c.found * 4 < c.tries) {
        c.given_up = true;
        return -1;
    }
    auto* copy = static_cast<char*>(memory_->allocate(text.size(), 1));
    std::memcpy(copy, text.data(), text.size());
    const auto id = static_cast<std::uint32_t>(texts_.size());
    texts_.emplace_back(copy, text.size());
    ids_.emplace(texts_.back(), id);
    return id;
}

void SharedTexts::Clear() {
    ids_.clear();
    texts_.clear();
    columns_.clear();
}

std::size_t Size(const core::Variant* values, std::size_t count) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < count; ++i) n += cellSize(values[i]);
    return n + indexBytes(count, indexBytes(count, false) + n > kNarrowLimit);
}

namespace {

// Writes `count` values: values[i], or values[columns[i]] when columns are given (a row packed
// against a reference keeps only some of its values).
std::byte* writeAll(const core::Variant* values, std::size_t count, std::byte* out, bool wide, SharedTexts* texts,
                    const std::uint32_t* columns = nullptr) {
    std::byte* index = out;
    if (wide && count > 0) index = store(index, std::uint16_t{1});
    std::byte* p = out + indexBytes(count, wide);
    for (std::size_t i = 0; i < count; ++i) {
        if (i % kGroup == 0) {
            const auto at = static_cast<std::size_t>(p - out);
            index = wide ? store(index, static_cast<std::uint32_t>(at)) : store(index, static_cast<std::uint16_t>(at));
        }
        const std::size_t column = columns ? columns[i] : i;
        const std::int64_t id = sharedId(values[column], column, texts);
        p = id >= 0 ? writeShared(id, p) : writeCell(values[column], p);
    }
    return p;
}

// The most bytes `count` values take packed (values[columns[i]] when columns are given).
std::size_t mostBytes(const core::Variant* values, std::size_t count, const std::uint32_t* columns, bool& wide) {
    // No value takes more than 9 bytes, or a text 5 more than its own; shared texts take
    // fewer, so a row that fits the narrow index by this measure fits it packed.
    std::size_t most = 0;
    for (std::size_t i = 0; i < count; ++i) {
        auto* t = std::get_if<std::string>(&values[columns ? columns[i] : i].raw());
        most += t ? 5 + t->size() : 9;
    }
    wide = indexBytes(count, false) + most > kNarrowLimit;
    return most + indexBytes(count, wide);
}

// Where the group of value `index` starts.
const std::byte* groupStart(const std::byte* row, std::size_t index) {
    const std::size_t g = index / kGroup;
    if (load<std::uint16_t>(row) & 1) return row + load<std::uint32_t>(row + 2 + g * 4);
    return row + load<std::uint16_t>(row + g * 2);
}

}  // namespace

void Write(const core::Variant* values, std::size_t count, std::byte* out) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < count; ++i) n += cellSize(values[i]);
    writeAll(values, count, out, indexBytes(count, false) + n > kNarrowLimit, nullptr);
}

std::size_t Pack(const core::Variant* values, std::size_t count, std::vector<std::byte>& buffer, SharedTexts& texts) {
    bool wide;
    const std::size_t most = mostBytes(values, count, nullptr, wide);
    if (buffer.size() < most) buffer.resize(most);
    return static_cast<std::size_t>(writeAll(values, count, buffer.data(), wide, &texts) - buffer.data());
}

void Read(const std::byte* row, std::size_t index, core::Variant& out, const SharedTexts* texts) {
    const std::byte* p = groupStart(row, index);
    for (std::size_t i = index % kGroup; i > 0; --i) p = skipCell(p);
    readCell(p, out, texts);
}

void ReadAll(const std::byte* row, std::size_t count, core::Variant* out, const SharedTexts* texts) {
    if (count == 0) return;
    const std::byte* p = groupStart(row, 0);
    for (std::size_t i = 0; i < count; ++i) {
        readCell(p, out[i], texts);
        p = skipCell(p);
    }
}

// ---- rows packed against a reference

namespace {

static_assert(std::endian::native == std::endian::little, "the bits are read as words");

// The bits come first, in whole 2-byte units; then the values that differ, packed as a row of
// their own.
std::size_t bitBytes(std::size_t count) { return (count + 15) / 16 * 2; }

bool bitSet(const std::byte* bits, std::size_t i) { return (static_cast<unsigned>(bits[i / 8]) >> (i % 8)) & 1u; }

// How many of the first `index` bits are set.
std::size_t onesBefore(const std::byte* bits, std::size_t index) {
    std::size_t n = 0, w = 0;
    for (; (w + 1) * 64 <= index; ++w) n += static_cast<std::size_t>(std::popcount(load<std::uint64_t>(bits + w * 8)));
    if (const std::size_t rest = index - w * 64) {
        std::uint64_t v = 0;
        std::memcpy(&v, bits + w * 8, (rest + 7) / 8);
        n += static_cast<std::size_t>(std::popcount(v & ((std::uint64_t{1} << rest) - 1)));
    }
    return n;
}

// The same kind and the same bits: packing one gives the other's bytes back.
bool sameValue(const core::Variant& a, const core::Variant& b) {
    const auto& x = a.raw();
    const auto& y = b.raw();
    if (x.index() != y.index()) return false;
    return std::visit(
        [&y](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            const T& w = std::get<T>(y);
            if constexpr (std::is_same_v<T, double>) return sameBits(v, w);
            else if constexpr (std::is_same_v<T, core::DateTime>) return sameBits(v.value, w.value);
            else if constexpr (std::is_same_v<T, core::Currency>) return v.raw() == w.raw();
            else if constexpr (std::is_same_v<T, std::monostate> || std::is_same_v<T, core::NullValue>) return true;
            else return v == w;
        },
        x);
}

}  // namespace

void Reference::Set(const core::Variant* values, std::size_t count, SharedTexts& texts) {
    values_.assign(values, values + count);
    bytes_.clear();
    at_.clear();
    std::vector<std::byte> cell(16);
    for (std::size_t i = 0; i < count; ++i) {
        at_.push_back(static_cast<std::uint32_t>(bytes_.size()));
        auto* t = std::get_if<std::string>(&values[i].raw());
        const std::size_t most = t ? 5 + t->size() : 9;
        if (cell.size() < most) cell.resize(most);
        const std::int64_t id = sharedId(values[i], i, &texts);
        std::byte* end = id >= 0 ? writeShared(id, cell.data()) : writeCell(values[i], cell.data());
        bytes_.insert(bytes_.end(), cell.data(), end);
    }
}

void Reference::Clear() {
    values_.clear();
    bytes_.clear();
    at_.clear();
}

std::size_t PackAgainst(const core::Variant* values, std::size_t count, const Reference& reference,
                        std::vector<std::byte>& buffer, SharedTexts& texts) {
    thread_local std::vector<std::uint32_t> differ;
    differ.clear();
    const std::size_t bits = bitBytes(count);
    if (buffer.size() < bits) buffer.resize(bits);
    std::memset(buffer.data(), 0, bits);
    for (std::size_t i = 0; i < count; ++i) {
        if (sameValue(values[i], reference.values_[i]))
            buffer[i / 8] |= static_cast<std::byte>(1u << (i % 8));
        else
            differ.push_back(static_cast<std::uint32_t>(i));
    }
    bool wide;
    const std::size_t most = bits + mostBytes(values, differ.size(), differ.data(), wide);
    if (buffer.size() < most) buffer.resize(most);
    return static_cast<std::size_t>(writeAll(values, differ.size(), buffer.data() + bits, wide, &texts, differ.data()) - buffer.data());
}

void ReadAgainst(const std::byte* row, std::size_t index, core::Variant& out, const Reference& reference,
                 const SharedTexts* texts) {
    if (bitSet(row, index)) return readCell(reference.bytes_.data() + reference.at_[index], out, texts);
    Read(row + bitBytes(reference.Count()), index - onesBefore(row, index), out, texts);
}

void ReadAllAgainst(const std::byte* row, std::size_t count, core::Variant* out, const Reference& reference,
                    const SharedTexts* texts) {
    const std::byte* own = row + bitBytes(reference.Count());
    const std::byte* p = nullptr;  // the next value of the row's own, once one is read
    for (std::size_t i = 0; i < count; ++i) {
        if (bitSet(row, i)) {
            readCell(reference.bytes_.data() + reference.at_[i], out[i], texts);
            continue;
        }
        if (!p) p = groupStart(own, 0);
        readCell(p, out[i], texts);
        p = skipCell(p);
    }
}

}  // namespace db::packed
