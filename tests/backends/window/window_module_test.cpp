// The window module as the program gets it: through the loader, from its place beside the
// executable. Audio goes to SDL's disk driver, so the tone can be measured from its samples. The
// loader looks for a window system before it loads the module; a display name on another host
// passes that look without any connection, so the module loads here without a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "backends/window/window_loader.h"
#include "files/wav.h"
#include "keyboard/keyboard.h"
#include "platform/ports.h"
#include "platform/square_wave.h"

namespace {

using std::chrono::milliseconds;

// The format the module opens its audio device in.
constexpr double kSampleRate = 44100.0;

// Passes the loader's look for a window system, as only connecting to it could tell; connecting
// is refused at once.
constexpr char kUnreachableDisplay[] = "localhost:999";

std::unique_ptr<devices::Backend> Load(const backends::TWindowOptions& options) {
  std::string error;
  std::unique_ptr<devices::Backend> backend =
      backends::LoadWindowBackend(options, MEASDEMO_WINDOW_MODULE, error);
  EXPECT_NE(backend, nullptr) << error;
  return backend;
}

class WindowModule : public testing::Test {
 protected:
  void SetUp() override {
    setenv("DISPLAY", kUnreachableDisplay, 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
  }
};

TEST_F(WindowModule, WithoutAnyWindowSystemTheModuleIsNotEvenLoaded) {
  unsetenv("DISPLAY");
  std::string error;
  EXPECT_EQ(backends::LoadWindowBackend({.Scale = 1, .Mute = true}, MEASDEMO_WINDOW_MODULE, error),
            nullptr);
  EXPECT_EQ(error, "");
}

TEST_F(WindowModule, ADisplayThatCannotBeOpenedGivesNoScreenAndNoKey) {
  const std::unique_ptr<devices::Backend> backend = Load({.Scale = 1, .Mute = true});
  ASSERT_NE(backend, nullptr);
  EXPECT_EQ(backend->display().OpenScreen(), nullptr);
  backend->Present();
  EXPECT_EQ(backend->WaitForKey(), devices::TKeyResult::kClosed);
}

TEST_F(WindowModule, MutedHasNoAudio) {
  const std::unique_ptr<devices::Backend> backend = Load({.Scale = 1, .Mute = true});
  ASSERT_NE(backend, nullptr);
  EXPECT_EQ(backend->audio(), nullptr);
}

class WindowAudio : public WindowModule {
 protected:
  void SetUp() override {
    WindowModule::SetUp();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove(file_); }

  std::vector<std::int16_t> Recorded() const {
    std::ifstream in(file_, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::int16_t> samples(bytes.size() / sizeof(std::int16_t));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(std::int16_t));
    return samples;
  }

  const std::filesystem::path file_ =
      std::filesystem::temp_directory_path() /
      ("measdemo-window-audio-" + std::to_string(getpid()) + ".raw");
};

TEST_F(WindowAudio, TheClosingToneSoundsAt2002HzFor300Ms) {
  {
    const std::unique_ptr<devices::Backend> backend = Load({.Scale = 1, .Mute = false});
    ASSERT_NE(backend, nullptr);
    ASSERT_NE(backend->audio(), nullptr);
    platform::SetAudioSink(backend->audio());
    keyboard::Delay(50);  // silence before the tone: nothing is queued for it
    keyboard::Play(2000, 3);
    keyboard::Delay(50);
    platform::SetAudioSink(nullptr);
  }  // closing the backend lets the tone play out
  const std::vector<std::int16_t> samples = Recorded();
  std::vector<std::size_t> rising;
  std::size_t first = samples.size();
  std::size_t last = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] == 0) continue;
    first = std::min(first, i);
    last = i;
    if (i > 0 && samples[i - 1] < 0 && samples[i] > 0) rising.push_back(i);
  }
  ASSERT_LT(first, samples.size()) << "no tone recorded in " << file_;
  ASSERT_GE(rising.size(), 2u);
  const double duration_ms = static_cast<double>(last - first + 1) * 1000.0 / kSampleRate;
  const double hz = static_cast<double>(rising.size() - 1) * kSampleRate /
                    static_cast<double>(rising.back() - rising.front());
  EXPECT_NEAR(duration_ms, 300.0, 10.0);
  EXPECT_NEAR(hz, 2002.0, 2.0);
  for (std::size_t i = first; i <= last; ++i) {
    ASSERT_NE(samples[i], 0) << "a gap in the tone at sample " << i;
  }
}

// What the sound card plays is what the WAV file records, sample for sample, at every pitch:
// above half the sample rate both are silent.
TEST_F(WindowAudio, TheSoundCardPlaysExactlyTheRecording) {
  files::WavRecorder recording;
  {
    const std::unique_ptr<devices::Backend> backend = Load({.Scale = 1, .Mute = false});
    ASSERT_NE(backend, nullptr);
    devices::AudioSink* card = backend->audio();
    ASSERT_NE(card, nullptr);
    const auto both = [&](auto event) {
      event(*card);
      event(recording);
    };
    const std::uint16_t pitches[] = {596, 18, 1193, 54, 55, 3000, 0};
    for (const std::uint16_t divisor : pitches) {
      both([divisor](devices::AudioSink& sink) { sink.ToneOn(divisor); });
      both([](devices::AudioSink& sink) { sink.Elapse(std::chrono::microseconds(20'123)); });
    }
    both([](devices::AudioSink& sink) { sink.ToneOff(); });
    both([](devices::AudioSink& sink) { sink.Elapse(milliseconds(10)); });
    both([](devices::AudioSink& sink) { sink.ToneOn(596); });
    both([](devices::AudioSink& sink) { sink.Elapse(milliseconds(5)); });
  }  // closing the backend lets the queue play out
  const std::vector<std::int16_t> played = Recorded();
  const auto start = std::ranges::find_if(played, [](std::int16_t s) { return s != 0; });
  ASSERT_NE(start, played.end()) << "nothing played";
  const std::vector<std::uint8_t>& recorded = recording.samples();
  ASSERT_GE(played.end() - start, static_cast<std::ptrdiff_t>(recorded.size()));
  const auto as_recorded = [](std::int16_t s) {
    return s > 0   ? platform::kUnsigned8.High
           : s < 0 ? platform::kUnsigned8.Low
                   : platform::kUnsigned8.Silence;
  };
  for (std::size_t i = 0; i < recorded.size(); ++i) {
    ASSERT_EQ(as_recorded(start[static_cast<std::ptrdiff_t>(i)]), recorded[i]) << "sample " << i;
  }
}

TEST_F(WindowAudio, NoAudioDeviceStillTakesTheTone) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  const std::unique_ptr<devices::Backend> backend = Load({.Scale = 1, .Mute = false});
  ASSERT_NE(backend, nullptr);
  devices::AudioSink* audio = backend->audio();
  ASSERT_NE(audio, nullptr);
  audio->ToneOn(596);
  audio->Elapse(milliseconds(300));
  audio->ToneOff();
  EXPECT_FALSE(std::filesystem::exists(file_));
}

}  // namespace
