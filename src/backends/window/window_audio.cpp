#include "backends/window/window_audio.h"

#include <cstddef>

namespace backends::window {

namespace {

constexpr std::int64_t kMicrosecondsPerSecond = 1'000'000;
constexpr Uint16 kDeviceBufferSamples = 1024;
// How long the closing device may take beyond the queued sound itself.
constexpr std::chrono::milliseconds kDrainSlack{500};
// Once the queue is empty the device still holds its last buffers; they take about this long.
constexpr std::chrono::milliseconds kDeviceTail{2 * kDeviceBufferSamples * 1000 /
                                                SquareWave::kSampleRate};

SDL_AudioDeviceID OpenDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
  SDL_AudioSpec wanted{};
  wanted.freq = SquareWave::kSampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = kDeviceBufferSamples;
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 0;
  }
  SDL_PauseAudioDevice(device, 0);
  return device;
}

}  // namespace

void SquareWave::Start(std::uint16_t divisor) {
  if (!sounding_) phase_ = 0.0;
  sounding_ = true;
  const double hz = platform::ToneHz(divisor);
  cycles_per_sample_ = 2.0 * hz > kSampleRate ? 0.0 : hz / kSampleRate;
}

void SquareWave::Advance(std::chrono::microseconds duration, std::vector<std::int16_t>& samples) {
  if (!sounding_ || duration.count() <= 0) return;
  sounding_us_ += duration.count();
  const std::int64_t due = sounding_us_ * kSampleRate / kMicrosecondsPerSecond;
  for (; samples_given_ < due; ++samples_given_) {
    const bool audible = cycles_per_sample_ > 0.0;
    const bool high_half = phase_ < 0.5;
    samples.push_back(!audible ? std::int16_t{0} : high_half ? kAmplitude : -kAmplitude);
    phase_ += cycles_per_sample_;
    if (phase_ >= 1.0) phase_ -= 1.0;
  }
}

SpeakerAudio::SpeakerAudio() {
  device_ = OpenDevice();
}

SpeakerAudio::~SpeakerAudio() {
  if (device_ == 0) return;
  Drain();
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SpeakerAudio::Elapse(std::chrono::microseconds duration) {
  samples_.clear();
  wave_.Advance(duration, samples_);
  if (device_ == 0 || samples_.empty()) return;
  SDL_QueueAudio(device_, samples_.data(),
                 static_cast<Uint32>(samples_.size() * sizeof(std::int16_t)));
}

void SpeakerAudio::Drain() {
  const auto queued_samples = SDL_GetQueuedAudioSize(device_) / sizeof(std::int16_t);
  const auto queued = std::chrono::milliseconds(queued_samples * 1000 / SquareWave::kSampleRate);
  const auto deadline = std::chrono::steady_clock::now() + queued + kDrainSlack;
  constexpr Uint32 kPollMs = 10;
  while (SDL_GetQueuedAudioSize(device_) > 0 && std::chrono::steady_clock::now() < deadline) {
    SDL_Delay(kPollMs);
  }
  SDL_Delay(static_cast<Uint32>(kDeviceTail.count()));
}

}  // namespace backends::window
