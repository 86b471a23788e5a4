// The host stand-in's run: open (or build) the database, open the host's own session, leave the
// connection parameters for the plug-in in ORVEK.ORVEK_SESSION, load the plug-in, bind it with
// DBSync, open what was asked, end it with LibExit and unload it.
#pragma once
#include <string>

#include "host/HostOptions.h"

namespace host {

// Runs the whole road; returns the process exit code. Messages go to standard output and
// errors to standard error, in Portuguese.
int RunHost(const HostOptions& options, int argc, char** argv);

// A plug-in of this build by name (DiziviRador when none is named): next to the host's own
// build folder.
std::string DefaultLibraryPath(const std::string& nome = "DiziviRador");
// What --biblioteca names: a bare plug-in name of this build, else a file path.
std::string LibraryPath(const std::string& biblioteca);
// The demo database file when none is named: beside the host's executable.
std::string DefaultDatabasePath();

}  // namespace host
