// The tone as a WAV file: what the speaker sounds, recorded as the sound card plays it.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "devices/devices.h"
#include "platform/square_wave.h"

namespace files {

// Records what the speaker sounds as 8-bit mono samples of the speaker's one wave model
// (square_wave.h): exactly what the sound card plays.
class WavRecorder final : public devices::AudioSink {
 public:
  static constexpr int kSampleRate = platform::kSpeakerSampleRate;
  void ToneOn(std::uint16_t divisor) override { wave_.Start(divisor); }
  void ToneOff() override { wave_.Stop(); }
  void Elapse(std::chrono::microseconds duration) override {
    wave_.Advance(duration, platform::kUnsigned8, samples_);
  }
  const std::vector<std::uint8_t>& samples() const { return samples_; }
  // The WAV file written to an open stream; a failed write shows in the stream's error flag.
  std::string WriteBody(std::FILE* file) const;

 private:
  platform::SquareWave wave_{kSampleRate};
  std::vector<std::uint8_t> samples_;
};

}  // namespace files
