/*
 * Checks the mean and population deviation that an instrument computes from its table of
 * measurements, mostly by bit pattern. Hand-worked rows pin the divisor and the rounding of the
 * sum; random tables go in through SetMeasure and are compared with a reference computed from the
 * same values. Unwritten entries and an empty table close the set.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "instrum/instrum.h"
#include "model_fixture.h"
#include "support/extended.h"

namespace {

using instrum::PInstrument;
using model_test::Bits;
using model_test::ModelTest;

class Statistics : public ModelTest {};

TEST_F(Statistics, MeanAndPopulationDeviation) {
  struct StatisticsCase {
    const char* what;
    std::vector<float> values;
    float mean, sigma;
  };
  // In the second row the squared deviations add to 32, and the root of 32 / 8 is 2; a divisor of
  // n - 1 would give about 2.14. In the last, 16777216 + 1 rounds back to 16777216 at each
  // addition, so the mean is 5592405.5, not 5592406.
  const StatisticsCase cases[] = {
      {"one entry", {3.25f}, 3.25f, 0.0f},
      {"divisor n", {2, 4, 4, 4, 5, 5, 7, 9}, 5.0f, 2.0f},
      {"1 to 4", {1, 2, 3, 4}, 2.5f, 1.1180340f},
      {"single-precision sum", {16777216.0f, 1.0f, 1.0f}, 5592405.5f, 7908855.0f},
  };
  for (const StatisticsCase& c : cases) {
    SCOPED_TRACE(c.what);
    PInstrument p = WithEntries(static_cast<std::uint16_t>(c.values.size()));
    for (std::size_t k = 0; k < c.values.size(); ++k) {
      p->SetMeasure(static_cast<std::uint16_t>(k + 1), c.values[k]);
    }
    EXPECT_EQ(Bits(p->GetE()), Bits(c.mean));
    EXPECT_EQ(Bits(p->GetSigma()), Bits(c.sigma));
  }
}

// The statistics as the formulas state them: every operation in extended precision, each running
// value rounded to single precision where it is kept.
struct TReference {
  float mean, sigma;
};
TReference ReferenceStatistics(const std::vector<float>& values) {
  using support::Extended;
  using support::Stored;
  float E = 0.0f;
  for (const float v : values) E = Stored(static_cast<Extended>(E) + v);
  E = Stored(static_cast<Extended>(E) / values.size());
  float S = 0.0f;
  for (const float v : values) {
    // The deviation is rounded before it is squared, but its square joins the sum unrounded;
    // moving either rounding can change the last bit.
    const float K = Stored(static_cast<Extended>(v) - E);
    S = Stored(static_cast<Extended>(S) + static_cast<Extended>(K) * K);
  }
  return {E, Stored(support::Sqrt(static_cast<Extended>(S) / values.size()))};
}

// Tables whose sums round at nearly every addition, over several magnitudes: the computed
// statistics must be those of the formulas to the bit.
TEST_F(Statistics, EqualTheExtendedPrecisionFormulasToTheBit) {
  struct TableCase {
    const char* what;
    float lo, hi;
    std::uint16_t count;
  };
  // The tiny values' squared deviations underflow to 0 in single precision, while the huge ones
  // sum to less than 1e37 and stay finite.
  const TableCase cases[] = {
      {"the scenario's diameters", 300.0f, 600.0f, 2000},
      {"the scenario's weights", 1500.0f, 9000.0f, 2000},
      {"values below one", 0.0f, 1.0f, 2000},
      {"a sum past 2^24", 20000.0f, 40000.0f, 2000},
      {"tiny values", 1e-38f, 1e-36f, 1000},
      {"huge values", 1e15f, 1e17f, 1000},
      {"a short table", 1.0f, 3.0f, 7},
  };
  // One seeded generator feeds the rows in turn, so resizing a row changes the tables after it.
  std::mt19937 random(20240601u);
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::uniform_real_distribution<float> value(c.lo, c.hi);
    PInstrument p = WithEntries(c.count);
    std::vector<float> values(c.count);
    for (std::uint16_t i = 1; i <= c.count; ++i) {
      values[i - 1u] = value(random);
      p->SetMeasure(i, values[i - 1u]);
    }
    const TReference expected = ReferenceStatistics(values);
    EXPECT_EQ(Bits(p->GetE()), Bits(expected.mean));
    EXPECT_EQ(Bits(p->GetSigma()), Bits(expected.sigma));
    const instrum::TInstrument::TStatistics both = p->GetStatistics();
    EXPECT_EQ(Bits(both.E), Bits(expected.mean));
    EXPECT_EQ(Bits(both.Sigma), Bits(expected.sigma));
  }
}

TEST_F(Statistics, UnwrittenEntriesCountAsZero) {
  const PInstrument fresh = instrum::TInstrument::Init(2000, "x");
  EXPECT_EQ(Bits(fresh->GetE()), 0u);
  EXPECT_EQ(Bits(fresh->GetSigma()), 0u);
  // The entries 8, 8, 0, 0 have mean 4 and deviation 4; the written ones alone would give 8 and 0.
  const PInstrument half = WithEntries(4);
  half->SetMeasure(1, 8.0f);
  half->SetMeasure(2, 8.0f);
  EXPECT_EQ(half->GetE(), 4.0f);
  EXPECT_EQ(half->GetSigma(), 4.0f);
}

// SetMeasure refuses negative values, so -1 cannot be a real mean or deviation.
TEST_F(Statistics, AnInstrumentWithoutEntriesHasNoStatistics) {
  const PInstrument p = WithEntries(0);
  EXPECT_EQ(p->GetE(), -1.0f);
  EXPECT_EQ(p->GetSigma(), -1.0f);
  EXPECT_EQ(p->GetStatistics().E, -1.0f);
  EXPECT_EQ(p->GetStatistics().Sigma, -1.0f);
}

}  // namespace
