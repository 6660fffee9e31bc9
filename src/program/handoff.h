// The handoff of a window run. Linked statically, the program cannot load the window module: a run
// that wants a window, where a window system can be reached, goes instead to the program's
// dynamically linked twin beside the module, which runs it from the start with the same command
// line and loads the module itself. It is decided as soon as the command line has been read, so
// nothing of the run has happened yet, not even the checks of its outputs.
#pragma once

#include <string>
#include <string_view>

namespace program {

// Replaces this process with the twin at `twin`, a path relative to the executable's folder, and
// gives it `argv` as the program was given it. Returns only when no window system can be reached
// here (with an empty text) or when the twin cannot be started (with why).
std::string HandOverWindowRun(char* const* argv, std::string_view twin);

// A seam for test builds, called at the last moment before the stop requests are held for the
// exec. The program's does nothing; a probe build of the tests links one that raises a stop
// request there, which the twin must then receive.
void BeforeStopRequestsHeld();

}  // namespace program
