#include "platform/db/SqliteLocks.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <mutex>
#include <string>

#include "platform/core/Exceptions.h"

namespace db {

namespace {

// The lock bytes every SQLite build agrees on (a page no database ever writes).
constexpr off_t kPendingByte = 0x40000000;
constexpr off_t kReservedByte = kPendingByte + 1;
constexpr off_t kSharedFirst = kPendingByte + 2;
constexpr off_t kSharedSize = 510;

constexpr const char* kVfsName = "corvanta-ofd";

sqlite3_vfs* gUnix = nullptr;  // the file layer underneath, for everything but the locks
sqlite3_vfs gVfs{};

// The Unix layer's fcntl, with record locks taken as open-file-description locks. Only the
// write-ahead index (-shm) is still locked through it: one descriptor per process, so the
// meaning does not change, but a foreign close no longer drops those locks either.
int OfdFcntl(int fd, int cmd, ...) {
    va_list ap;
    va_start(ap, cmd);
    int result;
    switch (cmd) {
    case F_SETLK:
    case F_SETLKW:
    case F_GETLK: {
        auto* lock = va_arg(ap, struct flock*);
        lock->l_pid = 0;  // required by the open-file-description commands
        const int ofd = cmd == F_SETLK ? F_OFD_SETLK : cmd == F_SETLKW ? F_OFD_SETLKW : F_OFD_GETLK;
        result = ::fcntl(fd, ofd, lock);
        break;
    }
    case F_GETFD:
    case F_GETFL:
        result = ::fcntl(fd, cmd);
        break;
    default:
        result = ::fcntl(fd, cmd, va_arg(ap, int));
        break;
    }
    va_end(ap);
    return result;
}

// Every file SQLite creates is its owner's only. SQLite gives a database's -wal, -shm and
// -journal the database's own mode (and sets it again on an empty one), so a database left
// readable by others would spread its rows into side files anyone reads.
int PrivateOpen(const char* path, int flags, int mode) { return ::open(path, flags, mode & 0700); }
int PrivateFchmod(int fd, mode_t mode) { return ::fchmod(fd, mode & 0700); }

// A file opened through this layer: the Unix layer's file follows it in the same allocation.
struct LockedFile {
    sqlite3_file base;
    int lockFd;  // the connection's own descriptor of a main database file, else -1
    int level;   // SQLITE_LOCK_NONE ... SQLITE_LOCK_EXCLUSIVE
};

constexpr std::size_t kRealOffset = (sizeof(LockedFile) + 15) & ~std::size_t{15};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + kRealOffset); }
LockedFile* Self(sqlite3_file* f) { return reinterpret_cast<LockedFile*>(f); }

// 0 when granted, SQLITE_BUSY when another connection holds a conflicting lock, else `ioerr`.
int Lock(int fd, short type, off_t start, off_t length, int ioerr) {
    struct flock l {};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = start;
    l.l_len = length;
    int rc;
    do rc = ::fcntl(fd, F_OFD_SETLK, &l);
    while (rc != 0 && errno == EINTR);
    if (rc == 0) return SQLITE_OK;
    return (errno == EAGAIN || errno == EACCES) ? SQLITE_BUSY : ioerr;
}

// The same protocol as SQLite's Unix locks, so other programs on the file take part in it.
int XLock(sqlite3_file* f, int level) {
    LockedFile* s = Self(f);
    if (s->level >= level) return SQLITE_OK;
    if (level == SQLITE_LOCK_SHARED) {
        // A writer waiting for its exclusive lock holds the pending byte: no new readers then.
        int rc = Lock(s->lockFd, F_RDLCK, kPendingByte, 1, SQLITE_IOERR_LOCK);
        if (rc != SQLITE_OK) return rc;
        rc = Lock(s->lockFd, F_RDLCK, kSharedFirst, kSharedSize, SQLITE_IOERR_RDLOCK);
        const int released = Lock(s->lockFd, F_UNLCK, kPendingByte, 1, SQLITE_IOERR_UNLOCK);
        if (rc == SQLITE_OK && released != SQLITE_OK) {
            Lock(s->lockFd, F_UNLCK, kSharedFirst, kSharedSize, SQLITE_IOERR_UNLOCK);
            rc = released;
        }
        if (rc == SQLITE_OK) s->level = SQLITE_LOCK_SHARED;
        return rc;
    }
    if (level == SQLITE_LOCK_RESERVED) {
        int rc = Lock(s->lockFd, F_WRLCK, kReservedByte, 1, SQLITE_IOERR_LOCK);
        if (rc == SQLITE_OK) s->level = SQLITE_LOCK_RESERVED;
        return rc;
    }
    // EXCLUSIVE: announce it on the pending byte, then wait for the readers to go.
    if (s->level < SQLITE_LOCK_PENDING) {
        int rc = Lock(s->lockFd, F_WRLCK, kPendingByte, 1, SQLITE_IOERR_LOCK);
        if (rc != SQLITE_OK) return rc;
        s->level = SQLITE_LOCK_PENDING;
    }
    int rc = Lock(s->lockFd, F_WRLCK, kSharedFirst, kSharedSize, SQLITE_IOERR_LOCK);
    if (rc == SQLITE_OK) s->level = SQLITE_LOCK_EXCLUSIVE;
    return rc;
}

int XUnlock(sqlite3_file* f, int level) {
    LockedFile* s = Self(f);
    if (s->level <= level) return SQLITE_OK;
    if (level == SQLITE_LOCK_SHARED) {
        if (s->level >= SQLITE_LOCK_EXCLUSIVE) {
            const int rc = Lock(s->lockFd, F_RDLCK, kSharedFirst, kSharedSize, SQLITE_IOERR_RDLOCK);
            if (rc != SQLITE_OK) return rc == SQLITE_BUSY ? SQLITE_IOERR_RDLOCK : rc;
        }
        const int rc = Lock(s->lockFd, F_UNLCK, kPendingByte, 2, SQLITE_IOERR_UNLOCK);
        if (rc != SQLITE_OK) return SQLITE_IOERR_UNLOCK;
        s->level = SQLITE_LOCK_SHARED;
        return SQLITE_OK;
    }
    if (Lock(s->lockFd, F_UNLCK, kPendingByte, 2 + kSharedSize, SQLITE_IOERR_UNLOCK) != SQLITE_OK) return SQLITE_IOERR_UNLOCK;
    s->level = SQLITE_LOCK_NONE;
    return SQLITE_OK;
}

int XCheckReservedLock(sqlite3_file* f, int* out) {
    LockedFile* s = Self(f);
    *out = 0;
    if (s->level >= SQLITE_LOCK_RESERVED) {
        *out = 1;
        return SQLITE_OK;
    }
    struct flock l {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    l.l_start = kReservedByte;
    l.l_len = 1;
    if (::fcntl(s->lockFd, F_OFD_GETLK, &l) != 0) return SQLITE_IOERR_CHECKRESERVEDLOCK;
    *out = l.l_type != F_UNLCK;
    return SQLITE_OK;
}

int XClose(sqlite3_file* f) {
    LockedFile* s = Self(f);
    sqlite3_file* r = Real(f);
    const int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
    if (s->lockFd >= 0) ::close(s->lockFd);  // lets go of whatever this connection still held
    s->lockFd = -1;
    return rc;
}

// Everything else is the Unix layer's.
int XRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), b, n, o); }
int XWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) { return Real(f)->pMethods->xWrite(Real(f), b, n, o); }
int XTruncate(sqlite3_file* f, sqlite3_int64 n) { return Real(f)->pMethods->xTruncate(Real(f), n); }
int XSync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
int XFileSize(sqlite3_file* f, sqlite3_int64* n) { return Real(f)->pMethods->xFileSize(Real(f), n); }
int XFileControl(sqlite3_file* f, int op, void* arg) {
    if (op == SQLITE_FCNTL_LOCKSTATE) {
        *static_cast<int*>(arg) = Self(f)->level;
        return SQLITE_OK;
    }
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int XSectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int XDeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int XShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** p) {
    return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, p);
}
int XShmLock(sqlite3_file* f, int offset, int n, int flags) { return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags); }
void XShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int XShmUnmap(sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); }
int XFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return Real(f)->pMethods->xFetch(Real(f), o, n, p); }
int XUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), o, p); }

// The Unix layer passes through its own lock calls for files other than main databases.
int PassLock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int PassUnlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int PassCheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }

const sqlite3_io_methods kDatabaseMethods = {
    3, XClose, XRead, XWrite, XTruncate, XSync, XFileSize, XLock, XUnlock, XCheckReservedLock, XFileControl,
    XSectorSize, XDeviceCharacteristics, XShmMap, XShmLock, XShmBarrier, XShmUnmap, XFetch, XUnfetch};
const sqlite3_io_methods kOtherMethods = {
    3, XClose, XRead, XWrite, XTruncate, XSync, XFileSize, PassLock, PassUnlock, PassCheckReservedLock, XFileControl,
    XSectorSize, XDeviceCharacteristics, XShmMap, XShmLock, XShmBarrier, XShmUnmap, XFetch, XUnfetch};

int XOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    LockedFile* s = Self(f);
    s->base.pMethods = nullptr;
    s->lockFd = -1;
    s->level = SQLITE_LOCK_NONE;
    sqlite3_file* r = Real(f);
    r->pMethods = nullptr;
    int rc = gUnix->xOpen(gUnix, name, r, flags, outFlags);
    if (rc != SQLITE_OK) return rc;
    if (r->pMethods == nullptr) return SQLITE_CANTOPEN;
    const bool database = (flags & SQLITE_OPEN_MAIN_DB) != 0 && name != nullptr;
    if (database) {
        const bool readOnly = (flags & SQLITE_OPEN_READONLY) != 0;
        s->lockFd = ::open(name, (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
        if (s->lockFd < 0 && !readOnly) s->lockFd = ::open(name, O_RDONLY | O_CLOEXEC);
        if (s->lockFd < 0) {
            r->pMethods->xClose(r);
            return SQLITE_CANTOPEN;
        }
    }
    s->base.pMethods = database ? &kDatabaseMethods : &kOtherMethods;
    return SQLITE_OK;
}

int XDelete(sqlite3_vfs*, const char* name, int syncDir) { return gUnix->xDelete(gUnix, name, syncDir); }
int XAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return gUnix->xAccess(gUnix, name, flags, out); }
int XFullPathname(sqlite3_vfs*, const char* name, int n, char* out) { return gUnix->xFullPathname(gUnix, name, n, out); }
void* XDlOpen(sqlite3_vfs*, const char* name) { return gUnix->xDlOpen(gUnix, name); }
void XDlError(sqlite3_vfs*, int n, char* msg) { gUnix->xDlError(gUnix, n, msg); }
void (*XDlSym(sqlite3_vfs*, void* h, const char* sym))(void) { return gUnix->xDlSym(gUnix, h, sym); }
void XDlClose(sqlite3_vfs*, void* h) { gUnix->xDlClose(gUnix, h); }
int XRandomness(sqlite3_vfs*, int n, char* out) { return gUnix->xRandomness(gUnix, n, out); }
int XSleep(sqlite3_vfs*, int us) { return gUnix->xSleep(gUnix, us); }
int XCurrentTime(sqlite3_vfs*, double* t) { return gUnix->xCurrentTime(gUnix, t); }
int XGetLastError(sqlite3_vfs*, int n, char* msg) { return gUnix->xGetLastError(gUnix, n, msg); }
int XCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) { return gUnix->xCurrentTimeInt64(gUnix, t); }

int Install() {
    // Before SQLite starts (the first call below starts it): no process-wide memory statistics.
    // Nothing reads them, and keeping them takes a global lock around every allocation, which a
    // statement with many correlated subqueries makes by the thousand per row.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    gUnix = sqlite3_vfs_find("unix");
    if (gUnix == nullptr || gUnix->iVersion < 3 || gUnix->xSetSystemCall == nullptr) return SQLITE_ERROR;
    int rc = gUnix->xSetSystemCall(gUnix, "fcntl", reinterpret_cast<sqlite3_syscall_ptr>(&OfdFcntl));
    if (rc != SQLITE_OK) return rc;
    rc = gUnix->xSetSystemCall(gUnix, "open", reinterpret_cast<sqlite3_syscall_ptr>(&PrivateOpen));
    if (rc != SQLITE_OK) return rc;
    rc = gUnix->xSetSystemCall(gUnix, "fchmod", reinterpret_cast<sqlite3_syscall_ptr>(&PrivateFchmod));
    if (rc != SQLITE_OK) return rc;
    gVfs.iVersion = 2;
    gVfs.szOsFile = static_cast<int>(kRealOffset) + gUnix->szOsFile;
    gVfs.mxPathname = gUnix->mxPathname;
    gVfs.zName = kVfsName;
    gVfs.xOpen = XOpen;
    gVfs.xDelete = XDelete;
    gVfs.xAccess = XAccess;
    gVfs.xFullPathname = XFullPathname;
    gVfs.xDlOpen = XDlOpen;
    gVfs.xDlError = XDlError;
    gVfs.xDlSym = XDlSym;
    gVfs.xDlClose = XDlClose;
    gVfs.xRandomness = XRandomness;
    gVfs.xSleep = XSleep;
    gVfs.xCurrentTime = XCurrentTime;
    gVfs.xGetLastError = XGetLastError;
    gVfs.xCurrentTimeInt64 = XCurrentTimeInt64;
    return sqlite3_vfs_register(&gVfs, 1);
}

}  // namespace

void InstallFileLocks() {
    static std::once_flag once;
    static int result = SQLITE_OK;
    std::call_once(once, [] { result = Install(); });
    if (result != SQLITE_OK) throw core::DatabaseError(result, std::string("cannot install the database file locks: ") + sqlite3_errstr(result));
}

}  // namespace db
