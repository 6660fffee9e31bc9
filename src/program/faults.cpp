#include "program/faults.h"

#include <signal.h>
#include <unistd.h>

#include <cfenv>
#include <cstdlib>

#include "platform/output_file.h"

// The bounds of the executable's own code, from the linker.
extern "C" const char __executable_start[];
extern "C" const char etext[];

namespace program {
namespace {

constexpr int kTrappedExceptions = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;

// Where the faulting instruction lies: its offset from the start of the executable when the
// fault is in the program's own code, else the low 32 bits of its address (a library's code).
std::uint32_t FaultOffset(const void* address) {
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  const auto start = reinterpret_cast<std::uintptr_t>(__executable_start);
  const auto end = reinterpret_cast<std::uintptr_t>(etext);
  const std::uintptr_t offset = at >= start && at < end ? at - start : at;
  return static_cast<std::uint32_t>(offset);
}

void AppendText(TFaultLine& line, std::string_view text) {
  for (const char c : text) line.text[line.size++] = c;
}

void AppendDecimal(TFaultLine& line, unsigned value) {
  std::array<char, 10> digits{};
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count != 0) line.text[line.size++] = digits[--count];
}

void AppendHex16(TFaultLine& line, std::uint32_t value) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) {
    line.text[line.size++] = kDigits[(value >> shift) & 0xFu];
  }
}

void OnFloatingPointFault(int, siginfo_t* info, void*) {
  const TExitCode exit_code = FaultExitCode(info->si_code);
  const TFaultLine line = RuntimeErrorLine(exit_code, FaultOffset(info->si_addr));
  platform::DiscardTemporaryFiles();
  const ssize_t written = write(STDOUT_FILENO, line.text.data(), line.size);
  static_cast<void>(written);
  _exit(ToInt(exit_code));
}

// The coprocessor reports a fault at its next instruction, so a fault of the last
// extended-precision store would be cleared, unreported, with the flags: make it report now.
void DeliverPendingFault() {
  __asm__ volatile("fwait");
}

}  // namespace

TrapScope::TrapScope(TTraps traps) : saved_(fegetexcept()) {
  DeliverPendingFault();
  std::feclearexcept(kTrappedExceptions);
  if (traps == TTraps::kOn) {
    feenableexcept(kTrappedExceptions);
  } else {
    fedisableexcept(kTrappedExceptions);
  }
}

TrapScope::~TrapScope() {
  DeliverPendingFault();
  std::feclearexcept(kTrappedExceptions);
  fedisableexcept(kTrappedExceptions);
  feenableexcept(saved_);
}

TExitCode FaultExitCode(int si_code) {
  switch (si_code) {
    case FPE_FLTDIV:
    case FPE_INTDIV:
      return TExitCode::kDivisionByZero;
    case FPE_FLTOVF:
      return TExitCode::kOverflow;
    default:
      return TExitCode::kInvalidOperation;
  }
}

TFaultLine RuntimeErrorLine(TExitCode code, std::uint32_t offset) {
  TFaultLine line{};
  AppendText(line, "Runtime error ");
  AppendDecimal(line, static_cast<unsigned>(ToInt(code)));
  AppendText(line, " at ");
  AppendHex16(line, offset >> 16);
  AppendText(line, ":");
  AppendHex16(line, offset & 0xFFFFu);
  AppendText(line, ".\n");
  return line;
}

void InstallFaultHandler() {
  struct sigaction action {};
  action.sa_sigaction = OnFloatingPointFault;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGFPE, &action, nullptr);
}

}  // namespace program
