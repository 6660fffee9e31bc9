// The table scans of the plots against their plain definitions: the range as two passes of
// comparisons, and the count below each abscissa as a scan of the whole table per abscissa.
#include "instrum/counting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

using instrum::CountBelowEach;
using instrum::RangeOf;

std::vector<std::uint16_t> PlainCounts(const std::vector<float>& values,
                                       const std::vector<float>& abscissae) {
  std::vector<std::uint16_t> counts;
  for (const float Y : abscissae) {
    std::uint16_t below = 0;
    for (const float v : values) below = static_cast<std::uint16_t>(below + (v < Y ? 1 : 0));
    counts.push_back(below);
  }
  return counts;
}

// The abscissae of a plot: from `lo` in steps of `dY`, each sum stored in single precision, up to
// the first at or above `hi`.
std::vector<float> PlotAbscissae(float lo, float hi, float dY) {
  std::vector<float> abscissae;
  float Y = lo;
  do {
    Y = static_cast<float>(static_cast<long double>(Y) + dY);
    abscissae.push_back(Y);
  } while (Y < hi);
  return abscissae;
}

// CountBelowEach's counts, in room made for them.
std::vector<std::uint16_t> CountsOf(const std::vector<float>& values,
                                    const std::vector<float>& abscissae) {
  std::vector<std::uint16_t> counts(abscissae.size());
  CountBelowEach(values, abscissae, counts);
  return counts;
}

std::vector<float> Uniform(std::size_t count, float lo, float hi, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> value(lo, hi);
  std::vector<float> values(count);
  for (float& v : values) v = value(random);
  return values;
}

TEST(CountBelowEach, GivesThePlainCountOfEveryAbscissa) {
  const std::vector<float> steps = PlotAbscissae(0.0f, 100.0f, 100.0f / 318.0f);
  // Every abscissa itself, twice, and values just below and above each.
  std::vector<float> onTheAbscissae;
  for (const float Y : steps) {
    onTheAbscissae.insert(onTheAbscissae.end(),
                          {Y, Y, std::nextafter(Y, 0.0f), std::nextafter(Y, 200.0f)});
  }
  std::vector<float> sortedLarge = Uniform(16381, 0.0f, 100.0f, 7u);
  std::sort(sortedLarge.begin(), sortedLarge.end());
  struct CountCase {
    const char* what;
    std::vector<float> values;
    std::vector<float> abscissae;
  };
  const CountCase cases[] = {
      {"no values", {}, steps},
      {"duplicates", {5.0f, 5.0f, 5.0f, 0.0f, 0.0f, 99.0f, 99.0f, 5.0f}, steps},
      {"values on, just below and just above the abscissae", onTheAbscissae, steps},
      {"values below the first and above the last abscissa", {-0.0f, 0.0f, 1e30f, 1000.0f}, steps},
      {"a large table", Uniform(16381, 0.0f, 100.0f, 1u), steps},
      {"a large sorted table", sortedLarge, steps},
      {"a large table beyond the abscissae", Uniform(16381, -50.0f, 150.0f, 2u), steps},
      {"a narrow range of large values", Uniform(2000, 1e5f, 1e5f + 8.0f, 3u),
       PlotAbscissae(1e5f, 1e5f + 8.0f, 8.0f / 318.0f)},
      {"uneven abscissae",
       Uniform(2000, 0.0f, 100.0f, 4u),
       {0.5f, 1.0f, 2.0f, 50.0f, 99.0f, 100.f}},
      {"one abscissa", {1.0f, 2.0f, 3.0f, 3.0f}, {3.0f}},
      {"infinite values", {std::numeric_limits<float>::infinity(), 1.0f}, {0.5f, 1.5f}},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CountsOf(c.values, c.abscissae), PlainCounts(c.values, c.abscissae));
  }
}

TEST(CountBelowEach, KeepsTheLow16BitsOfALargerCount) {
  const std::vector<float> values(70000, 1.0f);
  const std::vector<float> abscissae{2.0f};
  EXPECT_EQ(CountsOf(values, abscissae), (std::vector<std::uint16_t>{70000 - 65536}));
}

TEST(CountBelowEach, KeepsTheLow16BitsOfCountsThatGrowPastOneWrapAcrossSteps) {
  // 70,000 values below each of the first two abscissae and 30,000 more below the third: the
  // second count has wrapped once more than its step's own tally.
  std::vector<float> values(70000, 1.0f);
  values.insert(values.end(), 70000, 3.0f);
  values.insert(values.end(), 30000, 5.0f);
  const std::vector<float> abscissae{2.0f, 4.0f, 6.0f};
  EXPECT_EQ(CountsOf(values, abscissae),
            (std::vector<std::uint16_t>{70000 - 65536, 140000 - 2 * 65536, 170000 - 2 * 65536}));
}

TEST(CountBelowEach, OverwritesWhatTheRoomHeldBefore) {
  const std::vector<float> values{1.0f, 3.0f, 3.0f, 9.0f};
  const std::vector<float> abscissae{2.0f, 4.0f, 6.0f};
  std::vector<std::uint16_t> counts(abscissae.size(), 777);
  CountBelowEach(values, abscissae, counts);
  EXPECT_EQ(counts, (std::vector<std::uint16_t>{1, 3, 3}));
}

TEST(RangeOf, GivesTheSmallestAndLargestValue) {
  struct RangeCase {
    const char* what;
    std::vector<float> values;
    float lo, hi;
  };
  const RangeCase cases[] = {
      {"no values: -1 as for an empty table", {}, -1.0f, -1.0f},
      {"one value", {3.0f}, 3.0f, 3.0f},
      {"extremes inside", {5.0f, 1.0f, 9.0f, 4.0f}, 1.0f, 9.0f},
      {"extremes at the ends", {0.5f, 7.0f, 2.0f, 8.5f}, 0.5f, 8.5f},
      {"repeated extremes", {2.0f, 2.0f, 6.0f, 6.0f}, 2.0f, 6.0f},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.what);
    const instrum::TRange r = RangeOf(c.values);
    EXPECT_EQ(r.Ymin, c.lo);
    EXPECT_EQ(r.Ymax, c.hi);
  }
}

}  // namespace
