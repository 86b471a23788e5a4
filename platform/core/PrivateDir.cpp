#include "platform/core/PrivateDir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/core/Exceptions.h"

namespace core {

void EnsurePrivateDir(const std::string& dir) {
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        throw Exception("Não foi possível criar a pasta " + dir + ": " + std::strerror(errno));
    struct stat st {};
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        throw Exception("A pasta " + dir + " não pertence ao usuário.");
    if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0)
        throw Exception("Não foi possível proteger a pasta " + dir + ".");
}

std::string UserPreferencesDir() {
    std::string base;
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache == '/') {
        base = cache;
    } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
        base = std::string(home) + "/.cache";
    } else {
        throw Exception("Não há pasta do usuário para as preferências.");
    }
    // The cache base may be shared with other programs; only our own folders are made private.
    if (mkdir(base.c_str(), 0700) != 0 && errno != EEXIST)
        throw Exception("Não foi possível criar a pasta " + base + ": " + std::strerror(errno));
    std::string dir = base + "/corvanta";
    EnsurePrivateDir(dir);
    dir += "/preferencias";
    EnsurePrivateDir(dir);
    return dir;
}

}  // namespace core
