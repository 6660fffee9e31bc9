// The speaker through the sound card: the speaker's wave model (platform/square_wave.h) in 16-bit
// samples, queued for exactly the time that the wait service reports, so that its length does not
// depend on how the program is scheduled.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "devices/devices.h"
#include "platform/square_wave.h"

namespace backends::window {

// Plays the speaker on the default audio device. The device is opened when the speaker first
// sounds, so a run that never gets as far as the tone never touches the audio system. Without a
// device it stays silent and says nothing; the program's wait still takes its time.
class SpeakerAudio final : public devices::AudioSink {
 public:
  static constexpr int kSampleRate = platform::kSpeakerSampleRate;

  SpeakerAudio() = default;
  // Lets the queued tone play to its end before the device closes.
  ~SpeakerAudio() override;
  SpeakerAudio(const SpeakerAudio&) = delete;
  SpeakerAudio& operator=(const SpeakerAudio&) = delete;

  void ToneOn(std::uint16_t divisor) override;
  void ToneOff() override { wave_.Stop(); }
  void Elapse(std::chrono::microseconds duration) override;

 private:
  void Drain();
  // Starts the device once; until then it holds what is queued.
  void Play();

  bool opened_ = false;  // the device was asked for, whether or not one came
  SDL_AudioDeviceID device_ = 0;
  bool playing_ = false;  // the device was started: it holds a lead of sound, or is draining
  platform::SquareWave wave_{kSampleRate};
  std::vector<std::int16_t> samples_;
};

}  // namespace backends::window
