/*
 * Parses a written clock time and pins the random source's clock to a chosen reading. The reading
 * sits in one variable shared by the whole file, which FixedClock returns whenever the installed
 * source is asked; ClockFixed saves and restores both the variable and the source.
 */
#include "program/clock_reading.h"

#include <cstddef>
#include <cstdint>

namespace program {
namespace {

int TwoDigits(std::string_view text, std::size_t at) {
  const char high = text[at];
  const char low = text[at + 1];
  if (high < '0' || high > '9' || low < '0' || low > '9') return -1;
  return (high - '0') * 10 + (low - '0');
}

support::TTimeOfDay fixed_clock{};

support::TTimeOfDay FixedClock() {
  return fixed_clock;
}

}  // namespace

std::optional<support::TTimeOfDay> ParseClock(std::string_view text) {
  constexpr std::string_view kShape = "00:00:00.00";
  if (text.size() != kShape.size()) return std::nullopt;
  // Checks the separators only; the digits are left to TwoDigits, which relies on the length check
  // above.
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    if (kShape[i] != '0' && text[i] != kShape[i]) return std::nullopt;
  }
  const int hours = TwoDigits(text, 0);
  const int minutes = TwoDigits(text, 3);
  const int seconds = TwoDigits(text, 6);
  const int hundredths = TwoDigits(text, 9);
  // A non-digit pair arrives as -1 and fails here. Hundredths need no upper test, as two digits
  // cannot exceed 99.
  if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59 ||
      hundredths < 0) {
    return std::nullopt;
  }
  return support::TTimeOfDay{static_cast<std::uint8_t>(hours), static_cast<std::uint8_t>(minutes),
                             static_cast<std::uint8_t>(seconds),
                             static_cast<std::uint8_t>(hundredths)};
}

void FixClock(support::TTimeOfDay reading) {
  fixed_clock = reading;
  support::SetClockSource(FixedClock);
}

// Both old values are saved before FixClock overwrites them, so nested objects must end in reverse
// order.
ClockFixed::ClockFixed(support::TTimeOfDay reading)
    : source_(support::ClockSource()), reading_(fixed_clock) {
  FixClock(reading);
}

ClockFixed::~ClockFixed() {
  fixed_clock = reading_;
  support::SetClockSource(source_);
}

}  // namespace program
