// The speaker's one wave model: its pitch, its length, its silences and the pitches no listener
// hears, at the sample rates and in the sample formats that the sound card and the WAV file use.
#include "platform/square_wave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "files/wav.h"

namespace {

using platform::kSigned16;
using platform::kUnsigned8;
using platform::SquareWave;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// Rising edges (low to high) of a square wave, as sample positions.
std::vector<std::size_t> RisingEdges(const std::vector<std::int16_t>& samples) {
  std::vector<std::size_t> edges;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    if (samples[i - 1] < 0 && samples[i] > 0) edges.push_back(i);
  }
  return edges;
}

double MeasuredHz(const std::vector<std::int16_t>& samples, int rate) {
  const std::vector<std::size_t> edges = RisingEdges(samples);
  if (edges.size() < 2) return 0.0;
  return static_cast<double>(edges.size() - 1) * rate /
         static_cast<double>(edges.back() - edges.front());
}

std::vector<std::int16_t> Tone(int rate, std::uint16_t divisor, microseconds duration) {
  SquareWave wave(rate);
  std::vector<std::int16_t> samples;
  wave.Start(divisor);
  wave.Advance(duration, kSigned16, samples);
  return samples;
}

TEST(SquareWave, SoundsTheTimerPitchForExactlyTheTimeElapsed) {
  for (const int rate : {44100, 48000, 8000}) {
    SCOPED_TRACE(testing::Message() << rate << " Hz");
    const std::vector<std::int16_t> samples = Tone(rate, 596, milliseconds(300));
    ASSERT_EQ(samples.size(), static_cast<std::size_t>(rate * 3 / 10));
    EXPECT_NEAR(MeasuredHz(samples, rate), 1193182.0 / 596, 0.5);
    EXPECT_EQ(samples.front(), kSigned16.High);
    for (const std::int16_t s : samples) ASSERT_TRUE(s == kSigned16.High || s == kSigned16.Low);
  }
}

TEST(SquareWave, ShortWaitsAddUpWithoutLosingFractionsOfASample) {
  SquareWave whole(platform::kSpeakerSampleRate);
  SquareWave pieces(platform::kSpeakerSampleRate);
  std::vector<std::int16_t> at_once;
  std::vector<std::int16_t> piecewise;
  whole.Start(596);
  pieces.Start(596);
  whole.Advance(milliseconds(300), kSigned16, at_once);
  for (int i = 0; i < 300'000 / 7; ++i) pieces.Advance(microseconds(7), kSigned16, piecewise);
  pieces.Advance(microseconds(300'000 % 7), kSigned16, piecewise);
  EXPECT_EQ(piecewise, at_once);
}

TEST(SquareWave, SilenceWhileStoppedAndRestartsAtTheTopOfTheWave) {
  SquareWave wave(48000);
  std::vector<std::int16_t> samples;
  wave.Advance(milliseconds(10), kSigned16, samples);
  EXPECT_EQ(samples, std::vector<std::int16_t>(480, kSigned16.Silence)) << "never started";
  samples.clear();
  wave.Start(596);
  wave.Advance(microseconds(250), kSigned16, samples);  // 12 samples, half a cycle
  wave.Stop();
  wave.Advance(milliseconds(1), kSigned16, samples);
  ASSERT_EQ(samples.size(), 60u);
  EXPECT_EQ(std::count(samples.begin(), samples.end(), kSigned16.High), 12);
  EXPECT_EQ(std::count(samples.begin(), samples.end(), kSigned16.Silence), 48) << "stopped";
  wave.Start(596);
  samples.clear();
  wave.Advance(microseconds(125), kSigned16, samples);
  ASSERT_EQ(samples.size(), 6u);
  EXPECT_EQ(samples.front(), kSigned16.High);
}

TEST(SquareWave, PitchChangeKeepsTheWaveGoing) {
  SquareWave wave(48000);
  std::vector<std::int16_t> samples;
  wave.Start(1193);                                     // about 1,000 Hz: 48 samples a cycle
  wave.Advance(microseconds(500), kSigned16, samples);  // the high half
  wave.Start(596);
  wave.Advance(microseconds(125), kSigned16, samples);
  ASSERT_EQ(samples.size(), 30u);
  EXPECT_EQ(samples.back(), kSigned16.Low) << "went on into the low half";
}

// Half the sample rate is the highest pitch that sampling can carry; above it only silence is
// true to what a listener hears. The speaker's range runs from divisor 18 (66 kHz) to 65536.
TEST(SquareWave, PitchesAboveHalfTheSampleRateAreSilentAndTheOthersSound) {
  struct Case {
    int rate;
    std::uint16_t divisor;
    double hz;  // 0: silent
  };
  const Case cases[] = {
      {44100, 18, 0.0},     {44100, 49, 0.0},     {44100, 54, 0.0},  {44100, 55, 21694.2},
      {44100, 596, 2002.0}, {44100, 62789, 19.0}, {44100, 0, 18.21}, {48000, 49, 0.0},
      {48000, 50, 23863.6}, {48000, 54, 22096.0}, {8000, 298, 0.0},  {8000, 299, 3990.6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, divisor " << c.divisor);
    const std::vector<std::int16_t> samples = Tone(c.rate, c.divisor, milliseconds(2000));
    ASSERT_EQ(samples.size(), static_cast<std::size_t>(2 * c.rate)) << "the time passes anyway";
    if (c.hz == 0.0) {
      EXPECT_EQ(std::count(samples.begin(), samples.end(), kSigned16.Silence), 2 * c.rate);
    } else {
      EXPECT_NEAR(MeasuredHz(samples, c.rate), c.hz, c.hz * 0.01);
    }
  }
}

// The WAV file and the sound card hear the same speaker: for every pitch, sample for sample, the
// recording's 8-bit samples are the sound card's 16-bit ones in the other format.
TEST(SquareWave, TheRecordingHoldsExactlyWhatTheSoundCardPlays) {
  const auto to_8_bit = [](std::int16_t sample) {
    return sample == kSigned16.High  ? kUnsigned8.High
           : sample == kSigned16.Low ? kUnsigned8.Low
                                     : kUnsigned8.Silence;
  };
  const std::uint16_t divisors[] = {18, 54, 55, 100, 596, 1193, 40000, 0};
  for (const std::uint16_t divisor : divisors) {
    SCOPED_TRACE(testing::Message() << "divisor " << divisor);
    files::WavRecorder recording;
    SquareWave card(platform::kSpeakerSampleRate);
    std::vector<std::int16_t> played;
    recording.Elapse(milliseconds(3));
    card.Advance(milliseconds(3), kSigned16, played);
    recording.ToneOn(divisor);
    card.Start(divisor);
    recording.Elapse(microseconds(12'345));
    card.Advance(microseconds(12'345), kSigned16, played);
    recording.ToneOff();
    card.Stop();
    recording.Elapse(milliseconds(2));
    card.Advance(milliseconds(2), kSigned16, played);
    std::vector<std::uint8_t> expected(played.size());
    std::transform(played.begin(), played.end(), expected.begin(), to_8_bit);
    EXPECT_EQ(recording.samples(), expected);
  }
}

}  // namespace
