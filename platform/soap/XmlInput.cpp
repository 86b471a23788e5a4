/*
 * Turns the raw bytes of an answer into checked UTF-8 and reads that as a stream of XML tokens.
 * CheckedUtf8 comes first: it finds the encoding, converts if needed and refuses characters XML
 * cannot carry, so the reader can look for markup alone. nextToken then picks a branch from the
 * bytes at i_, and its helpers move i_, the stack of open names open_ and the last text run run_
 * along. References are checked as text is read but expanded later, by Append, which relies on
 * that check. Errors in the reader set broken_ and leave as a MessageError.
 */
#include "platform/soap/XmlInput.h"

#include <algorithm>
#include <string>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>
#include "platform/soap/XmlChars.h"

namespace soap {
namespace {

// The offset counts in the text being looked at: once a byte-order mark is dropped or the text
// converted, it is no longer an offset into the raw answer.
[[noreturn]] void NotWellFormed(const std::string& what, std::size_t at) {
    throw MessageError("The answer is not well-formed XML: " + what + " at byte " + std::to_string(at));
}

// The UTF-8 bytes of c in `to`; returns how many.
std::size_t EncodeUtf8(char* to, char32_t c) {
    // `to` needs room for four bytes. Surrogates and values above U+10FFFF are not caught here;
    // reference() has refused them before Append comes to encode.
    if (c < 0x80) {
        to[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        to[0] = static_cast<char>(0xC0 | (c >> 6));
        to[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        // U+20AC splits into 2, 0x02 and 0x2C and comes out as E2 82 AC.
        to[0] = static_cast<char>(0xE0 | (c >> 12));
        to[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        to[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    to[0] = static_cast<char>(0xF0 | (c >> 18));
    to[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    to[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    to[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

// The same bit layout as EncodeUtf8, but appending to a string that grows, for the encoding
// converters.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// ---------------------------------------------------------------- encodings

std::string Utf16ToUtf8(std::string_view t, bool bigEndian) {
    if (t.size() % 2 != 0) NotWellFormed("an odd number of bytes in UTF-16", t.size());
    std::string out;
    // Half of this is enough for ASCII, while a unit from 0x800 up turns two bytes into three, so
    // the string may still grow.
    out.reserve(t.size());
    auto unit = [&](std::size_t i) -> char32_t {
        auto hi = static_cast<unsigned char>(t[bigEndian ? i : i + 1]);
        auto lo = static_cast<unsigned char>(t[bigEndian ? i + 1 : i]);
        return static_cast<char32_t>(hi << 8 | lo);
    };
    for (std::size_t i = 0; i < t.size(); i += 2) {
        char32_t c = unit(i);
        // A low surrogate is legal only as the second half of a pair, and the pair branch below
        // steps over that half, so one met here stands alone.
        if (c >= 0xDC00 && c < 0xE000) NotWellFormed("a lone UTF-16 surrogate", i);
        if (c >= 0xD800 && c < 0xDC00) {
            // At the end of the text low becomes 0, which the range test refuses like any other
            // wrong partner.
            char32_t low = i + 2 < t.size() ? unit(i + 2) : 0;
            if (low < 0xDC00 || low >= 0xE000) NotWellFormed("a lone UTF-16 surrogate", i);
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        AppendUtf8(out, c);
    }
    return out;
}

// windows-1252 from 0x80 to 0x9F; 0 where the code page has no character.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

std::string SingleByteToUtf8(std::string_view t, bool cp1252) {
    std::string out;
    out.reserve(t.size() + t.size() / 8);
    for (std::size_t i = 0; i < t.size(); ++i) {
        auto c = static_cast<unsigned char>(t[i]);
        char32_t u = c;
        // ISO-8859-1 bytes equal their code points, and windows-1252 differs only in this range:
        // 0x85 takes entry 5, U+2026, while 0x81 finds 0 and is refused.
        if (cp1252 && c >= 0x80 && c < 0xA0) {
            u = kCp1252High[c - 0x80];
            if (u == 0) NotWellFormed("a byte windows-1252 does not define", i);
        }
        AppendUtf8(out, u);
    }
    return out;
}

// Folds ASCII letters alone, whatever the locale; the encoding names in ToUtf8 are compared with
// lower-case literals.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The encoding named by an XML declaration at the start of t, lower-cased; "" without one.
std::string DeclaredEncoding(std::string_view t) {
    // The blank after "<?xml" keeps a target such as "<?xml-stylesheet" from passing for the
    // declaration. A malformed declaration also yields "", which ToUtf8 treats as UTF-8.
    if (t.substr(0, 5) != "<?xml" || t.size() < 6 || !IsSpace(t[5])) return {};
    std::size_t end = t.find("?>");
    if (end == std::string_view::npos) return {};
    // The search stays within the declaration, so the word "encoding" further down the document
    // has no effect.
    std::string_view decl = t.substr(0, end);
    std::size_t at = decl.find("encoding");
    if (at == std::string_view::npos) return {};
    at += 8;
    while (at < decl.size() && IsSpace(decl[at])) ++at;
    if (at >= decl.size() || decl[at] != '=') return {};
    ++at;
    while (at < decl.size() && IsSpace(decl[at])) ++at;
    if (at >= decl.size() || (decl[at] != '"' && decl[at] != '\'')) return {};
    // The value ends at the same kind of quote that opened it: encoding='UTF-8' gives "utf-8".
    std::size_t close = decl.find(decl[at], at + 1);
    if (close == std::string_view::npos) return {};
    return Lower(decl.substr(at + 1, close - at - 1));
}

// The name comes out of the answer and goes into an error message, so one with other characters is
// replaced whole. Upper case counts as unreadable too: pass the lower-cased name.
std::string Printable(std::string_view name) {
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == ':'))
            return "(unreadable)";
    return std::string(name);
}

// The answer as UTF-8, converted into `converted` when it came in another encoding.
std::string_view ToUtf8(std::string_view raw, std::string& converted) {
    auto starts = [&](std::string_view prefix) { return raw.substr(0, prefix.size()) == prefix; };
    using namespace std::string_view_literals;
    // These tests must come before the UTF-16 ones, because FF FE 00 00 also begins with the
    // UTF-16 mark FF FE. The sv suffix keeps the zero bytes in the literal's length.
    if (starts("\xFF\xFE\x00\x00"sv) || starts("\x00\x00\xFE\xFF"sv))
        throw MessageError("The answer is in UTF-32, which is not supported");
    bool utf16 = true, bigEndian = false;
    std::size_t skip = 2;
    // Without a byte-order mark, "<?" spread over two-byte units gives the byte order away, and
    // then there is nothing to skip.
    if (starts("\xFF\xFE"sv)) bigEndian = false;
    else if (starts("\xFE\xFF"sv)) bigEndian = true;
    else if (starts("<\0?\0"sv)) skip = 0;
    else if (starts("\0<\0?"sv)) skip = 0, bigEndian = true;
    else utf16 = false;
    if (utf16) {
        converted = Utf16ToUtf8(raw.substr(skip), bigEndian);
        // The declaration can be read only after conversion. It may name a variant such as
        // "utf-16le", but an encoding of another family contradicts the bytes.
        std::string declared = DeclaredEncoding(converted);
        if (!declared.empty() && !declared.starts_with("utf-16"))
            throw MessageError("The answer came in UTF-16 but declares the encoding " + Printable(declared));
        // The view points into the caller's string, which must outlive it and stay unchanged.
        return converted;
    }
    std::string_view text = raw;
    const bool bom = starts("\xEF\xBB\xBF"sv);
    // With the mark left in place the text would not start with "<?xml" and its declaration would
    // be missed.
    if (bom) text.remove_prefix(3);
    std::string declared = DeclaredEncoding(text);
    if (declared.empty() || declared == "utf-8" || declared == "utf8") return text;
    if (bom) throw MessageError("The answer has a UTF-8 byte-order mark but declares the encoding " + Printable(declared));
    if (declared == "us-ascii" || declared == "ascii") {
        // ASCII is a subset of UTF-8, so after this check the text can be returned without a copy.
        for (std::size_t i = 0; i < text.size(); ++i)
            if (static_cast<unsigned char>(text[i]) >= 0x80) NotWellFormed("a byte beyond ASCII in an ASCII answer", i);
        return text;
    }
    if (declared == "iso-8859-1" || declared == "latin1" || declared == "iso_8859-1" || declared == "l1") {
        converted = SingleByteToUtf8(text, false);
        return converted;
    }
    if (declared == "windows-1252" || declared == "cp1252") {
        converted = SingleByteToUtf8(text, true);
        return converted;
    }
    throw MessageError("The answer's encoding " + Printable(declared) + " is not supported");
}


// Takes what stands between '&' and ';', such as "#x41" or "#65", both 65. Nothing is checked
// here: reference() must have accepted the digits, or the last branch would turn other characters
// into numbers.
std::uint32_t ReferenceValue(std::string_view ref) {
    const bool hex = ref[1] == 'x';
    std::uint32_t value = 0;
    for (char c : ref.substr(hex ? 2 : 1)) {
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c - 'A' + 10;
        value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
    }
    return value;
}

}  // namespace

// The result views either raw or converted, so both must stay alive and unchanged as long as it is
// used.
std::string_view CheckedUtf8(std::string_view raw, std::string& converted) {
    std::string_view text = ToUtf8(raw, converted);
    if (std::size_t bad = FindNonXmlChar(text); bad != std::string_view::npos)
        NotWellFormed(DescribeNonXmlChar(text, bad), bad);
    return text;
}

// broken_ is set before the throw, so the reader still knows of the failure once the exception has
// been caught.
void XmlPull::fail(const char* what, std::size_t at) const {
    broken_ = true;
    NotWellFormed(what, at);
}

void XmlPull::refuse(const std::string& message) const {
    broken_ = true;
    throw MessageError(message);
}

// Processing instructions, comments and text outside the document element produce no token; the
// loop goes on to whatever follows them. Eof is returned only once no element is open.
XmlPull::Token XmlPull::nextToken() {
    for (;;) {
        if (i_ >= t_.size()) {
            if (!open_.empty()) fail("an element left open", t_.size());
            return Token::Eof;
        }
        if (t_[i_] != '<') {
            textRun();
            if (open_.empty()) continue;
            return Token::Text;
        }
        // 0 stands for a '<' that is the last byte; it matches none of the special cases and goes
        // to startTag.
        const char c = i_ + 1 < t_.size() ? t_[i_ + 1] : 0;
        if (c == '/') {
            endTag();
            return Token::End;
        }
        if (c == '?') {
            pi();
        } else if (c != '!') {
            startTag();
            return Token::Start;
        } else if (at("<!--")) {
            comment();
        } else if (at("<![CDATA[")) {
            cdata();
            return Token::CData;
        } else {
            // What else begins with "<!" ends here, DOCTYPE included. With no DTD there are no
            // declared entities, which is why reference() knows just the five predefined names.
            refuse("The answer carries a DTD, which is refused");
        }
    }
}

void XmlPull::blanksOutside() {
    const char* p = t_.data() + i_;
    const char* e = t_.data() + t_.size();
    while (p < e && IsSpace(*p)) ++p;
    if (p < e && *p != '<') fail("text outside the document element", static_cast<std::size_t>(p - t_.data()));
    i_ = static_cast<std::size_t>(p - t_.data());
}

// The rest of a run of text from p, a reference, ']' or a carriage return.
std::string_view XmlPull::textRest(const char* p) {
    // The run begins at i_, not at p: the caller has already passed the plain text between the
    // two.
    const std::size_t start = i_;
    const char* e = t_.data() + t_.size();
    bool plain = true;
    while (p < e) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '<') break;
        if (c == '&') {
            // Steps past the ';' of a checked reference. The run keeps it as written, and plain
            // tells the users of run_ that Append is needed.
            p = t_.data() + reference(static_cast<std::size_t>(p - t_.data())) + 1;
            plain = false;
        } else {
            if (c == ']') {
                // XML forbids "]]>" in text, while a lone ']' is ordinary and leaves the run
                // plain. The length test keeps p[1] and p[2] inside the text.
                if (e - p >= 3 && p[1] == ']' && p[2] == '>')
                    fail("']]>' in text", static_cast<std::size_t>(p - t_.data()));
            } else {
                plain = false;  // '\r'
            }
            ++p;
        }
        p = xmlscan::TextStop(p, e);
    }
    const auto end = static_cast<std::size_t>(p - t_.data());
    run_ = t_.substr(start, end - start);
    runPlain_ = plain;
    runCData_ = false;
    i_ = end;
    return run_;
}

// Checks the reference at t[k] ('&'); returns the offset of its ';'.
std::size_t XmlPull::reference(std::size_t k) const {
    // The predefined entities, as most references are.
    const char* r = t_.data() + k + 1;
    // The bytes after the '&'; testing this count first keeps the comparisons within the text. For
    // "&lt;" at k the ';' is at k + 3.
    const std::size_t left = t_.size() - k - 1;
    if (left >= 3 && (r[0] == 'l' || r[0] == 'g') && r[1] == 't' && r[2] == ';') return k + 3;
    if (left >= 4 && r[0] == 'a' && r[1] == 'm' && r[2] == 'p' && r[3] == ';') return k + 4;
    std::size_t semi = t_.find(';', k);
    // The longest well-formed reference is short; anything longer is refused unread.
    if (semi == std::string_view::npos || semi - k > 12) fail("a bare '&' or an undeclared entity", k);
    std::string_view ref = t_.substr(k + 1, semi - k - 1);
    if (ref == "lt" || ref == "gt" || ref == "amp" || ref == "apos" || ref == "quot") return semi;
    if (ref.size() < 2 || ref[0] != '#') fail("a bare '&' or an undeclared entity", k);
    const bool hex = ref[1] == 'x';
    std::string_view digits = ref.substr(hex ? 2 : 1);
    if (digits.empty()) fail("an empty character reference", k);
    std::uint32_t value = 0;
    for (char c : digits) {
        int d = c >= '0' && c <= '9' ? c - '0'
                : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                : -1;
        if (d < 0) fail("a malformed character reference", k);
        value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
        // Tested after each digit, so value is at most 0x10FFFF before the next multiplication and
        // 32 bits cannot overflow.
        if (value > 0x10FFFF) fail("a reference to a character that does not exist", k);
    }
    // Rules out references such as "&#0;" and surrogates, which CheckedUtf8 cannot see because
    // they are spelled in plain ASCII.
    if (!IsXmlChar(value)) fail("a reference to a character XML does not allow", k);
    return semi;
}

// The XML declaration passes through here like an instruction; its encoding has had its effect in
// ToUtf8. The content is skipped without a look.
void XmlPull::pi() {
    const std::size_t start = i_;
    i_ += 2;
    readName("a malformed processing instruction");
    if (at("?>")) {
        i_ += 2;
        return;
    }
    if (i_ >= t_.size() || !IsSpace(t_[i_])) fail("a malformed processing instruction", start);
    std::size_t end = t_.find("?>", i_);
    if (end == std::string_view::npos) fail("an unclosed processing instruction", start);
    i_ = end + 2;
}

void XmlPull::comment() {
    // Starting past "<!--" keeps "<!-->" from closing itself with its own dashes. XML allows no
    // "--" inside a comment, so the first one found must be the end.
    std::size_t end = t_.find("--", i_ + 4);
    if (end == std::string_view::npos) fail("an unclosed comment", i_);
    if (end + 2 >= t_.size() || t_[end + 2] != '>') fail("'--' inside a comment", end);
    i_ = end + 3;
}

void XmlPull::cdata() {
    if (open_.empty()) fail("a CDATA section outside the document element", i_);
    std::size_t end = t_.find("]]>", i_ + 9);
    if (end == std::string_view::npos) fail("an unclosed CDATA section", i_);
    // 9 is the length of "<![CDATA[". An empty section leaves an empty run and still counts as a
    // token.
    run_ = t_.substr(i_ + 9, end - i_ - 9);
    // '&' is literal in CDATA, so only a carriage return calls for work in Append.
    runPlain_ = run_.find('\r') == std::string_view::npos;
    runCData_ = true;
    i_ = end + 3;
}

// May stop at the end of the text, so callers test i_ before reading the next byte.
void XmlPull::skipSpace() {
    const std::size_t n = t_.size();
    const char* b = t_.data();
    std::size_t i = i_;
    while (i < n && IsSpace(b[i])) ++i;
    i_ = i;
}

// An end tag that does not repeat its start tag's name exactly, or has no start tag.
void XmlPull::endTagRest() {
    const std::size_t start = i_;
    if (open_.empty()) fail("an end tag without its start", i_);
    i_ += 2;
    const std::string_view open = open_.back();
    std::string_view n = readName("a malformed end tag");
    skipSpace();
    if (i_ >= t_.size() || t_[i_] != '>') fail("a malformed end tag", i_);
    if (n != open) fail("an end tag that does not match its start tag", start);
    ++i_;
    // The name is popped only after the whole tag has been checked; the depth of open_ is what
    // skip() and drain() go by.
    open_.pop_back();
}

// A start tag's attributes and its end, after its name.
void XmlPull::tagRest() {
    for (;;) {
        // Comparing i_ with this shows whether blanks were passed. The two tag ends are tested
        // first, as they need none: "<a/>" is fine, but a="1"b="2" is refused.
        std::size_t before = i_;
        skipSpace();
        if (i_ >= t_.size()) fail("an unclosed tag", before);
        if (t_[i_] == '>') {
            ++i_;
            selfClosed_ = false;
            break;
        }
        if (at("/>")) {
            i_ += 2;
            selfClosed_ = true;
            break;
        }
        if (i_ == before) fail("attributes without blanks between them", i_);
        attribute();
    }
    if (attributes_.size() > 1) checkDuplicates();
}

void XmlPull::attribute() {
    const std::size_t start = i_;
    std::string_view n = readName("a malformed attribute name");
    // Counted before comparing, so exactly maxAttributes are allowed. The count is not reset
    // between tags: the limit covers the whole answer.
    if (++attributeCount_ > o_.maxAttributes)
        refuse("The answer has more than " + std::to_string(o_.maxAttributes) + " attributes, the limit of one answer");
    if (n == "xmlns:") fail("a namespace declaration without its prefix", start);
    // Counts "xmlns" and "xmlns:p" but not "xmlnsp". The size test comes first so that n[5] is
    // read only when it exists.
    if (n.starts_with("xmlns") && (n.size() == 5 || n[5] == ':')) {
        if (++declarations_ > o_.maxNamespaceDeclarations)
            refuse("The answer has more than " + std::to_string(o_.maxNamespaceDeclarations) +
                   " namespace declarations, the limit of one answer");
    }
    skipSpace();
    if (i_ >= t_.size() || t_[i_] != '=') fail("an attribute without a value", start);
    ++i_;
    skipSpace();
    if (i_ >= t_.size() || (t_[i_] != '"' && t_[i_] != '\'')) fail("an unquoted attribute value", i_);
    const char quote = t_[i_++];
    std::size_t end = t_.find(quote, i_);
    if (end == std::string_view::npos) fail("an unclosed attribute value", start);
    std::string_view value = t_.substr(i_, end - i_);
    if (std::size_t k = value.find('<'); k != std::string_view::npos) fail("'<' inside an attribute value", i_ + k);
    // reference() works with offsets in the whole text, k with offsets in value. With i_ at 10 and
    // the value "a&lt;b", k is 1, reference(11) returns 14, and k becomes 4, the ';' after which
    // the search resumes.
    for (std::size_t k = value.find('&'); k != std::string_view::npos; k = value.find('&', k + 1))
        k = reference(i_ + k) - i_;
    // The value is stored as written, with its references unexpanded.
    attributes_.push_back({n, value});
    i_ = end + 1;
}

void XmlPull::checkDuplicates() {
    const std::size_t n = attributes_.size();
    if (n < 2) return;
    // Up to 16 names take at most 120 comparisons and no extra list; beyond that, sorting avoids a
    // cost that grows with the square of the count.
    if (n <= 16) {
        for (std::size_t a = 0; a < n; ++a)
            for (std::size_t b = a + 1; b < n; ++b)
                if (attributes_[a].name == attributes_[b].name) fail("an attribute given twice", i_);
        return;
    }
    names_.clear();
    // A separate list is sorted, so attributes_ keeps the order of the document.
    for (const Attribute& a : attributes_) names_.push_back(a.name);
    std::sort(names_.begin(), names_.end());
    if (std::adjacent_find(names_.begin(), names_.end()) != names_.end()) fail("an attribute given twice", i_);
}

// Leaves the reader just after the start tag of the document element; an answer of nothing but
// blanks or comments is refused.
void XmlPull::root() {
    for (;;) {
        switch (next()) {
            case Token::Start: return;
            case Token::Eof: refuse("The answer has no element");
            default: break;  // blanks outside the document element
        }
    }
}

// Reading on to Eof makes errors after the last element read surface instead of passing unnoticed.
void XmlPull::end() {
    while (next() != Token::Eof) {
    }
}

// Gives up the remaining content from whatever depth, but still checks it, since the tokens are
// read and not jumped over.
void XmlPull::drain() {
    pendingEmpty_ = false;
    while (!open_.empty()) next();
    end();
}

// Call it right after an element's Start. With pendingEmpty_ set there is no content, and clearing
// the flag is enough.
void XmlPull::skip() {
    if (pendingEmpty_) {
        pendingEmpty_ = false;
        return;
    }
    // The element's own name is counted here. At depth 3 a child raises it to 4 and back to 3, and
    // only the element's own end tag brings it to 2 and stops the loop.
    const std::size_t depth = open_.size();
    while (open_.size() >= depth) next();
    pendingEmpty_ = false;
}

// The rest of a value after its first run (in `out`, or in `scratch` when expanded): more runs,
// comments and CDATA sections, up to the end tag.
std::string_view XmlPull::textJoin(std::string& scratch, std::string_view out, bool& element) {
    // True when the first run was already expanded into scratch; further runs are then appended
    // there.
    bool joined = !out.empty() && out.data() == scratch.data();
    for (;;) {
        switch (next()) {
            case Token::Start: element = true; return out;
            case Token::End:
                // out is refreshed only now, because appending may have moved the buffer of
                // scratch.
                if (joined) out = scratch;
                return out;
            case Token::Text:
            case Token::CData:
                // With nothing gathered yet, a plain run is returned as a view of the input,
                // without copying.
                if (!joined && out.empty() && runPlain_) {
                    out = run_;
                    break;
                }
                if (!joined) {
                    // A second piece forces a copy: for "ab<!--x-->cd", scratch takes "ab" and
                    // then "cd". The assignment also clears leftovers when out is empty.
                    scratch.assign(out);
                    joined = true;
                }
                if (runPlain_) scratch += run_;
                else Append(run_, runCData_, scratch);
                break;
            case Token::Eof: return out;  // not reached: next() refuses an open element
        }
    }
}

std::string XmlPull::firstText() {
    std::string first;
    bool found = false;
    if (pendingEmpty_) {
        pendingEmpty_ = false;
        return first;
    }
    for (;;) {
        switch (next()) {
            // Children are skipped whole, so their text is not taken, and an End seen in this loop
            // is the element's own.
            case Token::Start: skip(); break;
            case Token::End: return first;
            case Token::Text:
            case Token::CData:
                // Only the first run counts, even an empty one: "a<b/>c" gives "a". Reading still
                // goes on to the end tag, leaving the reader behind the element.
                if (!found) Append(run_, runCData_, first);
                found = true;
                break;
            case Token::Eof: return first;
        }
    }
}

void XmlPull::Append(std::string_view raw, bool cdata, std::string& out) {
    // What is expanded is never longer than what was written: it is written in place, and the
    // string cut to it after. The references were checked as the text was read.
    const std::size_t start = out.size();
    out.resize(start + raw.size());
    char* w = out.data() + start;
    const char* const e = raw.data() + raw.size();
    const char* p = raw.data();
    while (p < e) {
        const char* run = p;
        // The scan is told about CDATA because '&' starts a reference only outside it.
        p = xmlscan::RefOrLineEnd(p, e, cdata);
        std::memcpy(w, run, static_cast<std::size_t>(p - run));
        w += p - run;
        if (p == e) break;
        // CR LF and a lone CR both become one LF, as XML asks. A CR written as "&#13;" takes the
        // reference path below and stays a CR.
        if (*p == '\r') {
            *w++ = '\n';
            ++p;
            if (p < e && *p == '\n') ++p;
            continue;
        }
        // One or two letters tell the five names apart, since reference() let no others through; p
        // moves by the length of the whole reference, 4 for "&lt;".
        switch (p[1]) {
            case 'l': *w++ = '<'; p += 4; continue;
            case 'g': *w++ = '>'; p += 4; continue;
            case 'q': *w++ = '"'; p += 6; continue;
            case 'a':
                if (p[2] == 'm') {
                    *w++ = '&';
                    p += 5;
                } else {
                    *w++ = '\'';
                    p += 6;
                }
                continue;
            default: break;
        }
        // The ';' is there because reference() found it when the run was read.
        const char* semi = static_cast<const char*>(std::memchr(p, ';', static_cast<std::size_t>(e - p)));
        char utf8[4];
        const std::size_t n = EncodeUtf8(utf8, ReferenceValue(std::string_view(p + 1, static_cast<std::size_t>(semi - p - 1))));
        std::memcpy(w, utf8, n);
        w += n;
        p = semi + 1;
    }
    out.resize(static_cast<std::size_t>(w - out.data()));
}

// Text with nothing to expand comes back as it is. Otherwise the result views scratch and lasts
// until that changes: "a&amp;b" gives "a&b". The references in raw must have passed reference().
std::string_view XmlPull::Expand(std::string_view raw, std::string& scratch) {
    if (raw.find_first_of("&\r") == std::string_view::npos) return raw;
    scratch.clear();
    Append(raw, false, scratch);
    return scratch;
}

}  // namespace soap
