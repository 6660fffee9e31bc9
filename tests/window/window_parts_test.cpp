// The window backend's pieces that need no window system: the scale, the palette conversion, the
// square wave and the meaning of a key.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "backends/window/window_audio.h"
#include "backends/window/window_backend.h"
#include "backends/window/window_screen.h"
#include "graph/surface.h"

namespace {

using backends::window::ChooseScale;
using backends::window::MeaningOf;
using backends::window::SquareWave;
using backends::window::TKeyMeaning;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// A request of 0 leaves the choice to the desktop size, and both directions must fit the 640 by
// 480 screen: 1920 / 640 is 3 but 1439 / 480 is only 2, so the scale is 2. The result never drops
// below 1, even for a desktop of 0 by 0. A nonzero request is taken as it is, whether it fits or
// not.
TEST(WindowScale, LargestScaleUpToThreeThatFitsOrTheOneAsked) {
  struct Case {
    const char* name;
    int requested, width, height, scale;
  };
  const Case cases[] = {
      {"roomy desktop", 0, 3840, 2160, 3},
      {"exactly three times", 0, 1920, 1440, 3},
      {"one pixel short of three", 0, 1920, 1439, 2},
      {"full HD", 0, 1920, 1080, 2},
      {"width decides", 0, 1279, 2000, 1},
      {"exactly the screen", 0, 640, 480, 1},
      {"smaller than the screen", 0, 320, 200, 1},
      {"desktop unknown", 0, 0, 0, 1},
      {"asked for one", 1, 3840, 2160, 1},
      {"asked for more than fits", 4, 640, 480, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChooseScale(c.requested, c.width, c.height), c.scale);
  }
}

// Sixteen neighbouring pixels in row 7 carry one colour number each, and the last pixel of the
// surface is set too, so a wrong row length or a conversion that stops early shows up. Pixels are
// stored row by row, which puts column 3 of row 7 at 7 * 640 + 3 = 4483.
TEST(WindowScreen, EveryColourNumberBecomesItsPaletteColour) {
  graph::Surface surface;
  for (int colour = 0; colour < 16; ++colour)
    surface.Set(colour, 7, static_cast<std::uint8_t>(colour));
  surface.Set(639, 479, 14);
  std::vector<std::uint32_t> argb(surface.Pixels().size());
  backends::window::ToArgb(surface, argb);
  for (int colour = 0; colour < 16; ++colour) {
    SCOPED_TRACE(testing::Message() << "colour " << colour);
    const graph::TRgb rgb = graph::kPalette[static_cast<std::size_t>(colour)];
    const std::uint32_t expected =
        0xFF000000u | std::uint32_t{rgb.r} << 16 | std::uint32_t{rgb.g} << 8 | rgb.b;
    EXPECT_EQ(argb[7 * 640 + static_cast<std::size_t>(colour)], expected);
  }
  EXPECT_EQ(argb.back(), 0xFFFFFF55u);  // yellow, in the last pixel
  // This pixel was never set: a new surface starts as opaque black.
  EXPECT_EQ(argb.front(), 0xFF000000u);
}

// Rising edges (low to high) of a square wave, as sample positions.
std::vector<std::size_t> RisingEdges(const std::vector<std::int16_t>& samples) {
  std::vector<std::size_t> edges;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    if (samples[i - 1] < 0 && samples[i] > 0) edges.push_back(i);
  }
  return edges;
}

// The first and last of n edges are n - 1 whole cycles apart, so the partial cycles at both ends
// do not count. Fewer than two edges give 0, which also avoids dividing by zero.
double MeasuredHz(const std::vector<std::int16_t>& samples) {
  const std::vector<std::size_t> edges = RisingEdges(samples);
  if (edges.size() < 2) return 0.0;
  return static_cast<double>(edges.size() - 1) * SquareWave::kSampleRate /
         static_cast<double>(edges.back() - edges.front());
}

TEST(SquareWave, SoundsTheTimerPitchForExactlyTheTimeElapsed) {
  SquareWave wave;
  std::vector<std::int16_t> samples;
  wave.Start(596);
  wave.Advance(milliseconds(300), samples);
  // 48,000 samples a second for 0.3 seconds.
  ASSERT_EQ(samples.size(), 14'400u);
  EXPECT_NEAR(MeasuredHz(samples), 1193182.0 / 596, 0.5);
  EXPECT_EQ(samples.front(), SquareWave::kAmplitude);
  for (const std::int16_t s : samples)
    ASSERT_TRUE(s == SquareWave::kAmplitude || s == -SquareWave::kAmplitude);
}

// Seven microseconds are 0.336 of a sample, so the wave must carry the remainder from one call to
// the next; rounding down each time would give no samples at all. The loop makes 42,857 calls
// covering 299,999 microseconds, and the last call adds the 1 left over.
TEST(SquareWave, ShortWaitsAddUpWithoutLosingFractionsOfASample) {
  SquareWave whole;
  SquareWave pieces;
  std::vector<std::int16_t> at_once;
  std::vector<std::int16_t> piecewise;
  whole.Start(596);
  pieces.Start(596);
  whole.Advance(milliseconds(300), at_once);
  for (int i = 0; i < 300'000 / 7; ++i) pieces.Advance(microseconds(7), piecewise);
  pieces.Advance(microseconds(300'000 % 7), piecewise);
  EXPECT_EQ(piecewise, at_once);
}

// A stopped wave adds no samples at all, rather than zeros. The first run ends after 12 samples of
// a cycle of about 23.98, just past the middle, so a wave that kept its position over Stop would
// resume low. The high first sample therefore proves the restart.
TEST(SquareWave, SilentWhileStoppedAndRestartsAtTheTopOfTheWave) {
  SquareWave wave;
  std::vector<std::int16_t> samples;
  wave.Advance(milliseconds(10), samples);
  EXPECT_TRUE(samples.empty()) << "never started";
  wave.Start(596);
  wave.Advance(microseconds(250), samples);  // 12 samples, half a cycle
  wave.Stop();
  wave.Advance(milliseconds(10), samples);
  EXPECT_EQ(samples.size(), 12u) << "nothing while stopped";
  wave.Start(596);
  samples.clear();
  wave.Advance(microseconds(125), samples);
  ASSERT_EQ(samples.size(), 6u);
  EXPECT_EQ(samples.front(), SquareWave::kAmplitude);
}

// Start on a wave that is already sounding changes the pitch but keeps the position in the cycle,
// unlike Start after Stop. The first 24 samples end at the middle of the cycle, and the next 6
// cover about a quarter of a cycle at the new pitch, so the last one is low. A restart would leave
// it high.
TEST(SquareWave, PitchChangeKeepsTheWaveGoing) {
  SquareWave wave;
  std::vector<std::int16_t> samples;
  wave.Start(1193);                          // about 1,000 Hz: 48 samples a cycle
  wave.Advance(microseconds(500), samples);  // the high half
  wave.Start(596);
  wave.Advance(microseconds(125), samples);
  ASSERT_EQ(samples.size(), 30u);
  EXPECT_EQ(samples.back(), -SquareWave::kAmplitude) << "went on into the low half";
}

// A pitch too high to sound still fills its time with zero samples, so later sounds keep their
// place. Divisor 49 gives about 24,351 Hz, above half the sample rate of 48,000, and 50 gives
// 23,863.64 Hz, just below it. Divisor 0 counts as 65,536: 1193182 / 65536 is 18.21 Hz. Two
// seconds hold about 36 cycles of that, enough to measure within one percent.
TEST(SquareWave, PitchesNoListenerHearsAreSilentAndTheLowestSounds) {
  struct Case {
    std::uint16_t divisor;
    double hz;  // 0: silent
  };
  const Case cases[] = {{18, 0.0}, {49, 0.0}, {50, 23863.64}, {62789, 19.0}, {0, 18.21}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "divisor " << c.divisor);
    SquareWave wave;
    std::vector<std::int16_t> samples;
    wave.Start(c.divisor);
    wave.Advance(milliseconds(2000), samples);
    ASSERT_EQ(samples.size(), 96'000u) << "the time passes either way";
    if (c.hz == 0.0) {
      EXPECT_EQ(std::count(samples.begin(), samples.end(), 0), 96'000);
    } else {
      EXPECT_NEAR(MeasuredHz(samples), c.hz, c.hz * 0.01);
    }
  }
}

// Builds the event by hand, so no window or SDL start-up is needed. Fields not set here are zero,
// and a nonzero repeat marks a key-down produced by holding the key.
SDL_KeyboardEvent Key(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = KMOD_NONE,
                      Uint8 repeat = 0) {
  SDL_KeyboardEvent key{};
  key.type = SDL_KEYDOWN;
  key.state = SDL_PRESSED;
  key.repeat = repeat;
  key.keysym.sym = sym;
  key.keysym.scancode = scancode;
  key.keysym.mod = mod;
  return key;
}

// The Cyrillic case has a different key symbol on the same physical key, so a test for SDLK_c
// alone would miss it. Ctrl sends its own key-down before the c, and if that counted as a key, a
// wait would end before the interrupt could arrive.
TEST(WindowKeys, CtrlCInterruptsModifiersAloneAndRepeatsAreNoKey) {
  struct Case {
    const char* name;
    SDL_KeyboardEvent key;
    TKeyMeaning meaning;
  };
  const Case cases[] = {
      {"space", Key(SDLK_SPACE, SDL_SCANCODE_SPACE), TKeyMeaning::kKey},
      {"c", Key(SDLK_c, SDL_SCANCODE_C), TKeyMeaning::kKey},
      {"shift c", Key(SDLK_c, SDL_SCANCODE_C, KMOD_LSHIFT), TKeyMeaning::kKey},
      {"ctrl x", Key(SDLK_x, SDL_SCANCODE_X, KMOD_LCTRL), TKeyMeaning::kKey},
      {"escape", Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), TKeyMeaning::kKey},
      {"left ctrl c", Key(SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL), TKeyMeaning::kInterrupt},
      {"right ctrl c", Key(SDLK_c, SDL_SCANCODE_C, KMOD_RCTRL), TKeyMeaning::kInterrupt},
      {"ctrl c, Cyrillic layout", Key(0x0441, SDL_SCANCODE_C, KMOD_LCTRL), TKeyMeaning::kInterrupt},
      {"ctrl alone, before its c", Key(SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL),
       TKeyMeaning::kNone},
      {"shift alone", Key(SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, KMOD_RSHIFT), TKeyMeaning::kNone},
      {"alt alone", Key(SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT), TKeyMeaning::kNone},
      {"caps lock", Key(SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK), TKeyMeaning::kNone},
      {"a key held since before", Key(SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_NONE, 1),
       TKeyMeaning::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MeaningOf(c.key), c.meaning);
  }
}

}  // namespace
