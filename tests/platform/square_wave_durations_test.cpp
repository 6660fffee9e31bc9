// The wave over waits that are not whole samples: a sample is given once its whole period has
// passed, counted from the first wait on, so a wait of 15 us at 44.1 kHz (0.66 of a sample)
// gives none yet, and a tone of 5 ms (220.5 samples) gives 220 when it starts on a sample and
// 221 when it starts 15 us into one.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "files/wav.h"
#include "platform/square_wave.h"

namespace {

using platform::kSigned16;
using platform::SquareWave;
using std::chrono::microseconds;

constexpr std::uint16_t kDivisor = 596;  // the closing tone's 2,002 Hz

// Silence, then the tone, then silence again, each wait given in steps of `step_us` (the last
// step shorter if the wait is not a multiple of it); the samples each part must give.
struct TRow {
  int rate;
  std::int64_t before_us, tone_us, after_us, step_us;
  std::size_t before, tone, after;
};

constexpr TRow kRows[] = {
    // 0.6615, 221.1615 and 221.823 samples have passed at the ends of the three parts.
    {44100, 15, 5000, 15, 5000, 0, 221, 0},
    // 220.5 samples: the half sample is not given yet.
    {44100, 0, 5000, 0, 5000, 0, 220, 0},
    // 0.72, 240.72 and 241.44.
    {48000, 15, 5000, 15, 5000, 0, 240, 1},
    // 0.12, 40.12 and 40.24.
    {8000, 15, 5000, 15, 5000, 0, 40, 0},
    // A thousand waits of 15 us: 661.5 samples, of which each wait adds 0 or 1.
    {44100, 0, 15000, 0, 15, 0, 661, 0},
    // 300 ms of 7 us waits after 23 us (1.0143 samples): 1, then 13231.0143, then 13232.3373.
    {44100, 23, 300000, 30, 7, 1, 13230, 1},
    // 15 us waits at 8 kHz: 0.12 a wait, one sample every eighth or ninth wait.
    {8000, 45, 960, 15, 15, 0, 8, 0},
};

void Wait(SquareWave& wave, std::int64_t total_us, std::int64_t step_us,
          std::vector<std::int16_t>& samples) {
  for (std::int64_t done = 0; done < total_us; done += step_us) {
    wave.Advance(microseconds(std::min(step_us, total_us - done)), kSigned16, samples);
  }
}

// The first `count` samples of the tone, from one wait long enough for them all.
std::vector<std::int16_t> ToneStart(int rate, std::size_t count) {
  SquareWave wave(rate);
  std::vector<std::int16_t> samples;
  wave.Start(kDivisor);
  wave.Advance(microseconds(1'000'000), kSigned16, samples);
  samples.resize(count);
  return samples;
}

TEST(SquareWave, WaitsThatAreNotWholeSamplesGiveEachSampleOnceItsPeriodHasPassed) {
  for (const TRow& row : kRows) {
    SCOPED_TRACE(testing::Message()
                 << row.rate << " Hz: " << row.before_us << " us, " << row.tone_us
                 << " us of tone, " << row.after_us << " us, in steps of " << row.step_us << " us");
    SquareWave wave(row.rate);
    std::vector<std::int16_t> before, tone, after;
    Wait(wave, row.before_us, row.step_us, before);
    wave.Start(kDivisor);
    Wait(wave, row.tone_us, row.step_us, tone);
    wave.Stop();
    Wait(wave, row.after_us, row.step_us, after);
    EXPECT_EQ(before.size(), row.before);
    EXPECT_EQ(tone.size(), row.tone);
    EXPECT_EQ(after.size(), row.after);
    EXPECT_EQ(before, std::vector<std::int16_t>(before.size(), kSigned16.Silence));
    EXPECT_EQ(tone, ToneStart(row.rate, tone.size())) << "the tone, from the top of its wave";
    EXPECT_EQ(after, std::vector<std::int16_t>(after.size(), kSigned16.Silence));
  }
}

// The recording counts the time the same way: its tone of 5 ms after 15 us of silence holds
// 221 samples of tone, none of silence.
TEST(WavRecorder, ATimeThatIsNotWholeSamplesRecordsTheSamplesWhosePeriodHasPassed) {
  files::WavRecorder recording;
  recording.Elapse(microseconds(15));
  recording.ToneOn(kDivisor);
  recording.Elapse(microseconds(5000));
  recording.ToneOff();
  recording.Elapse(microseconds(15));
  ASSERT_EQ(recording.samples().size(), 221u);
  EXPECT_EQ(recording.samples().front(), platform::kUnsigned8.High);
  EXPECT_NE(recording.samples().back(), platform::kUnsigned8.Silence);
}

}  // namespace
