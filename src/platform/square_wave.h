// The speaker's sound as samples: one model for every place the speaker is heard or recorded, so
// that a recording holds exactly what sounds. While the speaker sounds, a square wave of the
// timer's pitch, high half first; while it is off, silence. A pitch above half the sample rate,
// which the speaker can make but no listener hears, comes out as silence instead of as the
// aliased tone that sampling it would give.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

namespace platform {

// The rate of every sampled form of the speaker: the sound card's and the WAV file's.
inline constexpr int kSpeakerSampleRate = 44100;

// The value one sample takes for each thing the speaker does.
template <typename Sample>
struct TSampleFormat {
  Sample Silence;
  Sample High;  // the first half of every cycle
  Sample Low;
};

// 8-bit unsigned, silence at the midpoint (a WAV file's): the wave swings a quarter of full
// scale around it.
inline constexpr TSampleFormat<std::uint8_t> kUnsigned8{0x80, 0xC0, 0x40};
// 16-bit signed (the sound card's): well below full scale, a beep, not a blast.
inline constexpr TSampleFormat<std::int16_t> kSigned16{0, 6000, -6000};

class SquareWave {
 public:
  explicit SquareWave(int sample_rate) : sample_rate_(sample_rate) {}

  // Starts the tone from the top of the wave, or changes its pitch without a break in it.
  void Start(std::uint16_t divisor);
  void Stop() { sounding_ = false; }

  // Appends the samples due after `duration` more time. Samples fall at whole multiples of the
  // sample period from the first call on, and the total time is kept rather than a count per
  // call, so many short waits give exactly the samples of one long one.
  template <typename Sample>
  void Advance(std::chrono::microseconds duration, const TSampleFormat<Sample>& format,
               std::vector<Sample>& samples) {
    for (std::int64_t due = Due(duration); due > 0; --due) {
      switch (Next()) {
        case TLevel::kSilence:
          samples.push_back(format.Silence);
          break;
        case TLevel::kHigh:
          samples.push_back(format.High);
          break;
        case TLevel::kLow:
          samples.push_back(format.Low);
          break;
      }
    }
  }

 private:
  enum class TLevel { kSilence, kHigh, kLow };

  // Counts `duration` in; returns how many more samples are due.
  std::int64_t Due(std::chrono::microseconds duration);
  // The next sample's level; moves the wave on by one sample.
  TLevel Next();

  int sample_rate_;
  bool sounding_ = false;
  double cycles_per_sample_ = 0.0;  // 0: a pitch no listener hears
  double phase_ = 0.0;              // position in the current cycle, 0 to 1
  std::int64_t elapsed_us_ = 0;
  std::int64_t samples_given_ = 0;
};

}  // namespace platform
