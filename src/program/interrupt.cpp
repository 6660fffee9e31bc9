#include "program/interrupt.h"

#include <unistd.h>

#include "platform/console.h"
#include "program/ending.h"

namespace program {
namespace {

volatile std::sig_atomic_t interrupt_request = 0;

void OnInterrupt(int) {
  interrupt_request = 1;
}

// The failing write itself reports the trouble.
void OnFailedWrite(int) {}

void Install(int signal, void (*handler)(int)) {
  struct sigaction action {};
  struct sigaction previous {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a wait for a key returns at once with EINTR.
  action.sa_flags = 0;
  sigaction(signal, nullptr, &previous);
  if (previous.sa_handler != SIG_IGN) sigaction(signal, &action, nullptr);
}

}  // namespace

void InstallInterruptHandlers() {
  constexpr int kFailedWrites[] = {SIGPIPE, SIGXFSZ};
  sigset_t handled;
  sigemptyset(&handled);
  for (const int signal : kStopSignals) {
    Install(signal, OnInterrupt);
    sigaddset(&handled, signal);
  }
  for (const int signal : kFailedWrites) {
    Install(signal, OnFailedWrite);
    sigaddset(&handled, signal);
  }
  console::SetAfterWriteHook(EndIfInterrupted);
  // A mask inherited from the parent would keep them from ever arriving; one that came while
  // they were held arrives now, and is handled.
  sigprocmask(SIG_UNBLOCK, &handled, nullptr);
}

const volatile std::sig_atomic_t& InterruptRequest() {
  return interrupt_request;
}

void EndInterrupted() {
  EndAtOnce(TExitCode::kInterrupted, STDOUT_FILENO, "^C\n");
}

void EndIfInterrupted() {
  if (interrupt_request != 0) EndInterrupted();
}

}  // namespace program
