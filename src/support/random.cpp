/*
 * Seeds and steps the linear congruential state. Seeding overwrites the whole state, so equal
 * clock readings lead to equal draws, and each later draw continues from the state the last one
 * left.
 */
#include "support/random.h"

#include <ctime>

namespace support {
namespace {

TClockSource clock_source = nullptr;

}  // namespace

std::uint32_t RandSeed = 0;

void SetClockSource(TClockSource source) {
  clock_source = source;
}

TClockSource ClockSource() {
  return clock_source;
}

TTimeOfDay SystemTimeOfDay() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  // A leap second, reported as 60, is clamped to 59 to keep Seconds in range.
  return TTimeOfDay{static_cast<std::uint8_t>(local.tm_hour),
                    static_cast<std::uint8_t>(local.tm_min),
                    static_cast<std::uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec),
                    static_cast<std::uint8_t>(now.tv_nsec / 10'000'000)};
}

void SeedFromClock() {
  const TTimeOfDay t = clock_source != nullptr ? clock_source() : SystemTimeOfDay();
  // At 13:45:30.25, high is 30 * 256 + 25 = 7705 and low is 13 * 256 + 45 = 3373.
  const std::uint32_t high = std::uint32_t{t.Seconds} * 256u + t.Hundredths;
  const std::uint32_t low = std::uint32_t{t.Hours} * 256u + t.Minutes;
  RandSeed = (high << 16) + low;
}

std::uint16_t RandomBelow(std::uint16_t N) {
  AdvanceRandSeed();
  return static_cast<std::uint16_t>((std::uint64_t{RandSeed} * N) >> 32);
}

void SkipDraws(std::uint64_t steps) {
  // Composes the affine step with itself by repeated squaring: after processing, the pair
  // (multiplier, increment) maps a state to the state `steps` draws later.
  std::uint32_t mul = 1u, add = 0u;
  std::uint32_t step_mul = kRandomMultiplier, step_add = kRandomIncrement;
  while (steps != 0) {
    if ((steps & 1u) != 0) {
      mul = mul * step_mul;
      add = add * step_mul + step_add;
    }
    // The increment comes first, as it needs the multiplier before squaring; 5 steps apply the
    // one-step and four-step maps.
    step_add = step_add * step_mul + step_add;
    step_mul = step_mul * step_mul;
    steps >>= 1;
  }
  RandSeed = RandSeed * mul + add;
}

}  // namespace support
