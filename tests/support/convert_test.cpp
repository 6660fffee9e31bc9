/*
 * Checks conversions from floating point to 32-bit integers by value and, where the platform has
 * exception flags, by the invalid-operation flag. The tests that look at the flag clear it,
 * convert and then read it, in that order, because a raised flag stays up until cleared. The
 * margin variants are also checked for when they give no answer.
 */
#include "support/convert.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

// The result of an invalid conversion, but also the genuine result for -2147483648: only the flag
// tells the two apart.
constexpr std::int32_t kIndefinite = std::numeric_limits<std::int32_t>::min();

// WebAssembly has no floating-point exception flags: there a conversion is checked by its value
// alone, and no flag is ever seen raised.
#ifdef FE_INVALID
constexpr bool kHasExceptionFlags = true;
// Reads the flag without clearing it, so a test must clear it between two conversions to judge the
// second alone.
bool InvalidRaised() {
  return std::fetestexcept(FE_INVALID) != 0;
}
#else
// Tests compare InvalidRaised() with this constant, so here an invalid operation is expected to
// show no flag.
constexpr bool kHasExceptionFlags = false;
bool InvalidRaised() {
  return false;
}
#endif

struct ConversionCase {
  long double value;
  std::int32_t rounded;
  std::int32_t truncated;
};

TEST(Convert, RoundsHalfwayToEvenAndTruncatesTowardZero) {
  const ConversionCase cases[] = {
      {0.0L, 0, 0},
      {0.5L, 0, 0},
      {1.5L, 2, 1},
      {2.5L, 2, 2},
      {-2.5L, -2, -2},
      {2.7L, 3, 2},
      {-2.7L, -3, -2},
      {35.81266L, 36, 35},
      {0.4999999L, 0, 0},
      {-0.5L, 0, 0},
      {2147483647.0L, 2147483647, 2147483647},
      {-2147483648.0L, kIndefinite, kIndefinite},
      {2147483647.4L, 2147483647, 2147483647},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "value " << static_cast<double>(c.value));
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_EQ(support::RoundToNearest(c.value), c.rounded);
    EXPECT_EQ(support::TruncateTowardZero(c.value), c.truncated);
    EXPECT_FALSE(InvalidRaised());
  }
}

TEST(Convert, OutOfRangeOrNotANumberIsAnInvalidOperation) {
  const long double cases[] = {2147483648.0L,
                               2147483647.5L,
                               -2147483649.0L,
                               1e30L,
                               std::numeric_limits<long double>::infinity(),
                               std::numeric_limits<long double>::quiet_NaN()};
  for (const long double v : cases) {
    SCOPED_TRACE(testing::Message() << "value " << static_cast<double>(v));
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_EQ(support::RoundToNearest(v), kIndefinite);
    EXPECT_EQ(InvalidRaised(), kHasExceptionFlags);
    std::feclearexcept(FE_ALL_EXCEPT);
    // Skips 2147483647.5, which overflows when rounded to 2147483648 but truncates to 2147483647,
    // in range. The negated comparison lets the NaN through, which a plain >= would leave out.
    if (!(std::fabs(v) < 2147483648.0L)) {
      EXPECT_EQ(support::TruncateTowardZero(v), kIndefinite);
      EXPECT_EQ(InvalidRaised(), kHasExceptionFlags);
    }
  }
}

TEST(Convert, ASingleRoundsAsItsExtendedWidening) {
  // 0.49999997f must give 0, though adding 0.5 in single precision would round up to 1. 2147483520
  // is the largest float below 2^31, and -2147483904 the first one below -2^31.
  const float cases[] = {0.0f,
                         -0.0f,
                         0.5f,
                         1.5f,
                         2.5f,
                         -2.5f,
                         35.81266f,
                         0.49999997f,
                         -0.5f,
                         8388607.5f,
                         16777215.0f,
                         1e9f,
                         -2147483648.0f,
                         2147483520.0f,
                         2147483648.0f,
                         -2147483904.0f,
                         1e30f,
                         std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN()};
  for (const float v : cases) {
    SCOPED_TRACE(testing::Message() << "value " << v);
    std::feclearexcept(FE_ALL_EXCEPT);
    const std::int32_t expected = support::RoundToNearest(support::Extended(v));
    // Saved before the flags are cleared again, so that the single conversion must match in its
    // flag as well as its value.
    const bool invalid = InvalidRaised();
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_EQ(support::RoundSingleToNearest(v), expected);
    EXPECT_EQ(InvalidRaised(), invalid);
  }
}

TEST(Convert, TruncationKeepsJustBelowTheUpperLimit) {
  std::feclearexcept(FE_ALL_EXCEPT);
  EXPECT_EQ(support::TruncateTowardZero(2147483647.9L), 2147483647);
  // Truncates to -2147483648, which is in range although it equals kIndefinite.
  EXPECT_EQ(support::TruncateTowardZero(-2147483648.9L), kIndefinite);
  EXPECT_FALSE(InvalidRaised());
}

// A value known to lie within a margin of an approximation converts without extended arithmetic
// only where the whole margin converts to one integer.
TEST(Convert, WithinAMarginOnlyWhereTheWholeMarginConvertsAlike) {
  struct TCase {
    double approx, margin;
    std::optional<std::int32_t> rounded, truncated;
  };
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  // 2.5 with margin 1e-12 may round to 2 or 3, so no rounded value is expected, while all of it
  // truncates to 2; near 3.0 it is the reverse. An exact 0.0 gets no truncated value even with
  // margin 0, and 2147483646.9 with margin 0.2 gets no rounded one so close to the limit.
  const TCase cases[] = {
      {35.81266, 1e-12, 36, 35},
      {-2.7, 1e-12, -3, -2},
      {-0.3, 1e-12, 0, 0},
      {2.5, 1e-12, std::nullopt, 2},
      {2.5 - 1e-11, 1e-12, 2, 2},
      {2.5 - 1e-13, 1e-12, std::nullopt, 2},
      {3.0, 1e-12, 3, std::nullopt},
      {3.0 - 1e-13, 1e-12, 3, std::nullopt},
      {-3.0 + 1e-11, 1e-12, -3, -2},
      {0.0, 0.0, 0, std::nullopt},
      {2147483646.9, 0.2, std::nullopt, std::nullopt},
      {1e30, 1.0, std::nullopt, std::nullopt},
      {kNaN, 0.0, std::nullopt, std::nullopt},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "approx " << c.approx << " margin " << c.margin);
    EXPECT_EQ(support::RoundToNearestWithin(c.approx, c.margin), c.rounded);
    EXPECT_EQ(support::TruncateTowardZeroWithin(c.approx, c.margin), c.truncated);
  }
}

TEST(Convert, Low16KeepsTheLowBits) {
  EXPECT_EQ(support::Low16(72043), 72043 - 65536);
  // The result compares equal to 65535 and not to -1, so it must be unsigned.
  EXPECT_EQ(support::Low16(-1), 0xFFFF);
  EXPECT_EQ(support::Low16(65535), 0xFFFF);
}

}  // namespace
