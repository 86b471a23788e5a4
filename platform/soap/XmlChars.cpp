#include "platform/soap/XmlChars.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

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
        // high bit set and none is below 0x20) without decoding.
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
