// Types text as a Brazilian ABNT2 keyboard delivers it through Qt: each character a key event
// with the layout's Qt key code, Shift held for the shifted characters (QTest also presses the
// Shift key itself), and the application's shortcuts tried first, as the window system does.
// An accented letter arrives either as the composing input method delivers a dead key and its
// letter (a committed text), or as a plain key event with its character.
#pragma once
#include <QApplication>
#include <QInputMethodEvent>
#include <QString>
#include <QTest>
#include <string>

namespace testsupport {

enum class Acentos { ComoComposicao, ComoTecla };

inline bool ComShiftNoAbnt2(QChar c) {
    static const QString shifted = QStringLiteral("_+<>:\"?`}{^|!@#$%\u00A8&*()\u00C7");
    return (c.isLetter() && c.isUpper()) || shifted.contains(c);
}

inline void DigitaAbnt2(const std::string& utf8, Acentos acentos = Acentos::ComoComposicao) {
    for (QChar c : QString::fromStdString(utf8)) {
        QWidget* w = QApplication::focusWidget();
        if (!w) return;
        const bool acentuada = c.isLetter() && c.unicode() > 0x7F && c.toLower() != QChar(0xE7);
        if (acentuada && acentos == Acentos::ComoComposicao) {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(w, &commit);
            continue;
        }
        const int key = c.isLetter() ? c.toUpper().unicode() : c.unicode();
        const Qt::KeyboardModifiers mods = ComShiftNoAbnt2(c) ? Qt::ShiftModifier : Qt::NoModifier;
        QTest::sendKeyEvent(QTest::Click, w, static_cast<Qt::Key>(key), QString(c), mods);
    }
}

}  // namespace testsupport
