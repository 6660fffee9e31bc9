/*
 * Checks the mean and the deviation of an instrument's entries, bit for bit in the main table.
 * Entries are written from index 1, and the statistics run over the whole size, written or not.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "instrum/instrum.h"
#include "model_fixture.h"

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
  // The deviation divides by n: in the second case the squares add up to 32, and 32 / 8 gives 4,
  // so sigma is 2. In the last case 16777216 is 2^24, where a float cannot take up a further 1, so
  // the mean is 16777216 / 3 and not 16777218 / 3.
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

TEST_F(Statistics, UnwrittenEntriesCountAsZero) {
  const PInstrument fresh = instrum::TInstrument::Init(2000, "x");
  EXPECT_EQ(Bits(fresh->GetE()), 0u);
  EXPECT_EQ(Bits(fresh->GetSigma()), 0u);
  const PInstrument half = WithEntries(4);
  half->SetMeasure(1, 8.0f);
  half->SetMeasure(2, 8.0f);
  EXPECT_EQ(half->GetE(), 4.0f);
  EXPECT_EQ(half->GetSigma(), 4.0f);
}

TEST_F(Statistics, AnInstrumentWithoutEntriesHasNoStatistics) {
  const PInstrument p = WithEntries(0);
  EXPECT_EQ(p->GetE(), -1.0f);
  EXPECT_EQ(p->GetSigma(), -1.0f);
}

}  // namespace
