#include "backends/window/window_audio.h"

#include <dlfcn.h>

#include <cstddef>

namespace backends::window {

namespace {

constexpr Uint16 kDeviceBufferSamples = 1024;
// The device starts only once this much is queued, so that sound handed over in short steps never
// leaves it without samples between two steps: a gap there would be silence that is not in the
// recording.
constexpr std::size_t kStartLeadBytes = 2 * kDeviceBufferSamples * sizeof(std::int16_t);
// How long the closing device may take beyond the queued sound itself.
constexpr std::chrono::milliseconds kDrainSlack{500};
// Once the queue is empty the device still holds its last buffers; they take about this long.
constexpr std::chrono::milliseconds kDeviceTail{2 * kDeviceBufferSamples * 1000 /
                                                SpeakerAudio::kSampleRate};

// The sound library's error reports, which it writes to standard error by default.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// A machine without a sound card makes the ALSA library report each failed probe on standard
// error. Its reports go to a silent handler instead; the library is loaded here for that, and the
// audio system then uses the same, already loaded copy.
void SilenceAlsa() {
  using TErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
  using TSetHandler = int (*)(TErrorHandler);
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (alsa == nullptr) return;
  const auto set_handler = reinterpret_cast<TSetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (set_handler != nullptr) set_handler(IgnoreAlsaError);
}

SDL_AudioDeviceID OpenDevice() {
  SilenceAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
  SDL_AudioSpec wanted{};
  wanted.freq = SpeakerAudio::kSampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = kDeviceBufferSamples;
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 0;
  }
  return device;
}

}  // namespace

SpeakerAudio::~SpeakerAudio() {
  if (device_ == 0) return;
  Drain();
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SpeakerAudio::ToneOn(std::uint16_t divisor) {
  if (!opened_) device_ = OpenDevice();
  opened_ = true;
  wave_.Start(divisor);
}

// Time before the first tone has nothing to play; from the tone on, silence is queued too, so
// the device plays every sample of the recording in its place.
void SpeakerAudio::Elapse(std::chrono::microseconds duration) {
  samples_.clear();
  wave_.Advance(duration, platform::kSigned16, samples_);
  if (device_ == 0 || samples_.empty()) return;
  SDL_QueueAudio(device_, samples_.data(),
                 static_cast<Uint32>(samples_.size() * sizeof(std::int16_t)));
  if (SDL_GetQueuedAudioSize(device_) >= kStartLeadBytes) Play();
}

void SpeakerAudio::Play() {
  if (playing_) return;
  SDL_PauseAudioDevice(device_, 0);
  playing_ = true;
}

void SpeakerAudio::Drain() {
  Play();
  const auto queued_samples = SDL_GetQueuedAudioSize(device_) / sizeof(std::int16_t);
  const auto queued = std::chrono::milliseconds(queued_samples * 1000 / kSampleRate);
  const auto deadline = std::chrono::steady_clock::now() + queued + kDrainSlack;
  constexpr Uint32 kPollMs = 10;
  while (SDL_GetQueuedAudioSize(device_) > 0 && std::chrono::steady_clock::now() < deadline) {
    SDL_Delay(kPollMs);
  }
  SDL_Delay(static_cast<Uint32>(kDeviceTail.count()));
}

}  // namespace backends::window
