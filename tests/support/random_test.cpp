/*
 * Checks the random generator through its state, RandSeed, which each draw advances, and the ways
 * of setting that state: from a clock reading, by skipping draws, and by a scope that restores it.
 * The fixture starts each test from state 0 and afterwards puts back the seed and removes the
 * clock source. State and fixed clock readings belong to a thread, which the last test shows with
 * several threads drawing at once.
 */
#include "support/random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#if !defined(__EMSCRIPTEN__) && !defined(MEASDEMO_NO_THREADS)
#include <latch>
#include <thread>
#endif

namespace {

using support::RandSeed;

// What FixedClock returns. A clock source takes no arguments, so a test sets its reading here
// before seeding.
support::TTimeOfDay clock_reading{};

support::TTimeOfDay FixedClock() {
  return clock_reading;
}

class RandomSource : public testing::Test {
 protected:
  void SetUp() override {
    saved_seed_ = RandSeed;
    RandSeed = 0;
  }
  void TearDown() override {
    support::SetClockSource(nullptr);
    RandSeed = saved_seed_;
  }

 private:
  std::uint32_t saved_seed_ = 0;
};

// The states after 0 under state * 134775813 + 1 modulo 2^32: 0 gives 1, and 1 gives 134775814.
constexpr std::uint32_t kSeedsFromZero[] = {1u, 134775814u, 3698175007u, 870078620u, 1172187917u};

TEST_F(RandomSource, AdvancesFromZeroThroughTheKnownStates) {
  const long double fractions[] = {0.50000000023283064L, 0.53137993952259L, 0.36104846722446L,
                                   0.70258096512407L, 0.77292126719840L};
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(testing::Message() << "draw " << k + 1);
    const auto f = static_cast<long double>(support::RandomFraction());
    EXPECT_EQ(RandSeed, kSeedsFromZero[k]);
    EXPECT_NEAR(static_cast<double>(f), static_cast<double>(fractions[k]), 1e-14);
    // The fraction is the state with its top bit inverted, over 2^32, exactly.
    EXPECT_EQ(f * 4294967296.0L, static_cast<long double>(RandSeed ^ 0x80000000u));
  }
}

TEST_F(RandomSource, RandomBelowTakesTheUpperBitsOfTheProduct) {
  // Each value is limit * state / 2^32, rounded down: 2000 * 134775814 / 2^32 is 62.76, giving 62.
  // The state is used as it is, without the inverted top bit of RandomFraction, whose first draw
  // of about 0.5 would give 1000 and not 0.
  const std::uint16_t expected[] = {0, 62, 1722, 405, 545};
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(testing::Message() << "draw " << k + 1);
    const std::uint16_t drawn = support::RandomBelow(2000);
    EXPECT_EQ(drawn, expected[k]);
    EXPECT_EQ(RandSeed, kSeedsFromZero[k]);
  }
}

TEST_F(RandomSource, RandomBelowStaysBelowItsLimit) {
  EXPECT_EQ(support::RandomBelow(0), 0);
  EXPECT_EQ(RandSeed, 1u);  // a limit of 0 still advances
  RandSeed = 0x4D60AE66u;   // advances to 0xFFFFFFFF, the largest state
  // 65535 * 0xFFFFFFFF / 2^32 falls just short of 65535, so even the largest state stays below the
  // limit.
  EXPECT_EQ(support::RandomBelow(65535), 65534);
  EXPECT_EQ(RandSeed, 0xFFFFFFFFu);
}

TEST_F(RandomSource, FractionStaysBelowOne) {
  RandSeed = 0x7FFFFFFFu;  // the next state has the top bit clear: the largest fraction
  for (int k = 0; k < 3; ++k) {
    const auto f = static_cast<long double>(support::RandomFraction());
    EXPECT_GE(f, 0.0L);
    EXPECT_LT(f, 1.0L);
  }
}

TEST_F(RandomSource, SeedFromClockPacksTheTimeOfDay) {
  struct ClockCase {
    support::TTimeOfDay time;
    std::uint32_t seed;
  };
  // The high word is seconds * 256 + hundredths and the low word hours * 256 + minutes: 56 * 256 +
  // 78 = 384Eh and 12 * 256 + 34 = 0C22h.
  const ClockCase cases[] = {
      {{12, 34, 56, 78}, 944639010u},  // 384E0C22h
      {{0, 0, 0, 0}, 0u},
      {{23, 59, 59, 99}, (59u * 256u + 99u) * 65536u + 23u * 256u + 59u},
      {{0, 1, 0, 1}, 65536u + 1u},
  };
  for (const ClockCase& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.time.Hours} << ':' << int{c.time.Minutes} << ':'
                                    << int{c.time.Seconds} << '.' << int{c.time.Hundredths});
    clock_reading = c.time;
    support::SetClockSource(FixedClock);
    // A nonzero start, so that the midnight case, whose seed is 0, shows that the state was really
    // replaced.
    RandSeed = 12345u;
    support::SeedFromClock();
    EXPECT_EQ(RandSeed, c.seed);
  }
}

TEST_F(RandomSource, SystemClockGivesAValidTimeOfDay) {
  const support::TTimeOfDay t = support::SystemTimeOfDay();
  EXPECT_LE(t.Hours, 23);
  EXPECT_LE(t.Minutes, 59);
  EXPECT_LE(t.Seconds, 59);
  EXPECT_LE(t.Hundredths, 99);
}

TEST_F(RandomSource, SkipDrawsEqualsThatManyDraws) {
  const std::uint64_t counts[] = {0, 1, 2, 3, 7, 64, 1000, 4001, 65537, 1000003};
  const std::uint32_t starts[] = {0u, 944639010u, 0xFFFFFFFFu};
  for (const std::uint32_t start : starts) {
    for (const std::uint64_t n : counts) {
      SCOPED_TRACE(testing::Message() << "start " << start << ", " << n << " draws");
      RandSeed = start;
      for (std::uint64_t k = 0; k < n; ++k) support::RandomFraction();
      const std::uint32_t drawn = RandSeed;
      RandSeed = start;
      support::SkipDraws(n);
      EXPECT_EQ(RandSeed, drawn);
    }
  }
}

// The addend is odd and the multiplier leaves 1 modulo 4, so the generator passes through all 2^32
// states before it repeats.
TEST_F(RandomSource, SkipDrawsOfAFullPeriodReturnsToTheStart) {
  RandSeed = 944639010u;
  support::SkipDraws(std::uint64_t{1} << 32);
  EXPECT_EQ(RandSeed, 944639010u);
}

TEST_F(RandomSource, AClockReadingScopeSeedsFromItsReadingAndRestoresTheThreadsSource) {
  clock_reading = {1, 2, 3, 4};
  support::SetClockSource(FixedClock);
  RandSeed = 777u;
  {
    const support::TClockReadingScope scope({12, 34, 56, 78});
    support::SeedFromClock();
    EXPECT_EQ(RandSeed, 944639010u);
    // Moves the state on, so the 777 expected below must come from what the scope saved on entry.
    support::RandomFraction();
  }
  EXPECT_EQ(RandSeed, 777u);
  support::SeedFromClock();
  EXPECT_EQ(RandSeed, (3u * 256u + 4u) * 65536u + 1u * 256u + 2u);
}

#if !defined(__EMSCRIPTEN__) && !defined(MEASDEMO_NO_THREADS)
// The draws of a stream seeded from 12:34:56.78, on the calling thread.
std::vector<std::uint32_t> StreamOfOneReading(std::size_t draws) {
  // The reading stays fixed on the calling thread after the return, and RandSeed stays at the last
  // draw, so a caller that needs others must set them again.
  support::FixClockReading({12, 34, 56, 78});
  support::SeedFromClock();
  std::vector<std::uint32_t> states;
  for (std::size_t k = 0; k < draws; ++k) {
    support::RandomFraction();
    states.push_back(RandSeed);
  }
  return states;
}

TEST_F(RandomSource, ThreadsDrawSideBySideEachFromItsOwnStateAndClock) {
  constexpr std::size_t kDraws = 20000;
  constexpr std::size_t kThreads = 4;
  const std::vector<std::uint32_t> alone = StreamOfOneReading(kDraws);
  // The calling thread keeps another reading while the others draw.
  support::FixClockReading({0, 1, 0, 1});
  RandSeed = 5u;
  std::vector<std::vector<std::uint32_t>> streams(kThreads);
  // Starts at 1 so that the 0 expected later can only have been written by the thread, from its
  // own fresh state.
  std::vector<std::uint32_t> seeds_at_start(kThreads, 1u);
  // Holds each thread until all four have started, so that their draws overlap.
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      seeds_at_start[t] = RandSeed;
      start.arrive_and_wait();
      // Each thread writes only its own element and the vectors are read after the joins, so no
      // lock is needed.
      streams[t] = StreamOfOneReading(kDraws);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t t = 0; t < kThreads; ++t) {
    SCOPED_TRACE(testing::Message() << "thread " << t);
    EXPECT_EQ(seeds_at_start[t], 0u);
    EXPECT_EQ(streams[t], alone);
  }
  // The calling thread still has its own state and its reading of 0:01:00.01, whatever the others
  // drew or fixed.
  EXPECT_EQ(RandSeed, 5u);
  support::SeedFromClock();
  EXPECT_EQ(RandSeed, 65536u + 1u);
}
#endif

}  // namespace
