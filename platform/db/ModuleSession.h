// The session a module's databases and queries belong to when they name none.
//
// Each plug-in of the original carried its own copy of the data-access runtime, so each had its
// own default session, its own "Data_Base" and its own transactions, even inside one host. Here
// the platform library is shared, so the slot below is declared hidden: every shared object
// (the host, the platform library, each plug-in) gets its own copy of it. A plug-in's main block
// points its slot at the plug-in's own session; everywhere else it stays empty and the
// process's default session is used.
#pragma once

namespace db {

class Session;

// The process's session, named "Default" (Session::Default()).
Session& DefaultSession();

namespace detail {
struct __attribute__((visibility("hidden"))) ModuleSessionSlot {
    static inline Session* session = nullptr;
};
}  // namespace detail

// Evaluated in the caller's module: default arguments of Database and Query use it.
__attribute__((visibility("hidden"))) inline Session& ModuleSession() {
    Session* s = detail::ModuleSessionSlot::session;
    return s ? *s : DefaultSession();
}

// Gives the calling module its own session (nullptr: back to the process's).
__attribute__((visibility("hidden"))) inline void SetModuleSession(Session* session) {
    detail::ModuleSessionSlot::session = session;
}

}  // namespace db
