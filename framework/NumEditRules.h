// The rules of the numeric edit (`TNumEdit`) apart from its window: reading the text as a
// number, the plain and formatted texts, the range, and the filter every typed key goes through.
// The widget feeds it the text, caret and selection and types only what it lets through.
#pragma once
#include <string>
#include <string_view>

namespace framework {

class NumEditRules {
public:
    // Text, caret and selection of the edit (byte positions; the text is ASCII).
    struct Edit {
        std::string text;
        int selStart = 0;
        int selLength = 0;
    };
    struct Outcome {
        char key = 0;  // what is still to be typed; 0 when the key was consumed or discarded
        bool beep = false;
    };

    static constexpr char kBackspace = 8;
    static constexpr char kCtrlC = 3;
    static constexpr char kCtrlV = 22;
    static constexpr char kCtrlX = 24;

    int decimals = 2;
    double minValue = 0;
    double maxValue = 0;
    bool showSeparator = true;

    // Digits and the first decimal separator count; a leading "-" negates; the rest is skipped.
    static double Parse(std::string_view text);

    std::string PlainText(double value) const;      // fixed notation, `decimals` places
    std::string DisplayText(double value) const;    // with thousands separators when asked
    bool InRange(double value) const;               // both limits 0 means no range

    // Filters one key and may move the caret or change the text first (the sign toggle, the
    // jump behind an existing separator, the dropped last decimal).
    Outcome FilterKey(char key, Edit& edit) const;

    // What the edit itself does with a key that passed: replace the selection or insert at the
    // caret; Backspace deletes the selection or the character before the caret. Tests type with it.
    static void Type(char key, Edit& edit);
    // FilterKey then Type; returns true when it beeped.
    bool Press(char key, Edit& edit) const;
};

}  // namespace framework
