// Every exit code the program ends with.
#pragma once

namespace program {

enum class TExitCode : int {
  kOk = 0,                  // the demonstration ran to its end (a key, or the window closed)
  kNoScreen = 1,            // the 640x480, 16-colour screen could not be started
  kUsage = 2,               // a bad command line or an output that cannot be made; nothing ran
  kOutputFailed = 3,        // an output could not be written
  kDisplayLost = 4,         // the window's display went away (its server ended, or cut us off)
  kOutOfMemory = 5,         // the program ran out of memory
  kDivisionByZero = 200,    // floating-point division by zero
  kOverflow = 205,          // floating-point overflow
  kInvalidOperation = 207,  // floating-point invalid operation
  kInterrupted = 255,       // Ctrl-C, a termination request or a hang-up
};

constexpr int ToInt(TExitCode code) {
  return static_cast<int>(code);
}

}  // namespace program
