#include "platform/ui/Menus.h"

#include <QAction>
#include <QMenu>
#include <QWidget>
#include <algorithm>

#include "platform/ui/Application.h"

namespace ui {

MenuItem::MenuItem(PopupMenu* menu, std::string name, const std::string& caption, ui::ShortCut shortCut)
    : Component(menu, std::move(name)), caption_(caption), shortCut_(shortCut), action_(new QAction(menu->menu_)) {
    menu->items_.push_back(this);
    action_->setSeparator(IsSeparator());
    menu->menu_->addAction(action_);
    QObject::connect(action_, &QAction::triggered, [this] { Application::Dispatch(this, [this] { Click(); }); });
    refresh();
}

MenuItem::~MenuItem() {
    if (auto* menu = dynamic_cast<PopupMenu*>(Owner())) {
        auto& v = menu->items_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    delete action_;
}

void MenuItem::refresh() {
    // The shortcut shows in the menu's second column; the routing of forms runs it, not Qt's
    // shortcut map, so that it follows the focused control's menus as the original's did.
    QString text = QString::fromStdString(caption_);
    if (!shortCut_.empty()) text += "\t" + QString::fromStdString(ShortCutToText(shortCut_));
    action_->setText(text);
    action_->setEnabled(enabled_);
    action_->setVisible(visible_);
}

void MenuItem::SetCaption(const std::string& caption) { caption_ = caption; refresh(); }
void MenuItem::SetShortCut(ui::ShortCut s) { shortCut_ = s; refresh(); }
void MenuItem::SetEnabled(bool e) { enabled_ = e; refresh(); }
void MenuItem::SetVisible(bool v) { visible_ = v; refresh(); }

void MenuItem::Click() {
    if (enabled_ && OnClick) OnClick();
}

PopupMenu::PopupMenu(Component* owner, std::string name) : Component(owner, std::move(name)), menu_(new QMenu) {
    Application::EnsureQApplication();
}

PopupMenu::~PopupMenu() {
    while (!items_.empty()) items_.back()->Free();
    delete menu_;
}

MenuItem* PopupMenu::FindShortCut(ui::ShortCut s) const {
    if (s.empty()) return nullptr;
    for (MenuItem* item : items_)
        if (item->ShortCut() == s && item->Enabled() && item->Visible() && !item->IsSeparator()) return item;
    return nullptr;
}

void PopupMenu::Popup(int x, int y) { menu_->popup(QPoint(x, y)); }

void SetPopupMenu(Control* control, PopupMenu* menu) {
    control->ContextMenu = menu;
    QWidget* w = control->Widget();
    w->setContextMenuPolicy(menu ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
    QObject::disconnect(w, &QWidget::customContextMenuRequested, nullptr, nullptr);
    if (menu)
        QObject::connect(w, &QWidget::customContextMenuRequested,
                         [w, menu](const QPoint& p) { menu->Popup(w->mapToGlobal(p).x(), w->mapToGlobal(p).y()); });
}

}  // namespace ui
