#include "program/faults.h"

#include <signal.h>
#include <unistd.h>

#include <cfenv>
#include <cstdlib>

#include "program/ending.h"
#include "support/arithmetic_faults.h"

#if defined(__ELF__)
// The bounds of the executable's own code, from the linker.
extern "C" const char __executable_start[];
extern "C" const char etext[];
#endif

namespace program {
namespace {

constexpr int kDetectedFaults = support::kArithmeticFaults;

thread_local TFaultDetection detection = TFaultDetection::kNone;

// The code that called the running function, where a fault found by the flags is reported.
// WebAssembly has no code addresses to give (and detects no faults).
#if defined(__EMSCRIPTEN__)
#define MEASDEMO_CALLER() nullptr
#else
#define MEASDEMO_CALLER() __builtin_return_address(0)
#endif

// Where the faulting instruction lies: its offset from the start of the executable when the
// fault is in the program's own code, else the low 32 bits of its address (a library's code).
std::uint32_t FaultOffset(const void* address) {
  const auto at = reinterpret_cast<std::uintptr_t>(address);
#if defined(__ELF__)
  const auto start = reinterpret_cast<std::uintptr_t>(__executable_start);
  const auto end = reinterpret_cast<std::uintptr_t>(etext);
  const std::uintptr_t offset = at >= start && at < end ? at - start : at;
#else
  const std::uintptr_t offset = at;
#endif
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
  EndWithFault(FaultExitCode(info->si_code), info->si_addr);
}

// Asks the processor to trap the three faults; false where it cannot (glibc reports that on
// 64-bit ARM, whose processors rarely trap; other C libraries have no way to ask).
bool EnableTraps() {
#if defined(__GLIBC__)
  return feenableexcept(kDetectedFaults) != -1;
#else
  return false;
#endif
}

void DisableTraps() {
#if defined(__GLIBC__)
  fedisableexcept(kDetectedFaults);
#endif
}

void Detect(TFaultDetection wanted) {
  DisableTraps();
  if (wanted == TFaultDetection::kNone) {
    detection = TFaultDetection::kNone;
  } else if (EnableTraps()) {
    detection = TFaultDetection::kTraps;
  } else {
    detection = kDetectedFaults != 0 ? TFaultDetection::kFlags : TFaultDetection::kNone;
  }
}

// The end of a stretch of the program's own arithmetic, reached from the code at `caller`: a
// fault still pending in the coprocessor, or one that only the flags show, ends the program now.
// Then the flags are cleared.
void EndOfStretch(const void* caller) {
#if defined(__x86_64__) || defined(__i386__)
  // The coprocessor reports a fault at its next instruction, so a fault of the last
  // extended-precision store would be cleared, unreported, with the flags: make it report now.
  if (detection == TFaultDetection::kTraps) __asm__ volatile("fwait");
#endif
  if (detection == TFaultDetection::kFlags) {
    const TExitCode code = FlaggedFaultExitCode(std::fetestexcept(kDetectedFaults));
    if (code != TExitCode::kOk) EndWithFault(code, caller);
  }
  std::feclearexcept(kDetectedFaults);
}

}  // namespace

TrapScope::TrapScope(TTraps traps) : saved_(detection) {
  EndOfStretch(MEASDEMO_CALLER());
  Detect(traps == TTraps::kOn ? TFaultDetection::kTraps : TFaultDetection::kNone);
}

TrapScope::~TrapScope() {
  EndOfStretch(MEASDEMO_CALLER());
  Detect(saved_);
}

TFaultDetection CurrentFaultDetection() {
  return detection;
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

TExitCode FlaggedFaultExitCode(int flags) {
#if defined(FE_DIVBYZERO) && defined(FE_OVERFLOW) && defined(FE_INVALID)
  if ((flags & FE_DIVBYZERO) != 0) return TExitCode::kDivisionByZero;
  if ((flags & FE_OVERFLOW) != 0) return TExitCode::kOverflow;
  if ((flags & FE_INVALID) != 0) return TExitCode::kInvalidOperation;
#endif
  static_cast<void>(flags);
  return TExitCode::kOk;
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

void EndWithFault(TExitCode code, const void* address) {
  const TFaultLine line = RuntimeErrorLine(code, FaultOffset(address));
  EndAtOnce(code, STDOUT_FILENO, line.view());
}

}  // namespace program
