#include "platform/db/SqlText.h"

#include <algorithm>

namespace db {

bool IsBindNameChar(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || c == '_' ||
           c == '$' || c == '#' || u >= 0x80;
}

std::string UpperCase(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (a == b) return true;  // names mostly come in the case they were made in
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

ParsedSql ParseSqlParams(std::string_view sql) {
    ParsedSql out;
    out.numbered.reserve(sql.size());
    size_t i = 0, n = sql.size();
    auto copyUntil = [&](size_t end) {
        out.numbered.append(sql.substr(i, end - i));
        i = end;
    };
    auto addBind = [&](std::string name) {
        auto it = std::find(out.names.begin(), out.names.end(), name);
        size_t index = static_cast<size_t>(it - out.names.begin());
        if (it == out.names.end()) out.names.push_back(std::move(name));
        out.numbered += '?';
        out.numbered += std::to_string(index + 1);
    };
    while (i < n) {
        char c = sql[i];
        if (c == '\'' || c == '"') {
            size_t j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) { j += 2; continue; }  // doubled quote
                    ++j;
                    break;
                }
                ++j;
            }
            copyUntil(std::min(j, n));
            continue;
        }
        if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            size_t j = sql.find('\n', i);
            copyUntil(j == std::string_view::npos ? n : j);
            continue;
        }
        if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            size_t j = sql.find("*/", i + 2);
            copyUntil(j == std::string_view::npos ? n : j + 2);
            continue;
        }
        if (c == ':' && i + 1 < n && sql[i + 1] == ':') {
            out.numbered.push_back(':');
            i += 2;
            continue;
        }
        // :"Preço Anterior": a quoted name (spaces, accents) is one bind named by its text.
        if (c == ':' && i + 2 < n && sql[i + 1] == '"') {
            size_t close = sql.find('"', i + 2);
            if (close != std::string_view::npos && close > i + 2) {
                addBind(UpperCase(sql.substr(i + 2, close - i - 2)));
                i = close + 1;
                continue;
            }
        }
        if (c == ':' && i + 1 < n && IsBindNameChar(sql[i + 1])) {
            size_t j = i + 1;
            while (j < n && IsBindNameChar(sql[j])) ++j;
            addBind(UpperCase(sql.substr(i + 1, j - i - 1)));
            i = j;
            continue;
        }
        out.numbered.push_back(c);
        ++i;
    }
    return out;
}

}  // namespace db
