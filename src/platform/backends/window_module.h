// The one entry point of the window module, found by name when the program loads it.
#pragma once

#include "platform/backends/backend.h"
#include "platform/backends/window_loader.h"

inline constexpr char kWindowBackendFactory[] = "measdemo_create_window_backend";

// A new window backend for the caller to own, or nullptr when none could be made.
extern "C" backends::Backend* measdemo_create_window_backend(
    const backends::TWindowOptions* options);

using TWindowBackendFactory = decltype(&measdemo_create_window_backend);
