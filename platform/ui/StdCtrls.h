// The standard controls: label, panel, group box, edit, memo, buttons, check box, radio button
// and group, combo box. Setting a check box's or radio group's state from code runs its OnClick,
// as the original's did; an edit's or memo's OnChange follows every change of its text.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <string>
#include <vector>

#include "platform/ui/Control.h"

namespace ui {

enum class Alignment { Left, Right, Center };
// The Qt flags of an alignment, vertically centred as the original controls draw their text.
Qt::Alignment QtAlign(Alignment a);
enum class CharCase { Normal, Upper, Lower };

class Label : public QLabel, public Control {
public:
    Label(Component* owner, Control* parent, std::string name, const std::string& caption = {});
    std::string ClassName() const override { return "TLabel"; }
    std::string Caption() const override;
    void SetCaption(const std::string& caption) override;
    bool AutoSize = true;
    void SetAlignment(Alignment a);
    void SetWordWrap(bool wrap) { setWordWrap(wrap); }
    // The control the caption's accelerator ("&Usuário": Alt+U) focuses; the ampersand then
    // underlines its letter instead of showing.
    void SetFocusControl(Control* control);
    Control* FocusControl() const { return focusControl_; }
    // A text of any length in the label's fixed width: what does not fit ends in "…", and the
    // whole text shows as the hint.
    void SetCaptionInWidth(const std::string& caption);

private:
    Control* focusControl_ = nullptr;
};

enum class Bevel { None, Raised, Lowered };

class Panel : public QFrame, public Control {
public:
    Panel(Component* owner, Control* parent, std::string name);
    std::string ClassName() const override { return "TPanel"; }
    std::string Caption() const override { return caption_; }
    void SetCaption(const std::string& caption) override;
    void SetBevelOuter(Bevel b);
    void SetAlignment(Alignment a) { alignment_ = a; update(); }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    std::string caption_;
    Alignment alignment_ = Alignment::Center;
};

class GroupBox : public QGroupBox, public Control {
public:
    GroupBox(Component* owner, Control* parent, std::string name, const std::string& caption = {});
    std::string ClassName() const override { return "TGroupBox"; }
    std::string Caption() const override { return title().toStdString(); }
    void SetCaption(const std::string& caption) override { setTitle(QString::fromStdString(caption)); }
};

class Edit : public QLineEdit, public Control {
public:
    Edit(Component* owner, Control* parent, std::string name);
    std::string ClassName() const override { return "TEdit"; }

    std::string Text() const { return text().toStdString(); }
    void SetText(const std::string& text);
    std::string Caption() const override { return Text(); }
    void SetCaption(const std::string& caption) override { SetText(caption); }
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool r) { setReadOnly(r); }
    ui::CharCase GetCharCase() const { return charCase_; }
    void SetCharCase(ui::CharCase c);
    void SetPasswordChar(char16_t c) { setEchoMode(c ? QLineEdit::Password : QLineEdit::Normal); }
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int n);  // 0 = no limit
    void SelectAll() { selectAll(); }
    int SelStart() const { return cursorPosition(); }
    void SetSelStart(int pos) { setCursorPosition(pos); }
    void SetAlignment(Alignment a);

    NotifyEvent OnChange;

private:
    ui::CharCase charCase_ = ui::CharCase::Normal;
    int maxLength_ = 0;
};

class Memo : public QPlainTextEdit, public Control {
public:
    Memo(Component* owner, Control* parent, std::string name);
    std::string ClassName() const override { return "TMemo"; }

    std::vector<std::string> Lines() const;
    void SetLines(const std::vector<std::string>& lines);
    void AddLine(const std::string& line);
    void Clear() { clear(); }
    std::string Text() const { return toPlainText().toStdString(); }
    void SetText(const std::string& text) { setPlainText(QString::fromStdString(text)); }
    std::string Caption() const override { return Text(); }
    void SetCaption(const std::string& caption) override { SetText(caption); }
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool r) { setReadOnly(r); }
    // Word wrap at the memo's width, or at a fixed number of characters (0 = no wrap).
    void SetWordWrap(bool wrap);
    void SetWrapColumn(int columns);
    bool EnterAsTab() override { return true; }  // Enter starts a new line
    bool WantsReturn() const override { return true; }

    NotifyEvent OnChange;
};

class Button : public QPushButton, public Control {
public:
    Button(Component* owner, Control* parent, std::string name, const std::string& caption = {});
    std::string ClassName() const override { return "TButton"; }
    std::string Caption() const override { return text().toStdString(); }
    void SetCaption(const std::string& caption) override { setText(QString::fromStdString(caption)); }
    // Clicking sets the form's modal result to this (0 = none), before OnClick runs.
    int ModalResult = 0;
    // Enter anywhere in the form (but a memo or grid) clicks the default button; Escape the
    // cancel button.
    bool Default = false;
    bool Cancel = false;
    void Click() override;
    bool ClicksOnMouseRelease() const override { return false; }
};

enum class ButtonLayout { GlyphLeft, GlyphTop };

class SpeedButton : public QToolButton, public Control {
public:
    SpeedButton(Component* owner, Control* parent, std::string name, const std::string& caption = {});
    std::string ClassName() const override { return "TSpeedButton"; }
    std::string Caption() const override { return text().toStdString(); }
    void SetCaption(const std::string& caption) override { setText(QString::fromStdString(caption)); }
    void SetGlyph(const QIcon& icon) { setIcon(icon); }
    void SetGlyphFile(const std::string& path);
    void SetLayout(ButtonLayout layout);
    // A flat button (a tool bar's) shows its frame only under the mouse; any other is drawn
    // raised, so that it reads as a button and not as a caption.
    bool Flat() const { return autoRaise(); }
    void SetFlat(bool flat) { setAutoRaise(flat); }
    void Click() override;
    bool ClicksOnMouseRelease() const override { return false; }
};

// A tool bar's button: the same button under the class name the lock code tells apart.
class ToolButton : public SpeedButton {
public:
    ToolButton(Component* owner, Control* parent, std::string name, const std::string& caption = {})
        : SpeedButton(owner, parent, std::move(name), caption) {
        SetFlat(true);
    }
    std::string ClassName() const override { return "TToolButton"; }
};

enum class CheckState { Unchecked, Checked, Grayed };

class CheckBox : public QCheckBox, public Control {
public:
    CheckBox(Component* owner, Control* parent, std::string name, const std::string& caption = {});
    std::string ClassName() const override { return "TCheckBox"; }
    std::string Caption() const override { return text().toStdString(); }
    void SetCaption(const std::string& caption) override { setText(QString::fromStdString(caption)); }
    bool Checked() const { return isChecked(); }
    void SetChecked(bool c);  // runs OnClick when the state changes
    CheckState State() const;
    void SetState(CheckState s);
    void SetAllowGrayed(bool a) { setTristate(a); }
    bool ClicksOnMouseRelease() const override { return false; }
};

class RadioButton : public QRadioButton, public Control {
public:
    RadioButton(Component* owner, Control* parent, std::string name, const std::string& caption = {});
    std::string ClassName() const override { return "TRadioButton"; }
    std::string Caption() const override { return text().toStdString(); }
    void SetCaption(const std::string& caption) override { setText(QString::fromStdString(caption)); }
    bool Checked() const { return isChecked(); }
    void SetChecked(bool c);  // runs OnClick when it becomes checked
    bool ClicksOnMouseRelease() const override { return false; }
};

class RadioGroup : public QGroupBox, public Control {
public:
    RadioGroup(Component* owner, Control* parent, std::string name, const std::string& caption = {});
    std::string ClassName() const override { return "TRadioGroup"; }
    std::string Caption() const override { return title().toStdString(); }
    void SetCaption(const std::string& caption) override { setTitle(QString::fromStdString(caption)); }
    void SetItems(const std::vector<std::string>& items);
    const std::vector<std::string>& Items() const { return items_; }
    int ItemIndex() const;
    void SetItemIndex(int index);  // runs OnClick when the selection changes
    void SetColumns(int columns);
    bool ClicksOnMouseRelease() const override { return false; }

private:
    void relayout();
    std::vector<std::string> items_;
    std::vector<QRadioButton*> buttons_;
    int columns_ = 1;
};

enum class ComboStyle { DropDown, DropDownList };

class ComboBox : public QComboBox, public Control {
public:
    ComboBox(Component* owner, Control* parent, std::string name, ComboStyle style = ComboStyle::DropDown);
    std::string ClassName() const override { return "TComboBox"; }
    void SetStyle(ComboStyle style);
    void SetItems(const std::vector<std::string>& items);
    std::vector<std::string> Items() const;
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index) { setCurrentIndex(index); }  // runs no event, as the original
    std::string Text() const { return currentText().toStdString(); }
    void SetText(const std::string& text);
    std::string Caption() const override { return Text(); }
    void SetCaption(const std::string& caption) override { SetText(caption); }
    void SetCharCase(ui::CharCase c) { charCase_ = c; }
    // The user picks an item from the list (or types, for OnChange) and the list closes.
    void Select(int index);

    NotifyEvent OnChange;
    NotifyEvent OnSelect;
    NotifyEvent OnCloseUp;
    NotifyEvent OnDropDown;

protected:
    void showPopup() override;

private:
    ui::CharCase charCase_ = ui::CharCase::Normal;
};

}  // namespace ui
