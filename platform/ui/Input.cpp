#include "platform/ui/Input.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <map>
#include <set>

#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/Form.h"

namespace ui {
namespace {

struct State {
    std::set<const Control*> dying;
    std::map<const Form*, Control*> entered;
    std::set<const Control*> exiting;  // controls whose exit handler runs now
    int suppress = 0;  // focus moves made by MoveFocus, which runs the events itself
    bool rerouting = false;
    const QEvent* lastMouse = nullptr;
    ulong lastMouseTime = 0;
};

State& S() {
    static State s;
    return s;
}

bool Alive(const Control* c) { return c && !S().dying.count(c); }

// The control a focus widget belongs to, not counting the form itself.
Control* FocusControl(QWidget* w) {
    for (QWidget* p = w; p; p = p->parentWidget()) {
        auto* c = dynamic_cast<Control*>(p);
        if (!c) continue;
        if (!Alive(c) || dynamic_cast<Form*>(c)) return nullptr;
        return c;
    }
    return nullptr;
}

Form* FormOf(QWidget* w) {
    Form* f = w ? dynamic_cast<Form*>(w->window()) : nullptr;
    return Alive(f) ? f : nullptr;
}

class Router : public QObject {
public:
    using QObject::QObject;

    void focusChanged(QWidget* /*old*/, QWidget* now) {
        State& s = S();
        Form* form = FormOf(now);
        if (!form) return;  // the focus left for another window: nothing is entered or left
        Control* next = FocusControl(now);
        Control*& entered = s.entered[form];
        if (entered == next) return;
        if (s.suppress) {
            entered = next;
            return;
        }
        Control* prev = entered;
        // A focus change while the exit runs (a message box closing hands the focus back): the
        // running exit decides where the focus goes.
        if (prev && s.exiting.count(prev)) return;
        if (prev) {
            s.exiting.insert(prev);
            try {
                prev->DoExit();
            } catch (...) {
                s.exiting.erase(prev);
                // As in the original, a failing exit keeps the focus where it was.
                ++s.suppress;
                prev->Widget()->setFocus(Qt::OtherFocusReason);
                --s.suppress;
                Application::Dispatch(prev, [&] { throw; });
                return;
            }
            s.exiting.erase(prev);
            // The exit moved the focus itself (to the next item's product edit, say): its move
            // stands, and the control the key was heading for is neither entered nor left later.
            if (!Alive(form) || Input::EnteredIn(form) != prev) return;
        }
        s.entered[form] = next;
        if (next) Application::Dispatch(next, [next] { next->DoEnter(); });
    }

    bool eventFilter(QObject* obj, QEvent* e) override {
        switch (e->type()) {
            case QEvent::KeyPress: {
                if (S().rerouting) return false;
                auto* w = qobject_cast<QWidget*>(obj);
                if (!w || w != QApplication::focusWidget()) return false;
                Form* form = FormOf(w);
                return form && form->RouteKeyPress(w, static_cast<QKeyEvent*>(e));
            }
            case QEvent::InputMethod: {
                if (S().rerouting) return false;
                auto* w = qobject_cast<QWidget*>(obj);
                if (!w || w != QApplication::focusWidget()) return false;
                Form* form = FormOf(w);
                return form && form->RouteInputMethod(w, static_cast<QInputMethodEvent*>(e));
            }
            case QEvent::KeyRelease: {
                auto* w = qobject_cast<QWidget*>(obj);
                if (!w || w != QApplication::focusWidget()) return false;
                Form* form = FormOf(w);
                if (!form) return false;
                auto* k = static_cast<QKeyEvent*>(e);
                Word key = VirtualKeyOf(k->key(), k->modifiers());
                ShiftState shift = ShiftOf(k->modifiers());
                if (form->KeyPreview && form->OnKeyUp)
                    Application::Dispatch(form, [&] { form->OnKeyUp(key, shift); });
                Control* c = FocusControl(w);
                if (key && c && c->OnKeyUp) Application::Dispatch(c, [&] { c->OnKeyUp(key, shift); });
                return key == 0;
            }
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick: {
                auto* m = static_cast<QMouseEvent*>(e);
                State& s = S();
                // A mouse event that a widget ignored travels on to its parents: handle it once.
                if (s.lastMouse == e && s.lastMouseTime == m->timestamp()) return false;
                s.lastMouse = e;
                s.lastMouseTime = m->timestamp();
                auto* w = qobject_cast<QWidget*>(obj);
                Control* c = w ? Control::Of(w) : nullptr;
                if (!c || m->button() != Qt::LeftButton) return false;
                if (e->type() == QEvent::MouseButtonDblClick) {
                    if (c->OnDblClick) Application::Dispatch(c, c->OnDblClick);
                } else if (c->ClicksOnMouseRelease() && w->rect().contains(m->position().toPoint())) {
                    Application::Dispatch(c, [c] { c->Click(); });
                }
                return false;
            }
            default: return false;
        }
    }

    static ShiftState ShiftOf(Qt::KeyboardModifiers m) {
        ShiftState s = 0;
        if (m & Qt::ShiftModifier) s |= ssShift;
        if (m & Qt::ControlModifier) s |= ssCtrl;
        if (m & Qt::AltModifier) s |= ssAlt;
        return s;
    }
};

Router* gRouter = nullptr;

struct KeyMap {
    int qt;
    Word vk;
};
constexpr KeyMap kKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},       {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},  {Qt::Key_Enter, VK_RETURN},  {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},     {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},    {Qt::Key_PageUp, VK_PRIOR},  {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},        {Qt::Key_Home, VK_HOME},     {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},          {Qt::Key_Right, VK_RIGHT},   {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Insert, VK_INSERT},  {Qt::Key_Delete, VK_DELETE},
};

}  // namespace

namespace Input {

void Install() {
    if (gRouter) return;
    Application::EnsureQApplication();
    gRouter = new Router(QCoreApplication::instance());
    qApp->installEventFilter(gRouter);
    QObject::connect(qApp, &QApplication::focusChanged, gRouter, &Router::focusChanged);
}

void Dying(Control* control) { S().dying.insert(control); }

void Forget(Control* control) {
    State& s = S();
    s.dying.erase(control);
    for (auto it = s.entered.begin(); it != s.entered.end();) {
        if (it->first == control) {
            it = s.entered.erase(it);
            continue;
        }
        if (it->second == control) it->second = nullptr;
        ++it;
    }
}

Control* EnteredIn(const Form* form) {
    auto it = S().entered.find(form);
    return it == S().entered.end() ? nullptr : it->second;
}

Control* Focused() {
    QWidget* w = QApplication::focusWidget();
    Form* form = FormOf(w);
    return form ? EnteredIn(form) : nullptr;
}

void MoveFocus(Control* target) {
    Form* form = target->ParentForm();
    if (!form) return;
    State& s = S();
    Control* prev = EnteredIn(form);
    // An exit handler that moves the focus itself (the original's SetFocus inside OnExit) does
    // not run its own exit again, and its move stands.
    if (prev && prev != target && !s.exiting.count(prev)) {
        s.exiting.insert(prev);
        try {
            prev->DoExit();  // throws to the caller, focus unchanged
        } catch (...) {
            s.exiting.erase(prev);
            throw;
        }
        s.exiting.erase(prev);
        if (EnteredIn(form) != prev) return;
    }
    s.entered[form] = target;
    ++s.suppress;
    target->Widget()->setFocus(Qt::OtherFocusReason);
    --s.suppress;
    if (prev != target) target->DoEnter();
}

void ClearFocus(Form* form) {
    State& s = S();
    Control* prev = EnteredIn(form);
    if (prev) prev->DoExit();
    s.entered[form] = nullptr;
    ++s.suppress;
    form->setFocus(Qt::OtherFocusReason);
    --s.suppress;
}

}  // namespace Input

namespace {

// The characters of the punctuation and symbol keys of a Brazilian ABNT2 keyboard, unshifted
// and shifted, with the key's virtual-key code (a Qt key code of a character is its code point).
struct CharKey {
    char16_t plain;
    char16_t shifted;
    Word vk;
};
constexpr CharKey kCharKeys[] = {
    {u'-', u'_', VK_OEM_MINUS}, {u'=', u'+', VK_OEM_PLUS},   {u',', u'<', VK_OEM_COMMA},
    {u'.', u'>', VK_OEM_PERIOD}, {u';', u':', VK_OEM_2},      {u'\'', u'"', VK_OEM_3},
    {u'/', u'?', VK_ABNT_C1},   {u'\u00B4', u'`', VK_OEM_4}, {u']', u'}', VK_OEM_5},
    {u'[', u'{', VK_OEM_6},     {u'~', u'^', VK_OEM_7},      {u'\\', u'|', VK_OEM_102},
    {u'\u00E7', u'\u00C7', VK_OEM_1},
    // The shifted digits, and what AltGr types on the same keys.
    {u'1', u'!', '1'}, {u'2', u'@', '2'}, {u'3', u'#', '3'}, {u'4', u'$', '4'}, {u'5', u'%', '5'},
    {u'6', u'\u00A8', '6'}, {u'7', u'&', '7'}, {u'8', u'*', '8'}, {u'9', u'(', '9'}, {u'0', u')', '0'},
    {u'\u00B9', u'\u00B9', '1'}, {u'\u00B2', u'\u00B2', '2'}, {u'\u00B3', u'\u00B3', '3'},
    {u'\u00A3', u'\u00A3', '4'}, {u'\u00A2', u'\u00A2', '5'}, {u'\u00AC', u'\u00AC', '6'},
    {u'\u00A7', u'\u00A7', VK_OEM_PLUS}, {u'\u00AA', u'\u00AA', VK_OEM_6}, {u'\u00BA', u'\u00BA', VK_OEM_5},
};

struct DeadKey {
    int qt;
    Word vk;
};
constexpr DeadKey kDeadKeys[] = {
    {Qt::Key_Dead_Acute, VK_OEM_4}, {Qt::Key_Dead_Grave, VK_OEM_4},     {Qt::Key_Dead_Tilde, VK_OEM_7},
    {Qt::Key_Dead_Circumflex, VK_OEM_7}, {Qt::Key_Dead_Diaeresis, '6'},
};

}  // namespace

// A character key never becomes the code of a navigation or editing key: on the original's
// platform "-" is VK_OEM_MINUS, not VK_INSERT (45), and "." is VK_OEM_PERIOD, not VK_DELETE.
Word VirtualKeyOf(int qtKey, unsigned qtModifiers) {
    bool keypad = qtModifiers & Qt::KeypadModifier;
    if (keypad && qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return static_cast<Word>(VK_NUMPAD0 + qtKey - Qt::Key_0);
    if (keypad && qtKey == Qt::Key_Plus) return VK_ADD;
    if (keypad && qtKey == Qt::Key_Minus) return VK_SUBTRACT;
    if (keypad && qtKey == Qt::Key_Asterisk) return VK_MULTIPLY;
    if (keypad && qtKey == Qt::Key_Slash) return VK_DIVIDE;
    if (keypad && (qtKey == Qt::Key_Period || qtKey == Qt::Key_Comma)) return VK_DECIMAL;
    for (const auto& k : kKeys)
        if (k.qt == qtKey) return k.vk;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return static_cast<Word>(VK_F1 + qtKey - Qt::Key_F1);
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return static_cast<Word>(qtKey);
    for (const auto& d : kDeadKeys)
        if (d.qt == qtKey) return d.vk;
    if (qtKey <= 0 || qtKey > 0xFF) return 0;
    const QChar ch(static_cast<char16_t>(qtKey));
    for (const auto& k : kCharKeys)
        if (k.plain == ch || k.shifted == ch || QChar(k.plain).toUpper() == ch) return k.vk;
    // An accented letter is typed on the key of its letter, after a dead key.
    if (ch.isLetter()) {
        const QString base = ch.decomposition();
        const QChar letter = base.isEmpty() ? ch : base.at(0);
        if (letter.toUpper() >= u'A' && letter.toUpper() <= u'Z') return letter.toUpper().unicode();
    }
    return 0;
}

int QtKeyOf(Word key) {
    for (const auto& k : kKeys)
        if (k.vk == key) return k.qt;
    if (key >= VK_F1 && key <= VK_F12) return Qt::Key_F1 + (key - VK_F1);
    for (const auto& k : kCharKeys)
        if (k.vk == key && !(key >= '0' && key <= '9')) return QChar(k.plain).toUpper().unicode();
    return key;
}

namespace {
QString TextOf(Word key, ShiftState shift) {
    switch (key) {
        case VK_RETURN: return QStringLiteral("\r");
        case VK_ESCAPE: return QString(QChar(27));
        case VK_TAB: return QStringLiteral("\t");
        case VK_BACK: return QString(QChar(8));
        case VK_SPACE: return QStringLiteral(" ");
        default: break;
    }
    if (shift & (ssCtrl | ssAlt)) return {};
    if (key >= '0' && key <= '9') return QString(QChar(key));
    if (key >= 'A' && key <= 'Z') return QString(QChar(shift & ssShift ? key : key + 32));
    // The dead keys type nothing by themselves.
    if (key == VK_OEM_4 || key == VK_OEM_7) return {};
    for (const auto& k : kCharKeys)
        if (k.vk == key) return QString(QChar(shift & ssShift ? k.shifted : k.plain));
    return {};
}

Qt::KeyboardModifiers ModsOf(ShiftState shift) {
    Qt::KeyboardModifiers m;
    if (shift & ssShift) m |= Qt::ShiftModifier;
    if (shift & ssCtrl) m |= Qt::ControlModifier;
    if (shift & ssAlt) m |= Qt::AltModifier;
    return m;
}
}  // namespace

void PressKey(QWidget* target, Word key, ShiftState shift) {
    QWidget* w = QApplication::focusWidget();
    if (!w || w->window() != target->window()) w = target;
    QKeyEvent press(QEvent::KeyPress, QtKeyOf(key), ModsOf(shift), TextOf(key, shift));
    QApplication::sendEvent(w, &press);
    QWidget* now = QApplication::focusWidget();
    QKeyEvent release(QEvent::KeyRelease, QtKeyOf(key), ModsOf(shift), TextOf(key, shift));
    QApplication::sendEvent(now ? now : w, &release);
}

void TypeText(QWidget* target, const std::string& text) {
    for (QChar ch : QString::fromStdString(text)) {
        QWidget* w = QApplication::focusWidget();
        if (!w || w->window() != target->window()) w = target;
        int qtKey = ch.isLetter() ? ch.toUpper().unicode() : ch.unicode();
        QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
    }
}

// Sends a key event whose character a key-press handler replaced, past the routing.
void Reroute(QWidget* target, const QKeyEvent& original, char16_t ch) {
    S().rerouting = true;
    QChar c(ch);
    int qtKey = c.isLetter() ? c.toUpper().unicode() : original.key();
    QKeyEvent again(QEvent::KeyPress, qtKey, original.modifiers(), QString(c));
    QApplication::sendEvent(target, &again);
    S().rerouting = false;
}

}  // namespace ui
