// How database files are locked between the sessions that share them.
//
// SQLite's own Unix locks are POSIX record locks: they belong to the process, and closing ANY
// descriptor of the file in the process drops them all (a file dialog that peeks into the folder,
// an export, a thumbnailer). Another program connecting then believes it is the last one, removes
// the write-ahead log, and writes of both sides are lost. The locks installed here belong to the
// connection's own descriptor instead (Linux open-file-description locks): nothing else in the
// process can drop them, each connection locks like a process of its own, and they conflict with
// the POSIX locks of any other program that opens the file with plain SQLite.
#pragma once

namespace db {

// Makes the connection-owned locks the default for every SQLite file the process opens from now
// on (database, write-ahead index), and sets SQLite's process-wide options before it starts.
// Idempotent and thread-safe; throws core::DatabaseError when SQLite refuses the file-system layer.
void InstallFileLocks();

}  // namespace db
