// Reading SQL text the way every driver and the layer must agree on: where the binds are.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace db {

struct ParsedSql {
    // Distinct bind names, upper case, in order of first appearance.
    std::vector<std::string> names;
    // The text with each ":NAME" replaced by "?N" (N = 1 + its index in names) and each "::"
    // by ":", for engines that bind by number. Quotes and comments are copied untouched.
    std::string numbered;
};

// Scans for ":NAME" binds outside '...' literals, "..." identifiers and comments. ":"NAME""
// (a quoted name, which may hold spaces and accents) is one bind named by the text between the
// quotes. "::" is a literal colon; a colon followed by anything but a name character or a quote
// stays as it is (":=").
ParsedSql ParseSqlParams(std::string_view sql);

bool IsBindNameChar(char c);
std::string UpperCase(std::string_view s);  // ASCII letters only
bool SameText(std::string_view a, std::string_view b);  // ASCII, without regard to case

}  // namespace db
