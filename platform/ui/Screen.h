// Small services of the screen: the wait cursor, the clipboard, the beep, and rendering a
// form (or any control) to a PNG file offscreen.
#pragma once
#include <functional>
#include <string>

namespace ui {

class Control;

// The hourglass while a block runs; the previous cursor comes back however the block ends.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
// Whether the hourglass is showing now.
bool IsWaitCursor();

void ClipboardSetText(const std::string& text);
std::string ClipboardText();

// The system beep; a test may install its own listener (nullptr restores the sound).
void Beep();
void SetBeepHandler(std::function<void()> handler);

// Writes the control as it looks now to a PNG file; a hidden form is laid out and painted
// without showing it. Throws when the file cannot be written.
void RenderToPng(Control& control, const std::string& path);

}  // namespace ui
