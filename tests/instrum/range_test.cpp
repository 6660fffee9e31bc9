/*
 * Pins down how an instrument collects a law's parameters and bounds, when it counts as complete,
 * and which range it then reports. Setters record accepted values as flags in Settings();
 * AllParametersInstalled() tells whether the chosen law has what it needs, and GetMinValue() and
 * GetMaxValue() give the bounds, with -1 standing for no value. Order matters: the law comes
 * first, because changing it clears the flags, and a second parameter or bound is judged against
 * the one already held.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "instrum/instrum.h"
#include "model_fixture.h"

namespace {

using namespace instrum;
using model_test::Bits;
using model_test::ModelTest;

// Each test gets its own p_ with 2000 entries. The count matters to the arcsine tests, whose
// default range depends on it.
class Range : public ModelTest {
 protected:
  PInstrument p_ = TInstrument::Init(2000, "x");

  // Comparing bit patterns makes a bound that is one single-precision step off fail, and tells 0.0
  // from -0.0.
  void ExpectRange(float lo, float hi) {
    EXPECT_EQ(Bits(p_->GetMinValue()), Bits(lo));
    EXPECT_EQ(Bits(p_->GetMaxValue()), Bits(hi));
  }
};

// Stands in for a user density. The tests check only whether a function is installed, so the value
// returned plays no part in their expectations.
TInstrumFloat Flat(TInstrumFloat) {
  return 1.0f;
}

TEST_F(Range, ANewInstrumentIsIncompleteWithoutRange) {
  EXPECT_FALSE(p_->AllParametersInstalled());
  ExpectRange(-1.0f, -1.0f);
}

// With no law chosen there is no density either: AnyFunc gives -1 even at 5, in the middle of the
// completed range.
TEST_F(Range, UnknownLawNeedsOnlyBothBounds) {
  p_->SetMinValue(0.0f);
  EXPECT_FALSE(p_->AllParametersInstalled());
  p_->SetMaxValue(10.0f);
  EXPECT_TRUE(p_->AllParametersInstalled());
  ExpectRange(0.0f, 10.0f);
  EXPECT_EQ(p_->AnyFunc(5.0f), -1.0f);
}

// Choosing the same law again keeps the flags, while a real change clears them but leaves the
// stored numbers. Code that reads ParameterA must therefore consult the flags to know whether the
// value belongs to the current law.
TEST_F(Range, ChoosingTheLawReturnsThePreviousOneAndClearsFlagsOnChange) {
  EXPECT_EQ(p_->SetDistributeFunctionType(dftGauss), dftUnknown);
  p_->SetGaussSigma(20.0f);
  EXPECT_EQ(p_->SetDistributeFunctionType(dftGauss), dftGauss);
  EXPECT_EQ(p_->Settings(), gGaussSigma);
  // 9 is stored as dftUnknown, which counts as a change of law and so clears the sigma flag.
  EXPECT_EQ(p_->SetDistributeFunctionType(static_cast<TDistributeFunctionType>(9)), dftGauss);
  EXPECT_EQ(p_->DistributeFunctionType(), dftUnknown);
  EXPECT_EQ(p_->Settings(), 0);
  EXPECT_EQ(p_->ParameterA(), 20.0f);  // kept, unflagged
  p_->SetMinValue(1.0f);
  // Unknown to unknown is no change, so the minimum given just before keeps its flag.
  EXPECT_EQ(p_->SetDistributeFunctionType(dftUnknown), dftUnknown);
  EXPECT_EQ(p_->Settings(), gMinValue);
}

// One setter call is made per case, and expected settings of 0 mean that it was refused. Zero is a
// valid minimum and left side, but not a valid maximum, right side, centre, deflection or scale.
TEST_F(Range, SettersAcceptOnlyTheirLawAndDomain) {
  struct SetterCase {
    const char* what;
    TDistributeFunctionType law;
    void (*set)(TInstrument&);
    std::uint16_t settings;
  };
  const SetterCase cases[] = {
      {"gauss centre", dftGauss, [](TInstrument& i) { i.SetGaussCenterValue(560.0f); },
       gGaussCenterValue},
      {"gauss centre 0", dftGauss, [](TInstrument& i) { i.SetGaussCenterValue(0.0f); }, 0},
      {"gauss sigma", dftGauss, [](TInstrument& i) { i.SetGaussSigma(20.0f); }, gGaussSigma},
      {"gauss sigma 0", dftGauss, [](TInstrument& i) { i.SetGaussSigma(0.0f); }, 0},
      {"gauss sigma -1", dftGauss, [](TInstrument& i) { i.SetGaussSigma(-1.0f); }, 0},
      {"gauss sigma under arcsine", dftHarmonic, [](TInstrument& i) { i.SetGaussSigma(2.0f); }, 0},
      {"arcsine centre under normal", dftGauss,
       [](TInstrument& i) { i.SetHarmonicCenterValue(360.0f); }, 0},
      {"arcsine deflection 0", dftHarmonic, [](TInstrument& i) { i.SetHarmonicDeflection(0.0f); },
       0},
      {"rayleigh", dftRelay, [](TInstrument& i) { i.SetRelayLightSpeed(1.0f); }, gRelayLightSpeed},
      {"rayleigh 0", dftRelay, [](TInstrument& i) { i.SetRelayLightSpeed(0.0f); }, 0},
      {"rayleigh under maxwell", dftMaxwell, [](TInstrument& i) { i.SetRelayLightSpeed(1.0f); }, 0},
      {"maxwell", dftMaxwell, [](TInstrument& i) { i.SetMaxwellLightSpeed(1.0f); },
       gMaxwellLightSpeed},
      {"maxwell -1", dftMaxwell, [](TInstrument& i) { i.SetMaxwellLightSpeed(-1.0f); }, 0},
      {"uniform left 0", dftSmooth, [](TInstrument& i) { i.SetSmoothLeftSide(0.0f); },
       gSmoothLeftSide},
      {"uniform left -1", dftSmooth, [](TInstrument& i) { i.SetSmoothLeftSide(-1.0f); }, 0},
      {"uniform right 0", dftSmooth, [](TInstrument& i) { i.SetSmoothRightSide(0.0f); }, 0},
      {"uniform right", dftSmooth, [](TInstrument& i) { i.SetSmoothRightSide(3.0f); },
       gSmoothRightSide},
      {"uniform left under normal", dftGauss, [](TInstrument& i) { i.SetSmoothLeftSide(1.0f); }, 0},
      {"min 0", dftGauss, [](TInstrument& i) { i.SetMinValue(0.0f); }, gMinValue},
      {"min -1", dftGauss, [](TInstrument& i) { i.SetMinValue(-1.0f); }, 0},
      {"max 0", dftGauss, [](TInstrument& i) { i.SetMaxValue(0.0f); }, 0},
      {"max under any law", dftSmooth, [](TInstrument& i) { i.SetMaxValue(1.0f); }, gMaxValue},
  };
  for (const SetterCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh instrument keeps an earlier case's flags out of the comparison. The law has to be
    // set before the setter runs, since setting it afterwards would clear the flag under test.
    PInstrument p = TInstrument::Init(10, "x");
    p->SetDistributeFunctionType(c.law);
    c.set(*p);
    EXPECT_EQ(p->Settings(), c.settings);
  }
}

// Setting a parameter again replaces its value without toggling its flag. For the normal law A
// holds sigma and B the centre, whichever is set first.
TEST_F(Range, ParameterSettersKeepTheirLawsFlags) {
  p_->SetDistributeFunctionType(dftGauss);
  p_->SetMinValue(0.0f);
  p_->SetMaxValue(1000.0f);
  p_->SetGaussCenterValue(560.0f);
  p_->SetGaussSigma(20.0f);
  EXPECT_EQ(p_->Settings(), gsAllGauss);
  p_->SetGaussSigma(30.0f);
  p_->SetGaussCenterValue(500.0f);
  EXPECT_EQ(p_->Settings(), gsAllGauss);
  EXPECT_EQ(p_->ParameterA(), 30.0f);
  EXPECT_EQ(p_->ParameterB(), 500.0f);
}

// Centre and sigma alone yield no default range, unlike the arcsine law's two parameters.
TEST_F(Range, NormalLawNeedsBothBounds) {
  p_->SetDistributeFunctionType(dftGauss);
  p_->SetGaussCenterValue(560.0f);
  p_->SetGaussSigma(20.0f);
  EXPECT_FALSE(p_->AllParametersInstalled());
  ExpectRange(-1.0f, -1.0f);
  p_->SetMinValue(0.0f);
  p_->SetMaxValue(1000.0f);
  EXPECT_TRUE(p_->AllParametersInstalled());
  ExpectRange(0.0f, 1000.0f);
}

// The law spans 360 - 40 to 360 + 40, a width of 80, and each end moves inwards by 80 / N. For 10
// entries that is 8, giving 328 to 392; for 2000 it is 0.04, giving about 320.04 to 399.96.
TEST_F(Range, ArcsineDefaultRangeMovesInwardsByOneNthOfTheWidth) {
  struct DefaultCase {
    std::uint16_t count;
    std::uint32_t lo_bits, hi_bits;
  };
  const DefaultCase cases[] = {
      {2000, Bits(320.0400085f), Bits(399.9599915f)},
      {100, Bits(320.8f), Bits(399.2f)},
      {10, Bits(328.0f), Bits(392.0f)},
  };
  for (const DefaultCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " entries");
    PInstrument p = TInstrument::Init(c.count, "x");
    p->SetDistributeFunctionType(dftHarmonic);
    p->SetHarmonicCenterValue(360.0f);
    p->SetHarmonicDeflection(40.0f);
    EXPECT_TRUE(p->AllParametersInstalled());
    EXPECT_EQ(Bits(p->GetMinValue()), c.lo_bits);
    EXPECT_EQ(Bits(p->GetMaxValue()), c.hi_bits);
  }
}

// Bounds given early are kept but withheld until the deflection arrives. They then replace the
// default range and are not clipped to the law's own 320 to 400.
TEST_F(Range, ArcsineBoundsAreReportedOnlyWithBothParameters) {
  p_->SetDistributeFunctionType(dftHarmonic);
  p_->SetHarmonicCenterValue(360.0f);
  p_->SetMinValue(0.0f);
  p_->SetMaxValue(2000.0f);
  EXPECT_FALSE(p_->AllParametersInstalled());
  ExpectRange(-1.0f, -1.0f);
  p_->SetHarmonicDeflection(40.0f);
  EXPECT_TRUE(p_->AllParametersInstalled());
  ExpectRange(0.0f, 2000.0f);
}

// The deflection may equal the centre but not exceed it, so the law's interval never starts below
// 0. Whichever parameter comes second is the one refused, and the first stays as it was.
TEST_F(Range, ArcsineSecondParameterIsComparedWithTheFirst) {
  p_->SetDistributeFunctionType(dftHarmonic);
  p_->SetHarmonicDeflection(40.0f);
  p_->SetHarmonicCenterValue(30.0f);
  EXPECT_EQ(p_->Settings(), gHarmonicDeflection);
  p_->SetHarmonicCenterValue(40.0f);
  EXPECT_EQ(p_->Settings(), gsAllHarmonic);
  // Centre 40 and deflection 40 span 0 to 80, and 80 / 2000 = 0.04 comes off each end.
  ExpectRange(0.04f, 79.96f);

  const PInstrument q = model_test::WithLaw(dftHarmonic);
  q->SetHarmonicCenterValue(360.0f);
  q->SetHarmonicDeflection(400.0f);
  EXPECT_EQ(q->Settings(), gHarmonicCenter);
  q->SetHarmonicDeflection(360.0f);
  EXPECT_EQ(q->Settings(), gsAllHarmonic);
  EXPECT_EQ(q->ParameterA(), 360.0f);
}

// The call that completes the pair leaves it as given, so 5 and 3 stay inverted. Only a later
// bound setter sorts the two.
TEST_F(Range, BoundsAreOrderedOnlyOnceBothWereGiven) {
  p_->SetMinValue(5.0f);
  p_->SetMaxValue(3.0f);
  EXPECT_EQ(p_->BoundMin(), 5.0f);
  EXPECT_EQ(p_->BoundMax(), 3.0f);
  ExpectRange(5.0f, 3.0f);
  // Both flags are now set, so the same value 3 triggers the swap.
  p_->SetMaxValue(3.0f);
  EXPECT_EQ(p_->BoundMin(), 3.0f);
  EXPECT_EQ(p_->BoundMax(), 5.0f);
  // The new minimum 9 meets the maximum 5, and the two change places.
  p_->SetMinValue(9.0f);
  ExpectRange(5.0f, 9.0f);
}

// The upper bound has no default and stays at -1 until given. A given minimum replaces the default
// of 0.
TEST_F(Range, RayleighMaxwellAndUserDefaultToALowerBoundOfZero) {
  const TDistributeFunctionType laws[] = {dftRelay, dftMaxwell, dftUser};
  for (const TDistributeFunctionType law : laws) {
    SCOPED_TRACE(testing::Message() << "law " << int{law});
    PInstrument p = model_test::WithLaw(law);
    EXPECT_EQ(p->GetMinValue(), 0.0f);
    EXPECT_EQ(p->GetMaxValue(), -1.0f);
    p->SetMaxValue(100.0f);
    EXPECT_EQ(p->GetMinValue(), 0.0f);
    EXPECT_EQ(p->GetMaxValue(), 100.0f);
    EXPECT_FALSE(p->AllParametersInstalled());  // the law's own parameter is still missing
    p->SetMinValue(2.0f);
    EXPECT_EQ(p->GetMinValue(), 2.0f);
  }
}

// No minimum is needed: gsAllMaxwell is reached with only the scale and the upper bound set.
TEST_F(Range, RayleighAndMaxwellAreCompleteWithScaleAndUpperBound) {
  p_->SetDistributeFunctionType(dftRelay);
  p_->SetRelayLightSpeed(1.0f);
  EXPECT_FALSE(p_->AllParametersInstalled());
  p_->SetMaxValue(10.0f);
  EXPECT_TRUE(p_->AllParametersInstalled());
  p_->SetDistributeFunctionType(dftMaxwell);
  // The change of law dropped the maximum along with the Rayleigh scale, so it has to be given
  // again.
  p_->SetMaxValue(10.0f);
  EXPECT_FALSE(p_->AllParametersInstalled());
  p_->SetMaxwellLightSpeed(2.0f);
  EXPECT_TRUE(p_->AllParametersInstalled());
  EXPECT_EQ(p_->Settings(), gsAllMaxwell);
}

// The function has no flag of its own, so Settings() shows just the maximum even when complete.
// Completeness also depends on the function pointer being non-null.
TEST_F(Range, UserLawNeedsItsFunctionAndAnUpperBound) {
  p_->SetUserFunction(Flat);
  EXPECT_EQ(p_->UserFunction(), nullptr);  // refused under another law
  p_->SetDistributeFunctionType(dftUser);
  p_->SetMaxValue(4.0f);
  EXPECT_FALSE(p_->AllParametersInstalled());
  p_->SetUserFunction(nullptr);
  EXPECT_FALSE(p_->AllParametersInstalled());
  p_->SetUserFunction(Flat);
  EXPECT_TRUE(p_->AllParametersInstalled());
  EXPECT_EQ(p_->Settings(), gMaxValue);
}

// The reported range is the overlap of the sides and the bounds: a minimum of 5 yields to the left
// side 10, while 12 takes its place. The two sides alone already make the instrument complete.
TEST_F(Range, UniformBoundsCanOnlyNarrowItsInterval) {
  struct UniformCase {
    const char* what;
    float min, max;  // negative: not given
    float lo, hi;
  };
  const UniformCase cases[] = {
      {"no bounds", -1.0f, -1.0f, 10.0f, 20.0f},
      {"wider bounds", 5.0f, 25.0f, 10.0f, 20.0f},
      {"narrower bounds", 12.0f, 18.0f, 12.0f, 18.0f},
      {"equal bounds", 10.0f, 20.0f, 10.0f, 20.0f},
  };
  for (const UniformCase& c : cases) {
    SCOPED_TRACE(c.what);
    PInstrument p = model_test::WithLaw(dftSmooth);
    p->SetSmoothLeftSide(10.0f);
    p->SetSmoothRightSide(20.0f);
    // A negative entry skips the call, so that bound stays unset.
    if (c.min >= 0.0f) p->SetMinValue(c.min);
    if (c.max >= 0.0f) p->SetMaxValue(c.max);
    EXPECT_TRUE(p->AllParametersInstalled());
    EXPECT_EQ(p->GetMinValue(), c.lo);
    EXPECT_EQ(p->GetMaxValue(), c.hi);
  }
}

// Each side is checked against the one already held, and equal sides are refused too. The right
// side alone is already reported as the maximum.
TEST_F(Range, UniformSidesMustStayOrdered) {
  p_->SetDistributeFunctionType(dftSmooth);
  EXPECT_EQ(p_->GetMinValue(), -1.0f);
  p_->SetSmoothRightSide(20.0f);
  EXPECT_EQ(p_->GetMinValue(), -1.0f);
  EXPECT_EQ(p_->GetMaxValue(), 20.0f);
  p_->SetSmoothLeftSide(20.0f);  // an empty interval would divide by zero
  EXPECT_EQ(p_->Settings(), gSmoothRightSide);
  p_->SetSmoothLeftSide(10.0f);
  // Neither 10, equal to the left side, nor 5, below it, is accepted, so B keeps 20.
  p_->SetSmoothRightSide(10.0f);
  p_->SetSmoothRightSide(5.0f);
  EXPECT_EQ(p_->Settings(), gsAllSmooth);
  EXPECT_EQ(p_->ParameterB(), 20.0f);
}

// The Rayleigh law falls back to its own defaults, 0 and no maximum, instead of inheriting 0 to
// 1000.
TEST_F(Range, ChangingTheLawDropsGivenBounds) {
  p_->SetDistributeFunctionType(dftGauss);
  p_->SetMinValue(0.0f);
  p_->SetMaxValue(1000.0f);
  p_->SetDistributeFunctionType(dftRelay);
  ExpectRange(0.0f, -1.0f);
}

// The default moves the ends by width / N, which has no value for N = 0, so both bounds read -1.
// Given bounds need no such step and are reported even without entries.
TEST_F(Range, ArcsineDefaultRangeOfAnInstrumentWithoutTableHasNoValue) {
  const PInstrument p = WithEntries(0);
  p->SetDistributeFunctionType(dftHarmonic);
  p->SetHarmonicCenterValue(360.0f);
  p->SetHarmonicDeflection(40.0f);
  EXPECT_EQ(p->GetMinValue(), -1.0f);
  EXPECT_EQ(p->GetMaxValue(), -1.0f);
  p->SetMinValue(0.0f);
  p->SetMaxValue(2000.0f);
  EXPECT_EQ(p->GetMinValue(), 0.0f);
  EXPECT_EQ(p->GetMaxValue(), 2000.0f);
}

}  // namespace
