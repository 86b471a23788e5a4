#include "platform/soap/XmlChars.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace soap {

bool IsXmlChar(char32_t c) {
    if (c < 0x20) return c == 0x9 || c == 0xA || c == 0xD;
    if (c < 0xD800) return true;
    if (c < 0xE000) return false;
    if (c < 0x10000) return c != 0xFFFE && c != 0xFFFF;
    return c <= 0x10FFFF;
}

namespace {

bool Cont(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the well-formed sequence of an XML character at t[i], or 0.
std::size_t SequenceAt(std::string_view t, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(t[i + k]); };
    const unsigned char c = b(0);
    const std::size_t left = t.size() - i;
    if (c < 0x80) return IsXmlChar(c) ? 1 : 0;
    if (c < 0xC2) return 0;  // a continuation byte, or an overlong lead
    if (c < 0xE0) return left >= 2 && Cont(b(1)) ? 2 : 0;
    if (c < 0xF0) {
        if (left < 3 || !Cont(b(1)) || !Cont(b(2))) return 0;
        if (c == 0xE0 && b(1) < 0xA0) return 0;   // overlong
        if (c == 0xED && b(1) >= 0xA0) return 0;  // surrogates
        if (c == 0xEF && b(1) == 0xBF && b(2) >= 0xBE) return 0;  // U+FFFE, U+FFFF
        return 3;
    }
    if (c < 0xF5) {
        if (left < 4 || !Cont(b(1)) || !Cont(b(2)) || !Cont(b(3))) return 0;
        if (c == 0xF0 && b(1) < 0x90) return 0;   // overlong
        if (c == 0xF4 && b(1) >= 0x90) return 0;  // beyond U+10FFFF
        return 4;
    }
    return 0;
}

}  // namespace

std::size_t FindNonXmlChar(std::string_view t) {
    std::size_t i = 0;
    while (i < t.size()) {
        // Printable ASCII is most of any message: pass it eight bytes at a time (none has its
        // high bit set and none is below 0x20) without decoding; with SSE2 sixteen at a time,
        // tabs and line ends passing too.
#if defined(__SSE2__)
        // A byte from 0x20 to 0x7F has the high bit of itself clear and of itself plus 0x60
        // (saturating) set: four blocks of sixteen are checked with a few instructions.
        const __m128i up = _mm_set1_epi8(0x60);
        auto printable = [&](std::size_t at) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data() + at));
            return _mm_andnot_si128(v, _mm_adds_epu8(v, up));
        };
        while (i + 64 <= t.size()) {
            const __m128i all = _mm_and_si128(_mm_and_si128(printable(i), printable(i + 16)),
                                              _mm_and_si128(printable(i + 32), printable(i + 48)));
            if (_mm_movemask_epi8(all) != 0xFFFF) break;
            i += 64;
        }
        while (i + 16 <= t.size()) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data() + i));
            if (_mm_movemask_epi8(_mm_andnot_si128(v, _mm_adds_epu8(v, up))) == 0xFFFF) {
                i += 16;
                continue;
            }
            const __m128i low = _mm_cmplt_epi8(v, _mm_set1_epi8(0x20));  // below 0x20, or 0x80 and above
            const __m128i blank = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t')),
                                                            _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))),
                                               _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
            if (const int other = _mm_movemask_epi8(_mm_andnot_si128(blank, low))) {
                i += static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(other)));
                break;
            }
            i += 16;
        }
#endif
        while (i + 8 <= t.size()) {
            std::uint64_t w;
            std::memcpy(&w, t.data() + i, 8);
            constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
            if (((w | ((w - kOnes * 0x20) & ~w)) & kHigh) != 0) break;
            i += 8;
        }
        if (i >= t.size()) break;
        unsigned char c = static_cast<unsigned char>(t[i]);
        if (c >= 0x20 && c < 0x80) {
            ++i;
            continue;
        }
        std::size_t n = SequenceAt(t, i);
        if (n == 0) return i;
        i += n;
    }
    return std::string_view::npos;
}

std::string DescribeNonXmlChar(std::string_view t, std::size_t at) {
    char buf[64];
    unsigned char c = static_cast<unsigned char>(t[at]);
    if (c < 0x80) std::snprintf(buf, sizeof buf, "the control character U+%04X", c);
    else std::snprintf(buf, sizeof buf, "the byte 0x%02X (not a UTF-8 character XML allows)", c);
    return buf;
}

}  // namespace soap
