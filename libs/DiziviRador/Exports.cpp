// The exports of DiziviRador, as the host calls them. They catch nothing: what they raise
// passes back to the host, which shares this runtime and catches the platform's types.
#include "frame/Biblioteca.h"

#define CORVANTA_EXPORT extern "C" __attribute__((visibility("default")))

// The first and third arguments are the host's and are ignored; the second is the address of
// the host's open connection (std::shared_ptr<db::Connection>).
CORVANTA_EXPORT void DBSync(void*, void* handle, void*) { SincronizaBiblioteca(handle); }

CORVANTA_EXPORT void LibExit() { FinalizaBiblioteca(); }
