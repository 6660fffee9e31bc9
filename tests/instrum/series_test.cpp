#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfenv>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "instrum/instrum.h"
#include "model_fixture.h"
#include "support/arithmetic_faults.h"
#include "support/random.h"

namespace {

using namespace instrum;
using model_test::Bits;
using model_test::FromBits;
using support::RandSeed;

constexpr float kUntouched = 1.0e9f;  // a value no generation below can write

PInstrument Arcsine(float centre, float deflection, float lo, float hi) {
  return model_test::WithRange(model_test::Harmonic(deflection, centre), lo, hi);
}

PInstrument Normal(float centre, float sigma, float lo, float hi) {
  return model_test::WithRange(model_test::Gauss(sigma, centre), lo, hi);
}

class Series : public model_test::ModelTest {
 protected:
  static void MarkTable(TInstrument& p) {
    for (int j = 1; j <= p.GetMeasurementCount(); ++j) {
      p.SetMeasure(static_cast<std::uint16_t>(j), kUntouched);
    }
  }
  // Runs a generation and reports whether it raised a fault that would end the program.
  static bool GenerationFaults(TInstrument& p) {
    std::feclearexcept(FE_ALL_EXCEPT);
    p.DoMeasurementsSeries();
    return std::fetestexcept(support::kArithmeticFaults) != 0;
  }
  // Fill value number `k` (from 0) after `interval_draws` draws, over [begX, endX].
  static float FillValue(std::uint64_t draws_before, float begX, float endX) {
    support::SeedFromClock();
    support::SkipDraws(draws_before);
    const float width = static_cast<float>(static_cast<long double>(endX) - begX);
    return static_cast<float>(support::RandomFraction() * width + begX);
  }
  static void ExpectFill(const TInstrument& p, std::uint16_t first, std::uint64_t draws_before,
                         float begX, float endX) {
    for (std::uint16_t j = first; j <= 2000; ++j) {
      SCOPED_TRACE(testing::Message() << "fill entry " << j);
      const std::uint64_t draws = draws_before + (j - first);
      EXPECT_EQ(Bits(p.GetMeasure(j)), Bits(FillValue(draws, begX, endX)));
    }
  }
};

TEST_F(Series, ArcsineScenarioGivesItsCountsAndFill) {
  const PInstrument p = Arcsine(360.0f, 40.0f, 0.0f, 2000.0f);
  EXPECT_FALSE(GenerationFaults(*p));
  // dX = 1, so entry k of the intervals' part lies in [n, n + 1] of its interval n.
  for (std::uint16_t j = 1; j <= 36; ++j) {
    SCOPED_TRACE(testing::Message() << "entry " << j);
    EXPECT_GE(p->GetMeasure(j), 320.0f);
    EXPECT_LE(p->GetMeasure(j), 321.0f);
  }
  for (std::uint16_t j = 37; j <= 97; ++j) {
    SCOPED_TRACE(testing::Message() << "entry " << j);
    EXPECT_GE(p->GetMeasure(j), 321.0f);
    EXPECT_LE(p->GetMeasure(j), 322.0f);
  }
  EXPECT_GE(p->GetMeasure(98), 322.0f);
  for (std::uint16_t j = 2; j <= 1792; ++j) {
    ASSERT_LE(std::floor(p->GetMeasure(j - 1)), p->GetMeasure(j)) << "entry " << j;
  }
  EXPECT_GE(p->GetMeasure(1792), 399.0f);
  // 2001 intervals of RP + 1 draws each, 1792 values in all, then 208 fill draws.
  const std::uint64_t interval_draws = 2001 + 1792;
  ExpectFill(*p, 1793, interval_draws, 320.0f, 400.0f);
  EXPECT_EQ(RandSeed, SeedAfter(4001));
}

TEST_F(Series, NormalScenarioEntriesFromMidnightClock) {
  const PInstrument p = Normal(560.0f, 20.0f, 0.0f, 1000.0f);
  EXPECT_FALSE(GenerationFaults(*p));
  EXPECT_EQ(Bits(p->GetMeasure(1)), 0x43FCE8F9u);
  EXPECT_EQ(Bits(p->GetMeasure(2)), 0x43FD21A4u);
  EXPECT_EQ(Bits(p->GetMeasure(3)), 0x43FD607Bu);
  EXPECT_EQ(Bits(p->GetMeasure(2000)), 0x43FE78C0u);
  // The first non-empty interval, [505.5, 506], holds one value; the next entry lies beyond.
  EXPECT_GE(p->GetMeasure(1), 505.5f);
  EXPECT_LE(p->GetMeasure(1), 506.0f);
  EXPECT_GE(p->GetMeasure(2), 506.0f);
  // 2001 intervals give 1996 values; entries 1997 to 2000 are filled over [505.5, 614.5].
  ExpectFill(*p, 1997, 2001 + 1996, 505.5f, 614.5f);
  EXPECT_EQ(RandSeed, SeedAfter(4001));
}

TEST_F(Series, NarrowNormalAccumulatesIntervalEndsInSinglePrecision) {
  const PInstrument p = Normal(10.0f, 2.0f, 0.0f, 150.0f);
  EXPECT_FALSE(GenerationFaults(*p));
  EXPECT_EQ(Bits(static_cast<float>(150.0L / 2000)), 0x3D99999Au);
  // The accumulated ends reach 149.99696 after 2000 intervals: one more interval, to
  // 150.07196, ends the loop. 1997 values, then 3 fill values over [4.275001, 15.749972].
  const std::uint64_t intervals = 2001;
  ExpectFill(*p, 1998, intervals + 1997, 4.275001f, 15.749972f);
  EXPECT_EQ(RandSeed, SeedAfter(intervals + 2000));
  EXPECT_GE(p->GetMeasure(1997), 15.674972f);
  EXPECT_LE(p->GetMeasure(1997), 15.749972f);
}

TEST_F(Series, SameClockReadingGivesTheSameSeries) {
  clock_reading = {12, 34, 56, 78};
  const PInstrument a = Normal(560.0f, 20.0f, 0.0f, 1000.0f);
  const PInstrument b = Normal(560.0f, 20.0f, 0.0f, 1000.0f);
  a->DoMeasurementsSeries();
  b->DoMeasurementsSeries();
  for (std::uint16_t j = 1; j <= 2000; ++j) {
    ASSERT_EQ(Bits(a->GetMeasure(j)), Bits(b->GetMeasure(j))) << "entry " << j;
  }
  clock_reading = {12, 34, 56, 79};
  b->DoMeasurementsSeries();
  EXPECT_NE(Bits(a->GetMeasure(1)), Bits(b->GetMeasure(1)));
}

TEST_F(Series, FirstNonEmptyIntervalMakesTheFillStartAtTheRangeMinimum) {
  // A normal range that starts at the centre: its first interval is non-empty, and the intervals
  // give only about half the table; the rest is filled over the span of the non-empty intervals,
  // which starts at the range minimum.
  const PInstrument p = Normal(560.0f, 20.0f, 560.0f, 1000.0f);
  EXPECT_FALSE(GenerationFaults(*p));
  int above_the_intervals = 0;
  for (std::uint16_t j = 1; j <= 2000; ++j) {
    const float v = p->GetMeasure(j);
    EXPECT_GE(v, 560.0f);
    EXPECT_LE(v, 1000.22f);
    if (v > 620.0f) ++above_the_intervals;
  }
  EXPECT_EQ(above_the_intervals, 0);
}

// The uniform law's range is its own interval, so its first interval always has values. Its
// interval ends, accumulated in single precision, can pass the right end an interval early,
// leaving the last entry to the fill, which must lie within the range as well.
TEST_F(Series, UniformLawFillsWithinItsInterval) {
  const float left = 525.35898f;
  const float right = 594.64102f;
  for (const std::uint8_t hundredths : std::array<std::uint8_t, 3>{0, 17, 78}) {
    clock_reading = {12, 34, 56, hundredths};
    SCOPED_TRACE(testing::Message() << "clock hundredths " << int{hundredths});
    PInstrument p = model_test::WithLaw(dftSmooth);
    p->SetSmoothLeftSide(left);
    p->SetSmoothRightSide(right);
    p->SetMinValue(0.0f);
    p->SetMaxValue(1000.0f);
    MarkTable(*p);
    EXPECT_FALSE(GenerationFaults(*p));
    const float dX = (right - left) / 2000.0f;
    for (std::uint16_t j = 1; j <= 2000; ++j) {
      SCOPED_TRACE(testing::Message() << "entry " << j);
      EXPECT_GE(p->GetMeasure(j), left);
      EXPECT_LE(p->GetMeasure(j), right + dX);
    }
  }
}

TEST_F(Series, IncompleteInstrumentKeepsItsTableAndTheRandomState) {
  const PInstrument p = model_test::WithLaw(dftGauss);
  p->SetGaussSigma(20.0f);
  p->SetMinValue(0.0f);
  p->SetMaxValue(1000.0f);
  MarkTable(*p);
  RandSeed = 777u;
  EXPECT_FALSE(GenerationFaults(*p));
  EXPECT_EQ(RandSeed, 777u);
  EXPECT_EQ(p->GetMeasure(1), kUntouched);
}

TEST_F(Series, RefusedRangeKeepsTheTableButReseeds) {
  struct RefusedCase {
    const char* what;
    float lo, hi;
  };
  // Under the uniform law the range can be narrowed to nothing; under the unknown law a bound pair
  // may stay inverted or of zero width.
  const RefusedCase cases[] = {
      {"zero width", 5.0f, 5.0f},
      {"width too small to move the interval ends", 1.0e6f, 1.0e6f + 0.0625f},
      {"one interval inverted onto its end", 6.0f, 5.0f},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.what);
    const PInstrument p = c.hi < c.lo ? WithEntries(1) : TInstrument::Init(2000, "x");
    p->SetMinValue(c.lo);
    p->SetMaxValue(c.hi);
    ASSERT_TRUE(p->AllParametersInstalled());
    MarkTable(*p);
    RandSeed = 777u;
    clock_reading = {1, 2, 3, 4};
    EXPECT_FALSE(GenerationFaults(*p));
    EXPECT_EQ(RandSeed, ClockSeed());
    EXPECT_EQ(p->GetMeasure(1), kUntouched);
    EXPECT_EQ(p->GetMeasure(static_cast<std::uint16_t>(p->GetMeasurementCount())), kUntouched);
  }
}

TEST_F(Series, WithoutATableAGenerationOnlyReseeds) {
  // Without entries the arcsine default range has no value, and with given bounds there is
  // nothing to fill; either way only the seeding happens.
  const PInstrument p = WithEntries(0);
  p->SetDistributeFunctionType(dftHarmonic);
  p->SetHarmonicCenterValue(360.0f);
  p->SetHarmonicDeflection(40.0f);
  clock_reading = {1, 2, 3, 4};
  for (const bool bounded : {false, true}) {
    SCOPED_TRACE(bounded ? "given bounds" : "default range");
    if (bounded) {
      p->SetMinValue(0.0f);
      p->SetMaxValue(10.0f);
    }
    RandSeed = 777u;
    EXPECT_FALSE(GenerationFaults(*p));
    EXPECT_EQ(RandSeed, ClockSeed());
  }
}

TEST_F(Series, UnknownLawCountsNoValuesAndFillsBelowTheLastIntervalEnd) {
  const PInstrument p = TInstrument::Init(100, "x");
  p->SetMinValue(10.0f);
  p->SetMaxValue(20.0f);
  MarkTable(*p);
  EXPECT_FALSE(GenerationFaults(*p));
  // Every interval is empty: begX ends at the last interval end, endX stays 0.0, and every entry
  // is a fill value between the two. The single-precision ends pass 20 already at the 100th
  // interval, at 20.0000381.
  for (std::uint16_t j = 1; j <= 100; ++j) {
    SCOPED_TRACE(testing::Message() << "entry " << j);
    EXPECT_GE(p->GetMeasure(j), 0.0f);
    EXPECT_LE(p->GetMeasure(j), 20.0000381f);
  }
  EXPECT_EQ(RandSeed, SeedAfter(100 + 100));
}

TEST_F(Series, InvertedRangeStopsAfterItsFirstInterval) {
  const PInstrument p = TInstrument::Init(100, "x");
  p->SetDistributeFunctionType(dftSmooth);
  p->SetSmoothLeftSide(0.0f);
  p->SetSmoothRightSide(100.0f);
  p->SetMinValue(60.0f);
  p->SetMaxValue(40.0f);  // both given for the first time: kept inverted
  ASSERT_EQ(p->GetMinValue(), 60.0f);
  ASSERT_EQ(p->GetMaxValue(), 40.0f);
  EXPECT_FALSE(GenerationFaults(*p));
  // One interval of negative width and negative count, then 100 fill values over [0, 59.8].
  EXPECT_EQ(RandSeed, SeedAfter(1 + 100));
  for (std::uint16_t j = 1; j <= 100; ++j) {
    SCOPED_TRACE(testing::Message() << "entry " << j);
    EXPECT_GE(p->GetMeasure(j), 0.0f);
    EXPECT_LE(p->GetMeasure(j), 59.8f);
  }
}

TEST_F(Series, HugeExpectedCountsFillTheTableWithinItsBounds) {
  // The two intervals that meet at 10000 expect about 72043 values each.
  const PInstrument p = Arcsine(10000.0f + 1023.0f / 1024.0f, 1.0f, 0.0f, 20000.0f);
  MarkTable(*p);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(GenerationFaults(*p));
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_LT(elapsed, std::chrono::seconds(10));  // milliseconds in fact; a hang would show
  for (std::uint16_t j = 1; j <= 2000; ++j) {
    SCOPED_TRACE(testing::Message() << "entry " << j);
    EXPECT_GE(p->GetMeasure(j), 9990.0f);
    EXPECT_LE(p->GetMeasure(j), 10000.0f);
  }
  EXPECT_EQ(p->GetMeasure(2001), -1.0f);
}

// A constant density for the user law, so that every interval expects the same exact count.
float constant_density = 0.0f;
TInstrumFloat ConstantDensity(TInstrumFloat) {
  return constant_density;
}

TEST_F(Series, ExpectedCountsRoundToEvenFromTheirStoredSingle) {
  // N entries over [0, hi] give N + 1 intervals of width hi / N, each expecting
  // (c + c) * dX2 * N values: the product formed in extended precision, stored as a single, then
  // rounded to nearest with ties to even.
  struct CountCase {
    const char* what;
    std::uint16_t entries;
    float hi;
    float density;
    std::uint16_t values_per_interval;
  };
  const CountCase cases[] = {
      {"exactly 2.5 goes down to 2", 10, 10.0f, 0.25f, 2},
      {"one single step above 2.5 goes up to 3", 10, 10.0f, FromBits(0x3E800001u), 3},
      {"exactly 3.5 goes up to 4", 7, 7.0f, 0.5f, 4},
      // 1.49999997 in extended precision, 1.5 once stored; formed in single it is 1.49999988.
      {"1.49999997 stored as 1.5 goes up to 2", 10, 50.0f, FromBits(0x3CF5C28Fu), 2},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.what);
    const PInstrument p = WithEntries(c.entries);
    p->SetDistributeFunctionType(dftUser);
    p->SetUserFunction(ConstantDensity);
    p->SetMaxValue(c.hi);
    constant_density = c.density;
    EXPECT_FALSE(GenerationFaults(*p));
    // The intervals give more values than the table holds: entry j is one of interval
    // (j - 1) / RP, and no entry is a fill value.
    const float dX = c.hi / c.entries;
    for (std::uint16_t j = 1; j <= c.entries; ++j) {
      SCOPED_TRACE(testing::Message() << "entry " << j);
      const float left = dX * static_cast<float>((j - 1) / c.values_per_interval);
      EXPECT_GE(p->GetMeasure(j), left);
      EXPECT_LE(p->GetMeasure(j), left + dX);
    }
    const std::uint64_t intervals = c.entries + 1u;
    EXPECT_EQ(RandSeed, SeedAfter(intervals * (c.values_per_interval + 1u)));
  }
}

// Densities for the user law: a triangle on [0, 4].
TInstrumFloat Triangle(TInstrumFloat x) {
  return (2.0f - std::fabs(x - 2.0f)) / 4.0f;
}

struct LawCase {
  const char* what;
  PInstrument (*make)();
  float lowest, highest;  // where the law's values can lie within the range
  float mean;             // the law's mean over the range
};

PInstrument MakeNormal() {
  return Normal(560.0f, 20.0f, 0.0f, 1000.0f);
}
PInstrument MakeRayleigh() {
  PInstrument p = model_test::Relay(1.0f);
  p->SetMaxValue(8.0f);
  return p;
}
PInstrument MakeMaxwell() {
  PInstrument p = model_test::Maxwell(1.0f);
  p->SetMaxValue(8.0f);
  return p;
}
PInstrument MakeArcsine() {
  return Arcsine(360.0f, 40.0f, 300.0f, 420.0f);
}
PInstrument MakeUniform() {
  PInstrument p = model_test::WithLaw(dftSmooth);
  p->SetSmoothLeftSide(10.0f);
  p->SetSmoothRightSide(20.0f);
  return p;
}
PInstrument MakeUser() {
  PInstrument p = model_test::WithLaw(dftUser);
  p->SetUserFunction(Triangle);
  p->SetMaxValue(4.0f);
  return p;
}

TEST_F(Series, EveryLawFillsItsWholeTableInsideItsRange) {
  // Fill values lie in the span of the non-empty intervals, which here starts at the first of
  // them (the uniform law's intervals fill the whole table, so it has no fill span to start at 0).
  const LawCase cases[] = {
      {"normal", MakeNormal, 505.5f, 614.5f, 560.0f},
      {"rayleigh", MakeRayleigh, 0.0f, 8.004f, 1.2533141f},
      {"maxwell", MakeMaxwell, 0.0f, 8.004f, 1.5957691f},
      {"arcsine", MakeArcsine, 319.9f, 400.1f, 360.0f},
      {"uniform", MakeUniform, 10.0f, 20.005f, 15.0f},
      {"user", MakeUser, 0.0f, 4.002f, 2.0f},
  };
  for (const LawCase& c : cases) {
    SCOPED_TRACE(c.what);
    const PInstrument p = c.make();
    ASSERT_TRUE(p->AllParametersInstalled());
    MarkTable(*p);
    EXPECT_FALSE(GenerationFaults(*p));
    float lo = kUntouched, hi = 0.0f;
    for (std::uint16_t j = 1; j <= 2000; ++j) {
      lo = std::min(lo, p->GetMeasure(j));
      hi = std::max(hi, p->GetMeasure(j));
    }
    EXPECT_GE(lo, c.lowest);
    EXPECT_LE(hi, c.highest);
    // Rounded counts and the tails left to the fill move the mean by a few per cent at most.
    EXPECT_NEAR(p->GetE(), c.mean, 0.03f * c.mean);
  }
}

}  // namespace
