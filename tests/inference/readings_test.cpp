// The clock readings of a day: the k-th reading after another, through midnight, against stepping
// a hundredth at a time.
#include "inference/readings.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using support::TTimeOfDay;

bool Same(TTimeOfDay a, TTimeOfDay b) {
  return a.Hours == b.Hours && a.Minutes == b.Minutes && a.Seconds == b.Seconds &&
         a.Hundredths == b.Hundredths;
}

// One hundredth later, carried digit by digit.
TTimeOfDay Step(TTimeOfDay t) {
  if (++t.Hundredths < 100) return t;
  t.Hundredths = 0;
  if (++t.Seconds < 60) return t;
  t.Seconds = 0;
  if (++t.Minutes < 60) return t;
  t.Minutes = 0;
  t.Hours = static_cast<std::uint8_t>((t.Hours + 1) % 24);
  return t;
}

TEST(Readings, PlaceInTheDayCountsHundredthsFromMidnight) {
  EXPECT_EQ(inference::PlaceInDay({0, 0, 0, 0}), 0u);
  EXPECT_EQ(inference::PlaceInDay({0, 0, 1, 0}), 100u);
  EXPECT_EQ(inference::PlaceInDay({12, 34, 56, 78}), ((12u * 60u + 34u) * 60u + 56u) * 100u + 78u);
  EXPECT_EQ(inference::PlaceInDay({23, 59, 59, 99}), inference::kReadingsPerDay - 1u);
}

TEST(Readings, TheKthReadingAfterIsKStepsOnThroughMidnight) {
  for (const TTimeOfDay start : {TTimeOfDay{12, 34, 56, 78}, TTimeOfDay{23, 59, 58, 50}}) {
    TTimeOfDay stepped = start;
    for (std::uint64_t k = 0; k <= 30'000; ++k) {
      ASSERT_TRUE(Same(inference::ReadingAfter(start, k), stepped)) << "k = " << k;
      stepped = Step(stepped);
    }
  }
}

TEST(Readings, AWholeDayLaterIsTheSameReading) {
  const TTimeOfDay t{7, 8, 9, 10};
  EXPECT_TRUE(Same(inference::ReadingAfter(t, inference::kReadingsPerDay), t));
  EXPECT_TRUE(Same(inference::ReadingAfter(t, 5ull * inference::kReadingsPerDay + 1), Step(t)));
  EXPECT_TRUE(Same(inference::ReadingAfter({23, 59, 59, 99}, 1), {0, 0, 0, 0}));
}

}  // namespace
