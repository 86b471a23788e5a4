/*
 * Answers Now, Date and Time from one process-wide clock, held in a pointer that is never null
 * because SetClock turns null into a SystemClock.
 */
#include "platform/core/Clock.h"

#include <chrono>
#include <ctime>

namespace core {
namespace {

std::shared_ptr<Clock>& slot() {
    static std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}

}  // namespace

DateTime SystemClock::now() const {
    using namespace std::chrono;
    auto tp = system_clock::now();
    std::time_t t = system_clock::to_time_t(tp);
    std::tm local{};
    localtime_r(&t, &local);
    int ms = static_cast<int>(duration_cast<milliseconds>(tp.time_since_epoch()).count() % 1000);
    // tm_sec can be 60 in a leap second, which EncodeTime would refuse.
    return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          std::min(local.tm_sec, 59), ms);
}

void SetClock(std::shared_ptr<Clock> clock) { slot() = clock ? std::move(clock) : std::make_shared<SystemClock>(); }
const Clock& CurrentClock() { return *slot(); }

// previous_ is copied before SetClock replaces the slot; nested scopes must end in reverse order.
ScopedClock::ScopedClock(std::shared_ptr<Clock> clock) : previous_(slot()) { SetClock(std::move(clock)); }
ScopedClock::~ScopedClock() { slot() = previous_; }

DateTime Now() { return CurrentClock().now(); }
DateTime Date() { return DateOf(Now()); }
DateTime Time() { return TimeOf(Now()); }

}  // namespace core
