// The backend without a window system: the screen is a plain in-memory surface (the program
// saves it as a PNG), there is no audio device, and the final key comes from the terminal when
// standard input is one. Nothing of the window system is loaded.
#pragma once

#include <unistd.h>

#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "devices/devices.h"
#include "graph/graph.h"

namespace backends {

// The terminal without line editing and echo for its lifetime; signals keep working. While the
// program is suspended (Ctrl-Z) the terminal has its own settings back, for the shell.
class RawTerminal;

// Keys from a terminal that the caller has put in raw mode, one press at a time, keeping what was
// typed before: the bytes a terminal sends for each are decoded (DecodeTerminalKey). Only "[" or
// "O" right after Esc makes one key with it, an escape sequence; any other byte starts the next
// key, and Esc is a key of its own.
class TerminalKeyReader {
 public:
  explicit TerminalKeyReader(int fd) : fd_(fd) {}
  // The next key. Ends with kInterrupted as soon as `interrupt_request` is set, and with kClosed
  // when the terminal goes away.
  devices::TKeyPress Next(const volatile std::sig_atomic_t& interrupt_request);

 private:
  std::string KeyBytes();
  std::optional<char> FirstByte();

  int fd_;
  std::optional<char> pending_;  // read after an Esc, and the start of the next key
};

class HeadlessBackend final : public devices::Backend {
 public:
  // `interrupt_request` is set by the program's Ctrl-C handler; the key wait ends when it is.
  explicit HeadlessBackend(const volatile std::sig_atomic_t& interrupt_request);
  ~HeadlessBackend() override;

  graph::Display& display() override { return display_; }
  devices::AudioSink* audio() override { return nullptr; }
  void Present() override {}
  // With standard input a terminal: says so on standard error ("press a key to end"), discards
  // what was typed, then reads one key in raw mode. Otherwise there is no key to wait for, and
  // the wait ends at once.
  devices::TKeyResult WaitForKey() override;
  // With standard input a terminal: the next key typed. The terminal stays in raw mode from the
  // first key read on, so that keys typed in between are neither echoed nor held back, until a
  // read ends without a key or the backend goes; suspended (Ctrl-Z) the program gives the
  // terminal its settings back, and takes raw mode again when it goes on. Without a terminal
  // there are no more keys, and the result is kClosed.
  devices::TKeyPress ReadKey() override;

 private:
  graph::MemoryDisplay display_;
  const volatile std::sig_atomic_t& interrupt_request_;
  TerminalKeyReader keys_{STDIN_FILENO};
  std::unique_ptr<RawTerminal> raw_;
};

// Discards pending input on the terminal `fd`, then waits for one new key without echo or line
// editing (RawTerminal); Ctrl-C still raises SIGINT. Ends with kInterrupted as soon as
// `interrupt_request` is set, and with kClosed when the terminal goes away. The terminal's
// settings are restored.
devices::TKeyResult WaitForTerminalKey(int fd, const volatile std::sig_atomic_t& interrupt_request);

// The key that the bytes a terminal sent for one key press stand for; kNoKey for other keys.
devices::TKeyCode DecodeTerminalKey(std::string_view bytes);

}  // namespace backends
