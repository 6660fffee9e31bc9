// The program's handoff hook for the probe build: a stop request (Ctrl-C) comes, and is caught,
// at the last moment before the stop requests are held for the exec.
#include <csignal>

#include "program/handoff.h"

namespace program {

void BeforeStopRequestsHeld() {
  std::raise(SIGINT);
}

}  // namespace program
