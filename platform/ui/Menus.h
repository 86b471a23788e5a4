// Popup menus and their items (the original's TPopupMenu/TMenuItem). An item's shortcut works
// while the focus is in a control whose popup menu (or an enclosing one, up to the form's)
// holds it; a click on the item, by mouse, shortcut or code, runs its OnClick.
#pragma once
#include <string>
#include <vector>

#include "platform/ui/Component.h"
#include "platform/ui/Control.h"
#include "platform/ui/Keys.h"

class QMenu;
class QAction;

namespace ui {

class PopupMenu;

class MenuItem : public Component {
public:
    // Caption "-" makes a separator.
    MenuItem(PopupMenu* menu, std::string name, const std::string& caption, ShortCut shortCut = {});
    ~MenuItem() override;
    std::string ClassName() const override { return "TMenuItem"; }

    std::string Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    ui::ShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(ui::ShortCut s);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool e);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    bool IsSeparator() const { return caption_ == "-"; }

    NotifyEvent OnClick;
    void Click();

    QAction* Action() const { return action_; }

private:
    void refresh();
    std::string caption_;
    ui::ShortCut shortCut_;
    bool enabled_ = true;
    bool visible_ = true;
    QAction* action_;
};

class PopupMenu : public Component {
public:
    PopupMenu(Component* owner, std::string name);
    ~PopupMenu() override;
    std::string ClassName() const override { return "TPopupMenu"; }

    const std::vector<MenuItem*>& Items() const { return items_; }
    // The enabled, visible item bound to a shortcut, or nullptr.
    MenuItem* FindShortCut(ShortCut s) const;
    // Shows the menu at a screen position (a right click does it for the controls).
    void Popup(int x, int y);
    QMenu* Menu() const { return menu_; }

private:
    friend class MenuItem;
    std::vector<MenuItem*> items_;
    QMenu* menu_;
};

// Gives a control (or form) a popup menu: its shortcuts and its right-click menu.
void SetPopupMenu(Control* control, PopupMenu* menu);

}  // namespace ui
