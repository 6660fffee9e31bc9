/*
 * Checks the density that AnyFunc returns under each distribution law, largely by comparing bit
 * patterns, so that a change in rounding shows as well as a wrong formula. Each test builds a
 * fresh instrument, sets the law and its parameters, and then asks for the density at chosen
 * points. The points cover the centre, the edges of the support, far tails and places where no
 * density exists. No table is generated here, so the results depend on the law and its parameters
 * alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "instrum/instrum.h"
#include "model_fixture.h"

namespace {

using namespace instrum;
using model_test::Bits;
using model_test::FromBits;
using model_test::ModelTest;

using model_test::Gauss;
using model_test::Harmonic;
using model_test::Maxwell;
using model_test::Relay;

using Density = ModelTest;

TEST_F(Density, ValuesMatchTheirBitPatterns) {
  struct DensityCase {
    const char* what;
    PInstrument instrument;
    float x;
    // The expected single as raw bits; 0u demands positive zero, which a float comparison would
    // not tell from negative zero. For example, 20/560 at 580 is one deviation out: 0.39894 / 20 *
    // exp(-0.5) = 0.0120985, or 0x3C4638F0.
    std::uint32_t bits;
  };
  const DensityCase cases[] = {
      {"normal 1 at centre", Gauss(1.0f, 5.0f), 5.0f, 0x3ECC4229u},
      {"normal 20/560 at 560", Gauss(20.0f, 560.0f), 560.0f, 0x3CA36821u},
      {"normal 20/560 at 580", Gauss(20.0f, 560.0f), 580.0f, 0x3C4638F0u},
      // Offsets whose square is not a single: rounded to single before the division, the square
      // would move the last bit of the result, up or down.
      {"normal 20/560 at 560.749878", Gauss(20.0f, 560.0f), FromBits(0x440C2FFEu), 0x3CA34ABCu},
      {"normal 20/560 at 563.611877", Gauss(20.0f, 560.0f), FromBits(0x440CE729u), 0x3CA0C381u},
      {"normal 20/560 at 552.576233", Gauss(20.0f, 560.0f), FromBits(0x440A24E1u), 0x3C988752u},
      {"rayleigh 1 at 1", Relay(1.0f), 1.0f, 0x3F1B4598u},
      {"rayleigh at 0", Relay(1.0f), 0.0f, 0u},
      {"rayleigh below 0", Relay(1.0f), -3.0f, 0u},
      {"maxwell 1 at 1", Maxwell(1.0f), 1.0f, 0x3EF7C72Bu},
      {"maxwell at 0", Maxwell(1.0f), 0.0f, 0u},
      {"maxwell below 0", Maxwell(1.0f), -0.5f, 0u},
      {"arcsine 1 at centre", Harmonic(1.0f, 5.0f), 5.0f, 0x3EA2F984u},
      {"arcsine 40/360 at 360", Harmonic(40.0f, 360.0f), 360.0f, 0x3C026136u},
      {"arcsine 40/360 at 321", Harmonic(40.0f, 360.0f), 321.0f, 0x3D12B04Cu},
      {"arcsine at left edge", Harmonic(40.0f, 360.0f), 320.0f, 0u},
      {"arcsine at right edge", Harmonic(40.0f, 360.0f), 400.0f, 0u},
      {"arcsine outside", Harmonic(40.0f, 360.0f), 10.0f, 0u},
  };
  for (const DensityCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Bits(c.instrument->AnyFunc(c.x)), c.bits);
  }
}

// With sigma 1 the exponent at distance d is -d*d/2: -98 at 14 is still free, while -112.5 at 15
// and -5000 at 100 are both held at -100.
TEST_F(Density, NormalExponentIsHeldAtItsLowestValue) {
  const PInstrument p = Gauss(1.0f, 200.0f);
  const float far = p->AnyFunc(200.0f + 15.0f);
  EXPECT_GT(far, 0.0f);
  EXPECT_EQ(Bits(p->AnyFunc(200.0f - 100.0f)), Bits(far));
  EXPECT_EQ(Bits(p->AnyFunc(200.0f + 100.0f)), Bits(far));
  // About 1.5e-44, a subnormal single: the reference is worked out in long double and rounded only
  // once, by the cast.
  EXPECT_EQ(Bits(far), Bits(static_cast<float>(1.0L / 2.5066283L * std::exp(-100.0L))));
  EXPECT_GT(p->AnyFunc(200.0f + 14.0f), far);
}

// Once the exponent is held at -99 (x = 15 would give -112.5), only the factor in front still
// varies, x for one law and x squared for the other, so the density grows with x.
TEST_F(Density, RayleighAndMaxwellRiseAgainBeyondTheirLowestExponent) {
  const PInstrument relay = Relay(1.0f);
  const PInstrument maxwell = Maxwell(1.0f);
  const float xs[] = {15.0f, 20.0f, 100.0f};
  for (const float x : xs) {
    SCOPED_TRACE(testing::Message() << "x " << x);
    const long double tail = std::exp(-99.0L);
    EXPECT_EQ(Bits(relay->AnyFunc(x)), Bits(static_cast<float>(x * tail)));
    EXPECT_EQ(Bits(maxwell->AnyFunc(x)), Bits(static_cast<float>(0.7978845L * x * x * tail)));
  }
  EXPECT_LT(relay->AnyFunc(15.0f), relay->AnyFunc(20.0f));
  EXPECT_LT(maxwell->AnyFunc(15.0f), maxwell->AnyFunc(20.0f));
}

// The density is 1 / (20 - 10) = 0.1 even at 0 and 1000: AnyFunc does not test x against the two
// sides.
TEST_F(Density, UniformIsOneConstantEverywhere) {
  const PInstrument p = model_test::WithLaw(dftSmooth);
  p->SetSmoothLeftSide(10.0f);
  p->SetSmoothRightSide(20.0f);
  const float xs[] = {0.0f, 10.0f, 15.0f, 20.0f, 1000.0f};
  for (const float x : xs) {
    SCOPED_TRACE(testing::Message() << "x " << x);
    EXPECT_EQ(Bits(p->AnyFunc(x)), Bits(0.1f));
  }
}

TInstrumFloat Triangle(TInstrumFloat x) {
  return 2.0f - x;
}
TInstrumFloat NotANumber(TInstrumFloat) {
  return std::numeric_limits<float>::quiet_NaN();
}
TInstrumFloat Infinite(TInstrumFloat) {
  return std::numeric_limits<float>::infinity();
}

TEST_F(Density, UserLawGivesItsFunctionWithNegativeAndNonFiniteValuesAsZero) {
  const PInstrument p = model_test::WithLaw(dftUser);
  EXPECT_EQ(p->AnyFunc(1.0f), -1.0f);  // no function yet: no density
  p->SetUserFunction(Triangle);
  EXPECT_EQ(p->AnyFunc(0.5f), 1.5f);
  // Triangle(3) is -1, which if passed through would look the same as the answer for no density.
  EXPECT_EQ(p->AnyFunc(3.0f), 0.0f);
  p->SetUserFunction(NotANumber);
  EXPECT_EQ(Bits(p->AnyFunc(1.0f)), 0u);
  p->SetUserFunction(Infinite);
  EXPECT_EQ(Bits(p->AnyFunc(1.0f)), 0u);
}

TEST_F(Density, UnknownLawHasNoDensity) {
  const PInstrument p = TInstrument::Init(2000, "x");
  EXPECT_EQ(p->AnyFunc(0.0f), -1.0f);
  EXPECT_EQ(p->AnyFunc(123.0f), -1.0f);
}

}  // namespace
