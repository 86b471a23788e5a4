#include "platform/ui/Component.h"

#include <algorithm>
#include <strings.h>

namespace ui {

Component::Component(Component* owner, std::string name) : owner_(owner), name_(std::move(name)) {
    if (owner_) owner_->insertComponent(this);
}

Component::~Component() {
    notifyFree();
    destroyComponents();
    if (owner_) owner_->removeComponent(this);
}

void Component::notifyFree() {
    auto notices = std::move(onFree_);
    onFree_.clear();
    for (auto& n : notices) n();
}

void Component::Free() {
    if (destroying_) return;
    destroying_ = true;
    BeforeDestruction();
    notifyFree();
    delete this;
}

void Component::destroyComponents() {
    // A freed component may take others with it (a parent widget deletes its children), and each
    // leaves this list by itself, so always free the current last one.
    while (!components_.empty()) components_.back()->Free();
}

void Component::removeComponent(Component* c) {
    auto it = std::find(components_.begin(), components_.end(), c);
    if (it != components_.end()) components_.erase(it);
}

Component* Component::FindComponent(const std::string& name) const {
    if (name.empty()) return nullptr;
    for (Component* c : components_)
        if (strcasecmp(c->name_.c_str(), name.c_str()) == 0) return c;
    return nullptr;
}

void Component::FreeNotification(std::function<void()> onFree) {
    onFree_.push_back(std::move(onFree));
}

}  // namespace ui
