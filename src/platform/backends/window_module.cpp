#include "platform/backends/window_module.h"

#include "platform/backends/window_backend.h"

extern "C" __attribute__((visibility("default"))) backends::Backend* measdemo_create_window_backend(
    const backends::TWindowOptions* options) {
  try {
    return new backends::window::WindowBackend(*options);
  } catch (...) {  // nothing may unwind into the loader across the C boundary
    return nullptr;
  }
}
