/*
 * Converts a clock reading to hundredths since midnight and back, so that stepping through
 * readings is addition modulo a day.
 */
#include "inference/readings.h"

namespace inference {

std::uint32_t PlaceInDay(support::TTimeOfDay reading) {
  const std::uint32_t minutes = std::uint32_t{reading.Hours} * 60u + reading.Minutes;
  const std::uint32_t seconds = minutes * 60u + reading.Seconds;
  return seconds * 100u + reading.Hundredths;
}

support::TTimeOfDay ReadingAfter(support::TTimeOfDay reading, std::uint64_t k) {
  // Reducing k first keeps the sum from wrapping for a huge k; 23:59:59.99 with k = 1 gives
  // 8640000, hence place 0.
  std::uint32_t place =
      static_cast<std::uint32_t>((PlaceInDay(reading) + k % kReadingsPerDay) % kReadingsPerDay);
  const auto next = [&place](std::uint32_t units) {
    const auto digit = static_cast<std::uint8_t>(place % units);
    place /= units;
    return digit;
  };
  // The calls must run from the smallest unit up, as each divides place; the hours are what
  // remains.
  const std::uint8_t hundredths = next(100u);
  const std::uint8_t seconds = next(60u);
  const std::uint8_t minutes = next(60u);
  return {static_cast<std::uint8_t>(place), minutes, seconds, hundredths};
}

}  // namespace inference
