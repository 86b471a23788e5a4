#include "platform/db/oracle/Script.h"

#include "platform/db/oracle/Lexer.h"

namespace db::oracle {
namespace {

// Line numbers counted forward from the last statement's: statements come in order, so the
// whole script is read once.
class LineCounter {
public:
    explicit LineCounter(std::string_view s) : s_(s) {}
    int lineOf(std::size_t offset) {
        for (; at_ < offset && at_ < s_.size(); ++at_) line_ += s_[at_] == '\n';
        return line_;
    }

private:
    std::string_view s_;
    std::size_t at_ = 0;
    int line_ = 1;
};

// A "/" alone on its line (blanks around it allowed).
bool slashLine(std::string_view s, std::size_t at) {
    std::size_t b = at, e = at + 1;
    while (b > 0 && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    while (e < s.size() && (s[e] == ' ' || s[e] == '\t' || s[e] == '\r')) ++e;
    return (b == 0 || s[b - 1] == '\n') && (e == s.size() || s[e] == '\n');
}

}  // namespace

std::vector<ScriptStatement> SplitScript(std::string_view script) {
    std::vector<ScriptStatement> out;
    auto tokens = Tokenize(script);
    LineCounter lines(script);
    std::size_t start = 0;  // first token of the current statement
    bool block = false, begun = false;
    auto emit = [&](std::size_t end) {
        std::size_t first = start;
        while (first < end && tokens[first].isTrivia()) ++first;
        std::size_t last = end;
        while (last > first && tokens[last - 1].isTrivia()) --last;
        if (first < last) out.push_back({Join(tokens, first, last), lines.lineOf(tokens[first].offset)});
        start = end + 1;
        block = begun = false;
    };
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.isTrivia()) continue;
        if (!begun) {
            begun = true;
            block = t.is("DECLARE") || t.is("BEGIN");
            if (t.is("CREATE")) {
                // CREATE [OR REPLACE] PACKAGE/PROCEDURE/FUNCTION/TRIGGER bodies are blocks too.
                for (std::size_t k = i + 1; k < tokens.size() && k < i + 8; ++k) {
                    if (tokens[k].isTrivia() || tokens[k].is("OR") || tokens[k].is("REPLACE")) continue;
                    block = tokens[k].is("PACKAGE") || tokens[k].is("PROCEDURE") || tokens[k].is("FUNCTION") || tokens[k].is("TRIGGER");
                    break;
                }
            }
        }
        if (t.isSymbol("/") && slashLine(script, t.offset)) {
            emit(i);
            continue;
        }
        if (!block && t.isSymbol(";")) emit(i);
    }
    emit(tokens.size());
    return out;
}

}  // namespace db::oracle
