#include "support/random.h"

#include <ctime>

namespace support {
namespace {

thread_local TClockSource clock_source = nullptr;
thread_local TTimeOfDay fixed_reading{};

TTimeOfDay FixedReading() {
  return fixed_reading;
}

}  // namespace

thread_local constinit std::uint32_t RandSeed = 0;

void SetClockSource(TClockSource source) {
  clock_source = source;
}

void FixClockReading(TTimeOfDay reading) {
  fixed_reading = reading;
  clock_source = FixedReading;
}

TClockReadingScope::TClockReadingScope(TTimeOfDay reading)
    : saved_source_(clock_source), saved_reading_(fixed_reading), saved_seed_(RandSeed) {
  FixClockReading(reading);
}

TClockReadingScope::~TClockReadingScope() {
  clock_source = saved_source_;
  fixed_reading = saved_reading_;
  RandSeed = saved_seed_;
}

TTimeOfDay SystemTimeOfDay() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return TTimeOfDay{static_cast<std::uint8_t>(local.tm_hour),
                    static_cast<std::uint8_t>(local.tm_min),
                    static_cast<std::uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec),
                    static_cast<std::uint8_t>(now.tv_nsec / 10'000'000)};
}

void SeedFromClock() {
  const TTimeOfDay t = clock_source != nullptr ? clock_source() : SystemTimeOfDay();
  const std::uint32_t high = std::uint32_t{t.Seconds} * 256u + t.Hundredths;
  const std::uint32_t low = std::uint32_t{t.Hours} * 256u + t.Minutes;
  RandSeed = (high << 16) + low;
}

}  // namespace support
