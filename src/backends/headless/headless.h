// The backend without a window system: the screen is a plain in-memory surface (the program
// saves it as a PNG), there is no audio device, and the final key comes from the terminal when
// standard input is one. Nothing of the window system is loaded.
#pragma once

#include <csignal>

#include "devices/devices.h"
#include "graph/graph.h"

namespace backends {

class HeadlessBackend final : public devices::Backend {
 public:
  // `interrupt_request` is set by the program's Ctrl-C handler; the key wait ends when it is.
  explicit HeadlessBackend(const volatile std::sig_atomic_t& interrupt_request)
      : interrupt_request_(interrupt_request) {}

  devices::Display& display() override { return display_; }
  devices::AudioSink* audio() override { return nullptr; }
  void Present() override {}
  // With standard input a terminal: says so on standard error ("press a key to end"), discards
  // what was typed, then reads one key in raw mode. Otherwise there is no key to wait for, and
  // the wait ends at once.
  devices::TKeyResult WaitForKey() override;

 private:
  graph::MemoryDisplay display_;
  const volatile std::sig_atomic_t& interrupt_request_;
};

// Discards pending input on the terminal `fd`, then waits for one new key without echo or line
// editing; Ctrl-C still raises SIGINT. Ends with kInterrupted as soon as `interrupt_request` is
// set, and with kClosed when the terminal goes away. The terminal's settings are restored.
devices::TKeyResult WaitForTerminalKey(int fd, const volatile std::sig_atomic_t& interrupt_request);

}  // namespace backends
