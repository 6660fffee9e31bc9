// The clock reading as it is written on the command line and in the page's address.
#pragma once

#include <optional>
#include <string_view>

#include "support/random.h"

namespace program {

// "HH:MM:SS.cc", two digits each, as a time of day; nullopt if malformed or out of range.
std::optional<support::TTimeOfDay> ParseClock(std::string_view text);

// Every reseeding of the random source reads `reading` from now on, instead of the system time.
void FixClock(support::TTimeOfDay reading);

// Every reseeding reads `reading` while the object lives; then the clock is again what it was.
class ClockFixed {
 public:
  explicit ClockFixed(support::TTimeOfDay reading);
  ~ClockFixed();
  ClockFixed(const ClockFixed&) = delete;
  ClockFixed& operator=(const ClockFixed&) = delete;

 private:
  support::TClockSource source_;
  support::TTimeOfDay reading_;
};

}  // namespace program
