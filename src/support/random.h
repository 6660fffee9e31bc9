// The program's uniform random source: a 32-bit linear congruential state, and the clock reading
// that seeds it. Both are the thread's own: the demonstration runs on one thread and has one state
// for the whole run; experiments run side by side on other threads each have theirs.
#pragma once

#include <cstdint>

#include "support/extended.h"

namespace support {

// The state, 0 when a thread starts. Shared by every instrument and by the scenario on that thread.
// Constant-initialised, so that a read needs no per-thread initialisation check, and in the
// initial-exec model: only executables hold it (never a module loaded at run time), so a read is
// one instruction at a fixed offset, where the general model would take a register from the
// series' inner loop and slow it.
extern thread_local constinit std::uint32_t RandSeed __attribute__((tls_model("initial-exec")));

// A reading of the local time of day, as the operating system's time service gives it.
struct TTimeOfDay {
  std::uint8_t Hours;       // 0..23
  std::uint8_t Minutes;     // 0..59
  std::uint8_t Seconds;     // 0..59
  std::uint8_t Hundredths;  // 0..99

  bool operator==(const TTimeOfDay&) const = default;
};

using TClockSource = TTimeOfDay (*)();

// Replaces the clock that SeedFromClock reads on this thread; nullptr restores the local system
// time.
void SetClockSource(TClockSource source);

// From now on SeedFromClock reads `reading` on this thread.
void FixClockReading(TTimeOfDay reading);

// For a stretch of work on this thread seeded from one clock reading: SeedFromClock reads
// `reading` while the scope lasts; at its end the clock and RandSeed are as the scope found them.
class TClockReadingScope {
 public:
  explicit TClockReadingScope(TTimeOfDay reading);
  ~TClockReadingScope();
  TClockReadingScope(const TClockReadingScope&) = delete;
  TClockReadingScope& operator=(const TClockReadingScope&) = delete;

 private:
  TClockSource saved_source_;
  TTimeOfDay saved_reading_;
  std::uint32_t saved_seed_;
};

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
// Inline: the scenario picks with it four times per slot of the derived quantities.
inline std::uint16_t RandomBelow(std::uint16_t N) {
  AdvanceRandSeed();
  return static_cast<std::uint16_t>((std::uint64_t{RandSeed} * N) >> 32);
}

// Advances RandSeed by `steps` draws at once, as `steps` calls of RandomFraction would, in
// O(log steps) time. Used where drawn values would be discarded anyway. Inline: a series asks for
// it once per interval, most often for no draws at all.
inline void SkipDraws(std::uint64_t steps) {
  if (steps == 0) return;
  // Composes the affine step with itself by repeated squaring: after processing, the pair
  // (multiplier, increment) maps a state to the state `steps` draws later.
  std::uint32_t mul = 1u, add = 0u;
  std::uint32_t step_mul = kRandomMultiplier, step_add = kRandomIncrement;
  while (steps != 0) {
    if ((steps & 1u) != 0) {
      mul = mul * step_mul;
      add = add * step_mul + step_add;
    }
    step_add = step_add * step_mul + step_add;
    step_mul = step_mul * step_mul;
    steps >>= 1;
  }
  RandSeed = RandSeed * mul + add;
}

}  // namespace support
