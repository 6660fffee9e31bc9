// What crosses between the program and the window module, which is built and loaded apart from it:
// the options, the factory, and the version of both. The program checks the module's version
// before it calls the factory, so a module from another build is refused instead of misread.
#pragma once

#include <csignal>
#include <cstdint>

#include "devices/devices.h"

namespace backends {

// Raise it whenever TWindowOptions, the factory or devices::Backend change.
inline constexpr std::uint32_t kWindowAbiVersion = 5;

// The window systems' driver names, as the loader passes them and the module checks them.
inline constexpr char kX11Driver[] = "x11";
inline constexpr char kWaylandDriver[] = "wayland";

struct TWindowOptions {
  int Scale = 0;      // 0: the largest integer scale up to 3 that fits the desktop
  bool Mute = false;  // no audio device
  // The window system to use, by its driver name (kX11Driver, kWaylandDriver); the loader sets it
  // to the one it found reachable. nullptr: the window system library's own choice.
  const char* VideoDriver = nullptr;
  // Set non-zero by the program's handler of Ctrl-C in the terminal and of termination requests;
  // the wait for a key then ends as interrupted. nullptr: not watched.
  const volatile std::sig_atomic_t* InterruptRequest = nullptr;
  // Tells the user one thing that did not go as asked (one line, without a line end). nullptr:
  // say nothing.
  void (*Warn)(const char* line) = nullptr;
  // Ends the program when the connection to the display is lost; must not return. nullptr: the
  // module ends the program with exit code 1.
  void (*DisplayLost)() = nullptr;
  // Ends the program when the window system runs out of memory opening the window; must not
  // return. nullptr: the window then just cannot be opened.
  void (*OutOfMemory)() = nullptr;
};

}  // namespace backends

inline constexpr char kWindowAbiVersionSymbol[] = "measdemo_window_abi_version";
inline constexpr char kWindowBackendFactory[] = "measdemo_create_window_backend";

// The kWindowAbiVersion the module was built with.
extern "C" std::uint32_t measdemo_window_abi_version();

// A new window backend for the caller to own, or nullptr when none could be made.
extern "C" devices::Backend* measdemo_create_window_backend(
    const backends::TWindowOptions* options);

using TWindowAbiVersionQuery = decltype(&measdemo_window_abi_version);
using TWindowBackendFactory = decltype(&measdemo_create_window_backend);
