// Calls into the window system run with floating-point traps off: graphics and audio drivers
// divide by zero and overflow as a matter of course, and threads they start inherit the caller's
// floating-point environment. The program enables traps only around its own arithmetic.
#pragma once

#include <cfenv>

namespace backends::window {

// Masks every floating-point exception for its lifetime, then restores the environment found.
class TrapsOff {
 public:
  TrapsOff() { std::feholdexcept(&saved_); }
  ~TrapsOff() { std::fesetenv(&saved_); }
  TrapsOff(const TrapsOff&) = delete;
  TrapsOff& operator=(const TrapsOff&) = delete;

 private:
  std::fenv_t saved_{};
};

}  // namespace backends::window
