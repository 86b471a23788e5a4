/*
 * Checks the number edit as a control on a live form: keys typed into it, focus moving away from
 * it, its change events and the width of its text. Two edits stand on the form so that the focus
 * can leave the tested one. Beeps are counted through a handler that is in place only while a test
 * runs.
 */
#include <gtest/gtest.h>

#include "framework/NumEdit.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/Input.h"
#include "platform/ui/Screen.h"

namespace {

class NumEditTest : public ::testing::Test {
protected:
    // The form is shown before the tests start, because they move the focus between the two edits.
    void SetUp() override {
        form = ui::CreateForm<ui::Form>(&app, "F_Teste");
        valor = new TNumEdit(form, form, "NumEdit1");
        valor->SetBounds(10, 10, 120, 22);
        outro = new TNumEdit(form, form, "NumEdit2");
        outro->SetBounds(10, 40, 120, 22);
        form->Show();
        // The handler is set through a free function and holds this, so TearDown must remove it
        // before the fixture object goes away.
        ui::SetBeepHandler([this] { ++beeps; });
    }
    void TearDown() override {
        ui::SetBeepHandler(nullptr);
        form->Free();
    }
    void type(const std::string& keys) { ui::TypeText(valor, keys); }

    // Declared first, so the application exists before SetUp creates the form on it and is
    // destroyed only after TearDown has freed the form.
    ui::Application app{"Teste"};
    ui::Form* form = nullptr;
    TNumEdit* valor = nullptr;
    TNumEdit* outro = nullptr;
    int beeps = 0;
};

}  // namespace

TEST_F(NumEditTest, TypingTable) {
    struct Case {
        double start;
        int decimals;
        const char* keys;
        const char* text;
        int beeps;
        const char* why;
    };
    // In "12,345" only the 5 is refused, which gives one beep and "12,34". With no decimals, "7,5"
    // loses its comma to one beep and the 5 still goes in: "75".
    const Case cases[] = {
        {0, 2, "1234.5", "1234,5", 0, "a dot types the decimal separator"},
        {0, 2, "12,345", "12,34", 1, "a third decimal beeps"},
        {0, 2, "1a2", "12", 1, "letters beep"},
        {15, 2, "-", "-", 0, "minus on a full selection replaces it"},
        {0, 2, "5.", "5,", 0, "the separator once"},
        {0, 0, "7,5", "75", 1, "no separator without decimals"},
    };
    for (const auto& c : cases) {
        valor->SetDecimals(c.decimals);
        valor->SetValue(c.start);
        valor->SetFocus();
        valor->SelectAll();
        // Reset after the set-up calls, so only the typed keys count.
        beeps = 0;
        type(c.keys);
        EXPECT_EQ(valor->Text(), c.text) << c.why;
        EXPECT_EQ(beeps, c.beeps) << c.why;
        // Moves the focus away so that the next row enters the field anew.
        outro->SetFocus();
    }
}

TEST_F(NumEditTest, MinusTogglesTheSign) {
    valor->SetValue(15);
    valor->SetFocus();
    // Puts the caret behind "15" with nothing selected. On a full selection the minus would
    // replace the number instead of turning its sign.
    valor->SetSelStart(2);
    type("-");
    EXPECT_EQ(valor->Value(), -15);
    type("-");
    EXPECT_EQ(valor->Value(), 15);
}

TEST_F(NumEditTest, OutOfRangeKeepsTheFocus) {
    valor->SetMinValue(1);
    valor->SetMaxValue(10);
    // Setting a value outside 1 to 10 is accepted; the range is enforced when the focus tries to
    // leave.
    valor->SetValue(0);
    valor->SetFocus();
    int raised = 0;
    valor->OnOutOfRange = [&] { ++raised; };
    // The exception comes out of the other edit's SetFocus, so code that moves the focus away from
    // an invalid field has to expect it.
    EXPECT_THROW(outro->SetFocus(), core::Abort);
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(valor->Focused());
    valor->OnOutOfRange = nullptr;
    EXPECT_THROW(outro->SetFocus(), core::Abort);
    // Still 1 after two refused moves: the first one called the handler and made no sound.
    EXPECT_EQ(beeps, 1) << "without a handler it beeps";
    valor->SetValue(5);
    outro->SetFocus();
    EXPECT_TRUE(outro->Focused());
}

TEST_F(NumEditTest, FocusedPlainUnfocusedFormatted) {
    valor->SetValue(1234567.891);
    EXPECT_EQ(valor->Text(), "1234567,89");
    EXPECT_EQ(valor->DisplayText(), "1.234.567,89");
    valor->SetShowSeparator(false);
    EXPECT_EQ(valor->DisplayText(), "1234567,89");
    valor->SetValue(3);
    valor->SetFocus();
    EXPECT_EQ(valor->Text(), "3,00");
    valor->SetText("NumEdit1");
    EXPECT_EQ(valor->Value(), 0) << "the component's name reads as 0";
}

TEST_F(NumEditTest, TypedTextNeverGrowsBeyondTheVisibleWidth) {
    // Narrow enough that 40 digits cannot fit, whatever the font's exact width.
    valor->SetBounds(10, 10, 60, 22);
    valor->SetDecimals(0);
    int mudancas = 0;
    // Set after the bounds and decimals, so only changes made by typing are counted.
    valor->OnChange = [&] { ++mudancas; };
    valor->SetFocus();
    valor->SelectAll();
    type(std::string(40, '7'));
    const std::string cabe = valor->Text();
    ASSERT_FALSE(cabe.empty());
    EXPECT_LT(cabe.size(), 40u) << "the field stops taking digits";
    EXPECT_GT(beeps, 0) << "each refused digit beeps";
    EXPECT_LE(valor->fontMetrics().horizontalAdvance(QString::fromStdString(cabe)), valor->width())
        << "what was typed is all visible";
    // The first digit replaces the selection in a single change, so accepted digits and changes
    // come out equal.
    EXPECT_EQ(mudancas, static_cast<int>(cabe.size())) << "a refused digit changes nothing";

    // At the width limit, Backspace must still pass and free the room that the next 7 takes.
    ui::PressKey(valor, ui::VK_BACK);
    EXPECT_EQ(valor->Text(), cabe.substr(0, cabe.size() - 1)) << "deleting still works";
    type("7");
    EXPECT_EQ(valor->Text(), cabe) << "and makes room for one more";
}
