// Bounds the calls of one server connection that wait on the server. A server that stops
// answering (frozen, its host gone without a reset) leaves a call waiting on the socket with no
// end: the driver's query time-out is the server's own and a frozen server never acts on it.
// Past the call's limit the watchdog shuts the connection's socket down, so the call returns
// with a connection error and the caller reports the expiry; the connection is lost then.
#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace db {

// The sockets a process holds, to tell which one a connect opened.
struct OpenSocket {
    int fd = -1;
    ino_t inode = 0;
};
std::vector<OpenSocket> OpenSockets();

class OdbcWatchdog {
public:
    OdbcWatchdog();
    ~OdbcWatchdog();
    OdbcWatchdog(const OdbcWatchdog&) = delete;
    OdbcWatchdog& operator=(const OdbcWatchdog&) = delete;

    // The connection's sockets: those open after its connect that were not before it.
    void watch(const std::vector<OpenSocket>& before, const std::vector<OpenSocket>& after);
    bool watching() const { return !sockets_.empty(); }

    // A call starts with its limit (zero: none) and ends; end() tells whether the limit passed
    // and the socket was shut down meanwhile.
    void start(std::chrono::milliseconds limit);
    bool end();

private:
    void run();
    void cut();  // under mutex_

    std::vector<OpenSocket> sockets_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<std::chrono::steady_clock::time_point> deadline_;
    std::optional<std::chrono::steady_clock::time_point> sleepingUntil_;  // none: the thread is idle
    bool fired_ = false;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace db
