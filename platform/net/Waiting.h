// What the caller does while an outside call waits on the network. A screen installs a hook that
// keeps its window painting and may let the user stop the call; the HTTP client runs it many
// times a second during every transfer, on the calling thread. A hook that returns true
// abandons the call, which then fails with an HttpError saying it was cancelled.
#pragma once
#include <functional>

namespace net {

using WaitHook = std::function<bool()>;
// Installs a hook (nullptr: none); returns the one it replaces.
WaitHook SetWaitHook(WaitHook hook);
// Runs the hook: true when the call is to be abandoned.
bool Waiting();

}  // namespace net
