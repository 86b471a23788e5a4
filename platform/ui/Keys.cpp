/*
 * Converts menu shortcuts between text such as "Ctrl+S" and a key code with shift flags. Both
 * directions read the same two constant tables, so an entry added to either is parsed and printed
 * alike. Parsing ignores case and throws core::Exception for text it can't resolve.
 */
#include "platform/ui/Keys.h"

#include <cctype>
#include <strings.h>

#include "platform/core/Exceptions.h"

namespace ui {
namespace {

struct KeyName {
    const char* name;
    Word key;
};

constexpr KeyName kNames[] = {
    {"BkSp", VK_BACK},   {"Tab", VK_TAB},       {"Enter", VK_RETURN}, {"Esc", VK_ESCAPE},
    {"Space", VK_SPACE}, {"PgUp", VK_PRIOR},    {"PgDn", VK_NEXT},    {"End", VK_END},
    {"Home", VK_HOME},   {"Left", VK_LEFT},     {"Up", VK_UP},        {"Right", VK_RIGHT},
    {"Down", VK_DOWN},   {"Ins", VK_INSERT},    {"Del", VK_DELETE},
};

struct Prefix {
    const char* text;
    ShiftFlag flag;
};
constexpr Prefix kPrefixes[] = {{"Shift+", ssShift}, {"Ctrl+", ssCtrl}, {"Alt+", ssAlt}};

}  // namespace

ShortCut TextToShortCut(const std::string& text) {
    ShortCut s;
    std::string rest = text;
    // Passes repeat until one strips nothing, so prefixes may come in any order: "Alt+Ctrl+S"
    // loses "Alt+" in the first pass and "Ctrl+" in the second.
    for (bool found = true; found;) {
        found = false;
        for (const auto& p : kPrefixes) {
            size_t n = std::char_traits<char>::length(p.text);
            // The strict comparison leaves a bare "Ctrl+" whole; it then matches no key and ends
            // in the throw below.
            if (rest.size() > n && strncasecmp(rest.c_str(), p.text, n) == 0) {
                s.shift |= p.flag;
                rest.erase(0, n);
                found = true;
            }
        }
    }
    if (rest.empty()) throw core::Exception("Atalho inválido: '" + text + "'");
    for (const auto& k : kNames)
        if (strcasecmp(rest.c_str(), k.name) == 0) return {k.key, s.shift};
    if (rest.size() == 1 && std::isalnum(static_cast<unsigned char>(rest[0])))
        return {static_cast<Word>(std::toupper(static_cast<unsigned char>(rest[0]))), s.shift};
    // A lone "F" was already returned above as the letter key. "F12" gives 112 + 12 - 1 = 123,
    // which is VK_F12.
    if ((rest[0] == 'F' || rest[0] == 'f') && rest.size() <= 3) {
        int n = std::atoi(rest.c_str() + 1);
        if (n >= 1 && n <= 12) return {static_cast<Word>(VK_F1 + n - 1), s.shift};
    }
    throw core::Exception("Atalho inválido: '" + text + "'");
}

std::string ShortCutToText(ShortCut s) {
    if (s.empty()) return {};
    std::string out;
    // Prefixes come out in table order, so "Alt+Ctrl+S" is printed as "Ctrl+Alt+S".
    for (const auto& p : kPrefixes)
        if (s.shift & p.flag) out += p.text;
    for (const auto& k : kNames)
        if (k.key == s.key) return out + k.name;
    if (s.key >= VK_F1 && s.key <= VK_F12) return out + "F" + std::to_string(s.key - VK_F1 + 1);
    return out + static_cast<char>(s.key);
}

}  // namespace ui
