#include "backends/headless/headless.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

#include "files/signals_held.h"

namespace backends {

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

namespace {

// Waits until the terminal has input (or has gone away). Signals are held but for the wait itself,
// so that a request cannot slip in between looking at the flag and starting to wait.
devices::TKeyResult AwaitKey(int fd, const volatile std::sig_atomic_t& interrupt_request) {
  const files::AsyncSignalsHeld held;
  while (interrupt_request == 0) {
    pollfd input{fd, POLLIN, 0};
    const int ready = ppoll(&input, 1, nullptr, held.unblocked());
    if (ready < 0 && errno == EINTR) continue;
    return ready < 0 ? devices::TKeyResult::kClosed : devices::TKeyResult::kKey;
  }
  return devices::TKeyResult::kInterrupted;
}

// How long the rest of a key's byte sequence may take to follow its first byte.
constexpr int kSequenceGapMs = 30;
constexpr std::size_t kLongestSequence = 8;

// The next byte if one follows within the gap of a key's byte sequence.
std::optional<char> FollowingByte(int fd) {
  pollfd more{fd, POLLIN, 0};
  char byte = 0;
  if (poll(&more, 1, kSequenceGapMs) > 0 && read(fd, &byte, 1) == 1) return byte;
  return std::nullopt;
}

// The bytes of one key press: one byte, or Esc with the sequence that follows it at once: "[",
// parameters and a final byte (from @ to ~), or "O" and one byte.
std::string ReadKeyBytes(int fd) {
  std::string bytes;
  char byte = 0;
  if (read(fd, &byte, 1) != 1) return bytes;
  bytes.push_back(byte);
  if (byte != devices::kKeyEscape) return bytes;
  const std::optional<char> kind = FollowingByte(fd);
  if (!kind) return bytes;
  bytes.push_back(*kind);
  if (*kind == 'O') {
    if (const std::optional<char> last = FollowingByte(fd)) bytes.push_back(*last);
  } else if (*kind == '[') {
    while (bytes.size() < kLongestSequence) {
      const std::optional<char> next = FollowingByte(fd);
      if (!next) break;
      bytes.push_back(*next);
      // A second "[" starts the Linux console's function keys ("\x1b[[A").
      const bool second_bracket = *next == '[' && bytes.size() == 3;
      if (*next >= '@' && *next <= '~' && !second_bracket) break;
    }
  }
  return bytes;
}

}  // namespace

devices::TKeyResult HeadlessBackend::WaitForKey() {
  if (isatty(STDIN_FILENO) == 0) return devices::TKeyResult::kKey;
  std::fputs("measdemo: press a key to end\n", stderr);
  return WaitForTerminalKey(STDIN_FILENO, interrupt_request_);
}

HeadlessBackend::HeadlessBackend(const volatile std::sig_atomic_t& interrupt_request)
    : interrupt_request_(interrupt_request) {}

HeadlessBackend::~HeadlessBackend() = default;

devices::TKeyPress HeadlessBackend::ReadKey() {
  if (isatty(STDIN_FILENO) == 0) return {devices::TKeyResult::kClosed, devices::kNoKey};
  if (!raw_) raw_ = std::make_unique<RawTerminal>(STDIN_FILENO);
  const devices::TKeyPress press = ReadTerminalKey(STDIN_FILENO, interrupt_request_);
  if (press.Result != devices::TKeyResult::kKey) raw_.reset();
  return press;
}

devices::TKeyCode DecodeTerminalKey(std::string_view bytes) {
  if (bytes.size() == 1) {
    const auto c = static_cast<unsigned char>(bytes.front());
    if (std::isalnum(c) != 0) return static_cast<devices::TKeyCode>(std::toupper(c));
    if (c == devices::kKeySpace || c == devices::kKeyEscape) return c;
    return devices::kNoKey;
  }
  if (bytes == "\x1b[D" || bytes == "\x1bOD") return devices::kKeyLeft;
  if (bytes == "\x1b[C" || bytes == "\x1bOC") return devices::kKeyRight;
  if (bytes == "\x1b[A" || bytes == "\x1bOA") return devices::kKeyUp;
  if (bytes == "\x1b[B" || bytes == "\x1bOB") return devices::kKeyDown;
  if (bytes == "\x1bOP" || bytes == "\x1b[11~" || bytes == "\x1b[[A") return devices::kKeyF1;
  return devices::kNoKey;
}

devices::TKeyPress ReadTerminalKey(int fd, const volatile std::sig_atomic_t& interrupt_request) {
  const devices::TKeyResult result = AwaitKey(fd, interrupt_request);
  if (result != devices::TKeyResult::kKey) return {result, devices::kNoKey};
  const std::string bytes = ReadKeyBytes(fd);
  if (bytes.empty()) return {devices::TKeyResult::kClosed, devices::kNoKey};
  return {devices::TKeyResult::kKey, DecodeTerminalKey(bytes)};
}

devices::TKeyResult WaitForTerminalKey(int fd,
                                       const volatile std::sig_atomic_t& interrupt_request) {
  const RawTerminal raw(fd);
  tcflush(fd, TCIFLUSH);
  devices::TKeyResult result = AwaitKey(fd, interrupt_request);
  char key = 0;
  if (result == devices::TKeyResult::kKey && read(fd, &key, 1) != 1) {
    result = devices::TKeyResult::kClosed;
  }
  // The rest of a key that sends several bytes (arrows, function keys) is not left behind.
  tcflush(fd, TCIFLUSH);
  return result;
}

}  // namespace backends
