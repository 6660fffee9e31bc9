// Arithmetic faults. The program's own arithmetic (the model, the plots, the scenario) runs with
// floating-point division by zero, overflow and invalid operation detected; such a fault ends the
// program with its runtime error line and exit code. Calls into a backend (window system, audio,
// file writing) run undetected: drivers raise these exceptions routinely.
//
// Where the processor traps them (x86-64), the first fault ends the program at once. Where it
// cannot (64-bit ARM as a rule), the exception flags are tested when a stretch of the program's
// own arithmetic ends, at the next call into a backend or the end of the scope, and the program
// ends there. WebAssembly has no exception flags: there nothing is detected.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "program/exit_code.h"

namespace program {

enum class TTraps { kOff, kOn };

// How the three faults are detected on this thread just now.
enum class TFaultDetection {
  kNone,   // not detected: a backend call, or no scope at all
  kTraps,  // the processor traps the first one
  kFlags,  // the exception flags are tested when the program's own arithmetic pauses or ends
};

// Sets whether the three faults are detected on this thread for its lifetime, then restores the
// setting it found. A fault that the flags show at either end, from the program's own arithmetic,
// ends the program. Exception flags are then cleared, so that a flag left by code that ran
// undetected never counts later.
class TrapScope {
 public:
  explicit TrapScope(TTraps traps);
  ~TrapScope();
  TrapScope(const TrapScope&) = delete;
  TrapScope& operator=(const TrapScope&) = delete;

 private:
  TFaultDetection saved_;
};

TFaultDetection CurrentFaultDetection();

// The exit code of a SIGFPE with this si_code: division by zero, overflow, and invalid
// operation for every other arithmetic fault.
TExitCode FaultExitCode(int si_code);

// The exit code of the faults that these exception flags show, or kOk for none. A division by
// zero or an overflow gives an infinity on which later operations may turn invalid, so those two
// come before an invalid operation.
TExitCode FlaggedFaultExitCode(int flags);

// "Runtime error NNN at SSSS:OOOO." and a line end: the error number in decimal and the
// faulting instruction's offset in the program, its high and low 16 bits in hexadecimal.
// Built without allocating, as the fault handler needs.
struct TFaultLine {
  std::array<char, 40> text;
  std::size_t size;
  std::string_view view() const { return {text.data(), size}; }
};
TFaultLine RuntimeErrorLine(TExitCode code, std::uint32_t offset);

// Installs the SIGFPE handler that writes the runtime error line to standard output and ends
// the program with the error's exit code.
void InstallFaultHandler();

// Writes the runtime error line for `code` and the instruction at `address`, and ends the program
// with the error's exit code. Safe in a signal handler.
[[noreturn]] void EndWithFault(TExitCode code, const void* address);

}  // namespace program
