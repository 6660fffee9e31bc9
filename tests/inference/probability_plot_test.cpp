// Probability plots: the band of the uniform law is the Beta law's own quantiles, closed-form at
// the ends; points at the medians lie inside; samples drawn independently from the law leave the
// band at each point with probability 5 %; a law of another shape leaves the normal band.
#include "inference/probability_plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "support/random.h"

namespace {

using inference::TOrderBand;
using inference::TProbabilityPlot;
using theory::TLaw;

constexpr TLaw kUnitUniform{instrum::dftSmooth, 0.0, 1.0};
constexpr TLaw kNormal{instrum::dftGauss, 20.0, 560.0};
constexpr TLaw kArcsine{instrum::dftHarmonic, 40.0, 360.0};

// n independent values of the law from the random source seeded with `seed`.
std::vector<float> Sample(const TLaw& law, std::uint32_t n, std::uint32_t seed) {
  support::RandSeed = seed;
  std::vector<float> values;
  for (std::uint32_t k = 0; k < n; ++k) {
    const double u = static_cast<double>(static_cast<long double>(support::RandomFraction()));
    values.push_back(static_cast<float>(theory::Quantile(law, u + 0x1p-33)));
  }
  return values;
}

TEST(ProbabilityPlot, TheUniformLawsBandIsTheOrderStatisticsOwnAtBothEnds) {
  constexpr std::uint32_t kN = 2000;
  const TOrderBand band = inference::UniformOrderBand(kN, 0.95);
  ASSERT_EQ(band.Low.size(), kN);
  EXPECT_NEAR(band.Low[0], -std::expm1(std::log(0.975) / kN), 1e-15);
  EXPECT_NEAR(band.High[0], -std::expm1(std::log(0.025) / kN), 1e-15);
  EXPECT_NEAR(band.Median[0], -std::expm1(std::log(0.5) / kN), 1e-15);
  EXPECT_NEAR(band.Low[kN - 1], std::pow(0.025, 1.0 / kN), 1e-14);
  EXPECT_NEAR(band.High[kN - 1], std::pow(0.975, 1.0 / kN), 1e-14);
  // Symmetric about the middle, as the uniform order statistics are.
  for (std::uint32_t i = 0; i < kN; ++i) {
    ASSERT_NEAR(band.Low[i], 1.0 - band.High[kN - 1 - i], 1e-12) << i;
    ASSERT_LT(band.Low[i], band.Median[i]);
    ASSERT_LT(band.Median[i], band.High[i]);
  }
  std::vector<float> at_medians(band.Median.begin(), band.Median.end());
  const TProbabilityPlot plot = inference::QuantilePlot(at_medians, kUnitUniform, band);
  EXPECT_EQ(plot.ShareOutside, 0.0);
  EXPECT_NEAR(plot.Points[7].Theory, band.Median[7], 1e-15);
  EXPECT_NEAR(plot.Points[7].Low, band.Low[7], 1e-15);
}

TEST(ProbabilityPlot, TheBandDoesNotDependOnTheThreads) {
  const TOrderBand one = inference::UniformOrderBand(500, 0.95, {.Threads = 1});
  const TOrderBand all = inference::UniformOrderBand(500, 0.95, {.Threads = 0});
  EXPECT_EQ(one.Low, all.Low);
  EXPECT_EQ(one.Median, all.Median);
  EXPECT_EQ(one.High, all.High);
}

TEST(ProbabilityPlot, IndependentSamplesLeaveTheBandAtEachPointWithProbabilityFivePercent) {
  constexpr std::uint32_t kN = 100;
  constexpr std::uint32_t kSamples = 1000;
  const TOrderBand band = inference::UniformOrderBand(kN, 0.95);
  double sum = 0.0, squares = 0.0;
  for (std::uint32_t s = 0; s < kSamples; ++s) {
    const double share =
        inference::QuantilePlot(Sample(kNormal, kN, 1000u + 7919u * s), kNormal, band).ShareOutside;
    sum += share;
    squares += share * share;
  }
  const double mean = sum / kSamples;
  const double sd = std::sqrt((squares - sum * mean) / (kSamples - 1));
  EXPECT_NEAR(mean, 0.05, 4.0 * sd / std::sqrt(kSamples)) << "sd of the share " << sd;
}

TEST(ProbabilityPlot, TheNormalPlotKeepsANormalSampleAndRejectsAnArcsineOne) {
  constexpr std::uint32_t kN = 2000;
  const TOrderBand band = inference::UniformOrderBand(kN, 0.95);
  const TProbabilityPlot normal =
      inference::NormalPlot(Sample(kNormal, kN, 12345u), 560.0, 20.0, band);
  EXPECT_LT(normal.ShareOutside, 0.25);
  EXPECT_NEAR(normal.Points[kN / 2].Theory, 0.0, 1e-3);
  EXPECT_NEAR(normal.Points[10].Low + normal.Points[kN - 11].High, 2.0 * 560.0, 1e-6);
  const TProbabilityPlot arcsine = inference::NormalPlot(
      Sample(kArcsine, kN, 12345u), theory::Mean(kArcsine), theory::Sigma(kArcsine), band);
  EXPECT_GT(arcsine.ShareOutside, 0.5);
}

}  // namespace
