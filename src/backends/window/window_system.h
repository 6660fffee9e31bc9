// Which window system this process can reach, found cheaply and without loading any of its
// libraries, so that a machine without a display gets the program's own message and nothing from
// a library that went looking for one.
#pragma once

#include <optional>
#include <string_view>

namespace backends {

// The environment that says where the window systems are; nullptr: not set.
struct TWindowEnvironment {
  const char* Display = nullptr;         // DISPLAY
  const char* WaylandDisplay = nullptr;  // WAYLAND_DISPLAY
  const char* XdgRuntimeDir = nullptr;   // XDG_RUNTIME_DIR
};

TWindowEnvironment ProcessWindowEnvironment();

// The display number of an X display name on this machine (":N", ":N.S", "unix:N"), or nullopt
// for a name on another host or one that is no display name at all.
std::optional<int> LocalXDisplayNumber(std::string_view display);

// The window system's driver name ("x11" or "wayland"), or nullptr when neither can be reached.
// X comes first: a local X server counts if its socket is there (in the file system, or
// abstract); an X display on another host counts as reachable, as only connecting to it could
// tell. A Wayland compositor counts if WAYLAND_DISPLAY names a socket that is there.
const char* ReachableWindowSystem(const TWindowEnvironment& environment);

// ReachableWindowSystem's choice, but Wayland only where a compositor answers on its socket: a
// socket may be left over from one that ended, or belong to another program, and the window
// system library crashes or hangs on those. Waits for the compositor's answer for a moment (two
// seconds at most); X is not asked, as an X server stalls its next client after a connection that
// closes unused.
const char* UsableWindowSystem(const TWindowEnvironment& environment);

}  // namespace backends
