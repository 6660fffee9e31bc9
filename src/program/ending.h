// Ending the process at once: the one way out for every path that must not return (an interrupt,
// an arithmetic fault, memory running out, a lost display) and for a complete run that need not
// wait for the C++ runtime's static destructors. The output files' named temporary files are
// removed, the line (if any) is written, and the process exits. Only async-signal-safe calls are
// made, so that a signal handler may end here too; nothing waits in a stream's buffer meanwhile,
// as whatever the program writes to standard output or error it flushes as it writes.
#pragma once

#include <string_view>

#include "program/exit_code.h"

namespace program {

// `line` goes to the descriptor `fd`; an empty line is not written.
[[noreturn]] void EndAtOnce(TExitCode code, int fd = -1, std::string_view line = {});

// "measdemo: out of memory" on standard error and exit code 5; writes without allocating, as an
// allocation may just have failed.
[[noreturn]] void EndOutOfMemory();

}  // namespace program
