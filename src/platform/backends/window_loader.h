// Loads the window backend. The window system is linked only into a separate module, loaded here
// when a window is wanted, so that headless runs never pay for it.
#pragma once

#include <csignal>
#include <memory>
#include <string>

#include "platform/backends/backend.h"

namespace backends {

struct TWindowOptions {
  int Scale = 0;      // 0: the largest integer scale up to 3 that fits the desktop
  bool Mute = false;  // no audio device
  // Set non-zero by the program's handler of Ctrl-C in the terminal and of termination requests;
  // the wait for a key then ends as interrupted. nullptr: not watched.
  const volatile std::sig_atomic_t* InterruptRequest = nullptr;
};

// The window backend, or nullptr with `error` saying why (module missing, no display, ...).
// A backend is returned even when the window cannot be opened yet: its display then gives no
// screen, so InitGraph reports the failure as on any machine without a suitable display.
std::unique_ptr<Backend> LoadWindowBackend(const TWindowOptions& options, std::string& error);

}  // namespace backends
