// The tokenizer every Oracle statement goes through before it is rewritten for SQLite. It keeps
// every character of the input (blanks and comments are tokens too), so a statement can be put
// back together exactly, program tag comments included.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace db::oracle {

enum class TokenKind {
    Space,        // blanks and line breaks
    Comment,      // /* ... */ or -- ... up to the line's end
    Word,         // unquoted identifier or keyword
    Quoted,       // "quoted identifier", quotes included
    String,       // 'literal', quotes included; '' inside stands for one quote
    Number,       // 12, 1.5, .5, 1e3
    Bind,         // :NAME or :1, colon included
    Symbol,       // operators and punctuation: ( ) , ; . + - * / || := => .. <= >= <> != (+) etc.
};

// Names and keywords fold their ASCII letters only: the text is UTF-8, whose bytes past ASCII
// are no letters of their own (and the process's locale must not decide how a name reads).
inline char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

struct Token {
    TokenKind kind = TokenKind::Space;
    std::string text;
    std::size_t offset = 0;

    bool isTrivia() const { return kind == TokenKind::Space || kind == TokenKind::Comment; }
    // Case-insensitive comparison against an upper-case keyword or a symbol. Inline: the
    // translator's passes ask it of every token many times over.
    bool is(std::string_view word) const {
        if (text.size() != word.size()) return false;
        if (kind == TokenKind::Symbol) return text == word;
        if (kind != TokenKind::Word) return false;
        for (std::size_t i = 0; i < word.size(); ++i)
            if (UpperAscii(text[i]) != word[i]) return false;
        return true;
    }
    bool isSymbol(std::string_view sym) const { return kind == TokenKind::Symbol && text == sym; }
    // The identifier as Oracle resolves it: unquoted words upper-cased, quoted ones verbatim.
    // A bind's name has no colon; a quoted bind (:"Preço Anterior") loses its quotes and is
    // upper-cased like any other, as the data-access layer names it.
    std::string name() const;
    // The value of a string literal, quotes removed and '' undone.
    std::string stringValue() const;
};

// A name: a word or a quoted identifier.
inline bool isNameToken(const Token& t) { return t.kind == TokenKind::Word || t.kind == TokenKind::Quoted; }

// The positions of the tokens that are neither blanks nor comments.
inline std::vector<std::size_t> significantTokens(const std::vector<Token>& t) {
    std::vector<std::size_t> sig;
    for (std::size_t i = 0; i < t.size(); ++i)
        if (!t[i].isTrivia()) sig.push_back(i);
    return sig;
}

// Splits the text into tokens. A doubled colon ("::") is the data-access layer's escape for
// one literal colon and reads as ':'; an unterminated literal or comment throws DatabaseError.
std::vector<Token> Tokenize(std::string_view sql);

// The text of the tokens [first, last) put back together.
std::string Join(const std::vector<Token>& tokens, std::size_t first, std::size_t last);

// The program tag of a statement ("/*PRG# 0263*/" gives "PRG# 0263"), empty when it has none.
std::string ProgramTag(const std::vector<Token>& tokens);

std::string Upper(std::string_view s);

// A name in double quotes for SQLite's text, a quote inside it doubled.
std::string QuotedIdentifier(std::string_view name);

// A bind's text for a bind name: ":NAME", or :"NAME" when the name is not a plain word.
std::string BindText(const std::string& name);

}  // namespace db::oracle
