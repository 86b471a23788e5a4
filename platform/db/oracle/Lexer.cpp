/*
 * Splits SQL text into tokens and converts names between their written and compared forms.
 * Tokenize first has checkText validate the whole input, then makes one left-to-right pass in
 * which each branch consumes at least one byte and emits one token with its source offset.
 * Whitespace and comments stay in the list, so Join can rebuild a stretch of the statement and
 * ProgramTag can search the comments. Token::name and Token::stringValue rely on the delimiters
 * Tokenize leaves in the text. No state is kept between calls.
 */
#include "platform/db/oracle/Lexer.h"

#include <cctype>
#include "platform/db/oracle/OraError.h"

namespace db::oracle {
namespace {

// Bytes from 0x80 up count as letters, so a multi-byte UTF-8 character is never split across
// tokens. The parameter is unsigned char because the cctype functions are undefined for negative
// values.
bool isWordStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool isWordChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c == '#' || c >= 0x80; }

}  // namespace

// Doubles embedded quotes before wrapping: a"b becomes "a""b".
std::string QuotedIdentifier(std::string_view name) {
    std::string q = "\"";
    for (char c : name) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = UpperAscii(c);
    return out;
}

std::string BindText(const std::string& name) {
    bool plain = !name.empty();
    // isWordChar accepts bytes from 0x80 up, so the last test is what sends non-ASCII names to the
    // quoted form. X1 gives :X1, while "a b" and an empty name are quoted.
    for (char c : name) plain = plain && isWordChar(static_cast<unsigned char>(c)) && c != ' ' && static_cast<unsigned char>(c) < 0x80;
    return plain ? ":" + name : ":\"" + name + "\"";
}

// Yields the form used to compare names. A quoted identifier loses its quotes but keeps its case;
// everything else is upper-cased.
std::string Token::name() const {
    if (kind == TokenKind::Quoted) return text.substr(1, text.size() - 2);
    // A quoted bind is folded to upper case, unlike a quoted identifier, so :"id" and :id both
    // give ID. The colon and two quotes are the three characters dropped.
    if (kind == TokenKind::Bind && text.size() >= 3 && text[1] == '"') {
        std::string out = text.substr(2, text.size() - 3);
        for (char& c : out)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return out;
    }
    if (kind == TokenKind::Bind) return Upper(text.substr(1));
    return Upper(text);
}

std::string Token::stringValue() const {
    std::string out;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        out += text[i];
        // In a doubled quote the first is copied and the second skipped, so 'it''s' yields it's.
        // The loop bounds leave out the enclosing quotes.
        if (text[i] == '\'') ++i;
    }
    return out;
}

namespace {

// SQL text is UTF-8 without NUL: anything else would read differently in each layer.
void checkText(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == 0) throw OraError(911, "invalid character (NUL at position " + std::to_string(i + 1) + ")");
        // The lead byte's high bits give the sequence length: 0xC3 >> 5 is 6, so two bytes. A
        // stray continuation byte gets 0 and is rejected.
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool ok = n > 0 && i + n <= s.size();
        for (std::size_t k = 1; ok && k < n; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        if (ok && n == 2) ok = c >= 0xC2;  // no overlong forms
        if (ok && n == 3) {
            // The third byte's six bits are left out. The limits tested fall on multiples of 64,
            // so those bits can't change the outcome: ED A0 80 gives 0xD800, a surrogate, and is
            // refused.
            unsigned cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6);
            ok = cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF);
        }
        // Keeps four-byte forms within U+10000 to U+10FFFF: F0 needs a second byte of at least
        // 0x90, F4 one of at most 0x8F.
        if (ok && n == 4) ok = c <= 0xF4 && !(c == 0xF0 && static_cast<unsigned char>(s[i + 1]) < 0x90) &&
                               !(c == 0xF4 && static_cast<unsigned char>(s[i + 1]) > 0x8F);
        if (!ok) throw OraError(911, "invalid character (not UTF-8 at position " + std::to_string(i + 1) + ")");
        i += n;
    }
}

}  // namespace

// Branch order matters: comments must be tried before the symbol fallback, or "--" would come out
// as two minus signs, and "::" before the ordinary bind. Unterminated comments, strings and quoted
// names throw.
std::vector<Token> Tokenize(std::string_view sql) {
    checkText(sql);
    std::vector<Token> out;
    std::size_t i = 0, n = sql.size();
    auto push = [&](TokenKind kind, std::size_t start, std::size_t end) {
        out.push_back(Token{kind, std::string(sql.substr(start, end - start)), start});
    };
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(sql[i]);
        std::size_t start = i;
        if (std::isspace(c)) {
            while (i < n && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
            push(TokenKind::Space, start, i);
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            while (i < n && sql[i] != '\n') ++i;
            // The newline stays outside the comment and starts the next Space token.
            push(TokenKind::Comment, start, i);
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            auto end = sql.find("*/", i + 2);
            if (end == std::string_view::npos) throw OraError(1742, "comment not terminated properly");
            i = end + 2;
            push(TokenKind::Comment, start, i);
        } else if (c == '\'') {
            ++i;
            for (;;) {
                if (i >= n) throw OraError(1756, "quoted string not properly terminated");
                if (sql[i] == '\'') {
                    // A doubled quote is content, so step over both and keep scanning; a lone one
                    // ends the string.
                    if (i + 1 < n && sql[i + 1] == '\'') { i += 2; continue; }
                    ++i;
                    break;
                }
                ++i;
            }
            push(TokenKind::String, start, i);
        } else if (c == '"') {
            auto end = sql.find('"', i + 1);
            if (end == std::string_view::npos) throw OraError(1740, "missing double quote in identifier");
            i = end + 1;
            push(TokenKind::Quoted, start, i);
        } else if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(sql[i + 1])))) {
            while (i < n && std::isdigit(static_cast<unsigned char>(sql[i]))) ++i;
            // "1..10" is a range, not the number "1."
            if (i < n && sql[i] == '.' && !(i + 1 < n && sql[i + 1] == '.')) {
                ++i;
                while (i < n && std::isdigit(static_cast<unsigned char>(sql[i]))) ++i;
            }
            if (i < n && (sql[i] == 'e' || sql[i] == 'E')) {
                std::size_t j = i + 1;
                if (j < n && (sql[j] == '+' || sql[j] == '-')) ++j;
                // The exponent is taken only if a digit follows, so 1e+5 is one number but 1ex
                // becomes the number 1 and the word ex.
                if (j < n && std::isdigit(static_cast<unsigned char>(sql[j]))) {
                    i = j;
                    while (i < n && std::isdigit(static_cast<unsigned char>(sql[i]))) ++i;
                }
            }
            push(TokenKind::Number, start, i);
        } else if (isWordStart(c)) {
            while (i < n && isWordChar(static_cast<unsigned char>(sql[i]))) ++i;
            push(TokenKind::Word, start, i);
        } else if (c == ':' && i + 1 < n && sql[i + 1] == ':') {
            // "::" is one literal colon: "::=" is an assignment, "::X" a bind.
            i += 2;
            if (i < n && sql[i] == '=') {
                ++i;
                out.push_back(Token{TokenKind::Symbol, ":=", start});
            } else if (i < n && (isWordChar(static_cast<unsigned char>(sql[i])))) {
                std::size_t b = i;
                while (i < n && isWordChar(static_cast<unsigned char>(sql[i]))) ++i;
                // The text holds one colon while the offset points at the first of the two, so
                // here the token is shorter than its source span.
                out.push_back(Token{TokenKind::Bind, ":" + std::string(sql.substr(b, i - b)), start});
            } else {
                out.push_back(Token{TokenKind::Symbol, ":", start});
            }
        } else if (c == ':' && i + 1 < n && (isWordChar(static_cast<unsigned char>(sql[i + 1])) || sql[i + 1] == '"')) {
            ++i;
            if (sql[i] == '"') {
                auto end = sql.find('"', i + 1);
                if (end == std::string_view::npos) throw OraError(1740, "missing double quote in identifier");
                i = end + 1;
            } else {
                while (i < n && isWordChar(static_cast<unsigned char>(sql[i]))) ++i;
            }
            push(TokenKind::Bind, start, i);
        } else {
            static const char* const kTwo[] = {"||", ":=", "=>", "..", "<=", ">=", "<>", "!=", "^=", "**"};
            std::size_t len = 1;
            // The three-character "(+)" is tried before the pairs; any other unmatched byte
            // becomes a one-character symbol.
            if (c == '(' && sql.substr(i, 3) == "(+)") len = 3;
            else
                for (const char* two : kTwo)
                    if (sql.substr(i, 2) == two) { len = 2; break; }
            i += len;
            push(TokenKind::Symbol, start, i);
        }
    }
    return out;
}

// Takes the half-open range [first, last). A last beyond the end is cut off at the list size, and
// an empty range gives an empty string.
std::string Join(const std::vector<Token>& tokens, std::size_t first, std::size_t last) {
    std::string out;
    for (std::size_t i = first; i < last && i < tokens.size(); ++i) out += tokens[i].text;
    return out;
}

std::string ProgramTag(const std::vector<Token>& tokens) {
    for (const auto& t : tokens) {
        if (t.kind != TokenKind::Comment || t.text.size() < 4 || t.text[1] != '*') continue;
        std::string body = t.text.substr(2, t.text.size() - 4);
        auto first = body.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        body = body.substr(first);
        if (Upper(body.substr(0, 4)) == "PRG#") {
            // Can't be npos, since body now starts with a non-space character.
            auto last = body.find_last_not_of(' ');
            return body.substr(0, last + 1);
        }
    }
    return {};
}

}  // namespace db::oracle
