// Every exit code the program ends with, and what each means in the words that --help prints.
#pragma once

#include <array>
#include <string_view>

namespace program {

enum class TExitCode : int {
  kOk = 0,
  kNoScreen = 1,
  kUsage = 2,
  kOutputFailed = 3,
  kDisplayLost = 4,
  kOutOfMemory = 5,
  kDivisionByZero = 200,
  kOverflow = 205,
  kInvalidOperation = 207,
  kInterrupted = 255,
};

constexpr int ToInt(TExitCode code) {
  return static_cast<int>(code);
}

struct TExitCodeMeaning {
  TExitCode Code;
  std::string_view When;
};

// In the order of the codes; the README's table of exit codes says the same.
inline constexpr std::array<TExitCodeMeaning, 10> kExitCodeMeanings{{
    {TExitCode::kOk, "the demonstration ran to its end: a key was pressed or the window closed"},
    {TExitCode::kNoScreen, "no window can be opened here (try --screenshot)"},
    {TExitCode::kUsage, "a bad command line or an output that cannot be created; nothing ran"},
    {TExitCode::kOutputFailed, "an output could not be written"},
    {TExitCode::kDisplayLost, "the window's display went away"},
    {TExitCode::kOutOfMemory, "out of memory"},
    {TExitCode::kDivisionByZero, "floating-point division by zero in the program's own arithmetic"},
    {TExitCode::kOverflow, "floating-point overflow in the program's own arithmetic"},
    {TExitCode::kInvalidOperation,
     "floating-point invalid operation in the program's own arithmetic"},
    {TExitCode::kInterrupted, "Ctrl-C, SIGTERM or SIGHUP"},
}};

}  // namespace program
