// Arithmetic faults. The program's own arithmetic (the model, the plots, the scenario) runs with
// floating-point division by zero, overflow and invalid operation trapping; the first such fault
// ends the program with its runtime error line and exit code. Calls into a backend (window
// system, audio, file writing) run with the traps off: drivers raise these exceptions routinely.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "program/exit_code.h"

namespace program {

enum class TTraps { kOff, kOn };

// Sets whether the three faults trap on this thread for its lifetime, then restores the setting
// it found. Exception flags raised meanwhile are cleared at both ends, so that a flag left by
// code that ran untrapped never traps later.
class TrapScope {
 public:
  explicit TrapScope(TTraps traps);
  ~TrapScope();
  TrapScope(const TrapScope&) = delete;
  TrapScope& operator=(const TrapScope&) = delete;

 private:
  int saved_;
};

// The exit code of a SIGFPE with this si_code: division by zero, overflow, and invalid
// operation for every other arithmetic fault.
TExitCode FaultExitCode(int si_code);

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

}  // namespace program
