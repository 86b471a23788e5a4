// The global search dialogs' condition: a column of the caller's result compared with the
// search text. The text is always a bound parameter (with its percent signs joined to it), so
// quotes typed by the user only compare.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace framework {

// The comparison lists, in the order the dialogs show them.
const std::vector<std::string>& SearchComparisons5();  // "Iniciado", "Finalizado", "Contendo", ...
const std::vector<std::string>& SearchComparisons2();  // "Contendo", "Iniciado", "Finalizado", ...

// How the column and the text are cased: "&Maiúsculas", "Mi&núsculas", "&Idêntico".
enum class SearchCase { Upper, Lower, Identical };

inline constexpr std::string_view kSearchParam = "PESQUISA";

// `Predicado`: the comparison applied to the value (trimmed), as SQL text over the bound
// parameter and the value to bind.
struct Predicate {
    std::string sql;    // "LIKE :PESQUISA", "= :PESQUISA"
    std::string value;  // "%abc%", "abc"
};
Predicate Predicado(std::string_view comparison, std::string_view value);

struct SearchCondition {
    std::string line;  // "WHERE Upper(\"NOME\") LIKE :PESQUISA"
    std::string value;
};
SearchCondition BuildSearchCondition(std::string_view field, SearchCase casing,
                                     std::string_view comparison, std::string_view text);

// The oldest dialog's :WordSearch value by its radio choice: 0 "Conteúdo" (both sides),
// 1 "Iniciado por" (after), 2 the third (before); upper-cased and trimmed.
std::string WordSearchValue(int choice, std::string_view text);

}  // namespace framework
