// The local clock, injectable so tests do not depend on the time of day.
#pragma once
#include <memory>
#include "platform/core/DateTime.h"

namespace core {

class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime now() const = 0;
};

class SystemClock : public Clock {
public:
    DateTime now() const override;
};

class FixedClock : public Clock {
public:
    explicit FixedClock(DateTime at) : at_(at) {}
    DateTime now() const override { return at_; }
    void set(DateTime at) { at_ = at; }

private:
    DateTime at_;
};

// The process-wide local clock; null restores the system clock.
void SetClock(std::shared_ptr<Clock> clock);
const Clock& CurrentClock();

// Installs a clock for one scope (tests) and restores the previous one.
class ScopedClock {
public:
    explicit ScopedClock(std::shared_ptr<Clock> clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    std::shared_ptr<Clock> previous_;
};

DateTime Now();
DateTime Date();
DateTime Time();

}  // namespace core
