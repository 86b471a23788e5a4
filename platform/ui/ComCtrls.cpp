/*
 * Sets up a progress bar running from 0 to 100 and a rich edit used as a log of coloured lines.
 * AddLine appends text blocks to the document, and Lines and LineColor read those blocks back, so
 * a line's index is its block number, from 0.
 */
#include "platform/ui/ComCtrls.h"

#include <QTextBlock>
#include <QTextCursor>

namespace ui {

ProgressBar::ProgressBar(Component* owner, Control* parent, std::string name)
    : QProgressBar(ParentWidget(parent)), Control(owner, this, std::move(name)) {
    setMinimum(0);
    setMaximum(100);
    setValue(0);
}

RichEdit::RichEdit(Component* owner, Control* parent, std::string name)
    : QTextEdit(ParentWidget(parent)), Control(owner, this, std::move(name)) {
    setAcceptRichText(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void RichEdit::SetFont(const std::string& family, int pointSize) {
    QFont f(QString::fromStdString(family), pointSize);
    f.setStyleHint(QFont::Monospace);
    document()->setDefaultFont(f);
}

void RichEdit::AddLine(const std::string& text, const QColor& color, FontStyle style) {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(color);
    format.setFontWeight(style == FontStyle::Bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(style == FontStyle::Italic);
    // An empty document already holds one empty block and the first line goes into it; inserting a
    // block here too would leave a blank line on top.
    if (!document()->isEmpty()) cursor.insertBlock();
    cursor.insertText(QString::fromStdString(text), format);
    setTextCursor(cursor);
}

void RichEdit::Clear() { clear(); }

std::vector<std::string> RichEdit::Lines() const {
    std::vector<std::string> lines;
    // Without this test the empty block of an empty document would come back as one empty line.
    if (document()->isEmpty()) return lines;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) lines.push_back(b.text().toStdString());
    return lines;
}

QColor RichEdit::LineColor(int index) const {
    QTextBlock b = document()->findBlockByNumber(index);
    if (!b.isValid()) return {};
    // Returns at the first fragment. A block without text has none and gives an invalid colour, as
    // an index past the end does.
    for (auto it = b.begin(); !it.atEnd(); ++it) return it.fragment().charFormat().foreground().color();
    return {};
}

}  // namespace ui
