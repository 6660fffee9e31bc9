// The window module's two exported entry points.
#include "backends/window/window_abi.h"
#include "backends/window/window_backend.h"

extern "C" __attribute__((visibility("default"))) std::uint32_t measdemo_window_abi_version() {
  return backends::kWindowAbiVersion;
}

extern "C" __attribute__((visibility("default"))) devices::Backend* measdemo_create_window_backend(
    const backends::TWindowOptions* options) {
  try {
    return new backends::window::WindowBackend(*options);
  } catch (...) {  // nothing may unwind into the loader across the C boundary
    return nullptr;
  }
}
