/*
 * Checks the speaker tone and the delay through the port accesses, the waits requested and the
 * recorded sound. The fixture swaps the sleeper for one that notes each duration, so the tests run
 * without really waiting. Port accesses go to the recorder, and the last test also attaches an
 * audio sink to measure the wave itself.
 */
#include "keyboard/keyboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "files/wav.h"
#include "helpers/port_recorder.h"
#include "platform/ports.h"

namespace {

std::vector<std::chrono::microseconds> waits;

void RecordWait(std::chrono::microseconds duration) {
  waits.push_back(duration);
}

constexpr std::uint8_t kPort61AtStart = 0x4C;  // other bits set, gate and data clear

class Tone : public testing::Test {
 protected:
  void SetUp() override {
    platform::ResetSpeaker(kPort61AtStart);
    PortRecorder::Start();
    bios::SetSleeper(RecordWait);
    waits.clear();
  }
  // The sink is detached before the speaker is reset, because the recorder it points to is a local
  // of the test body and is already destroyed here.
  void TearDown() override {
    PortRecorder::Stop();
    bios::SetSleeper(nullptr);
    platform::SetAudioSink(nullptr);
    platform::ResetSpeaker();
  }
};

TEST_F(Tone, PlayProgramsTheTimerSoundsWaitsAndSwitchesOff) {
  keyboard::Play(2000, 3);
  // The divisor 596 is 0x0254, sent low byte first as 0x54, then 0x02. Port 0x61 is read before
  // each change so that only its two low bits move: 0x4C to 0x4F and back.
  const std::vector<TPortAccess> expected = {
      {0x43, 0xB6, true}, {0x42, 0x54, true},  {0x42, 0x02, true}, {0x61, 0x4C, false},
      {0x61, 0x4F, true}, {0x61, 0x4F, false}, {0x61, 0x4C, true},
  };
  EXPECT_EQ(PortRecorder::Accesses(), expected);
  EXPECT_EQ(waits, std::vector<std::chrono::microseconds>{std::chrono::microseconds(300000)});
  EXPECT_EQ(platform::Speaker().Divisor, 596);
  EXPECT_FALSE(platform::Speaker().Sounding);
}

TEST_F(Tone, SoundClampsLowPitchesAndLeavesTheToneOn) {
  struct TCase {
    std::uint16_t hz, divisor;
  };
  // The divisor has to fit 16 bits: 1193000 / 19 is 62789, but 1193000 / 18 is 66277 and would not
  // fit, so lower pitches share the divisor of 19.
  for (const TCase c :
       {TCase{0, 62789}, TCase{18, 62789}, TCase{19, 62789}, TCase{2000, 596}, TCase{65535, 18}}) {
    SCOPED_TRACE(c.hz);
    platform::ResetSpeaker(kPort61AtStart);
    keyboard::Sound(c.hz);
    EXPECT_EQ(platform::Speaker().Divisor, c.divisor);
    EXPECT_TRUE(platform::Speaker().Sounding);
    EXPECT_EQ(platform::Speaker().Port61, 0x4F);
  }
  EXPECT_TRUE(waits.empty());
}

TEST_F(Tone, PlayUsesTheLowByteOfTheLength) {
  struct TCase {
    std::uint16_t len;
    long long us;
  };
  // The length counts tenths of a second modulo 256: 300 leaves 44, hence 4.4 seconds, and 256
  // leaves 0, which still makes one wait of zero length.
  for (const TCase c : {TCase{0, 0}, TCase{255, 25500000}, TCase{256, 0}, TCase{300, 4400000}}) {
    SCOPED_TRACE(c.len);
    waits.clear();
    keyboard::Play(440, c.len);
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(waits[0].count(), c.us);
    EXPECT_FALSE(platform::Speaker().Sounding);
    EXPECT_EQ(platform::Speaker().Port61, kPort61AtStart);
  }
}

TEST_F(Tone, DelayWaitsTheProductOfMillisecondsAndAThousand) {
  // 65 and 66 lie on either side of the 16-bit limit: 66 * 1000 is 66000, more than 65535, so a
  // product kept in 16 bits would wrap.
  for (const std::uint16_t ms : std::vector<std::uint16_t>{0, 1, 65, 66, 65535}) {
    SCOPED_TRACE(ms);
    waits.clear();
    keyboard::Delay(ms);
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(waits[0].count(), ms * 1000LL);
  }
  EXPECT_TRUE(PortRecorder::Accesses().empty());
}

// Rising edges of the recorded square wave, as sample positions.
std::vector<std::size_t> RisingEdges(const std::vector<std::uint8_t>& samples) {
  std::vector<std::size_t> edges;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    // Silence sits at 0x80 exactly, so the step from silence into the tone is not counted as an
    // edge.
    if (samples[i - 1] < 0x80 && samples[i] > 0x80) edges.push_back(i);
  }
  return edges;
}

TEST_F(Tone, TheClosingSignalRecordsAs2002HzFor300Ms) {
  files::WavRecorder recorder;
  platform::SetAudioSink(&recorder);
  keyboard::Play(2000, 3);
  recorder.Elapse(std::chrono::microseconds(100000));  // silence after the tone

  const std::vector<std::uint8_t>& samples = recorder.samples();
  ASSERT_EQ(samples.size(), 17640u);  // 400 ms
  const auto sounding = static_cast<std::size_t>(
      std::count_if(samples.begin(), samples.end(), [](std::uint8_t s) { return s != 0x80; }));
  EXPECT_EQ(sounding, 13230u);  // 300 ms
  const std::vector<std::size_t> edges = RisingEdges(samples);
  ASSERT_GT(edges.size(), 2u);
  const double seconds =
      static_cast<double>(edges.back() - edges.front()) / files::WavRecorder::kSampleRate;
  // n edges enclose n - 1 whole periods. The timer's 1193182 Hz over the whole divisor 596 gives
  // 2002 Hz, not the 2000 asked for.
  EXPECT_NEAR(static_cast<double>(edges.size() - 1) / seconds, 2002.0, 2.0);
}

}  // namespace
