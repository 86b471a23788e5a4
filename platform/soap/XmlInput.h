// Reading an answer in one pass. No tree is built: the reader pulls start tags, text and end
// tags in document order and fills its objects as they come. Everything XML forbids is refused
// on the way: control characters, malformed UTF-8, undeclared entities, references to characters
// that do not exist, malformed names and tags, end tags that do not match, text or a second
// element outside the document element, DTDs. Encodings a peer may declare are converted into
// UTF-8 (never passing other bytes through), and the answer's namespace declarations and
// attributes are counted against their limits.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>
#include "platform/soap/Codec.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace soap {

// Whether n bytes at a and b are the same: a few word compares for the short names of a message.
[[gnu::always_inline]] inline bool SameBytes(const char* a, const char* b, std::size_t n) {
    auto load8 = [](const char* p) { std::uint64_t w; std::memcpy(&w, p, 8); return w; };
    auto load4 = [](const char* p) { std::uint32_t w; std::memcpy(&w, p, 4); return w; };
    auto load2 = [](const char* p) { std::uint16_t w; std::memcpy(&w, p, 2); return w; };
    if (n >= 8) {
        if (n <= 16) return load8(a) == load8(b) && load8(a + n - 8) == load8(b + n - 8);
        for (std::size_t k = 0; k + 8 < n; k += 8)
            if (load8(a + k) != load8(b + k)) return false;
        return load8(a + n - 8) == load8(b + n - 8);
    }
    if (n >= 4) return load4(a) == load4(b) && load4(a + n - 4) == load4(b + n - 4);
    if (n >= 2) return load2(a) == load2(b) && load2(a + n - 2) == load2(b + n - 2);
    return n == 0 || *a == *b;
}

namespace xmlscan {

// Names as pugixml and XML read them: a letter, '_', ':' or a non-ASCII character first, then
// also digits, '-' and '.'.
inline constexpr auto kNameChars = [] {
    std::array<std::uint8_t, 256> t{};  // 1 may start a name, 2 may follow
    for (int c = 0; c < 256; ++c) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80) t[c] = 3;
        else if ((c >= '0' && c <= '9') || c == '-' || c == '.') t[c] = 2;
    }
    return t;
}();

// What stops a run of text: its end, a reference, a possible "]]>" and a line end to expand.
inline constexpr auto kTextStops = [] {
    std::array<bool, 256> t{};
    for (unsigned char c : std::string_view("<&]\r")) t[c] = true;
    return t;
}();

#if defined(__SSE2__)
// Sixteen bytes at a time: bit k of a mask stands for p[k]; p must have 16 bytes to read.
inline __m128i Load16(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline __m128i Bytes(char c) { return _mm_set1_epi8(c); }
inline __m128i Between(__m128i v, char lo, char hi) {  // lo <= v <= hi, both below 0x80
    return _mm_and_si128(_mm_cmpgt_epi8(v, Bytes(static_cast<char>(lo - 1))),
                         _mm_cmplt_epi8(v, Bytes(static_cast<char>(hi + 1))));
}
// The bytes that may follow in a name, as kNameChars has them.
inline unsigned NameMask(const char* p) {
    const __m128i v = Load16(p);
    const __m128i high = _mm_cmplt_epi8(v, _mm_setzero_si128());  // 0x80 and above
    const __m128i alpha = Between(_mm_or_si128(v, Bytes(0x20)), 'a', 'z');
    const __m128i digit = Between(v, '0', '9');
    const __m128i punct = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, Bytes('_')), _mm_cmpeq_epi8(v, Bytes(':'))),
                                       _mm_or_si128(_mm_cmpeq_epi8(v, Bytes('-')), _mm_cmpeq_epi8(v, Bytes('.'))));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(high, alpha), _mm_or_si128(digit, punct))));
}
// The bytes of kTextStops.
inline unsigned TextStopMask(const char* p) {
    const __m128i v = Load16(p);
    const __m128i a = _mm_or_si128(_mm_cmpeq_epi8(v, Bytes('<')), _mm_cmpeq_epi8(v, Bytes('&')));
    const __m128i b = _mm_or_si128(_mm_cmpeq_epi8(v, Bytes(']')), _mm_cmpeq_epi8(v, Bytes('\r')));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(a, b)));
}
#endif

// The first '&' (unless in CDATA) or carriage return in [p, e), or e.
inline const char* RefOrLineEnd(const char* p, const char* e, bool cdata) {
#if defined(__SSE2__)
    const __m128i amp = Bytes(cdata ? '\r' : '&');
    for (; e - p >= 16; p += 16) {
        const __m128i v = Load16(p);
        if (const unsigned m = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, amp), _mm_cmpeq_epi8(v, Bytes('\r'))))))
            return p + __builtin_ctz(m);
    }
#endif
    while (p < e && *p != '\r' && (cdata || *p != '&')) ++p;
    return p;
}

// The first byte of kTextStops in [p, e), or e.
inline const char* TextStop(const char* p, const char* e) {
#if defined(__SSE2__)
    for (; e - p >= 16; p += 16)
        if (const unsigned stops = TextStopMask(p)) return p + __builtin_ctz(stops);
#endif
    while (p < e && !kTextStops[static_cast<unsigned char>(*p)]) ++p;
    return p;
}

}  // namespace xmlscan

// The answer as UTF-8 holding only XML characters: a view of `raw` itself, or of `converted`
// when the answer came in another encoding. Throws MessageError saying what is wrong and where.
std::string_view CheckedUtf8(std::string_view raw, std::string& converted);

class [[gnu::visibility("hidden")]] XmlPull {
public:
    struct Attribute {
        std::string_view name;
        std::string_view raw;  // as written: references and line ends not yet expanded
    };

    // `text` must come from CheckedUtf8 and outlive the reader.
    XmlPull(std::string_view text, const Options& o) : t_(text), o_(o) {}

    // Moves to the document element's start tag; throws when the answer has none.
    void root();
    // After the document element: only blanks, comments and processing instructions may follow.
    void end();

    // The start tag read last.
    std::string_view name() const { return name_; }
    // Where the prefix of that name ends (its first colon), or npos.
    std::size_t colon() const { return colon_; }
    const std::vector<Attribute>& attributes() const { return attributes_; }
    // Where the answer ends: names and texts read are views into it.
    const char* textEnd() const { return t_.data() + t_.size(); }
    bool selfClosed() const { return selfClosed_; }

    // Inside the element whose start tag was read last (or whose child was left): moves to the
    // next child's start tag and returns true, or past the element's end tag and returns false.
    bool child();
    // Like child() when the next child is the start tag "<qname>" exactly (a name read before
    // in the same answer, whose first colon is at `colon`): reads it and returns true. Returns
    // false, having read nothing, otherwise.
    bool startTagIs(std::string_view qname, std::size_t colon);
    // Past the end tag of the element whose start tag was read last.
    void skip();
    // The text of the element whose start tag was read last: its text and CDATA parts joined,
    // up to and past its end tag. The view lasts until `scratch` changes. Sets `element`, at
    // the child's start tag, when the element holds an element.
    std::string_view text(std::string& scratch, bool& element);
    // The first run of text or CDATA directly inside the element, then past its end tag.
    std::string firstText();

    // After a failure of the reader's own, past everything left: a fault in the rest of the
    // answer is reported before what the reader found wrong.
    void drain();
    // Whether the reader refused the answer itself (then it cannot go on).
    bool broken() const { return broken_; }

    // An attribute value or text run with its references and line ends expanded: `raw` itself
    // when it has none, else appended to `scratch`.
    static std::string_view Expand(std::string_view raw, std::string& scratch);

private:
    static void Append(std::string_view raw, bool cdata, std::string& out);
    [[noreturn, gnu::cold, gnu::noinline]] void fail(const char* what, std::size_t at) const;
    [[noreturn, gnu::cold, gnu::noinline]] void refuse(const std::string& message) const;
    enum class Token { Start, End, Text, CData, Eof };
    // The common cases inline (below), the others out of line.
    Token next();
    Token nextToken();
    void startTag();
    void tagRest();
    void endTag();
    void endTagRest();
    std::string_view textRun();
    std::string_view textRest(const char* p);
    void blanksOutside();
    std::string_view textJoin(std::string& scratch, std::string_view out, bool& element);
    void pi();
    void comment();
    void cdata();
    void attribute();
    void checkDuplicates();
    std::size_t reference(std::size_t k) const;
    std::string_view readName(const char* what);
    static std::size_t Colon(std::string_view name, const char* end);
    void skipSpace();
    bool at(std::string_view s) const { return t_.compare(i_, s.size(), s) == 0; }

    std::string_view t_;
    const Options& o_;
    std::size_t i_ = 0;
    std::size_t roots_ = 0;
    std::size_t attributeCount_ = 0, declarations_ = 0;
    std::vector<std::string_view> open_;  // names of the open elements
    std::string_view name_;
    std::size_t colon_ = std::string_view::npos;      // of name_
    bool selfClosed_ = false;
    std::vector<Attribute> attributes_;
    std::string_view run_;  // the last text or CDATA token, raw
    bool runPlain_ = true;  // it has no reference and no carriage return
    bool runCData_ = false;
    bool pendingEmpty_ = false;  // the start tag read last closed itself, unconsumed
    mutable bool broken_ = false;
    std::vector<std::string_view> names_;  // scratch of checkDuplicates
};

// ---------------------------------------------------------------- the common cases

inline XmlPull::Token XmlPull::next() {
    if (i_ < t_.size()) [[likely]] {
        if (t_[i_] == '<') {
            const char c = i_ + 1 < t_.size() ? t_[i_ + 1] : 0;
            if (c == '/') {
                endTag();
                return Token::End;
            }
            if (c != '?' && c != '!') {
                startTag();
                return Token::Start;
            }
        } else if (!open_.empty()) {
            textRun();
            return Token::Text;
        }
    }
    return nextToken();
}

inline bool XmlPull::child() {
    if (pendingEmpty_) {
        pendingEmpty_ = false;
        return false;
    }
    for (;;) {
        switch (next()) {
            case Token::Start: return true;
            case Token::End: return false;
            default: break;
        }
    }
}

inline bool XmlPull::startTagIs(std::string_view qname, std::size_t colon) {
    const std::size_t n = qname.size();
    if (pendingEmpty_ || open_.empty() || t_.size() - i_ < n + 2 || t_[i_] != '<' || t_[i_ + 1 + n] != '>' ||
        !SameBytes(t_.data() + i_ + 1, qname.data(), n))
        return false;
    // The bytes of a name already read, then '>': startTag() would read the same.
    const std::string_view name(t_.data() + i_ + 1, n);
    name_ = name;
    colon_ = colon;
    attributes_.clear();
    selfClosed_ = false;
    pendingEmpty_ = false;
    open_.push_back(name);
    i_ += n + 2;
    return true;
}

inline std::string_view XmlPull::readName(const char* what) {
    using xmlscan::kNameChars;
    const char* const b = t_.data();
    const char* const e = b + t_.size();
    const char* const start = b + i_;
    const char* p = start;
    if (p >= e || !(kNameChars[static_cast<unsigned char>(*p)] & 1)) fail(what, i_);
    ++p;
#if defined(__SSE2__)
    while (e - p >= 16) {
        if (const unsigned other = ~xmlscan::NameMask(p) & 0xFFFFu) {
            p += __builtin_ctz(other);
            goto done;
        }
        p += 16;
    }
#endif
    while (p < e && kNameChars[static_cast<unsigned char>(*p)]) ++p;
#if defined(__SSE2__)
done:;
#endif
    i_ = static_cast<std::size_t>(p - b);
    return std::string_view(start, static_cast<std::size_t>(p - start));
}

// Where the prefix of a name ends: its first colon, or npos.
inline std::size_t XmlPull::Colon(std::string_view name, const char* end) {
#if defined(__SSE2__)
    // Names are short and the text goes on after them: one block mostly finds it.
    if (end - name.data() >= 16) {
        unsigned colons = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(xmlscan::Load16(name.data()), xmlscan::Bytes(':'))));
        if (name.size() < 16) colons &= (1u << name.size()) - 1;
        if (colons) return static_cast<unsigned>(__builtin_ctz(colons));
        if (name.size() <= 16) return std::string_view::npos;
    }
#endif
    (void)end;
    return name.find(':');
}

inline void XmlPull::startTag() {
    if (open_.empty() && roots_ > 0) fail("a second document element", i_);
    ++i_;
    // Kept in registers: the element's name is stored twice below, and a reload of what was
    // just stored in halves would wait for the stores.
    const std::string_view name = readName("a malformed start tag");
    name_ = name;
    colon_ = Colon(name, t_.data() + t_.size());
    attributes_.clear();
    if (i_ < t_.size() && t_[i_] == '>') {
        ++i_;
        selfClosed_ = false;
    } else {
        tagRest();
    }
    if (open_.empty()) ++roots_;
    if (!selfClosed_) open_.push_back(name);
    pendingEmpty_ = selfClosed_;
}

inline void XmlPull::endTag() {
    // Most end tags repeat their start tag's name exactly: compare before scanning a name.
    if (!open_.empty()) {
        const std::string_view open = open_.back();
        const std::size_t at = i_ + 2;
        if (t_.size() - at > open.size() && t_[at + open.size()] == '>' &&
            SameBytes(t_.data() + at, open.data(), open.size())) {
            i_ = at + open.size() + 1;
            open_.pop_back();
            return;
        }
    }
    endTagRest();
}

// The run of text at the reader (also in run_); returned in registers for the common case.
inline std::string_view XmlPull::textRun() {
    if (open_.empty()) {
        blanksOutside();
        return {};
    }
    const char* const b = t_.data();
    const char* const e = b + t_.size();
    const char* p = xmlscan::TextStop(b + i_, e);
    if (p < e && *p != '<') return textRest(p);
    const std::string_view run(b + i_, static_cast<std::size_t>(p - (b + i_)));
    run_ = run;
    runPlain_ = true;
    runCData_ = false;
    i_ = static_cast<std::size_t>(p - b);
    return run;
}

inline std::string_view XmlPull::text(std::string& scratch, bool& element) {
    element = false;
    if (pendingEmpty_) {
        pendingEmpty_ = false;
        return {};
    }
    // A value is mostly one run of text and the end tag.
    std::string_view out;
    if (i_ < t_.size() && t_[i_] != '<') {
        const std::string_view run = textRun();
        if (runPlain_) {
            if (i_ + 1 < t_.size() && t_[i_ + 1] == '/') {
                endTag();
                return run;
            }
            out = run;
        } else {
            scratch.clear();
            Append(run, false, scratch);
            if (i_ + 1 < t_.size() && t_[i_ + 1] == '/') {
                endTag();
                return scratch;
            }
            out = scratch;
        }
    }
    return textJoin(scratch, out, element);
}

}  // namespace soap
