// The program's uniform random source: one 32-bit linear congruential state for the whole run.
#pragma once

#include <cstdint>

#include "support/extended.h"

namespace support {

// The state, 0 when the program starts. Shared by every instrument and by the scenario.
extern std::uint32_t RandSeed;

// A reading of the local time of day, as the operating system's time service gives it.
struct TTimeOfDay {
  std::uint8_t Hours;       // 0..23
  std::uint8_t Minutes;     // 0..59
  std::uint8_t Seconds;     // 0..59
  std::uint8_t Hundredths;  // 0..99

  bool operator==(const TTimeOfDay&) const = default;
};

using TClockSource = TTimeOfDay (*)();

// Replaces the clock that SeedFromClock reads; nullptr restores the local system time.
void SetClockSource(TClockSource source);

// The local system time of day with hundredths of a second.
TTimeOfDay SystemTimeOfDay();

// RandSeed := (s * 256 + c) * 65536 + (h * 256 + m) for the current time of day.
void SeedFromClock();

// The linear congruential step: RandSeed := RandSeed * kRandomMultiplier + kRandomIncrement
// (mod 2^32).
constexpr std::uint32_t kRandomMultiplier = 134775813u;
constexpr std::uint32_t kRandomIncrement = 1u;
inline void AdvanceRandSeed() {
  RandSeed = RandSeed * kRandomMultiplier + kRandomIncrement;
}

// Advances RandSeed and returns u / 2^32 in [0, 1), u being RandSeed with its top bit inverted.
// The fraction has at most 32 significant bits, so a double holds it exactly. Inline: a series
// draws one for every value.
inline double RandomFractionAsDouble() {
  AdvanceRandSeed();
  constexpr double kTwoTo32 = 4294967296.0;
  return static_cast<double>(RandSeed ^ 0x80000000u) / kTwoTo32;
}

// The same in extended precision.
inline Extended RandomFraction() {
  return RandomFractionAsDouble();
}

// Advances RandSeed and returns the upper 32 bits of RandSeed * N, that is 0..N-1 (0 when N is 0).
std::uint16_t RandomBelow(std::uint16_t N);

// Advances RandSeed by `steps` draws at once, as `steps` calls of RandomFraction would, in
// O(log steps) time. Used where drawn values would be discarded anyway.
void SkipDraws(std::uint64_t steps);

}  // namespace support
