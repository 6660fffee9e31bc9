// The speaker through the sound card: a square wave at the timer's pitch, queued sample by
// sample for exactly the time that the wait service reports, so that its length does not depend
// on how the program is scheduled.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/ports.h"

namespace backends::window {

// Signed 16-bit mono samples of the speaker's square wave.
class SquareWave {
 public:
  static constexpr int kSampleRate = 48000;
  static constexpr std::int16_t kAmplitude = 6000;  // well below full scale: a beep, not a blast

  // Starts the tone, or changes its pitch without a break in the wave.
  void Start(std::uint16_t divisor);
  void Stop() { sounding_ = false; }
  // Appends the samples for `duration` more of what the speaker does: the wave while it sounds,
  // nothing while it is silent. Time is counted in whole microseconds, so no fraction of a
  // sample is lost between calls. A pitch above half the sample rate, which the speaker can
  // produce but no listener hears, comes out as silence instead of an aliased tone.
  void Advance(std::chrono::microseconds duration, std::vector<std::int16_t>& samples);

 private:
  bool sounding_ = false;
  double cycles_per_sample_ = 0.0;
  double phase_ = 0.0;  // fraction of a cycle, high half first
  std::int64_t sounding_us_ = 0;
  std::int64_t samples_given_ = 0;
};

// Plays the speaker on the default audio device. Without a device it stays silent; the program's
// wait still takes its time.
class SpeakerAudio final : public devices::AudioSink {
 public:
  SpeakerAudio();
  // Lets the queued tone play to its end before the device closes.
  ~SpeakerAudio() override;
  SpeakerAudio(const SpeakerAudio&) = delete;
  SpeakerAudio& operator=(const SpeakerAudio&) = delete;

  void ToneOn(std::uint16_t divisor) override { wave_.Start(divisor); }
  void ToneOff() override { wave_.Stop(); }
  void Elapse(std::chrono::microseconds duration) override;

 private:
  void Drain();

  SDL_AudioDeviceID device_ = 0;
  SquareWave wave_;
  std::vector<std::int16_t> samples_;
};

}  // namespace backends::window
