// The window module as the program gets it: through the loader, from its place beside the
// executable. Audio goes to SDL's disk driver, so the tone can be measured from its samples.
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
#include "keyboard/keyboard.h"
#include "platform/ports.h"

namespace {

using std::chrono::milliseconds;

// The format the module opens its audio device in.
constexpr double kSampleRate = 48000.0;

// A null backend is reported here with the loader's error text, but EXPECT does not stop the test,
// and ASSERT cannot be used in a function that returns a value. So each caller checks the pointer
// again with ASSERT_NE before using it.
std::unique_ptr<devices::Backend> Load(const backends::TWindowOptions& options) {
  std::string error;
  std::unique_ptr<devices::Backend> backend = backends::LoadWindowBackend(options, error);
  EXPECT_NE(backend, nullptr) << error;
  return backend;
}

// With both display variables gone, neither X11 nor Wayland can be reached. The backend must still
// load, and WaitForKey must return kClosed at once, since no key could ever end the wait.
TEST(WindowModule, WithoutADisplayGivesNoScreenAndNoKey) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  const std::unique_ptr<devices::Backend> backend = Load({.Scale = 1, .Mute = true});
  ASSERT_NE(backend, nullptr);
  EXPECT_EQ(backend->display().OpenScreen(), nullptr);
  backend->Present();
  EXPECT_EQ(backend->WaitForKey(), devices::TKeyResult::kClosed);
}

TEST(WindowModule, MutedHasNoAudio) {
  const std::unique_ptr<devices::Backend> backend = Load({.Scale = 1, .Mute = true});
  ASSERT_NE(backend, nullptr);
  EXPECT_EQ(backend->audio(), nullptr);
}

// The environment is set before a test calls Load, so that SDL finds it when it opens its audio.
// The process id in the file name keeps test processes running side by side from sharing a
// recording.
class WindowAudio : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove(file_); }

  // A missing file reads as no bytes and gives an empty vector, which the tone test reports as no
  // tone recorded. An odd last byte is dropped by the division.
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

// The expected pitch is that of a whole timer divisor: 1193182 / 2000 is 596.59, and 1193182 / 596
// is 2001.98 Hz. The recording is read only after the inner scope has destroyed the backend.
TEST_F(WindowAudio, TheClosingToneSoundsAt2002HzFor300Ms) {
  {
    const std::unique_ptr<devices::Backend> backend = Load({.Scale = 1, .Mute = false});
    ASSERT_NE(backend, nullptr);
    ASSERT_NE(backend->audio(), nullptr);
    platform::SetAudioSink(backend->audio());
    keyboard::Delay(50);  // silence before the tone: nothing is queued for it
    keyboard::Play(2000, 3);
    keyboard::Delay(50);
    // Detached while the backend still lives, because the sink comes from it and must not be
    // reachable through the platform after the scope ends.
    platform::SetAudioSink(nullptr);
  }  // closing the backend lets the tone play out
  const std::vector<std::int16_t> samples = Recorded();
  std::vector<std::size_t> rising;
  std::size_t first = samples.size();
  std::size_t last = 0;
  // Zero samples are silence and are skipped. An edge needs a negative sample just before a
  // positive one, so the step from silence into the tone is not counted.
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

// Replaces the fixture's disk driver with one that does not exist. Unlike the muted case, audio()
// must still give a sink that accepts the calls.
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
