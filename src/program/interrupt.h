// Signals from outside. Ctrl-C (SIGINT), a termination request (SIGTERM) and a hang-up of the
// terminal (SIGHUP) are requests to end: the handler only records the request, and the program
// ends with "^C", a line end and exit code 255 at the next console output while it draws and
// writes, at the final key wait, or before it puts its output files in place. SIGPIPE and SIGXFSZ
// are caught and do nothing, so that a write to a closed pipe or past the file size limit fails
// with an error that the program reports (exit code 3) rather than ending it unannounced.
#pragma once

#include <array>
#include <csignal>

namespace program {

// The requests to end: Ctrl-C, a termination request, a hang-up.
inline constexpr std::array kStopSignals{SIGINT, SIGTERM, SIGHUP};

// Installs the handlers, first thing, unblocks these signals, and makes every console output end
// the program once a request is in. A signal that was ignored when the program started stays
// ignored (nohup).
void InstallInterruptHandlers();

// Set by the handler; backends waiting for a key watch it.
const volatile std::sig_atomic_t& InterruptRequest();

// Writes "^C" and a line end and ends the program at once with exit code 255.
[[noreturn]] void EndInterrupted();

// EndInterrupted if a request is in; otherwise returns.
void EndIfInterrupted();

}  // namespace program
