/*
 * Checks that a read-only lock turns components off through their getter and setter, and that
 * Restore gives back the state each had before, not simply "enabled".
 */
#include <gtest/gtest.h>

#include "framework/ReadOnlyLock.h"

using framework::ReadOnlyLock;

namespace {

struct Fake {
    bool enabled = true;
    ReadOnlyLock::Flag flag() {
        return {[this] { return enabled; }, [this](bool v) { enabled = v; }};
    }
};

}  // namespace

TEST(ReadOnlyLock, KeepsAnyNumberOfComponents) {
    // Sized once and never grown, because the flags capture the address of each Fake.
    std::vector<Fake> many(2000);
    for (std::size_t i = 0; i < many.size(); ++i) many[i].enabled = i % 3 != 0;
    ReadOnlyLock lock;
    for (auto& f : many) lock.Lock(&f, "TSpeedButton", f.flag(), false);
    for (auto& f : many) EXPECT_FALSE(f.enabled);
    lock.Restore();
    for (std::size_t i = 0; i < many.size(); ++i) EXPECT_EQ(many[i].enabled, i % 3 != 0) << i;
    EXPECT_TRUE(lock.Empty());
}

TEST(ReadOnlyLock, LockingTwiceRestoresTheOriginalState) {
    Fake button, disabledItem;
    disabledItem.enabled = false;
    ReadOnlyLock lock;
    // On the second round the button already reads false; remembering that value would leave it
    // disabled after Restore.
    for (int round = 0; round < 2; ++round) {
        lock.Lock(&button, "TSpeedButton", button.flag(), false);
        lock.Lock(&disabledItem, "TMenuItem", disabledItem.flag(), false);
    }
    lock.Restore();
    EXPECT_TRUE(button.enabled);
    EXPECT_FALSE(disabledItem.enabled);
}
