#include "backends/headless/headless.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/signals_held.h"

namespace backends {
namespace {

// The terminal without line editing and echo for its lifetime; signals keep working.
class RawTerminal {
 public:
  explicit RawTerminal(int fd) : fd_(fd), active_(tcgetattr(fd, &saved_) == 0) {
    if (!active_) return;
    termios raw = saved_;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(fd_, TCSANOW, &raw);
  }
  ~RawTerminal() {
    if (active_) tcsetattr(fd_, TCSANOW, &saved_);
  }
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

 private:
  int fd_;
  termios saved_{};
  bool active_;
};

// Signals are held but for the wait itself, so that a request cannot slip in between looking at
// the flag and starting to wait.
devices::TKeyResult ReadKey(int fd, const volatile std::sig_atomic_t& interrupt_request) {
  const platform::AsyncSignalsHeld held;
  while (interrupt_request == 0) {
    pollfd input{fd, POLLIN, 0};
    const int ready = ppoll(&input, 1, nullptr, held.unblocked());
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return devices::TKeyResult::kClosed;
    char key = 0;
    return read(fd, &key, 1) == 1 ? devices::TKeyResult::kKey : devices::TKeyResult::kClosed;
  }
  return devices::TKeyResult::kInterrupted;
}

}  // namespace

devices::TKeyResult HeadlessBackend::WaitForKey() {
  if (isatty(STDIN_FILENO) == 0) return devices::TKeyResult::kKey;
  std::fputs("measdemo: press a key to end\n", stderr);
  return WaitForTerminalKey(STDIN_FILENO, interrupt_request_);
}

devices::TKeyResult WaitForTerminalKey(int fd,
                                       const volatile std::sig_atomic_t& interrupt_request) {
  const RawTerminal raw(fd);
  tcflush(fd, TCIFLUSH);
  const devices::TKeyResult result = ReadKey(fd, interrupt_request);
  // The rest of a key that sends several bytes (arrows, function keys) is not left behind.
  tcflush(fd, TCIFLUSH);
  return result;
}

}  // namespace backends
