#include "platform/ui/StdCtrls.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QPainter>
#include <QTextDocument>

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"

namespace ui {

Qt::Alignment QtAlign(Alignment a) {
    switch (a) {
        case Alignment::Right: return Qt::AlignRight | Qt::AlignVCenter;
        case Alignment::Center: return Qt::AlignHCenter | Qt::AlignVCenter;
        case Alignment::Left: break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

namespace {

QString Cased(const QString& s, CharCase c) {
    switch (c) {
        case CharCase::Upper: return s.toUpper();
        case CharCase::Lower: return s.toLower();
        case CharCase::Normal: break;
    }
    return s;
}

}  // namespace

// ---- Label

Label::Label(Component* owner, Control* parent, std::string name, const std::string& caption)
    : QLabel(ParentWidget(parent)), Control(owner, this, std::move(name)) {
    SetCaption(caption);
}

std::string Label::Caption() const { return text().toStdString(); }

void Label::SetCaption(const std::string& caption) {
    setText(QString::fromStdString(caption));
    if (AutoSize && !wordWrap()) adjustSize();
}

void Label::SetCaptionInWidth(const std::string& caption) {
    AutoSize = false;
    const QString whole = QString::fromStdString(caption);
    setText(fontMetrics().elidedText(whole, Qt::ElideRight, contentsRect().width()));
    setToolTip(whole);
}

void Label::SetAlignment(Alignment a) { setAlignment(QtAlign(a)); }

void Label::SetFocusControl(Control* control) {
    focusControl_ = control;
    setBuddy(control ? control->Widget() : nullptr);
    if (AutoSize && !wordWrap()) adjustSize();
}

// ---- Panel

Panel::Panel(Component* owner, Control* parent, std::string name)
    : QFrame(ParentWidget(parent)), Control(owner, this, std::move(name)) {
    SetBevelOuter(Bevel::Raised);
}

void Panel::SetCaption(const std::string& caption) {
    caption_ = caption;
    update();
}

void Panel::SetBevelOuter(Bevel b) {
    switch (b) {
        case Bevel::None: setFrameStyle(QFrame::NoFrame); break;
        case Bevel::Raised: setFrameStyle(QFrame::StyledPanel | QFrame::Raised); break;
        case Bevel::Lowered: setFrameStyle(QFrame::StyledPanel | QFrame::Sunken); break;
    }
}

void Panel::paintEvent(QPaintEvent* e) {
    QFrame::paintEvent(e);
    if (caption_.empty()) return;
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(contentsRect().adjusted(4, 0, -4, 0), static_cast<int>(QtAlign(alignment_)),
               QString::fromStdString(caption_));
}

// ---- GroupBox

GroupBox::GroupBox(Component* owner, Control* parent, std::string name, const std::string& caption)
    : QGroupBox(ParentWidget(parent)), Control(owner, this, std::move(name)) {
    SetCaption(caption);
}

// ---- Edit

Edit::Edit(Component* owner, Control* parent, std::string name)
    : QLineEdit(ParentWidget(parent)), Control(owner, this, std::move(name)) {
    QObject::connect(this, &QLineEdit::textEdited, [this](const QString& t) {
        if (charCase_ == ui::CharCase::Normal) return;
        QString c = Cased(t, charCase_);
        if (c == t) return;
        int pos = cursorPosition();
        setText(c);
        setCursorPosition(pos);
    });
    QObject::connect(this, &QLineEdit::textChanged, [this] { Application::Dispatch(this, OnChange); });
}

void Edit::SetText(const std::string& text) { setText(Cased(QString::fromStdString(text), charCase_)); }

void Edit::SetCharCase(ui::CharCase c) {
    charCase_ = c;
    if (c != ui::CharCase::Normal) setText(Cased(text(), c));
}

void Edit::SetMaxLength(int n) {
    maxLength_ = n;
    setMaxLength(n > 0 ? n : 32767);
}

void Edit::SetAlignment(Alignment a) { setAlignment(QtAlign(a)); }

// ---- Memo

Memo::Memo(Component* owner, Control* parent, std::string name)
    : QPlainTextEdit(ParentWidget(parent)), Control(owner, this, std::move(name)) {
    setTabChangesFocus(true);
    QObject::connect(this, &QPlainTextEdit::textChanged, [this] { Application::Dispatch(this, OnChange); });
}

std::vector<std::string> Memo::Lines() const {
    std::vector<std::string> out;
    QString all = toPlainText();
    if (all.isEmpty()) return out;
    for (const QString& line : all.split('\n')) out.push_back(line.toStdString());
    return out;
}

void Memo::SetLines(const std::vector<std::string>& lines) {
    QStringList l;
    for (const auto& s : lines) l << QString::fromStdString(s);
    setPlainText(l.join('\n'));
}

void Memo::AddLine(const std::string& line) { appendPlainText(QString::fromStdString(line)); }

void Memo::SetWordWrap(bool wrap) { setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap); }

void Memo::SetWrapColumn(int columns) {
    if (columns <= 0) {
        SetWordWrap(false);
        return;
    }
    // Wrap at a fixed number of average characters: the view's width in characters.
    QFontMetrics fm(font());
    int width = fm.averageCharWidth() * columns + 2 * static_cast<int>(document()->documentMargin()) +
                frameWidth() * 2 + 2;
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setFixedWidth(width);
}

// ---- Buttons

Button::Button(Component* owner, Control* parent, std::string name, const std::string& caption)
    : QPushButton(ParentWidget(parent)), Control(owner, this, std::move(name)) {
    SetCaption(caption);
    setAutoDefault(false);
    QObject::connect(this, &QPushButton::clicked, [this] { Application::Dispatch(this, [this] { Click(); }); });
}

void Button::Click() {
    if (ModalResult != 0)
        if (Form* f = ParentForm()) f->SetModalResult(ModalResult);
    Control::Click();
}

SpeedButton::SpeedButton(Component* owner, Control* parent, std::string name, const std::string& caption)
    : QToolButton(ParentWidget(parent)), Control(owner, this, std::move(name)) {
    SetCaption(caption);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Speed buttons never take the focus: a click leaves the focused edit's pending text alone.
    setFocusPolicy(Qt::NoFocus);
    QObject::connect(this, &QToolButton::clicked, [this] { Application::Dispatch(this, [this] { Click(); }); });
}

void SpeedButton::SetGlyphFile(const std::string& path) {
    setIcon(QIcon(QString::fromStdString(path)));
    if (toolButtonStyle() == Qt::ToolButtonTextOnly) setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

void SpeedButton::SetLayout(ButtonLayout layout) {
    setToolButtonStyle(layout == ButtonLayout::GlyphTop ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
}

void SpeedButton::Click() { Control::Click(); }

// ---- Check box, radio button, radio group

CheckBox::CheckBox(Component* owner, Control* parent, std::string name, const std::string& caption)
    : QCheckBox(ParentWidget(parent)), Control(owner, this, std::move(name)) {
    SetCaption(caption);
    QObject::connect(this, &QCheckBox::clicked, [this] { Application::Dispatch(this, [this] { Click(); }); });
}

void CheckBox::SetChecked(bool c) { SetState(c ? CheckState::Checked : CheckState::Unchecked); }

CheckState CheckBox::State() const {
    switch (checkState()) {
        case Qt::Checked: return CheckState::Checked;
        case Qt::PartiallyChecked: return CheckState::Grayed;
        default: return CheckState::Unchecked;
    }
}

void CheckBox::SetState(CheckState s) {
    if (s == State()) return;
    setCheckState(s == CheckState::Checked ? Qt::Checked : s == CheckState::Grayed ? Qt::PartiallyChecked : Qt::Unchecked);
    Click();
}

RadioButton::RadioButton(Component* owner, Control* parent, std::string name, const std::string& caption)
    : QRadioButton(ParentWidget(parent)), Control(owner, this, std::move(name)) {
    SetCaption(caption);
    QObject::connect(this, &QRadioButton::clicked, [this] { Application::Dispatch(this, [this] { Click(); }); });
}

void RadioButton::SetChecked(bool c) {
    if (c == isChecked()) return;
    setChecked(c);
    if (c) Click();
}

RadioGroup::RadioGroup(Component* owner, Control* parent, std::string name, const std::string& caption)
    : QGroupBox(ParentWidget(parent)), Control(owner, this, std::move(name)) {
    SetCaption(caption);
    // The options share the area below the title evenly, as the designs expect: the style's
    // default margins and spacing would squeeze a one-row group's options to half height.
    auto* grid = new QGridLayout;
    grid->setContentsMargins(8, 0, 4, 0);
    grid->setSpacing(0);
    setLayout(grid);
}

void RadioGroup::SetItems(const std::vector<std::string>& items) {
    for (QRadioButton* b : buttons_) delete b;
    buttons_.clear();
    items_ = items;
    for (size_t i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(QString::fromStdString(items[i]), this);
        b->setAutoExclusive(true);
        QObject::connect(b, &QRadioButton::clicked, [this] { Application::Dispatch(this, [this] { Click(); }); });
        buttons_.push_back(b);
    }
    relayout();
}

void RadioGroup::relayout() {
    auto* grid = static_cast<QGridLayout*>(layout());
    int rows = static_cast<int>((buttons_.size() + static_cast<size_t>(columns_) - 1) / static_cast<size_t>(columns_));
    for (size_t i = 0; i < buttons_.size(); ++i)
        grid->addWidget(buttons_[i], static_cast<int>(i) % std::max(rows, 1), static_cast<int>(i) / std::max(rows, 1));
}

int RadioGroup::ItemIndex() const {
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->isChecked()) return static_cast<int>(i);
    return -1;
}

void RadioGroup::SetItemIndex(int index) {
    if (index == ItemIndex()) return;
    if (index < 0 || index >= static_cast<int>(buttons_.size())) {
        for (QRadioButton* b : buttons_) {
            b->setAutoExclusive(false);
            b->setChecked(false);
            b->setAutoExclusive(true);
        }
        return;
    }
    buttons_[static_cast<size_t>(index)]->setChecked(true);
    Click();
}

void RadioGroup::SetColumns(int columns) {
    columns_ = std::max(columns, 1);
    relayout();
}

// ---- Combo box

ComboBox::ComboBox(Component* owner, Control* parent, std::string name, ComboStyle style)
    : QComboBox(ParentWidget(parent)), Control(owner, this, std::move(name)) {
    SetStyle(style);
    QObject::connect(this, qOverload<int>(&QComboBox::activated), [this](int) {
        Application::Dispatch(this, [this] {
            if (OnSelect) OnSelect();
            if (OnChange) OnChange();
            if (OnCloseUp) OnCloseUp();
        });
    });
}

void ComboBox::SetStyle(ComboStyle style) {
    bool wasEditable = isEditable();
    setEditable(style == ComboStyle::DropDown);
    if (!isEditable() || wasEditable) return;
    setInsertPolicy(QComboBox::NoInsert);
    QObject::connect(lineEdit(), &QLineEdit::textEdited, [this](const QString& t) {
        QString c = Cased(t, charCase_);
        if (c != t) lineEdit()->setText(c);
        Application::Dispatch(this, OnChange);
    });
}

void ComboBox::SetItems(const std::vector<std::string>& items) {
    clear();
    for (const auto& s : items) addItem(QString::fromStdString(s));
    setCurrentIndex(-1);
}

std::vector<std::string> ComboBox::Items() const {
    std::vector<std::string> out;
    for (int i = 0; i < count(); ++i) out.push_back(itemText(i).toStdString());
    return out;
}

void ComboBox::SetText(const std::string& text) {
    QString t = QString::fromStdString(text);
    int i = findText(t);
    if (isEditable()) {
        setCurrentIndex(i);
        setEditText(t);
    } else {
        setCurrentIndex(i);
    }
}

void ComboBox::Select(int index) {
    setCurrentIndex(index);
    emit activated(index);
}

void ComboBox::showPopup() {
    Application::Dispatch(this, OnDropDown);
    QComboBox::showPopup();
}

}  // namespace ui
