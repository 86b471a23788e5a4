// The busy indicator of a long call to an outside service (the card gateway, the registry, the
// postal-code service): while the object lives, a small window over the active one names the
// operation, the screens keep painting while the call waits on the network, and, where the
// caller allows it, a "Cancelar" button abandons the call (it then fails as cancelled).
#pragma once
#include <memory>
#include <string>

namespace ui {

class BusyOperation {
public:
    explicit BusyOperation(const std::string& operation, bool cancellable = false);
    ~BusyOperation();
    BusyOperation(const BusyOperation&) = delete;
    BusyOperation& operator=(const BusyOperation&) = delete;

    // The user asked to stop (the button, or a test acting as the user).
    void Cancel();
    bool Cancelled() const;

    // The operation named now ("" when none): what the user reads.
    static std::string Current();

private:
    struct Window;
    std::unique_ptr<Window> window_;
};

}  // namespace ui
