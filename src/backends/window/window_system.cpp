#include "backends/window/window_system.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// Where WAYLAND_DISPLAY puts the compositor's socket: the name itself if it is a path, else in
// the runtime folder; empty without one.
std::string WaylandSocket(const TWindowEnvironment& environment) {
  const std::string_view name = environment.WaylandDisplay;
  if (name.front() == '/') return std::string(name);
  if (!IsSet(environment.XdgRuntimeDir)) return {};
  return std::string(environment.XdgRuntimeDir) + "/" + std::string(name);
}

bool WaylandReachable(const TWindowEnvironment& environment) {
  const std::string socket = WaylandSocket(environment);
  return !socket.empty() && IsSocket(socket);
}

// A Wayland message: the object it is for, then its size in bytes (upper half) and its opcode
// (lower half), then its arguments, each a 32-bit word in the machine's byte order.
using TSyncMessage = std::array<std::uint32_t, 3>;
constexpr std::uint32_t kDisplayObject = 1;
constexpr std::uint32_t kCallbackObject = 2;  // the first object a client makes
constexpr std::uint32_t kSyncMessageHeader = sizeof(TSyncMessage) << 16;  // opcode 0
// The display's sync request asks for a callback; the callback's done event answers it.
constexpr TSyncMessage kSyncRequest{kDisplayObject, kSyncMessageHeader, kCallbackObject};

// How long a compositor may take to answer: on a busy machine, rather long.
constexpr std::chrono::milliseconds kCompositorAnswerTime{2000};

int ConnectTo(const std::string& path) {
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) return -1;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Reads all of `size` bytes by the deadline; false if they do not come.
bool ReadAll(int fd, char* bytes, std::size_t size,
             std::chrono::steady_clock::time_point deadline) {
  std::size_t got = 0;
  while (got < size) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
    const ssize_t part = read(fd, bytes + got, size - got);
    if (part <= 0) return false;
    got += static_cast<std::size_t>(part);
  }
  return true;
}

// Whether a Wayland compositor answers on the socket at `path`: the first thing it sends back
// for a sync request must be that request's done event.
bool CompositorAnswers(const std::string& path) {
  const int fd = ConnectTo(path);
  if (fd < 0) return false;
  TSyncMessage answer{};
  const bool answered = send(fd, kSyncRequest.data(), sizeof kSyncRequest, MSG_NOSIGNAL) ==
                            static_cast<ssize_t>(sizeof kSyncRequest) &&
                        ReadAll(fd, reinterpret_cast<char*>(answer.data()), sizeof answer,
                                std::chrono::steady_clock::now() + kCompositorAnswerTime);
  close(fd);
  return answered && answer[0] == kCallbackObject && answer[1] == kSyncMessageHeader;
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

const char* UsableWindowSystem(const TWindowEnvironment& environment) {
  const char* reachable = ReachableWindowSystem(environment);
  if (reachable != kWaylandDriver) return reachable;
  return CompositorAnswers(WaylandSocket(environment)) ? kWaylandDriver : nullptr;
}

}  // namespace backends
