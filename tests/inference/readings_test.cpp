// The clock readings of a day: the k-th reading after another, through midnight, against stepping
// a hundredth at a time.
#include "inference/readings.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using support::TTimeOfDay;

bool Same(TTimeOfDay a, TTimeOfDay b) {
  return a.Hours == b.Hours && a.Minutes == b.Minutes && a.Seconds == b.Seconds &&
         a.Hundredths == b.Hundredths;
}

// Every reading of the day, in order, from the four nested counters.
std::vector<TTimeOfDay> DayInOrder() {
  // The hundredths turn fastest, so the index of an entry is its number of hundredths since
  // midnight, and the vector holds 24 * 60 * 60 * 100 = 8,640,000 entries.
  std::vector<TTimeOfDay> day;
  for (std::uint8_t h = 0; h < 24; ++h) {
    for (std::uint8_t m = 0; m < 60; ++m) {
      for (std::uint8_t s = 0; s < 60; ++s) {
        for (std::uint8_t c = 0; c < 100; ++c) day.push_back({h, m, s, c});
      }
    }
  }
  return day;
}

TEST(Readings, PlaceInTheDayCountsHundredthsFromMidnight) {
  EXPECT_EQ(inference::PlaceInDay({0, 0, 0, 0}), 0u);
  EXPECT_EQ(inference::PlaceInDay({0, 0, 1, 0}), 100u);
  // 12:34:56 is 45,296 seconds, so the place is 4,529,678, which is also the middle start of the
  // next test.
  EXPECT_EQ(inference::PlaceInDay({12, 34, 56, 78}), ((12u * 60u + 34u) * 60u + 56u) * 100u + 78u);
  EXPECT_EQ(inference::PlaceInDay({23, 59, 59, 99}), inference::kReadingsPerDay - 1u);
}

TEST(Readings, TheKthReadingAfterIsKPlacesOnInTheDayThroughMidnight) {
  const std::vector<TTimeOfDay> day = DayInOrder();
  ASSERT_EQ(day.size(), inference::kReadingsPerDay);
  // The last start lies 150 readings before midnight, so k = 154 is the first step past it and
  // must land on entry 4. Steps of 7 share no factor with 100 and so pass through every value of
  // the hundredths.
  for (const std::size_t start : {std::size_t{0}, std::size_t{4'529'678}, day.size() - 150}) {
    EXPECT_EQ(inference::PlaceInDay(day[start]), start);
    for (std::uint64_t k = 0; k <= 30'000; k += 7) {
      ASSERT_TRUE(Same(inference::ReadingAfter(day[start], k), day[(start + k) % day.size()]))
          << "start " << start << ", k = " << k;
    }
  }
}

TEST(Readings, AWholeDayLaterIsTheSameReading) {
  const TTimeOfDay t{7, 8, 9, 10};
  EXPECT_TRUE(Same(inference::ReadingAfter(t, inference::kReadingsPerDay), t));
  // 43,200,001 hundredths on, the five whole days drop out and one hundredth remains.
  EXPECT_TRUE(
      Same(inference::ReadingAfter(t, 5ull * inference::kReadingsPerDay + 1), {7, 8, 9, 11}));
  EXPECT_TRUE(Same(inference::ReadingAfter({23, 59, 59, 99}, 1), {0, 0, 0, 0}));
}

}  // namespace
