#include "program/interrupt.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/console.h"
#include "program/exit_code.h"

namespace program {
namespace {

volatile std::sig_atomic_t interrupt_request = 0;

void OnInterrupt(int) {
  interrupt_request = 1;
}

}  // namespace

void InstallInterruptHandlers() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a wait for a key returns at once with EINTR.
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  console::SetAfterWriteHook(EndIfInterrupted);
}

const volatile std::sig_atomic_t& InterruptRequest() {
  return interrupt_request;
}

void EndInterrupted() {
  constexpr std::string_view kLine = "^C\n";
  std::fflush(stdout);
  const ssize_t written = write(STDOUT_FILENO, kLine.data(), kLine.size());
  static_cast<void>(written);
  std::_Exit(ToInt(TExitCode::kInterrupted));
}

void EndIfInterrupted() {
  if (interrupt_request != 0) EndInterrupted();
}

}  // namespace program
