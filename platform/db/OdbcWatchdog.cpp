#include "platform/db/OdbcWatchdog.h"

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

namespace db {

std::vector<OpenSocket> OpenSockets() {
    std::vector<OpenSocket> out;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return out;
    const int own = dirfd(dir);
    while (const dirent* e = readdir(dir)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        const int fd = std::atoi(e->d_name);
        struct stat st {};
        if (fd == own || fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
        out.push_back({fd, st.st_ino});
    }
    closedir(dir);
    return out;
}

OdbcWatchdog::OdbcWatchdog() : thread_([this] { run(); }) {}

OdbcWatchdog::~OdbcWatchdog() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void OdbcWatchdog::watch(const std::vector<OpenSocket>& before, const std::vector<OpenSocket>& after) {
    std::lock_guard lock(mutex_);
    sockets_.clear();
    for (const OpenSocket& s : after) {
        if (std::any_of(before.begin(), before.end(), [&](const OpenSocket& b) { return b.inode == s.inode; })) continue;
        int type = 0;
        socklen_t size = sizeof type;
        // Only a connected stream is the way to the server.
        sockaddr_storage peer{};
        socklen_t peerSize = sizeof peer;
        if (getsockopt(s.fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0 || type != SOCK_STREAM) continue;
        if (getpeername(s.fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) continue;
        sockets_.push_back(s);
    }
}

void OdbcWatchdog::start(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    fired_ = false;
    if (limit.count() <= 0 || sockets_.empty()) return;
    deadline_ = std::chrono::steady_clock::now() + limit;
    // The thread looks again when its own sleep ends: it is woken only for a deadline before
    // that, so a walk's many fetches do not each cost it a wake-up.
    if (sleepingUntil_ && *deadline_ >= *sleepingUntil_) return;
    lock.unlock();
    wake_.notify_one();
}

bool OdbcWatchdog::end() {
    std::lock_guard lock(mutex_);
    deadline_.reset();
    return fired_;
}

void OdbcWatchdog::run() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (!deadline_) {
            sleepingUntil_.reset();
            wake_.wait(lock);
            continue;
        }
        if (std::chrono::steady_clock::now() >= *deadline_) {
            deadline_.reset();
            fired_ = true;
            cut();
            continue;
        }
        sleepingUntil_ = *deadline_;
        wake_.wait_until(lock, *sleepingUntil_);
    }
}

void OdbcWatchdog::cut() {
    // The descriptor is checked to be the same socket still: never shut down another's.
    for (const OpenSocket& s : sockets_) {
        struct stat st {};
        if (fstat(s.fd, &st) == 0 && S_ISSOCK(st.st_mode) && st.st_ino == s.inode) shutdown(s.fd, SHUT_RDWR);
    }
    sockets_.clear();
}

}  // namespace db
