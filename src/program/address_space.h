// How much address space is left under the process's limits (ulimit -v, ulimit -d), for the
// window run, whose libraries need far more of it than a headless run: asked before the handoff
// to the twin, whose dynamic loader would otherwise fail before any code of the program runs, and
// after the window could not be loaded, to tell whether memory was short.
#pragma once

#include <cstddef>

namespace program {

// Below this, the twin might not even reach its first instruction (it needs about 6 MiB), and a
// window run could not be had anyway: the window system's libraries alone need some 20 MiB more.
inline constexpr std::size_t kTwinStartSpace = std::size_t{16} << 20;
// The window module with the libraries it loads (about 20 MiB for SDL2 on X11 with its sound
// libraries), with room for their growth: where this much cannot be mapped after the module could
// not be loaded, memory was too short for a window run.
inline constexpr std::size_t kWindowLibrariesSpace = std::size_t{32} << 20;

// Whether a writable mapping of `bytes` could be made now. Nothing is committed: the mapping is
// made without reserving memory and removed at once.
bool AddressSpaceLeft(std::size_t bytes);

}  // namespace program
