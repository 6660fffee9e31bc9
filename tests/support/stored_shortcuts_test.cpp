#include "support/stored_shortcuts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "support/bit_cast.h"
#include "support/random.h"

namespace {

using support::Extended;

TEST(RoundsToOneFloat, OnlyWhereNoHalfwayPointIsWithinTheError) {
  struct TCase {
    const char* what;
    double approx;
    bool one_float;
  };
  constexpr double kError = 0x1p-48;
  const TCase cases[] = {
      {"a float", 1.0, true},
      {"a quarter of the way to the next float", 1.0 + 0x1p-25, true},
      {"halfway between 1 and the next float", 1.0 + 0x1p-24, false},
      {"just inside the error below halfway", 1.0 + 0x1p-24 - 0x1p-50, false},
      {"just outside the error below halfway", 1.0 + 0x1p-24 - 0x1p-46, true},
      {"halfway between two subnormal floats", 0x1.8p-149, false},
      {"halfway between 0 and the least subnormal", 0x1p-150, false},
      {"a subnormal float", 0x1p-149, true},
      {"not a number", std::numeric_limits<double>::quiet_NaN(), false},
      {"a float beyond 2^100, left to the extended path", 0x1p101, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(support::RoundsToOneFloat(c.approx, kError), c.one_float);
  }
}

float Reference(Extended c, float e) {
  return support::Stored(c * support::Exp(static_cast<Extended>(e)));
}

std::uint32_t Bits(float v) {
  return support::BitCast<std::uint32_t>(v);
}

float FromBitsOf(std::uint32_t bits) {
  return support::BitCast<float>(bits);
}

// The normal law's factors over four decades of sigma and exponents from the laws' lowest to 0,
// where the tails give subnormal floats: every result must be the extended-precision one.
TEST(StoredScaledExp, EqualsTheExtendedPrecisionProductEverywhere) {
  int checked = 0;
  for (float sigma = 0.01f; sigma < 100.0f; sigma *= 1.37f) {
    const Extended c = 1.0L / (static_cast<Extended>(0xa.06c991aee98cf6fp-2L) * sigma);
    for (float e = -100.0f; e <= 0.0f; e += 0.0137f) {
      ASSERT_EQ(Bits(support::StoredScaledExp(c, e)), Bits(Reference(c, e)))
          << "sigma " << sigma << " exponent " << e;
      ++checked;
    }
  }
  EXPECT_GT(checked, 100000);
}

// Where the double-precision product lands on a point halfway between two floats, only the
// extended-precision value decides; c = 1 + 2^-24 + 2^-60 is just above halfway, but its double
// is exactly halfway and would round down to even.
TEST(StoredScaledExp, NearAHalfwayPointTheExtendedValueDecides) {
  struct TCase {
    const char* what;
    Extended c;
    float expected;
  };
  const TCase cases[] = {
      {"exactly halfway, to even", 0x1.000001p0L, 1.0f},
      {"just above halfway", 0x1.000001000000001p0L, 0x1.000002p0f},
      {"just below halfway", 0x1.000000fffffffffp0L, 1.0f},
      {"zero", 0.0L, 0.0f},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Bits(support::StoredScaledExp(c.c, 0.0f)), Bits(c.expected));
  }
}

// The normal law's exponents over the scenario's kind of ranges: offsets of every size up to six
// sigmas, many of them with squares that are not floats.
TEST(StoredGaussExponent, EqualsTheTwoExtendedPrecisionDivisionsEverywhere) {
  int checked = 0;
  for (float sigma = 0.01f; sigma < 100.0f; sigma *= 1.37f) {
    for (float d = -6.0f * sigma; d <= 6.0f * sigma; d += sigma / 997.0f) {
      const float reference = support::Stored(static_cast<Extended>(-d) * d / 2.0L / sigma / sigma);
      ASSERT_EQ(Bits(support::StoredGaussExponent(d, sigma)), Bits(reference))
          << "sigma " << sigma << " offset " << d;
      ++checked;
    }
  }
  EXPECT_GT(checked, 100000);
}

// The ends of the range: at the centre the exponent is -0, which no normal double holds; a
// quotient below the normal doubles; one below the floats, which stores as -0.
TEST(StoredGaussExponent, ZeroTinyAndVanishingQuotientsStoreAsTheExtendedOnes) {
  struct TCase {
    const char* what;
    float d, a;
  };
  const TCase cases[] = {
      {"the centre", 0.0f, 3.0f},
      {"a subnormal quotient", 0x1p-140f, 0x1p100f},
      {"below the floats", 1.0f, 0x1p127f},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const float reference = support::Stored(static_cast<Extended>(-c.d) * c.d / 2.0L / c.a / c.a);
    EXPECT_EQ(Bits(support::StoredGaussExponent(c.d, c.a)), Bits(reference));
  }
}

// Singles of every size from 2^-40 to 2^40, through a fixed sequence of random bit patterns.
class TSingles {
 public:
  float Next() {
    support::AdvanceRandSeed();
    const std::uint32_t exponent = 87u + (support::RandSeed >> 8) % 80u;
    const std::uint32_t significand = (support::RandSeed * 2654435761u) >> 9;
    return support::BitCast<float>((exponent << 23) | significand);
  }
};

// Each shortcut over many operands of every size: the same single as its extended-precision
// expression, as the model wrote it before, every time.
TEST(Shortcuts, EqualTheirExtendedPrecisionExpressionsEverywhere) {
  support::RandSeed = 12345u;
  TSingles singles;
  for (int i = 0; i < 200000; ++i) {
    const float a = singles.Next();
    const float b = singles.Next();
    const float c = singles.Next();
    const double f = support::RandomFractionAsDouble();
    const auto n = static_cast<std::uint16_t>(1u + support::RandSeed % 16381u);
    SCOPED_TRACE(testing::Message() << std::hexfloat << "a " << a << " b " << b << " c " << c
                                    << " f " << f << " n " << n);
    ASSERT_EQ(Bits(support::StoredScaledFraction(f, a, b)),
              Bits(support::Stored(static_cast<Extended>(f) * a + b)));
    ASSERT_EQ(Bits(support::StoredScaledFraction(f, a, -b)),
              Bits(support::Stored(static_cast<Extended>(f) * a + -b)));
    ASSERT_EQ(Bits(support::StoredAddedSquare(a, b)),
              Bits(support::Stored(static_cast<Extended>(a) + static_cast<Extended>(b) * b)));
    ASSERT_EQ(Bits(support::StoredExpectedCount(a, b, c, n)),
              Bits(support::Stored((static_cast<Extended>(a) + b) * c * n)));
    ASSERT_EQ(Bits(support::StoredExpectedCount(a, -b, c, n)),
              Bits(support::Stored((static_cast<Extended>(a) + -b) * c * n)));
    ASSERT_EQ(Bits(support::StoredReciprocalOfDifference(a, b)),
              Bits(support::Stored(1.0L / (static_cast<Extended>(a) - b))));
    const float far = std::fmax(a, b), near = std::fmin(a, b);
    if (near < far) {
      constexpr Extended kPi = 0xc.90fda6896c24ec5p-2L;
      const Extended radicand =
          static_cast<Extended>(far) * far - static_cast<Extended>(near) * near;
      ASSERT_EQ(Bits(support::StoredArcsineDensity(far, near, kPi)),
                Bits(support::Stored(1.0L / (support::Sqrt(radicand) * kPi))));
    }
  }
}

// Where the double-precision result is near a point halfway between two singles, or exactly on
// it, the extended-precision expression decides; densities of 0 give a signed 0.
TEST(Shortcuts, NearAHalfwayPointTheExtendedValueDecides) {
  // The extended sum lands halfway and goes to even, though the exact one lies just below it.
  EXPECT_EQ(Bits(support::StoredScaledFraction(0x1.000001p-1, FromBitsOf(0x3F7FFFFFu), 8388609.0f)),
            0x4B000002u);
  // 1 + 2^-24 exactly: halfway, to even.
  EXPECT_EQ(Bits(support::StoredAddedSquare(1.0f, 0x1p-12f)), Bits(1.0f));
  EXPECT_EQ(Bits(support::StoredExpectedCount(1.0f, 0x1p-24f, 1.0f, 1)), Bits(1.0f));
  EXPECT_EQ(Bits(support::StoredExpectedCount(0.0f, 0.0f, 0.5f, 2000)), Bits(0.0f));
  EXPECT_EQ(Bits(support::StoredExpectedCount(0.0f, -0.0f, -0.5f, 2000)), Bits(-0.0f));
}

}  // namespace
