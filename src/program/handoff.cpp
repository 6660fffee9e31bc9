#include "program/handoff.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "backends/window/beside_program.h"
#include "backends/window/window_system.h"
#include "files/quote.h"
#include "program/address_space.h"
#include "program/ending.h"
#include "program/interrupt.h"

namespace program {
namespace {

// The stop requests, held across the handoff: one that comes meanwhile waits, through the exec,
// until the twin's handlers are in place, and one that came already is raised again to wait the
// same way. Without them the exec would drop a request caught just before it, and the default
// action would end the twin before its handlers exist.
class StopRequestsHeld {
 public:
  StopRequestsHeld() {
    sigset_t requests;
    sigemptyset(&requests);
    for (const int signal : kStopSignals) sigaddset(&requests, signal);
    sigprocmask(SIG_BLOCK, &requests, &previous_);
    if (InterruptRequest() != 0) RaiseOneHandled();
  }
  ~StopRequestsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  StopRequestsHeld(const StopRequestsHeld&) = delete;
  StopRequestsHeld& operator=(const StopRequestsHeld&) = delete;

 private:
  // The first request that the program handles: an ignored one would be dropped.
  static void RaiseOneHandled() {
    for (const int signal : kStopSignals) {
      struct sigaction action {};
      if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler != SIG_IGN) {
        std::raise(signal);
        return;
      }
    }
  }

  sigset_t previous_{};
};

}  // namespace

// Weak, so that a probe build's own definition takes its place.
[[gnu::weak]] void BeforeStopRequestsHeld() {}

std::string HandOverWindowRun(char* const* argv, std::string_view twin) {
  if (backends::ReachableWindowSystem(backends::ProcessWindowEnvironment()) == nullptr) return {};
  std::string error;
  const std::filesystem::path path = backends::BesideProgram(twin, error);
  if (path.empty()) return error;
  if (!AddressSpaceLeft(kTwinStartSpace)) EndOutOfMemory();
  BeforeStopRequestsHeld();
  const StopRequestsHeld held;
  execv(path.c_str(), argv);
  if (errno == ENOMEM) EndOutOfMemory();
  return "cannot start the window program " + files::Quoted(path.string()) + ": " +
         std::strerror(errno);
}

}  // namespace program
