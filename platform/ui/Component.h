// The owner tree (the original's TComponent): every component has an owner, freeing the owner
// frees what it owns, in reverse order of creation. A component is found by name among its
// owner's components; names compare without regard to case, as the original's did.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace ui {

class Component {
public:
    explicit Component(Component* owner, std::string name = {});
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // Runs the component's last words (a form's OnDestroy) and deletes it. Prefer it to delete.
    void Free();

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    Component* Owner() const { return owner_; }

    // Owned components in order of creation.
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    Component* Components(int index) const { return components_.at(static_cast<size_t>(index)); }
    const std::vector<Component*>& OwnedComponents() const { return components_; }
    Component* FindComponent(const std::string& name) const;
    template <class T>
    T* Find(const std::string& name) const { return dynamic_cast<T*>(FindComponent(name)); }

    // Class name for the code that dispatches on it ("TSpeedButton", "TDBGrid", "TMenuItem").
    virtual std::string ClassName() const { return "TComponent"; }

    // Runs when this component is about to be freed (before any owned component goes).
    void FreeNotification(std::function<void()> onFree);
    // Sets a form or component variable to nullptr when this component dies.
    template <class T>
    void ClearOnFree(T*& variable) {
        T* expected = variable;
        FreeNotification([&variable, expected] {
            if (variable == expected) variable = nullptr;
        });
    }

    int Tag = 0;

protected:
    // A derived class's last words, while the whole object is still alive.
    virtual void BeforeDestruction() {}
    // Frees the owned components now (a derived destructor that needs them gone first).
    void destroyComponents();
    // Tells the free notifications now, while the derived object is whole.
    void notifyFree();

private:
    void insertComponent(Component* c) { components_.push_back(c); }
    void removeComponent(Component* c);

    Component* owner_;
    std::string name_;
    std::vector<Component*> components_;
    std::vector<std::function<void()>> onFree_;
    bool destroying_ = false;
};

}  // namespace ui
