/*
 * Looks up, removes and measures a band's elements by scanning them in the order they were added.
 */
#include "platform/report/Band.h"

#include <algorithm>

namespace report {

Element* Band::find(const std::string& name) const {
    for (const auto& e : elements_)
        if (e->name == name) return e.get();
    return nullptr;
}

bool Band::remove(const Element* element) {
    auto it = std::find_if(elements_.begin(), elements_.end(),
                           [element](const auto& e) { return e.get() == element; });
    if (it == elements_.end()) return false;
    // Destroys the element, so pointers to it dangle; the others keep their order.
    elements_.erase(it);
    return true;
}

double Band::contentRight() const {
    // An empty band gives 0; invisible elements count too.
    double right = 0;
    for (const auto& e : elements_) right = std::max(right, e->rect.right());
    return right;
}

}  // namespace report
