#include "platform/db/PackedRow.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace db::packed {
namespace {

enum Tag : std::uint8_t {
    kEmpty,
    kNull,
    kFalse,
    kTrue,
    kInt32,
    kInt64In1,
    kInt64In2,
    kInt64In4,
    kInt64In8,
    kDouble,
    kWholeDoubleIn1,  // a double that is a small whole number (quantities, flags, days)
    kWholeDoubleIn2,
    kWholeDoubleIn4,
    kDecimalDouble,  // a scale byte and 4 bytes: a double that is that many decimals exactly
    kCurrency,
    kDate,
    kWholeDateIn4,  // a date at midnight, in days
    kSharedText2,  // a 2-byte number in the shared texts
    kSharedText4,  // a 4-byte one
    kLongText,     // a 4-byte length, then the bytes
    kShortText  // and above: the length is the tag less kShortText
};
constexpr std::size_t kMaxShortText = 255 - kShortText;
constexpr std::size_t kGroup = 8;  // values per index entry
// Shorter texts take no more bytes than their number would; longer ones seldom repeat.
constexpr std::size_t kMinShared = 5;
constexpr std::size_t kMaxShared = 255;
constexpr std::uint32_t kMaxSharedTexts = 1u << 20;
// After this many texts of a column, one in four must have been seen before to go on.
constexpr std::uint32_t kColumnTrial = 512;

std::size_t indexBytes(std::size_t count) { return (count + kGroup - 1) / kGroup * sizeof(std::uint32_t); }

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

int wholeBytes(std::int64_t i) {
    if (i >= std::numeric_limits<std::int8_t>::min() && i <= std::numeric_limits<std::int8_t>::max()) return 1;
    if (i >= std::numeric_limits<std::int16_t>::min() && i <= std::numeric_limits<std::int16_t>::max()) return 2;
    if (i >= std::numeric_limits<std::int32_t>::min() && i <= std::numeric_limits<std::int32_t>::max()) return 4;
    return 8;
}

// How many bytes the double takes as a whole number (1, 2 or 4), or 0 when it is none
// (fractions, -0.0, NaN, or too large).
int wholeDoubleBytes(double d) {
    if (!(d >= std::numeric_limits<std::int32_t>::min() && d <= std::numeric_limits<std::int32_t>::max())) return 0;
    const auto i = static_cast<std::int32_t>(d);
    if (static_cast<double>(i) != d || (i == 0 && std::signbit(d))) return 0;
    return wholeBytes(i);
}

// Prices, weights and quantities come with two to four decimals: such a double is stored as
// a whole number and a scale when dividing them back gives the same double to the last bit.
constexpr double kTens[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
constexpr int kMaxScale = 6;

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

// The shared number of a text cell, or -1.
std::int64_t sharedId(const core::Variant& v, std::size_t column, SharedTexts* texts) {
    if (!texts) return -1;
    auto* s = std::get_if<std::string>(&v.raw());
    if (!s || s->size() < kMinShared || s->size() > kMaxShared) return -1;
    return texts->Share(column, *s);
}

std::byte* writeShared(std::int64_t id, std::byte* p) {
    if (id <= 0xFFFF) {
        *p = static_cast<std::byte>(kSharedText2);
        return store(p + 1, static_cast<std::uint16_t>(id));
    }
    *p = static_cast<std::byte>(kSharedText4);
    return store(p + 1, static_cast<std::uint32_t>(id));
}

std::size_t cellSize(const core::Variant& v) {
    struct Sizer {
        std::size_t operator()(std::monostate) const { return 1; }
        std::size_t operator()(core::NullValue) const { return 1; }
        std::size_t operator()(bool) const { return 1; }
        std::size_t operator()(std::int32_t) const { return 1 + 4; }
        std::size_t operator()(std::int64_t i) const { return 1 + static_cast<std::size_t>(wholeBytes(i)); }
        std::size_t operator()(double d) const {
            if (const int whole = wholeDoubleBytes(d)) return 1 + static_cast<std::size_t>(whole);
            std::int32_t units;
            return decimalScale(d, units) ? 1 + 1 + 4 : 1 + 8;
        }
        std::size_t operator()(core::Currency) const { return 1 + 8; }
        std::size_t operator()(core::DateTime d) const { return wholeDoubleBytes(d.value) ? 1 + 4 : 1 + 8; }
        std::size_t operator()(const std::string& s) const { return s.size() <= kMaxShortText ? 1 + s.size() : 1 + 4 + s.size(); }
    };
    return std::visit(Sizer{}, v.raw());
}

std::byte* writeCell(const core::Variant& v, std::byte* p) {
    struct Writer {
        std::byte* p;
        std::byte* tag(Tag t) const {
            *p = static_cast<std::byte>(t);
            return p + 1;
        }
        std::byte* operator()(std::monostate) const { return tag(kEmpty); }
        std::byte* operator()(core::NullValue) const { return tag(kNull); }
        std::byte* operator()(bool b) const { return tag(b ? kTrue : kFalse); }
        std::byte* operator()(std::int32_t i) const { return store(tag(kInt32), i); }
        std::byte* operator()(std::int64_t i) const {
            switch (wholeBytes(i)) {
            case 1: return store(tag(kInt64In1), static_cast<std::int8_t>(i));
            case 2: return store(tag(kInt64In2), static_cast<std::int16_t>(i));
            case 4: return store(tag(kInt64In4), static_cast<std::int32_t>(i));
            default: return store(tag(kInt64In8), i);
            }
        }
        std::byte* operator()(double d) const {
            switch (wholeDoubleBytes(d)) {
            case 1: return store(tag(kWholeDoubleIn1), static_cast<std::int8_t>(d));
            case 2: return store(tag(kWholeDoubleIn2), static_cast<std::int16_t>(d));
            case 4: return store(tag(kWholeDoubleIn4), static_cast<std::int32_t>(d));
            default: break;
            }
            std::int32_t units;
            if (const int scale = decimalScale(d, units)) return store(store(tag(kDecimalDouble), static_cast<std::uint8_t>(scale)), units);
            return store(tag(kDouble), d);
        }
        std::byte* operator()(core::Currency c) const { return store(tag(kCurrency), c.raw()); }
        std::byte* operator()(core::DateTime d) const {
            if (wholeDoubleBytes(d.value)) return store(tag(kWholeDateIn4), static_cast<std::int32_t>(d.value));
            return store(tag(kDate), d.value);
        }
        std::byte* operator()(const std::string& s) const {
            std::byte* q;
            if (s.size() <= kMaxShortText) {
                *p = static_cast<std::byte>(kShortText + s.size());
                q = p + 1;
            } else {
                q = store(tag(kLongText), static_cast<std::uint32_t>(s.size()));
            }
            if (!s.empty()) std::memcpy(q, s.data(), s.size());
            return q + s.size();
        }
    };
    return std::visit(Writer{p}, v.raw());
}

// Where the value after the one at `p` starts.
const std::byte* skipCell(const std::byte* p) {
    const auto tag = static_cast<std::uint8_t>(*p);
    switch (tag) {
    case kEmpty:
    case kNull:
    case kFalse:
    case kTrue: return p + 1;
    case kInt32: return p + 5;
    case kInt64In1:
    case kWholeDoubleIn1: return p + 2;
    case kInt64In2:
    case kWholeDoubleIn2: return p + 3;
    case kInt64In4:
    case kWholeDoubleIn4:
    case kWholeDateIn4: return p + 5;
    case kDecimalDouble: return p + 6;
    case kInt64In8:
    case kDouble:
    case kCurrency:
    case kDate: return p + 9;
    case kSharedText2: return p + 3;
    case kSharedText4: return p + 5;
    case kLongText: return p + 5 + load<std::uint32_t>(p + 1);
    default: return p + 1 + (tag - kShortText);
    }
}

void assignText(core::Variant& out, const char* text, std::size_t length) {
    // Reuses the text's room when the slot already holds one.
    if (auto* s = std::get_if<std::string>(&out.raw()); s) {
        const_cast<std::string*>(s)->assign(text, length);
        return;
    }
    out.emplace<std::string>(text, length);
}

void readCell(const std::byte* p, core::Variant& out, const SharedTexts* texts) {
    const auto tag = static_cast<std::uint8_t>(*p++);
    switch (tag) {
    case kEmpty: out.emplace<std::monostate>(); return;
    case kNull: out.emplace<core::NullValue>(); return;
    case kFalse: out.emplace<bool>(false); return;
    case kTrue: out.emplace<bool>(true); return;
    case kInt32: out.emplace<std::int32_t>(load<std::int32_t>(p)); return;
    case kInt64In1: out.emplace<std::int64_t>(load<std::int8_t>(p)); return;
    case kInt64In2: out.emplace<std::int64_t>(load<std::int16_t>(p)); return;
    case kInt64In4: out.emplace<std::int64_t>(load<std::int32_t>(p)); return;
    case kInt64In8: out.emplace<std::int64_t>(load<std::int64_t>(p)); return;
    case kDouble: out.emplace<double>(load<double>(p)); return;
    case kWholeDoubleIn1: out.emplace<double>(load<std::int8_t>(p)); return;
    case kWholeDoubleIn2: out.emplace<double>(load<std::int16_t>(p)); return;
    case kWholeDoubleIn4: out.emplace<double>(load<std::int32_t>(p)); return;
    case kDecimalDouble: out.emplace<double>(static_cast<double>(load<std::int32_t>(p + 1)) / kTens[load<std::uint8_t>(p)]); return;
    case kWholeDateIn4: out.emplace<core::DateTime>(core::DateTime{static_cast<double>(load<std::int32_t>(p))}); return;
    case kCurrency: out.emplace<core::Currency>(core::Currency::fromRaw(load<std::int64_t>(p))); return;
    case kDate: out.emplace<core::DateTime>(core::DateTime{load<double>(p)}); return;
    case kSharedText2:
    case kSharedText4: {
        const std::string_view t = texts->Text(tag == kSharedText2 ? load<std::uint16_t>(p) : load<std::uint32_t>(p));
        assignText(out, t.data(), t.size());
        return;
    }
    default: break;
    }
    std::size_t length;
    if (tag == kLongText) {
        length = load<std::uint32_t>(p);
        p += 4;
    } else {
        length = tag - kShortText;
    }
    assignText(out, reinterpret_cast<const char*>(p), length);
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
    std::size_t n = indexBytes(count);
    for (std::size_t i = 0; i < count; ++i) n += cellSize(values[i]);
    return n;
}

namespace {

std::byte* writeAll(const core::Variant* values, std::size_t count, std::byte* out, SharedTexts* texts) {
    std::byte* index = out;
    std::byte* p = out + indexBytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (i % kGroup == 0) index = store(index, static_cast<std::uint32_t>(p - out));
        const std::int64_t id = sharedId(values[i], i, texts);
        p = id >= 0 ? writeShared(id, p) : writeCell(values[i], p);
    }
    return p;
}

}  // namespace

void Write(const core::Variant* values, std::size_t count, std::byte* out) { writeAll(values, count, out, nullptr); }

std::size_t Pack(const core::Variant* values, std::size_t count, std::vector<std::byte>& buffer, SharedTexts& texts) {
    // No value takes more than 9 bytes, or a text 5 more than its own.
    std::size_t most = indexBytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        auto* t = std::get_if<std::string>(&values[i].raw());
        most += t ? 5 + t->size() : 9;
    }
    if (buffer.size() < most) buffer.resize(most);
    return static_cast<std::size_t>(writeAll(values, count, buffer.data(), &texts) - buffer.data());
}

void Read(const std::byte* row, std::size_t index, core::Variant& out, const SharedTexts* texts) {
    const std::byte* p = row + load<std::uint32_t>(row + index / kGroup * sizeof(std::uint32_t));
    for (std::size_t i = index % kGroup; i > 0; --i) p = skipCell(p);
    readCell(p, out, texts);
}

void ReadAll(const std::byte* row, std::size_t count, core::Variant* out, const SharedTexts* texts) {
    const std::byte* p = row + indexBytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        readCell(p, out[i], texts);
        p = skipCell(p);
    }
}

}  // namespace db::packed
