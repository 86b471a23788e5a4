#include "framework/NumEdit.h"

#include <QKeyEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyleOptionFrame>

#include "platform/core/Exceptions.h"
#include "platform/ui/Screen.h"

TNumEdit::TNumEdit(ui::Component* owner, ui::Control* parent, std::string name)
    : ui::Edit(owner, parent, std::move(name)) {
    SetAlignment(ui::Alignment::Right);
    SetText(rules_.PlainText(0));
}

void TNumEdit::SetAlignment(ui::Alignment a) {
    alignment_ = a;
    ui::Edit::SetAlignment(a);
    if (hasFocus()) selectAll();
    update();
}

void TNumEdit::SetDecimals(int decimals) {
    const double v = Value();
    rules_.decimals = decimals;
    SetText(rules_.PlainText(v));
    update();
}

void TNumEdit::SetShowSeparator(bool show) {
    rules_.showSeparator = show;
    update();
}

double TNumEdit::Value() const {
    const std::string text = Text();
    if (text == Name()) return 0;
    return framework::NumEditRules::Parse(text);
}

void TNumEdit::SetValue(double value) {
    SetText(rules_.PlainText(value));
    if (hasFocus()) selectAll();
    update();
}

void TNumEdit::DoEnter() {
    SetText(rules_.PlainText(Value()));
    selectAll();
    ui::Edit::DoEnter();
}

void TNumEdit::DoExit() {
    if (!rules_.InRange(Value())) {
        if (OnOutOfRange) {
            OnOutOfRange();
        } else {
            ui::Beep();
        }
        selectAll();
        // The focus stays here: the move that asked for the exit is refused.
        throw core::Abort();
    }
    ui::Edit::DoExit();
    update();
}

int TNumEdit::VisibleTextWidth() const {
    QStyleOptionFrame frame;
    initStyleOption(&frame);
    const QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &frame, this).marginsRemoved(textMargins());
    // The line edit keeps two pixels on each side of its text, and one for the caret.
    return area.width() - 2 * 2 - 1;
}

bool TNumEdit::TextFits(const QString& text) const { return fontMetrics().horizontalAdvance(text) <= VisibleTextWidth(); }

void TNumEdit::keyPressEvent(QKeyEvent* e) {
    // The edit does not scroll sideways: a key (typed or pasted) that would make the text wider
    // than the field is refused, and the field stays as it was.
    // Nothing hears of a refused key: the change is announced only once it stands.
    const QString antes = text();
    const int cursor = cursorPosition();
    const int inicio = selectionStart();
    const int tamanho = static_cast<int>(selectedText().size());
    {
        const QSignalBlocker quieto(this);
        FilteredKeyPress(e);
        if (text().size() > antes.size() && !TextFits(text())) {
            setText(antes);
            if (tamanho > 0) setSelection(inicio, tamanho);
            else setCursorPosition(cursor);
            ui::Beep();
        }
    }
    if (text() != antes) {
        emit textEdited(text());
        emit textChanged(text());
    }
}

void TNumEdit::FilteredKeyPress(QKeyEvent* e) {
    char key = 0;
    if (e->key() == Qt::Key_Backspace) {
        key = framework::NumEditRules::kBackspace;
    } else if (e->modifiers() & Qt::ControlModifier) {
        if (e->key() == Qt::Key_C) key = framework::NumEditRules::kCtrlC;
        if (e->key() == Qt::Key_V) key = framework::NumEditRules::kCtrlV;
        if (e->key() == Qt::Key_X) key = framework::NumEditRules::kCtrlX;
    } else if (e->text().size() == 1 && e->text()[0].unicode() < 128) {
        key = static_cast<char>(e->text()[0].unicode());
    }
    // Keys without a character (arrows, Home, Delete, Tab) are the edit's own.
    if (key == 0 && (e->text().isEmpty() || e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab)) {
        ui::Edit::keyPressEvent(e);
        return;
    }

    framework::NumEditRules::Edit state;
    state.text = Text();
    state.selStart = hasSelectedText() ? selectionStart() : cursorPosition();
    state.selLength = hasSelectedText() ? static_cast<int>(selectedText().size()) : 0;
    const std::string before = state.text;
    const framework::NumEditRules::Outcome outcome = key ? rules_.FilterKey(key, state)
                                                         : framework::NumEditRules::Outcome{0, true};
    if (state.text != before) SetText(state.text);
    if (state.text != before || state.selLength == 0) {
        if (state.selLength > 0) {
            setSelection(state.selStart, state.selLength);
        } else {
            setCursorPosition(state.selStart);
        }
    }
    if (outcome.beep) ui::Beep();
    if (outcome.key == 0) return;
    if (outcome.key == key && !(key == '.' || key == ',')) {
        ui::Edit::keyPressEvent(e);
        return;
    }
    insert(QString(QChar(outcome.key)));
}

void TNumEdit::mousePressEvent(QMouseEvent* e) {
    const bool hadFocus = hasFocus();
    ui::Edit::mousePressEvent(e);
    if (!hadFocus) selectAll();
}

void TNumEdit::paintEvent(QPaintEvent* e) {
    if (hasFocus()) {
        ui::Edit::paintEvent(e);
        return;
    }
    QPainter p(this);
    QStyleOptionFrame frame;
    initStyleOption(&frame);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &frame, &p, this);
    const QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &frame, this).adjusted(2, 0, -2, 0);
    p.setPen(isEnabled() ? palette().color(QPalette::Text) : QColor(Qt::gray));
    p.setFont(font());
    Qt::Alignment align = Qt::AlignVCenter;
    switch (alignment_) {
        case ui::Alignment::Left: align |= Qt::AlignLeft; break;
        case ui::Alignment::Right: align |= Qt::AlignRight; break;
        case ui::Alignment::Center: align |= Qt::AlignHCenter; break;
    }
    p.drawText(area, align, QString::fromStdString(DisplayText()));
}
