#include "backends/window/window_system.h"

#include <sys/stat.h>

#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "backends/window/window_abi.h"

namespace backends {

namespace {

constexpr char kXSocketDirectory[] = "/tmp/.X11-unix/X";

// Whether a Unix socket exists at `path`. Connecting to it would tell more, but an X server
// that sees a connection close unused stalls its next client for tens of milliseconds.
bool IsSocket(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

// Whether an abstract Unix socket of this name (without its leading '@') is listening.
bool AbstractSocketListens(std::string_view name) {
  std::ifstream table("/proc/net/unix");
  const std::string entry = " @" + std::string(name);
  for (std::string line; std::getline(table, line);) {
    if (line.ends_with(entry)) return true;
  }
  return false;
}

bool IsSet(const char* value) {
  return value != nullptr && *value != '\0';
}

// The host part of an X display name, before its colon; nullopt without a colon.
std::optional<std::string_view> XDisplayHost(std::string_view display) {
  const std::size_t colon = display.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  return display.substr(0, colon);
}

bool IsLocalHost(std::string_view host) {
  return host.empty() || host == "unix";
}

// An X server on this machine listens on an abstract socket and on one in the file system.
bool XReachable(std::string_view display) {
  const std::optional<std::string_view> host = XDisplayHost(display);
  if (!host) return false;
  if (!IsLocalHost(*host)) return true;
  const std::optional<int> number = LocalXDisplayNumber(display);
  if (!number) return false;
  const std::string path = kXSocketDirectory + std::to_string(*number);
  return IsSocket(path) || AbstractSocketListens(path);
}

bool WaylandReachable(const TWindowEnvironment& environment) {
  const std::string_view name = environment.WaylandDisplay;
  if (name.front() == '/') return IsSocket(std::string(name));
  if (!IsSet(environment.XdgRuntimeDir)) return false;
  return IsSocket(std::string(environment.XdgRuntimeDir) + "/" + std::string(name));
}

}  // namespace

TWindowEnvironment ProcessWindowEnvironment() {
  return {std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_RUNTIME_DIR")};
}

std::optional<int> LocalXDisplayNumber(std::string_view display) {
  const std::optional<std::string_view> host = XDisplayHost(display);
  if (!host || !IsLocalHost(*host)) return std::nullopt;
  const std::string_view rest = display.substr(host->size() + 1);
  int number = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
  if (error != std::errc() || end == rest.data() || number < 0) return std::nullopt;
  const std::string_view screen(end, static_cast<std::size_t>(rest.data() + rest.size() - end));
  if (!screen.empty() && screen.front() != '.') return std::nullopt;
  return number;
}

const char* ReachableWindowSystem(const TWindowEnvironment& environment) {
  if (IsSet(environment.Display) && XReachable(environment.Display)) return kX11Driver;
  if (IsSet(environment.WaylandDisplay) && WaylandReachable(environment)) return kWaylandDriver;
  return nullptr;
}

}  // namespace backends
