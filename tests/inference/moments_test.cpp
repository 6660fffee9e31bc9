// E and s of a series, against values worked out by hand.
#include "inference/moments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(Moments, MeanAndDeviationWithTheDivisorNMinusOne) {
  struct TCase {
    const char* name;
    std::vector<float> values;
    double mean, deviation;
  };
  const TCase cases[] = {
      {"eight values", {2, 4, 4, 4, 5, 5, 7, 9}, 5.0, std::sqrt(32.0 / 7.0)},
      {"1 to 4", {1, 2, 3, 4}, 2.5, std::sqrt(5.0 / 3.0)},
      {"one value", {3.5f}, 3.5, 0.0},
      {"none", {}, 0.0, 0.0},
      // Single-precision running sums would lose the ones against 2^24.
      {"ones beside 2^24",
       {16777216.0f, 1.0f, 1.0f},
       16777218.0 / 3.0,
       16777215.0 / std::sqrt(3.0)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const inference::TMoments m = inference::MomentsOf(c.values);
    EXPECT_DOUBLE_EQ(m.Mean, c.mean);
    EXPECT_DOUBLE_EQ(m.Deviation, c.deviation);
  }
}

}  // namespace
