// Keyboard and focus plumbing shared by every form: entry and exit events as the focus moves
// inside a form, and key routing (popup-menu shortcuts, key preview, the control's handlers).
#pragma once
#include <string>

#include "platform/ui/Keys.h"

class QWidget;
class QKeyEvent;

namespace ui {

class Control;
class Form;

namespace Input {

// Hooks the routing into the QApplication once.
void Install();
// A control is being destroyed (ignored from now on), then gone (forgotten everywhere).
void Dying(Control* control);
void Forget(Control* control);
// The control that was last entered in the active form (or nullptr).
Control* Focused();
// The control last entered in a form.
Control* EnteredIn(const Form* form);
// Moves the focus to a control of its form, running exit and entry; exceptions reach the caller
// and the focus stays. nullptr with a form takes the focus away from the form's controls.
void MoveFocus(Control* target);
void ClearFocus(Form* form);

}  // namespace Input

// Simulates a key as the user would press it on the focused widget of a form (tests; code that
// presses keys for the user). Enter, Escape, Tab and printable keys carry their character.
void PressKey(QWidget* target, Word key, ShiftState shift = 0);
// Types text into the focused widget, one key at a time.
void TypeText(QWidget* target, const std::string& text);

// Sends a key whose character a key-press handler replaced on to the widget, past the routing.
void Reroute(QWidget* target, const QKeyEvent& original, char16_t ch);

// Translations between Qt key codes and the original's virtual-key codes.
Word VirtualKeyOf(int qtKey, unsigned qtModifiers);
int QtKeyOf(Word key);

}  // namespace ui
