// Key codes and shift states as the screens compare them (the original's virtual-key codes):
// a key-down handler receives the key by reference and sets it to 0 to consume it; a key-press
// handler receives the character and sets it to 0 the same way.
#pragma once
#include <cstdint>
#include <string>

namespace ui {

using Word = std::uint16_t;

enum : Word {
    VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18,
    VK_ESCAPE = 27, VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34, VK_END = 35, VK_HOME = 36,
    VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40, VK_INSERT = 45, VK_DELETE = 46,
    VK_NUMPAD0 = 96, VK_MULTIPLY = 106, VK_ADD = 107, VK_SUBTRACT = 109, VK_DECIMAL = 110,
    VK_DIVIDE = 111, VK_F1 = 112, VK_F2, VK_F3, VK_F4, VK_F5, VK_F6, VK_F7, VK_F8, VK_F9, VK_F10,
    VK_F11, VK_F12,
    // Punctuation and symbol keys, as the Brazilian ABNT2 layout places them: "ç" (OEM_1), "=+",
    // ",<", "-_", ".>", ";:" (OEM_2), the quotes (OEM_3), dead "´`" (OEM_4), "]}" (OEM_5), "[{"
    // (OEM_6), dead "~^" (OEM_7), "/?" (ABNT_C1) and the backslash and bar (OEM_102).
    VK_OEM_1 = 0xBA, VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD, VK_OEM_PERIOD = 0xBE,
    VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0, VK_ABNT_C1 = 0xC1, VK_OEM_4 = 0xDB, VK_OEM_5 = 0xDC,
    VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE, VK_OEM_102 = 0xE2
};

enum ShiftFlag : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
using ShiftState = unsigned;

// A menu shortcut: key code plus shift state; 0 = none.
struct ShortCut {
    Word key = 0;
    ShiftState shift = 0;
    bool empty() const { return key == 0; }
    friend bool operator==(const ShortCut&, const ShortCut&) = default;
};

// "Ctrl+S", "Esc", "Ins", "Alt+F4", "Ctrl+Del", "Enter", "F3" -> ShortCut; unknown text throws.
ShortCut TextToShortCut(const std::string& text);
std::string ShortCutToText(ShortCut s);

}  // namespace ui
