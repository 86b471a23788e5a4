// The further controls: date and time edits, image, status bar, splitter, scroll box, page
// control with tab sheets, and the timer.
#pragma once
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <string>
#include <vector>

#include "platform/core/DateTime.h"
#include "platform/ui/Control.h"

namespace ui {

class DateEdit : public QDateEdit, public Control {
public:
    DateEdit(Component* owner, Control* parent, std::string name);
    std::string ClassName() const override { return "TDateEdit"; }
    core::DateTime Date() const;
    void SetDate(core::DateTime date);
    // No date given yet, by the program or the user (Date() then reads the edit's first day).
    bool Empty() const { return empty_; }
    std::string Caption() const override { return text().toStdString(); }
    NotifyEvent OnChange;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool empty_ = true;
    bool advanced_ = false;  // the last digit completed its section and moved on by itself
};

class TimeEdit : public QTimeEdit, public Control {
public:
    TimeEdit(Component* owner, Control* parent, std::string name, bool seconds = false);
    std::string ClassName() const override { return "TTimeEdit"; }
    core::DateTime Time() const;  // the fraction of a day
    void SetTime(core::DateTime time);
    std::string Caption() const override { return text().toStdString(); }
    NotifyEvent OnChange;
};

class Image : public QLabel, public Control {
public:
    Image(Component* owner, Control* parent, std::string name);
    std::string ClassName() const override { return "TImage"; }
    void LoadFromFile(const std::string& path);  // an unreadable picture throws
    void SetPicture(const QPixmap& pixmap);
    void SetStretch(bool stretch) { setScaledContents(stretch); }
    void SetCenter(bool center) { setAlignment(center ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop); }
};

// A bottom line of texts: one simple text, or panels of given widths.
class StatusBar : public QFrame, public Control {
public:
    StatusBar(Component* owner, Control* parent, std::string name);
    std::string ClassName() const override { return "TStatusBar"; }
    void SetSimpleText(const std::string& text);
    std::string SimpleText() const;
    void SetPanels(const std::vector<int>& widths);
    void SetPanelText(int index, const std::string& text);
    std::string PanelText(int index) const;
    std::string Caption() const override { return SimpleText(); }
    void SetCaption(const std::string& caption) override { SetSimpleText(caption); }

private:
    std::vector<QLabel*> labels_;
};

// A bar between two aligned controls that resizes the one before it when dragged.
class Splitter : public QFrame, public Control {
public:
    Splitter(Component* owner, Control* parent, std::string name, Align align = Align::Top);
    std::string ClassName() const override { return "TSplitter"; }
    int MinSize = 30;
    // Drags the bar by a distance in pixels (a positive one moves it right or down).
    void DragBy(int distance);
    Control* Neighbour() const;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    int pressAt_ = 0;
};

class ScrollBox : public QScrollArea, public Control {
public:
    ScrollBox(Component* owner, Control* parent, std::string name);
    std::string ClassName() const override { return "TScrollBox"; }
    QWidget* ClientWidget() const override { return inner_; }
    // Grows the scrolled area to hold every child.
    void UpdateRange();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QWidget* inner_;
};

class TabSheet;

class PageControl : public QTabWidget, public Control {
public:
    PageControl(Component* owner, Control* parent, std::string name);
    ~PageControl() override;
    std::string ClassName() const override { return "TPageControl"; }
    int PageCount() const { return static_cast<int>(pages_.size()); }
    TabSheet* Pages(int index) const { return pages_.at(static_cast<size_t>(index)); }
    TabSheet* ActivePage() const;
    void SetActivePage(TabSheet* page);  // from code: no OnChanging/OnChange, as the original
    int ActivePageIndex() const;
    void SetActivePageIndex(int index);
    // The user picks a tab: OnChanging may refuse, then OnChange runs.
    void SelectTab(int index);

    std::function<void(bool& allowChange)> OnChanging;
    NotifyEvent OnChange;

private:
    friend class TabSheet;
    std::vector<TabSheet*> pages_;
    bool fromCode_ = false;
    int last_ = -1;
};

class TabSheet : public QWidget, public Control {
public:
    TabSheet(Component* owner, PageControl* pageControl, std::string name, const std::string& caption = {});
    ~TabSheet() override;
    std::string ClassName() const override { return "TTabSheet"; }
    std::string Caption() const override { return caption_; }
    void SetCaption(const std::string& caption) override;
    bool TabVisible() const { return tabVisible_; }
    void SetTabVisible(bool visible);
    int PageIndex() const;
    PageControl* Pages() const { return pageControl_; }
    NotifyEvent OnShow;

private:
    friend class PageControl;
    PageControl* pageControl_;
    std::string caption_;
    bool tabVisible_ = true;
};

class Timer : public Component {
public:
    Timer(Component* owner, std::string name);
    std::string ClassName() const override { return "TTimer"; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    int Interval() const { return interval_; }
    void SetInterval(int milliseconds);
    NotifyEvent OnTimer;
    // Runs OnTimer now, as when the interval elapses (tests).
    void Fire();

private:
    void restart();
    QTimer timer_;
    bool enabled_ = true;
    int interval_ = 1000;
};

}  // namespace ui
