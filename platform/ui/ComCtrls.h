// The progress bar and the rich text edit (the original's TProgressBar and TRichEdit): the
// rich edit appends lines, each in the colour and style of the insertion point.
#pragma once
#include <QColor>
#include <QProgressBar>
#include <QTextEdit>
#include <string>
#include <vector>

#include "platform/ui/Control.h"

namespace ui {

class ProgressBar : public QProgressBar, public Control {
public:
    ProgressBar(Component* owner, Control* parent, std::string name);
    std::string ClassName() const override { return "TProgressBar"; }
    int Position() const { return value(); }
    void SetPosition(int position) { setValue(position); }
    int Max() const { return maximum(); }
    void SetMax(int max) { setMaximum(max); }
    void StepBy(int delta) { setValue(value() + delta); }
};

enum class FontStyle { Plain, Bold, Italic };

class RichEdit : public QTextEdit, public Control {
public:
    RichEdit(Component* owner, Control* parent, std::string name);
    std::string ClassName() const override { return "TRichEdit"; }
    void SetReadOnly(bool r) { setReadOnly(r); }
    void SetFont(const std::string& family, int pointSize);
    // Puts the caret at the end and appends the text as a new line in that colour and style.
    void AddLine(const std::string& text, const QColor& color, FontStyle style = FontStyle::Plain);
    void Clear();
    // The lines, and the colour each was written in (its first character's).
    std::vector<std::string> Lines() const;
    QColor LineColor(int index) const;
    std::string Text() const { return toPlainText().toStdString(); }
    std::string Caption() const override { return Text(); }
};

}  // namespace ui
