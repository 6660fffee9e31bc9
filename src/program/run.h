// The program as a whole, from the command line to the exit code.
#pragma once

namespace program {

// Installs what must be in place before anything else runs: the signal handlers and the handler
// of a failed allocation. The entry point calls it before any static constructor.
void InstallHandlers();

// Parses the command line, runs what it asks for and gives the exit code.
int Main(int argc, char** argv);

}  // namespace program
