// A script of statements as a DBA writes it: SQL statements end with ";", PL/SQL blocks
// (DECLARE/BEGIN ...) with a line holding only "/". Splitting is done on tokens, so a ";" or
// "/" inside a literal or a comment never ends a statement.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace db::oracle {

struct ScriptStatement {
    std::string text;  // without the ending ";" (kept inside blocks) or "/"
    int line = 0;      // line of its first character, from 1
};

std::vector<ScriptStatement> SplitScript(std::string_view script);

}  // namespace db::oracle
