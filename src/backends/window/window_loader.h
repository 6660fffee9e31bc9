// Loads the window backend. The window system is linked only into a separate module, loaded here
// when a window is wanted, so that headless runs never pay for it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "backends/window/window_abi.h"

namespace backends {

// The window backend from the module at `module`, a path relative to the running executable's
// folder, or nullptr: with `error` empty when no window system can be reached here (the module
// is then not even loaded), otherwise with `error` saying why (module missing, ...). A backend is
// returned even when the window cannot be opened yet: its display then gives no screen, so
// InitGraph reports the failure as on any machine without a suitable display.
std::unique_ptr<devices::Backend> LoadWindowBackend(TWindowOptions options, std::string_view module,
                                                    std::string& error);

}  // namespace backends
