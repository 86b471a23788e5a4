#include "framework/ReadOnlyLock.h"

#include <algorithm>

namespace framework {

void ReadOnlyLock::Lock(const void* component, std::string savedClass, Flag flag, bool locked) {
    auto known = std::find_if(entries_.begin(), entries_.end(),
                              [&](const Entry& e) { return e.component == component; });
    if (known == entries_.end()) {
        const bool saved = flag.get();
        entries_.push_back({component, std::move(savedClass), saved, flag});
    }
    flag.set(locked);
}

void ReadOnlyLock::Restore() {
    for (auto& e : entries_) e.flag.set(e.saved);
    entries_.clear();
}

}  // namespace framework
