#include "platform/db/oracle/Constraints.h"

#include <cstdint>
#include <cstdio>

#include "platform/db/oracle/Lexer.h"
#include "platform/db/oracle/Translator.h"

namespace db::oracle {

namespace {

// The significant tokens of [a, b) split at the commas outside parentheses.
std::vector<std::pair<std::size_t, std::size_t>> topItems(const std::vector<Token>& s, std::size_t a, std::size_t b) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    int depth = 0;
    std::size_t from = a;
    for (std::size_t i = a; i < b; ++i) {
        if (s[i].isSymbol("(")) ++depth;
        else if (s[i].isSymbol(")")) --depth;
        else if (depth == 0 && s[i].isSymbol(",")) {
            out.emplace_back(from, i);
            from = i + 1;
        }
    }
    if (from < b) out.emplace_back(from, b);
    return out;
}

// The names of the parenthesised list at s[open] (ASC, DESC and COLLATE left out).
std::vector<std::string> nameList(const std::vector<Token>& s, std::size_t open, std::size_t& close) {
    std::vector<std::string> out;
    close = MatchClose(s, open);
    for (const auto& [a, b] : topItems(s, open + 1, close))
        if (a < b && isNameToken(s[a])) out.push_back(s[a].name());
    return out;
}

}  // namespace

std::vector<TableConstraint> ParseConstraints(std::string_view createTable) {
    std::vector<Token> all = Tokenize(createTable);
    std::vector<Token> s;
    for (auto& t : all)
        if (!t.isTrivia()) s.push_back(t);
    std::size_t open = 0;
    while (open < s.size() && !s[open].isSymbol("(")) ++open;
    if (open >= s.size()) return {};
    std::vector<TableConstraint> out;
    // The condition of CHECK (...) at s[open] as written between its parentheses.
    auto condition = [&](std::size_t at, std::size_t& close) {
        close = MatchClose(s, at);
        if (close >= s.size()) return std::string();
        std::size_t from = s[at].offset + 1, to = s[close].offset;
        std::string text(createTable.substr(from, to - from));
        auto first = text.find_first_not_of(" \t\r\n"), last = text.find_last_not_of(" \t\r\n");
        return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    };
    // REFERENCES parent [(columns)] at s[k]; the position after it.
    auto references = [&](std::size_t k, TableConstraint& c) {
        if (++k >= s.size() || !isNameToken(s[k])) return k;
        c.parent = s[k].name();
        if (k + 2 < s.size() && s[k + 1].isSymbol(".") && isNameToken(s[k + 2])) c.parent = s[k += 2].name();
        ++k;
        if (k < s.size() && s[k].isSymbol("(")) {
            std::size_t close = 0;
            c.parentColumns = nameList(s, k, close);
            k = close + 1;
        }
        return k;
    };
    for (const auto& [a, b] : topItems(s, open + 1, MatchClose(s, open))) {
        if (a >= b) continue;
        std::string pending;
        const bool table = s[a].is("CONSTRAINT") || s[a].is("PRIMARY") || s[a].is("UNIQUE") || s[a].is("CHECK") || s[a].is("FOREIGN");
        const std::string column = table ? std::string() : s[a].name();
        for (std::size_t k = table ? a : a + 1; k < b; ++k) {
            TableConstraint c;
            if (s[k].is("CONSTRAINT") && k + 1 < b) {
                pending = s[++k].name();
                continue;
            }
            if (s[k].is("PRIMARY") || s[k].is("UNIQUE")) {
                c.kind = s[k].is("PRIMARY") ? 'P' : 'U';
                std::size_t n = k + 1;
                if (n < b && s[n].is("KEY")) ++n;
                if (table && n < b && s[n].isSymbol("(")) {
                    std::size_t close = 0;
                    c.columns = nameList(s, n, close);
                    n = close + 1;
                } else {
                    c.columns = {column};
                }
                k = n - 1;
            } else if (s[k].is("CHECK") && k + 1 < b && s[k + 1].isSymbol("(")) {
                c.kind = 'C';
                std::size_t close = 0;
                c.condition = condition(k + 1, close);
                k = close;
            } else if (s[k].is("FOREIGN") && k + 2 < b && s[k + 1].is("KEY") && s[k + 2].isSymbol("(")) {
                c.kind = 'R';
                std::size_t close = 0;
                c.columns = nameList(s, k + 2, close);
                if (close + 1 < b && s[close + 1].is("REFERENCES")) k = references(close + 1, c) - 1;
                else k = close;
            } else if (s[k].is("REFERENCES")) {
                c.kind = 'R';
                c.columns = {column};
                k = references(k, c) - 1;
            } else {
                // A name given to NOT NULL, DEFAULT and the like names nothing kept here.
                if (s[k].is("NOT") || s[k].is("NULL") || s[k].is("DEFAULT") || s[k].is("COLLATE") || s[k].is("GENERATED"))
                    pending.clear();
                if (s[k].isSymbol("(")) k = MatchClose(s, k);
                continue;
            }
            c.name = pending;
            pending.clear();
            out.push_back(std::move(c));
        }
    }
    return out;
}

std::string ConstraintDefinition(const TableConstraint& c) {
    std::string d;
    if (c.kind == 'C') {
        for (char ch : c.condition)
            if (ch != ' ' && ch != '\t' && ch != '\r' && ch != '\n') d += ch;
        return d;
    }
    for (const auto& col : c.columns) d += (d.empty() ? "" : ",") + Upper(col);
    if (c.kind == 'R') d += ">" + Upper(c.parent);
    return d;
}

std::string GeneratedConstraintName(const std::string& storedTable, char kind, const std::string& definition) {
    // FNV-1a: the same digits on every machine and every run.
    std::uint64_t h = 14695981039346656037ull;
    for (char ch : Upper(storedTable) + '|' + kind + '|' + definition) {
        h ^= static_cast<unsigned char>(ch);
        h *= 1099511628211ull;
    }
    char buf[24];
    std::snprintf(buf, sizeof buf, "SYS_C%07u", static_cast<unsigned>(h % 10000000u));
    return buf;
}

std::string ConstraintName(const std::string& storedTable, const TableConstraint& c) {
    const auto sep = storedTable.find("__");
    const std::string owner = sep == std::string::npos ? std::string() : storedTable.substr(0, sep) + ".";
    const std::string table = sep == std::string::npos ? storedTable : storedTable.substr(sep + 2);
    if (!c.name.empty()) return owner + c.name;
    if (c.kind == 'P') return owner + "PK_" + table;
    return owner + GeneratedConstraintName(storedTable, c.kind, ConstraintDefinition(c));
}

}  // namespace db::oracle
