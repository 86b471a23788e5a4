/*
 * Puts Qt widgets behind the Control interface and turns their signals into On… handlers, run
 * through Application::Dispatch. Dates, times and texts are converted at the edge, so callers see
 * core and std types, while Qt keeps the shown value. The splitter and the scroll box compute
 * sizes from their sibling or child widgets. A page control and its tab sheets point at each
 * other: a sheet enters itself in pages_ when built, and whichever of the two dies first cuts the
 * link. The flag fromCode_ separates tab changes made by the program from the user's.
 */
#include "platform/ui/ExtCtrls.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>

#include "platform/core/Exceptions.h"
#include "platform/db/UserAction.h"
#include "platform/ui/Application.h"

namespace ui {

// ---- Date and time

DateEdit::DateEdit(Component* owner, Control* parent, std::string name)
    : QDateEdit(ParentWidget(parent)), Control(owner, this, std::move(name)) {
    setDisplayFormat("dd/MM/yyyy");
    setCalendarPopup(true);
    // Qt emits dateChanged for SetDate as well as for typing, so OnChange also runs when the
    // program puts in a different date.
    QObject::connect(this, &QDateEdit::dateChanged, [this] {
        empty_ = false;
        Application::Dispatch(this, OnChange);
    });
}

core::DateTime DateEdit::Date() const {
    QDate d = date();
    return core::EncodeDate(d.year(), d.month(), d.day());
}

// A date typed as written, "27/12/2026": after the day's two digits the edit moves on to the
// month by itself, so the slash typed next is the one already passed, not a jump to the year.
void DateEdit::keyPressEvent(QKeyEvent* e) {
    const QString text = e->text();
    // After "27" the flag is set and this slash is swallowed once. After a one-digit day, "5/",
    // the flag is clear and the slash reaches Qt, which ends the section itself.
    if (advanced_ && text == QStringLiteral("/")) {
        advanced_ = false;
        e->accept();
        return;
    }
    const int before = currentSectionIndex();
    QDateEdit::keyPressEvent(e);
    // Recomputed on every key that reaches Qt: an arrow key has no text and so clears the flag,
    // even though it may change the section.
    advanced_ = text.size() == 1 && text.at(0).isDigit() && currentSectionIndex() != before;
}

void DateEdit::SetDate(core::DateTime date) {
    core::DateParts p = core::DecodeDate(date);
    setDate(QDate(p.year, p.month, p.day));
    // Needed besides the signal handler: setDate emits nothing when the date equals the one
    // already shown, yet the program has now given a date.
    empty_ = false;
}

TimeEdit::TimeEdit(Component* owner, Control* parent, std::string name, bool seconds)
    : QTimeEdit(ParentWidget(parent)), Control(owner, this, std::move(name)) {
    setDisplayFormat(seconds ? "HH:mm:ss" : "HH:mm");
    QObject::connect(this, &QTimeEdit::timeChanged, [this] { Application::Dispatch(this, OnChange); });
}

core::DateTime TimeEdit::Time() const {
    QTime t = time();
    return core::EncodeTime(t.hour(), t.minute(), t.second());
}

void TimeEdit::SetTime(core::DateTime time) {
    core::TimeParts p = core::DecodeTime(time);
    setTime(QTime(p.hour, p.minute, p.second));
}

// ---- Image

Image::Image(Component* owner, Control* parent, std::string name)
    : QLabel(ParentWidget(parent)), Control(owner, this, std::move(name)) {}

void Image::LoadFromFile(const std::string& path) {
    QPixmap p;
    // Throws before setPixmap, so a failed load leaves the earlier picture in place.
    if (!p.load(QString::fromStdString(path))) throw core::Exception("Imagem inválida: " + path);
    setPixmap(p);
}

void Image::SetPicture(const QPixmap& pixmap) { setPixmap(pixmap); }

// ---- Status bar

StatusBar::StatusBar(Component* owner, Control* parent, std::string name)
    : QFrame(ParentWidget(parent)), Control(owner, this, std::move(name)) {
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(2, 1, 2, 1);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    resize(width(), 20);
    // One panel without a fixed width, so that index 0 exists and the simple text works from the
    // start. The layout must be set before this call, which adds to it.
    SetPanels({-1});
    SetAlign(Align::Bottom);
}

// Replaces the panels and loses their texts. A width of zero or less leaves the label to the
// layout: {100, -1} gives a fixed panel of 100 and one that takes the rest.
void StatusBar::SetPanels(const std::vector<int>& widths) {
    for (QLabel* l : labels_) delete l;
    labels_.clear();
    for (int w : widths) {
        auto* label = new QLabel(this);
        if (w > 0) label->setFixedWidth(w);
        layout()->addWidget(label);
        labels_.push_back(label);
    }
}

void StatusBar::SetSimpleText(const std::string& text) { SetPanelText(0, text); }
std::string StatusBar::SimpleText() const { return PanelText(0); }
void StatusBar::SetPanelText(int index, const std::string& text) {
    // at() throws std::out_of_range for a panel that does not exist; a negative index becomes a
    // huge one and throws too.
    labels_.at(static_cast<size_t>(index))->setText(QString::fromStdString(text));
}
std::string StatusBar::PanelText(int index) const {
    return labels_.at(static_cast<size_t>(index))->text().toStdString();
}

// ---- Splitter

Splitter::Splitter(Component* owner, Control* parent, std::string name, Align align)
    : QFrame(ParentWidget(parent)), Control(owner, this, std::move(name)) {
    // Align::Top and Align::Bottom make a horizontal bar, 4 pixels high and dragged vertically;
    // other values make a vertical one, 4 pixels wide.
    bool horizontal = align == Align::Top || align == Align::Bottom;
    resize(horizontal ? 100 : 4, horizontal ? 4 : 100);
    setCursor(horizontal ? Qt::SplitVCursor : Qt::SplitHCursor);
    SetAlign(align);
}

Control* Splitter::Neighbour() const {
    // The control aligned the same way just before the bar, as the original finds it.
    Control* found = nullptr;
    // The last match before the bar wins: with two left-aligned panels ahead of it, the second is
    // resized. Hidden controls and plain Qt widgets are passed over.
    for (QObject* o : parentWidget()->children()) {
        if (o == static_cast<const QObject*>(static_cast<const QFrame*>(this))) break;
        auto* w = qobject_cast<QWidget*>(o);
        auto* c = w ? dynamic_cast<Control*>(w) : nullptr;
        if (c && c->GetAlign() == GetAlign() && c->Visible()) found = c;
    }
    return found;
}

void Splitter::DragBy(int distance) {
    Control* n = Neighbour();
    if (!n) return;
    // For Bottom and Right the neighbour lies beyond the bar, so a positive distance shrinks it.
    // With Bottom, height 100 and distance 20 give 80; distance 90 would give 10 and is held at
    // MinSize, 30 by default.
    switch (GetAlign()) {
        case Align::Top: n->SetHeight(std::max(MinSize, n->Height() + distance)); break;
        case Align::Bottom: n->SetHeight(std::max(MinSize, n->Height() - distance)); break;
        case Align::Left: n->SetWidth(std::max(MinSize, n->Width() + distance)); break;
        case Align::Right: n->SetWidth(std::max(MinSize, n->Width() - distance)); break;
        default: return;
    }
    RealignChildren(parentWidget());
}

void Splitter::mousePressEvent(QMouseEvent* e) {
    bool horizontal = GetAlign() == Align::Top || GetAlign() == Align::Bottom;
    // Global coordinates, because the bar moves under the pointer during the drag and local ones
    // would shift with it.
    pressAt_ = horizontal ? e->globalPosition().toPoint().y() : e->globalPosition().toPoint().x();
}

void Splitter::mouseMoveEvent(QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton)) return;
    bool horizontal = GetAlign() == Align::Top || GetAlign() == Align::Bottom;
    int now = horizontal ? e->globalPosition().toPoint().y() : e->globalPosition().toPoint().x();
    DragBy(now - pressAt_);
    // Each move applies only the step since the last one: pressed at 200, moves to 210 and 225
    // drag by 10 and then 15.
    pressAt_ = now;
}

// ---- Scroll box

ScrollBox::ScrollBox(Component* owner, Control* parent, std::string name)
    : QScrollArea(ParentWidget(parent)), Control(owner, this, std::move(name)), inner_(new QWidget) {
    setWidget(inner_);
    // Qt leaves the inner widget's size alone, so UpdateRange has to set it. The scroll area owns
    // that widget after setWidget.
    setWidgetResizable(false);
}

void ScrollBox::UpdateRange() {
    // Starting from the viewport keeps the inner widget at least that large. With a viewport of
    // 300x200, a child 100x50 at (10, 250) makes it 300x300.
    QRect r(0, 0, viewport()->width(), viewport()->height());
    for (QObject* o : inner_->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isHidden()) r = r.united(w->geometry());
    inner_->resize(r.width(), r.height());
}

void ScrollBox::resizeEvent(QResizeEvent* e) {
    QScrollArea::resizeEvent(e);
    UpdateRange();
}

// ---- Page control

PageControl::PageControl(Component* owner, Control* parent, std::string name)
    : QTabWidget(ParentWidget(parent)), Control(owner, this, std::move(name)) {
    QObject::connect(this, &QTabWidget::currentChanged, [this](int index) {
        int previous = last_;
        // Recorded before the early return, so that tab changes from code also keep last_ right
        // for the next refusal.
        last_ = index;
        if (fromCode_ || index < 0) return;
        Application::Dispatch(this, [&] {
            if (OnChanging) {
                bool allow = true;
                OnChanging(allow);
                if (!allow) {
                    // Qt has already switched when the signal arrives, so refusing means switching
                    // back. The flag keeps that second signal from asking OnChanging again.
                    fromCode_ = true;
                    setCurrentIndex(previous);
                    last_ = previous;
                    fromCode_ = false;
                    return;
                }
            }
            if (TabSheet* page = ActivePage(); page && page->OnShow) page->OnShow();
            if (OnChange) OnChange();
        });
    });
}

PageControl::~PageControl() {
    // The sheets are child widgets that the Qt base deletes after pages_ is gone; a null pointer
    // tells their destructors not to touch the list.
    for (TabSheet* p : pages_) p->pageControl_ = nullptr;
}

TabSheet* PageControl::ActivePage() const {
    QWidget* w = currentWidget();
    for (TabSheet* p : pages_)
        if (static_cast<QWidget*>(p) == w) return p;
    return nullptr;
}

void PageControl::SetActivePage(TabSheet* page) {
    fromCode_ = true;
    setCurrentWidget(page);
    fromCode_ = false;
    // Runs even when the page was already active, and outside Dispatch, so an exception reaches
    // the caller.
    if (page && page->OnShow) page->OnShow();
}

int PageControl::ActivePageIndex() const {
    TabSheet* p = ActivePage();
    return p ? p->PageIndex() : -1;
}

// An index out of range throws from Pages, -1 included.
void PageControl::SetActivePageIndex(int index) { SetActivePage(Pages(index)); }

// Leaves fromCode_ clear, so the handlers run as for a click.
void PageControl::SelectTab(int index) { setCurrentIndex(index); }

TabSheet::TabSheet(Component* owner, PageControl* pageControl, std::string name, const std::string& caption)
    : QWidget(nullptr), Control(owner, this, std::move(name)), pageControl_(pageControl), caption_(caption) {
    pageControl_->pages_.push_back(this);
    // Adding the first tab makes it current and emits currentChanged; the flag keeps the handlers
    // quiet while last_ still becomes 0.
    pageControl_->fromCode_ = true;
    pageControl_->addTab(this, QString::fromStdString(caption));
    pageControl_->fromCode_ = false;
}

TabSheet::~TabSheet() {
    if (!pageControl_) return;
    auto& v = pageControl_->pages_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void TabSheet::SetCaption(const std::string& caption) {
    caption_ = caption;
    if (!pageControl_) return;
    int i = pageControl_->indexOf(this);
    if (i >= 0) pageControl_->setTabText(i, QString::fromStdString(caption));
}

void TabSheet::SetTabVisible(bool visible) {
    tabVisible_ = visible;
    if (!pageControl_) return;
    int i = pageControl_->indexOf(this);
    if (i >= 0) pageControl_->setTabVisible(i, visible);
}

int TabSheet::PageIndex() const {
    if (!pageControl_) return -1;
    const auto& v = pageControl_->pages_;
    // The position among all sheets in order of creation, hidden tabs included: with the second of
    // three hidden, the third is still 2.
    return static_cast<int>(std::find(v.begin(), v.end(), this) - v.begin());
}

// ---- Timer

Timer::Timer(Component* owner, std::string name) : Component(owner, std::move(name)) {
    Application::EnsureQApplication();
    // A timer is nobody's action: what it writes is the program's.
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        Application::Dispatch(this, [this] {
            // Lasts until the end of this tick. A direct call of Fire runs OnTimer without it.
            db::UserAction::Suspend byProgram;
            Fire();
        });
    });
    restart();
}

void Timer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    restart();
}

void Timer::SetInterval(int milliseconds) {
    interval_ = milliseconds;
    restart();
}

void Timer::restart() {
    timer_.stop();
    // Disabled, or with an interval of zero or less, the timer stays stopped. Any change of either
    // property begins a full new wait.
    if (enabled_ && interval_ > 0) timer_.start(interval_);
}

void Timer::Fire() {
    if (OnTimer) OnTimer();
}

}  // namespace ui
