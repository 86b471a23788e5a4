// Whether the code running now answers a user's action (a key, a click, leaving an edit): the
// event loop's dispatch opens a scope around each handler it runs, so a field a handler writes
// there counts as the user's change, whoever writes it. A modal run suspends the scope of the
// action that opened it: what the new screen writes while it opens is its own, and only what its
// own events write counts.
#pragma once

namespace db {

class UserAction {
public:
    static bool Active() { return depth_ > 0; }

    class Scope {
    public:
        Scope() { ++depth_; }
        ~Scope() { --depth_; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };
    class Suspend {
    public:
        Suspend() : saved_(depth_) { depth_ = 0; }
        ~Suspend() { depth_ = saved_; }
        Suspend(const Suspend&) = delete;
        Suspend& operator=(const Suspend&) = delete;

    private:
        int saved_;
    };

private:
    static inline thread_local int depth_ = 0;
};

}  // namespace db
