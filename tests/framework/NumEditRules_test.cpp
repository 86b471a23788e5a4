/*
 * Tables fix how a number is read from text, what each key does to a text and its caret, which
 * values are in range and how values are written out. No window is involved: Press changes the
 * Edit it is given and returns whether to beep. The comma is the decimal separator and the point
 * groups thousands.
 */
#include <gtest/gtest.h>

#include "framework/NumEditRules.h"
#include "platform/core/FormatSettings.h"

using framework::NumEditRules;

TEST(NumEditRules, ParsesDigitsAndTheFirstSeparator) {
    struct Case {
        const char* text;
        double value;
    };
    // Points are skipped and a minus counts only in front, so "12-" is 12. After the first comma a
    // second one is dropped but its digits stay: "1,2,3" reads as 1,23.
    const Case cases[] = {
        {"1.234,56", 1234.56}, {"-12", -12}, {"12-", 12}, {"", 0}, {"-", 0},
        {"1,2,3", 1.23},       {" 7 kg", 7}, {"-0,5", -0.5},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(NumEditRules::Parse(c.text), c.value) << c.text;
}

TEST(NumEditRules, TypingTable) {
    struct Case {
        const char* text;
        int selStart, selLength;
        const char* keys;
        int decimals;
        const char* expected;
        int caret;
        bool beeped;
        const char* why;
    };
    // Two rows traced: "9" typed behind the comma of "1,23" makes "1,923", cut to "1,92" with the
    // caret at 3. A comma at 1 in "12345" makes "1,2345", cut to "1,23".
    const Case cases[] = {
        {"", 0, 0, "12,5", 2, "12,5", 4, false, "plain typing"},
        {"1,23", 4, 0, "4", 2, "1,23", 4, true, "third decimal at the end beeps"},
        {"1,23", 2, 0, "9", 2, "1,92", 3, false, "digit between decimals drops the last"},
        {"1,23", 4, 0, "\b", 2, "1,2", 3, false, "backspace at the end still works"},
        {"15", 2, 0, "-", 2, "-15", 3, false, "minus toggles to negative"},
        {"-15", 3, 0, "-", 2, "15", 2, false, "minus toggles back"},
        {"0", 1, 0, "-", 2, "0", 1, false, "zero keeps no sign"},
        {"15", 0, 2, "-", 2, "-", 1, false, "minus replaces a full selection"},
        {"-15", 0, 0, "3", 2, "-15", 0, true, "nothing before the minus sign"},
        {"12", 2, 0, ".", 0, "12", 2, true, "no separator without decimals"},
        {"12", 2, 0, "a", 2, "12", 2, true, "letters beep"},
        {"12", 2, 0, ".", 2, "12,", 3, false, "dot types the decimal separator"},
        {"1,5", 0, 0, ",", 2, "1,5", 2, false, "second separator jumps behind the first"},
        {"12345", 1, 0, ",", 2, "1,23", 2, false, "separator cuts to the decimals allowed"},
        {"1,5", 0, 3, ",", 2, ",", 1, false, "separator replaces a full selection"},
    };
    for (const auto& c : cases) {
        NumEditRules rules;
        rules.decimals = c.decimals;
        NumEditRules::Edit edit{c.text, c.selStart, c.selLength};
        bool beeped = false;
        // The |= does not stop at the first beep, so every key is still pressed and one beep
        // anywhere marks the row.
        for (const char* k = c.keys; *k; ++k) beeped |= rules.Press(*k, edit);
        EXPECT_EQ(edit.text, c.expected) << c.why;
        EXPECT_EQ(edit.selStart, c.caret) << c.why;
        EXPECT_EQ(beeped, c.beeped) << c.why;
    }
}

TEST(NumEditRules, RangeAndTexts) {
    NumEditRules rules;
    // Asked before any limit is set: a fresh rules object accepts a negative value.
    EXPECT_TRUE(rules.InRange(-5));
    rules.minValue = 1;
    rules.maxValue = 10;
    EXPECT_FALSE(rules.InRange(0));
    EXPECT_TRUE(rules.InRange(1));
    // Both limits belong to the range.
    EXPECT_TRUE(rules.InRange(10));
    EXPECT_FALSE(rules.InRange(10.01));
    EXPECT_EQ(rules.PlainText(3), "3,00");
    EXPECT_EQ(rules.PlainText(1234567.891), "1234567,89");
    EXPECT_EQ(rules.DisplayText(1234567.891), "1.234.567,89");
    rules.showSeparator = false;
    EXPECT_EQ(rules.DisplayText(1234567.891), "1234567,89");
}
