// Ctrl-C (SIGINT) and termination requests (SIGTERM). The handler only records the request. The
// program ends with "^C", a line end and exit code 255 at the next console output while it draws
// and writes, at the final key wait, or when it has nothing left to do but end.
#pragma once

#include <csignal>

namespace program {

// Installs the handlers and makes every console output end the program once a request is in.
void InstallInterruptHandlers();

// Set by the handler; backends waiting for a key watch it.
const volatile std::sig_atomic_t& InterruptRequest();

// Writes "^C" and a line end and ends the program with exit code 255.
[[noreturn]] void EndInterrupted();

// EndInterrupted if a request is in; otherwise returns.
void EndIfInterrupted();

}  // namespace program
