// The record editor's read-only lock: the states a lock changed (enabled buttons and menu items,
// writable grids) and how to give them back. Any number of components; a component keeps the
// state it had before the first lock, so locking twice and unlocking restores the original.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace framework {

class ReadOnlyLock {
public:
    // How to read and write the one flag the lock changes on a component (Enabled for buttons
    // and menu items, ReadOnly for grids).
    struct Flag {
        std::function<bool()> get;
        std::function<void(bool)> set;
    };

    // Saves the flag of `component` (unless already saved) and sets it to `locked`.
    void Lock(const void* component, std::string savedClass, Flag flag, bool locked);
    // Gives every saved component its saved flag back and forgets them.
    void Restore();

    bool Empty() const { return entries_.empty(); }
    std::size_t Count() const { return entries_.size(); }

private:
    struct Entry {
        const void* component;
        std::string savedClass;
        bool saved;
        Flag flag;
    };
    std::vector<Entry> entries_;
};

}  // namespace framework
