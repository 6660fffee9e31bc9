/*
 * Turns elapsed time into a number of samples and a running phase into their levels. Advance asks
 * Due once how many are owed, then calls Next for each.
 */
#include "platform/square_wave.h"

#include <cmath>

#include "platform/ports.h"

namespace platform {

namespace {

constexpr std::int64_t kMicrosecondsPerSecond = 1'000'000;

}  // namespace

void SquareWave::Start(std::uint16_t divisor) {
  if (!sounding_) phase_ = 0.0;
  sounding_ = true;
  const double hz = ToneHz(divisor);
  // Divisor 54 gives about 22096 Hz, above half of 44100, so it is stored as 0; 55 gives about
  // 21694 Hz and sounds.
  cycles_per_sample_ = 2.0 * hz > sample_rate_ ? 0.0 : hz / sample_rate_;
}

std::int64_t SquareWave::Due(std::chrono::microseconds duration) {
  if (duration.count() > 0) elapsed_us_ += duration.count();
  // Rounding the running total down carries the fraction over: at 44100 Hz, nine waits of 1000 us
  // give 44 samples each and the tenth gives 45, making 441.
  const std::int64_t due = elapsed_us_ * sample_rate_ / kMicrosecondsPerSecond;
  const std::int64_t count = due - samples_given_;
  samples_given_ = due;
  return count;
}

SquareWave::TLevel SquareWave::Next() {
  if (!sounding_ || cycles_per_sample_ == 0.0) return TLevel::kSilence;
  const TLevel level = phase_ < 0.5 ? TLevel::kHigh : TLevel::kLow;
  phase_ += cycles_per_sample_;
  phase_ -= std::floor(phase_);
  return level;
}

}  // namespace platform
