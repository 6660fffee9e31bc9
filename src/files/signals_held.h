// Asynchronous signals held back for a moment that must not be cut.
#pragma once

#include <signal.h>

namespace files {

// Blocks every signal that can be blocked and arrives from outside the thread's own execution
// (all but SIGFPE, SIGSEGV, SIGBUS, SIGILL and SIGTRAP, which a fault raises) for its lifetime;
// the signals that came meanwhile are delivered when it ends. `unblocked()` is the mask it found,
// for a wait that lets them in (ppoll, sigsuspend).
class AsyncSignalsHeld {
 public:
  AsyncSignalsHeld();
  ~AsyncSignalsHeld();
  AsyncSignalsHeld(const AsyncSignalsHeld&) = delete;
  AsyncSignalsHeld& operator=(const AsyncSignalsHeld&) = delete;
  const sigset_t* unblocked() const { return &unblocked_; }

 private:
  sigset_t unblocked_{};
};

}  // namespace files
