#include "platform/soap/XmlInput.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>
#include "platform/soap/XmlChars.h"

namespace soap {
namespace {

[[noreturn]] void NotWellFormed(const std::string& what, std::size_t at) {
    throw MessageError("The answer is not well-formed XML: " + what + " at byte " + std::to_string(at));
}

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
    out.reserve(t.size());
    auto unit = [&](std::size_t i) -> char32_t {
        auto hi = static_cast<unsigned char>(t[bigEndian ? i : i + 1]);
        auto lo = static_cast<unsigned char>(t[bigEndian ? i + 1 : i]);
        return static_cast<char32_t>(hi << 8 | lo);
    };
    for (std::size_t i = 0; i < t.size(); i += 2) {
        char32_t c = unit(i);
        if (c >= 0xDC00 && c < 0xE000) NotWellFormed("a lone UTF-16 surrogate", i);
        if (c >= 0xD800 && c < 0xDC00) {
            char32_t low = i + 2 < t.size() ? unit(i + 2) : 0;
            if (low < 0xDC00 || low >= 0xE000) NotWellFormed("a lone UTF-16 surrogate", i);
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
        if (cp1252 && c >= 0x80 && c < 0xA0) {
            u = kCp1252High[c - 0x80];
            if (u == 0) NotWellFormed("a byte windows-1252 does not define", i);
        }
        AppendUtf8(out, u);
    }
    return out;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The encoding named by an XML declaration at the start of t, lower-cased; "" without one.
std::string DeclaredEncoding(std::string_view t) {
    if (t.substr(0, 5) != "<?xml" || t.size() < 6 || !IsSpace(t[5])) return {};
    std::size_t end = t.find("?>");
    if (end == std::string_view::npos) return {};
    std::string_view decl = t.substr(0, end);
    std::size_t at = decl.find("encoding");
    if (at == std::string_view::npos) return {};
    at += 8;
    while (at < decl.size() && IsSpace(decl[at])) ++at;
    if (at >= decl.size() || decl[at] != '=') return {};
    ++at;
    while (at < decl.size() && IsSpace(decl[at])) ++at;
    if (at >= decl.size() || (decl[at] != '"' && decl[at] != '\'')) return {};
    std::size_t close = decl.find(decl[at], at + 1);
    if (close == std::string_view::npos) return {};
    return Lower(decl.substr(at + 1, close - at - 1));
}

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
    if (starts("\xFF\xFE\x00\x00"sv) || starts("\x00\x00\xFE\xFF"sv))
        throw MessageError("The answer is in UTF-32, which is not supported");
    bool utf16 = true, bigEndian = false;
    std::size_t skip = 2;
    if (starts("\xFF\xFE"sv)) bigEndian = false;
    else if (starts("\xFE\xFF"sv)) bigEndian = true;
    else if (starts("<\0?\0"sv)) skip = 0;
    else if (starts("\0<\0?"sv)) skip = 0, bigEndian = true;
    else utf16 = false;
    if (utf16) {
        converted = Utf16ToUtf8(raw.substr(skip), bigEndian);
        std::string declared = DeclaredEncoding(converted);
        if (!declared.empty() && !declared.starts_with("utf-16"))
            throw MessageError("The answer came in UTF-16 but declares the encoding " + Printable(declared));
        return converted;
    }
    std::string_view text = raw;
    const bool bom = starts("\xEF\xBB\xBF"sv);
    if (bom) text.remove_prefix(3);
    std::string declared = DeclaredEncoding(text);
    if (declared.empty() || declared == "utf-8" || declared == "utf8") return text;
    if (bom) throw MessageError("The answer has a UTF-8 byte-order mark but declares the encoding " + Printable(declared));
    if (declared == "us-ascii" || declared == "ascii") {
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

// ---------------------------------------------------------------- structure

class Scanner {
public:
    Scanner(std::string_view t, const Options& o) : t_(t), o_(o) {}

    void run() {
        while (i_ < t_.size()) {
            if (t_[i_] != '<') {
                text();
                continue;
            }
            const char next = i_ + 1 < t_.size() ? t_[i_ + 1] : 0;
            if (next == '/') endTag();
            else if (next == '?') pi();
            else if (next != '!') startTag();
            else if (at("<!--")) comment();
            else if (at("<![CDATA[")) cdata();
            else throw MessageError("The answer carries a DTD, which is refused");
        }
        if (roots_ == 0) throw MessageError("The answer has no element");
        if (depth_ != 0) NotWellFormed("an element left open", t_.size());
    }

private:
    bool at(std::string_view s) const { return t_.compare(i_, s.size(), s) == 0; }

    std::size_t find(std::string_view s, const char* what) const {
        std::size_t end = t_.find(s, i_);
        if (end == std::string_view::npos) NotWellFormed(std::string("an unclosed ") + what, i_);
        return end;
    }

    void pi() {
        i_ = find("?>", "processing instruction") + 2;
    }

    void comment() {
        std::size_t end = t_.find("--", i_ + 4);
        if (end == std::string_view::npos) NotWellFormed("an unclosed comment", i_);
        if (end + 2 >= t_.size() || t_[end + 2] != '>') NotWellFormed("'--' inside a comment", end);
        i_ = end + 3;
    }

    void cdata() {
        if (depth_ == 0) NotWellFormed("a CDATA section outside the document element", i_);
        i_ = find("]]>", "CDATA section") + 3;
    }

    void text() {
        std::size_t end = t_.find('<', i_);
        if (end == std::string_view::npos) end = t_.size();
        if (depth_ == 0) {
            for (std::size_t k = i_; k < end; ++k)
                if (!IsSpace(t_[k])) NotWellFormed("text outside the document element", k);
            i_ = end;
            return;
        }
        std::string_view run = t_.substr(i_, end - i_);
        for (std::size_t k = run.find('&'); k != std::string_view::npos; k = run.find('&', k + 1))
            k = reference(i_ + k) - i_;
        if (std::size_t k = run.find("]]>"); k != std::string_view::npos) NotWellFormed("']]>' in text", i_ + k);
        i_ = end;
    }

    // Checks the reference at t[k] ('&'); returns the offset of its ';'.
    std::size_t reference(std::size_t k) const {
        std::size_t semi = t_.find(';', k);
        // The longest well-formed reference is short; anything longer is refused unread.
        if (semi == std::string_view::npos || semi - k > 12) NotWellFormed("a bare '&' or an undeclared entity", k);
        std::string_view ref = t_.substr(k + 1, semi - k - 1);
        if (ref == "lt" || ref == "gt" || ref == "amp" || ref == "apos" || ref == "quot") return semi;
        if (ref.size() < 2 || ref[0] != '#') NotWellFormed("a bare '&' or an undeclared entity", k);
        const bool hex = ref[1] == 'x';
        std::string_view digits = ref.substr(hex ? 2 : 1);
        if (digits.empty()) NotWellFormed("an empty character reference", k);
        std::uint32_t value = 0;
        for (char c : digits) {
            int d = c >= '0' && c <= '9' ? c - '0'
                    : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                    : -1;
            if (d < 0) NotWellFormed("a malformed character reference", k);
            value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
            if (value > 0x10FFFF) NotWellFormed("a reference to a character that does not exist", k);
        }
        if (!IsXmlChar(value)) NotWellFormed("a reference to a character XML does not allow", k);
        return semi;
    }

    void skipSpace() {
        while (i_ < t_.size() && IsSpace(t_[i_])) ++i_;
    }

    std::string_view name() {
        static constexpr auto kEnds = [] {
            std::array<bool, 256> ends{};
            for (unsigned char c : std::string_view(" \t\r\n>/=<\"'")) ends[c] = true;
            return ends;
        }();
        std::size_t start = i_;
        while (i_ < t_.size() && !kEnds[static_cast<unsigned char>(t_[i_])]) ++i_;
        if (i_ == start) NotWellFormed("a missing name", start);
        return t_.substr(start, i_ - start);
    }

    void endTag() {
        if (depth_ == 0) NotWellFormed("an end tag without its start", i_);
        i_ += 2;
        name();
        skipSpace();
        if (i_ >= t_.size() || t_[i_] != '>') NotWellFormed("a malformed end tag", i_);
        ++i_;
        --depth_;
    }

    void startTag() {
        if (depth_ == 0 && roots_ > 0) NotWellFormed("a second document element", i_);
        ++i_;
        name();
        names_.clear();
        for (;;) {
            std::size_t before = i_;
            skipSpace();
            if (i_ >= t_.size()) NotWellFormed("an unclosed tag", before);
            if (t_[i_] == '>') {
                ++i_;
                if (depth_ == 0) ++roots_;
                ++depth_;
                break;
            }
            if (at("/>")) {
                i_ += 2;
                if (depth_ == 0) ++roots_;
                break;
            }
            if (i_ == before) NotWellFormed("attributes without blanks between them", i_);
            attribute();
        }
        checkDuplicates();
    }

    void attribute() {
        std::size_t start = i_;
        std::string_view n = name();
        if (++attributes_ > o_.maxAttributes)
            throw MessageError("The answer has more than " + std::to_string(o_.maxAttributes) +
                               " attributes, the limit of one answer");
        if (n == "xmlns:") NotWellFormed("a namespace declaration without its prefix", start);
        if (n == "xmlns" || n.starts_with("xmlns:")) {
            if (++declarations_ > o_.maxNamespaceDeclarations)
                throw MessageError("The answer has more than " + std::to_string(o_.maxNamespaceDeclarations) +
                                   " namespace declarations, the limit of one answer");
        }
        names_.push_back(n);
        skipSpace();
        if (i_ >= t_.size() || t_[i_] != '=') NotWellFormed("an attribute without a value", start);
        ++i_;
        skipSpace();
        if (i_ >= t_.size() || (t_[i_] != '"' && t_[i_] != '\'')) NotWellFormed("an unquoted attribute value", i_);
        char quote = t_[i_++];
        std::size_t end = t_.find(quote, i_);
        if (end == std::string_view::npos) NotWellFormed("an unclosed attribute value", start);
        std::string_view value = t_.substr(i_, end - i_);
        if (std::size_t k = value.find('<'); k != std::string_view::npos)
            NotWellFormed("'<' inside an attribute value", i_ + k);
        for (std::size_t k = value.find('&'); k != std::string_view::npos; k = value.find('&', k + 1))
            k = reference(i_ + k) - i_;
        i_ = end + 1;
    }

    void checkDuplicates() {
        if (names_.size() < 2) return;
        if (names_.size() <= 16) {
            for (std::size_t a = 0; a < names_.size(); ++a)
                for (std::size_t b = a + 1; b < names_.size(); ++b)
                    if (names_[a] == names_[b]) NotWellFormed("an attribute given twice", i_);
            return;
        }
        std::sort(names_.begin(), names_.end());
        if (std::adjacent_find(names_.begin(), names_.end()) != names_.end())
            NotWellFormed("an attribute given twice", i_);
    }

    std::string_view t_;
    const Options& o_;
    std::size_t i_ = 0;
    std::size_t depth_ = 0, roots_ = 0;
    std::size_t attributes_ = 0, declarations_ = 0;
    std::vector<std::string_view> names_;  // attributes of the tag being read
};

}  // namespace

std::string_view CheckAnswer(std::string_view raw, const Options& options, std::string& converted) {
    std::string_view text = ToUtf8(raw, converted);
    if (std::size_t bad = FindNonXmlChar(text); bad != std::string_view::npos)
        NotWellFormed(DescribeNonXmlChar(text, bad), bad);
    Scanner(text, options).run();
    return text;
}

}  // namespace soap
