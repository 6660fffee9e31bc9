#include "backends/headless/headless.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "files/signals_held.h"

namespace backends {

namespace {

// The terminal in raw mode now, for the handlers of suspension and continuation; nullptr: none.
std::atomic<const RawTerminal*> raw_terminal{nullptr};

void OnSuspend(int);
void OnContinue(int);

}  // namespace

class RawTerminal {
 public:
  explicit RawTerminal(int fd) : fd_(fd), active_(tcgetattr(fd, &saved_) == 0) {
    if (!active_) return;
    raw_ = saved_;
    raw_.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw_.c_cc[VMIN] = 1;
    raw_.c_cc[VTIME] = 0;
    // No suspension may find the terminal raw and the handlers not yet in place.
    const files::AsyncSignalsHeld held;
    outer_ = raw_terminal.exchange(this);
    Handle(SIGTSTP, OnSuspend, previous_suspend_);
    Handle(SIGCONT, OnContinue, previous_continue_);
    tcsetattr(fd_, TCSANOW, &raw_);
  }
  ~RawTerminal() {
    if (!active_) return;
    const files::AsyncSignalsHeld held;
    sigaction(SIGTSTP, &previous_suspend_, nullptr);
    sigaction(SIGCONT, &previous_continue_, nullptr);
    raw_terminal.store(outer_);
    tcsetattr(fd_, TCSANOW, &saved_);
  }
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

  // The settings it found, for the shell that takes the terminal while the program is stopped.
  // Async-signal-safe, as TakeAgain. A program in the background leaves the terminal alone: it
  // is another's now.
  void GiveBack() const {
    if (InForeground()) tcsetattr(fd_, TCSANOW, &saved_);
  }
  // Raw mode again, once the program goes on in the foreground.
  void TakeAgain() const {
    if (InForeground()) tcsetattr(fd_, TCSANOW, &raw_);
  }

 private:
  bool InForeground() const { return tcgetpgrp(fd_) == getpgrp(); }

  // SA_RESTART: the program's own reads and writes go on across a suspension. A signal that was
  // ignored when the program started (no job control) stays ignored.
  static void Handle(int signal, void (*handler)(int), struct sigaction& previous) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, nullptr, &previous);
    if (previous.sa_handler != SIG_IGN) sigaction(signal, &action, nullptr);
  }

  int fd_;
  termios saved_{};
  termios raw_{};
  bool active_;
  const RawTerminal* outer_ = nullptr;
  struct sigaction previous_suspend_ {};
  struct sigaction previous_continue_ {};
};

namespace {

// Stops the program as the signal's default action does, and returns once it goes on. In an
// orphaned process group, which no shell could continue, the kernel drops the stop instead.
void StopAsByDefault() {
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction handled {};
  sigaction(SIGTSTP, &stop, &handled);
  sigset_t suspend;
  sigemptyset(&suspend);
  sigaddset(&suspend, SIGTSTP);
  // Held during its own handler, the signal raised here waits for the unblocking.
  raise(SIGTSTP);
  pthread_sigmask(SIG_UNBLOCK, &suspend, nullptr);
  pthread_sigmask(SIG_BLOCK, &suspend, nullptr);
  sigaction(SIGTSTP, &handled, nullptr);
}

void OnSuspend(int) {
  const int saved_errno = errno;
  const RawTerminal* terminal = raw_terminal.load();
  if (terminal != nullptr) terminal->GiveBack();
  StopAsByDefault();
  // SIGCONT's handler has done so already, unless the stop was dropped.
  if (terminal != nullptr) terminal->TakeAgain();
  errno = saved_errno;
}

// Also after a stop that the program could not see coming (SIGSTOP).
void OnContinue(int) {
  const int saved_errno = errno;
  if (const RawTerminal* terminal = raw_terminal.load()) terminal->TakeAgain();
  errno = saved_errno;
}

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
  const devices::TKeyPress press = keys_.Next(interrupt_request_);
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

devices::TKeyPress TerminalKeyReader::Next(const volatile std::sig_atomic_t& interrupt_request) {
  if (!pending_ || interrupt_request != 0) {
    const devices::TKeyResult result = AwaitKey(fd_, interrupt_request);
    if (result != devices::TKeyResult::kKey) return {result, devices::kNoKey};
  }
  const std::string bytes = KeyBytes();
  if (bytes.empty()) return {devices::TKeyResult::kClosed, devices::kNoKey};
  return {devices::TKeyResult::kKey, DecodeTerminalKey(bytes)};
}

// The bytes of one key press: one byte, or Esc with the sequence that follows it at once: "[",
// parameters and a final byte (from @ to ~), or "O" and one byte.
std::string TerminalKeyReader::KeyBytes() {
  const std::optional<char> first = FirstByte();
  if (!first) return {};
  std::string bytes(1, *first);
  if (*first != devices::kKeyEscape) return bytes;
  const std::optional<char> kind = FollowingByte(fd_);
  if (!kind) return bytes;
  if (*kind != '[' && *kind != 'O') {
    pending_ = kind;
    return bytes;
  }
  bytes.push_back(*kind);
  if (*kind == 'O') {
    if (const std::optional<char> last = FollowingByte(fd_)) bytes.push_back(*last);
    return bytes;
  }
  while (bytes.size() < kLongestSequence) {
    const std::optional<char> next = FollowingByte(fd_);
    if (!next) break;
    bytes.push_back(*next);
    // A second "[" starts the Linux console's function keys ("\x1b[[A").
    const bool second_bracket = *next == '[' && bytes.size() == 3;
    if (*next >= '@' && *next <= '~' && !second_bracket) break;
  }
  return bytes;
}

std::optional<char> TerminalKeyReader::FirstByte() {
  if (pending_) return std::exchange(pending_, std::nullopt);
  char byte = 0;
  if (read(fd_, &byte, 1) != 1) return std::nullopt;
  return byte;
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
