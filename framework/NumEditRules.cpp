#include "framework/NumEditRules.h"

#include <cctype>

#include "platform/core/FormatSettings.h"
#include "platform/core/Number.h"

namespace framework {

namespace {

bool AllSelected(const NumEditRules::Edit& e) {
    return e.selLength > 0 && e.selLength == static_cast<int>(e.text.size());
}

}  // namespace

double NumEditRules::Parse(std::string_view text) {
    const char sep = core::Settings().decimalSeparator;
    std::string number = "0";
    bool appended = false;
    bool sawSeparator = false;
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            number += c;
            appended = true;
        } else if (c == sep && !sawSeparator) {
            number += c;
            sawSeparator = true;
            appended = true;
        }
    }
    double value = core::StrToFloatDef(number, 0.0);
    if (appended && !text.empty() && text.front() == '-') value = -value;
    return value;
}

std::string NumEditRules::PlainText(double value) const {
    return core::FloatToStrF(value, decimals, false);
}

std::string NumEditRules::DisplayText(double value) const {
    return core::FloatToStrF(value, decimals, showSeparator);
}

bool NumEditRules::InRange(double value) const {
    if (minValue == 0 && maxValue == 0) return true;
    return minValue <= value && value <= maxValue;
}

NumEditRules::Outcome NumEditRules::FilterKey(char key, Edit& edit) const {
    const char sep = core::Settings().decimalSeparator;
    if (key == ',' || key == '.') key = sep;

    const bool isDigit = std::isdigit(static_cast<unsigned char>(key)) != 0;
    const bool accepted = isDigit || key == sep || key == '-' || key == kBackspace ||
                          key == kCtrlC || key == kCtrlV || key == kCtrlX;
    if (!accepted) return {0, true};
    // Nothing may be typed in front of the minus sign.
    if (Parse(edit.text) < 0 && edit.selStart == 0 && edit.selLength == 0 && key != '-')
        return {0, true};
    if (key == sep && decimals == 0) return {0, true};

    if (key == '-') {
        if (AllSelected(edit)) return {key, false};
        const double value = Parse(edit.text);
        if (value > 0) {
            edit.text.insert(edit.text.begin(), '-');
            ++edit.selStart;
        } else if (value < 0) {
            edit.text.erase(0, 1);
            if (edit.selStart > 0) --edit.selStart;
        }
        return {0, false};
    }

    const std::size_t sepAt = edit.text.find(sep);
    if (key == sep) {
        if (sepAt != std::string::npos && !AllSelected(edit)) {
            edit.selStart = static_cast<int>(sepAt) + 1;
            edit.selLength = 0;
            return {0, false};
        }
        const int after = static_cast<int>(edit.text.size()) - edit.selStart;
        if (!AllSelected(edit) && after > decimals) edit.text.resize(edit.selStart + decimals);
        return {key, false};
    }

    if (sepAt != std::string::npos && edit.selLength == 0 &&
        edit.selStart > static_cast<int>(sepAt) &&
        static_cast<int>(edit.text.size() - sepAt - 1) >= decimals) {
        if (edit.selStart < static_cast<int>(edit.text.size())) {
            edit.text.pop_back();  // the new digit takes the place of the last decimal
        } else if (key != kBackspace) {
            return {0, true};
        }
    }
    return {key, false};
}

void NumEditRules::Type(char key, Edit& edit) {
    if (key == 0 || key == kCtrlC || key == kCtrlV || key == kCtrlX) return;
    const auto start = static_cast<std::size_t>(edit.selStart);
    if (key == kBackspace) {
        if (edit.selLength > 0) {
            edit.text.erase(start, static_cast<std::size_t>(edit.selLength));
        } else if (start > 0) {
            edit.text.erase(start - 1, 1);
            --edit.selStart;
        }
        edit.selLength = 0;
        return;
    }
    edit.text.erase(start, static_cast<std::size_t>(edit.selLength));
    edit.text.insert(start, 1, key);
    ++edit.selStart;
    edit.selLength = 0;
}

bool NumEditRules::Press(char key, Edit& edit) const {
    Outcome o = FilterKey(key, edit);
    Type(o.key, edit);
    return o.beep;
}

}  // namespace framework
