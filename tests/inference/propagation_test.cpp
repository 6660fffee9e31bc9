// The propagation of uncertainty: the GUM's terms against the exact moments of the pooled and
// product laws, JCGM 101's summary against values worked out by hand, and the Monte Carlo
// propagation against the laws that theory integrates, within its own standard errors.
#include "inference/propagation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using inference::TMonteCarloOutput;
using theory::TDistribution;
using theory::TLaw;

// The demonstration's laws: diameter 1, diameter 2, thickness.
constexpr std::array<TLaw, 3> kBasic{TLaw{instrum::dftHarmonic, 40.0, 360.0},
                                     TLaw{instrum::dftGauss, 20.0, 560.0},
                                     TLaw{instrum::dftGauss, 2.0, 10.0}};

// Raw moments E[X^k], k from 1 to 4, of a normal law and of the arcsine law B + A cos(U).
std::array<double, 5> RawMoments(const TLaw& law) {
  const double m = law.B;
  double c2 = 0.0, c4 = 0.0;  // central moments; the odd ones are 0 for both
  if (law.Type == instrum::dftGauss) {
    c2 = law.A * law.A;
    c4 = 3.0 * c2 * c2;
  } else {
    c2 = law.A * law.A / 2.0;
    c4 = 3.0 * std::pow(law.A, 4) / 8.0;
  }
  return {1.0, m, m * m + c2, m * m * m + 3.0 * m * c2, std::pow(m, 4) + 6.0 * m * m * c2 + c4};
}

struct TShape {
  double mean, sigma, skewness, excess_kurtosis;
};

TShape ShapeOf(const std::array<double, 5>& raw) {
  const double m = raw[1];
  const double c2 = raw[2] - m * m;
  const double c3 = raw[3] - 3 * m * raw[2] + 2 * m * m * m;
  const double c4 = raw[4] - 4 * m * raw[3] + 6 * m * m * raw[2] - 3 * std::pow(m, 4);
  return {m, std::sqrt(c2), c3 / std::pow(c2, 1.5), c4 / (c2 * c2) - 3.0};
}

// The pooled diameters (the equal mixture) and the weight (that times the thickness).
std::array<double, 5> PooledRaw() {
  const std::array<double, 5> d1 = RawMoments(kBasic[0]), d2 = RawMoments(kBasic[1]);
  std::array<double, 5> raw{};
  for (std::size_t k = 0; k < 5; ++k) raw[k] = (d1[k] + d2[k]) / 2.0;
  return raw;
}

std::array<double, 5> WeightRaw() {
  const std::array<double, 5> pooled = PooledRaw(), t = RawMoments(kBasic[2]);
  std::array<double, 5> raw{};
  for (std::size_t k = 0; k < 5; ++k) raw[k] = pooled[k] * t[k];
  return raw;
}

TEST(Gum, TheSecondOrderTermMakesTheVarianceOfBothModelsExact) {
  const inference::TGumOfPart gum = inference::GumOfPart(kBasic);
  const TDistribution pooled = TDistribution::Mixture({kBasic[0], kBasic[1]});
  const TDistribution weight = pooled.Times(kBasic[2]);
  EXPECT_DOUBLE_EQ(gum.Pooled.Estimate, 460.0);
  // First order: (800 + 400 + 200^2) / 4; second order (800 + 400) / 4.
  EXPECT_DOUBLE_EQ(gum.Pooled.FirstOrder, std::sqrt(10300.0));
  EXPECT_DOUBLE_EQ(gum.Pooled.SecondOrder, 300.0);
  EXPECT_NEAR(gum.Pooled.Uncertainty(), pooled.Sigma(), 1e-9);
  EXPECT_DOUBLE_EQ(gum.Weight.Estimate, 4600.0);
  // First order: 10^2 * 10600 + 460^2 * 2^2; second order 10600 * 4.
  EXPECT_NEAR(gum.Weight.FirstOrder, std::sqrt(100.0 * 10600.0 + 211600.0 * 4.0), 1e-9);
  EXPECT_NEAR(gum.Weight.SecondOrder, 42400.0, 1e-9);
  EXPECT_NEAR(gum.Weight.Uncertainty(), weight.Sigma(), 1e-9);
  EXPECT_NEAR(gum.Weight.Uncertainty(), ShapeOf(WeightRaw()).sigma, 1e-9);
}

TEST(MonteCarloSummary, FollowsJcgm101OnValuesWorkedOutByHand) {
  // 1 to 1000, shuffled: q = 950 values, the symmetric interval from r = 25; every interval of
  // q + 1 values has the same width, so the shortest is the first.
  std::vector<double> values;
  for (int k = 1000; k >= 1; --k) values.push_back((k * 389) % 1000 + 1);
  const TMonteCarloOutput out = inference::Summarise(values);
  EXPECT_DOUBLE_EQ(out.Estimate, 500.5);
  EXPECT_DOUBLE_EQ(out.Uncertainty, std::sqrt(1000.0 * 1001.0 / 12.0));
  EXPECT_EQ(out.Symmetric.Low, 25.0);
  EXPECT_EQ(out.Symmetric.High, 975.0);
  EXPECT_EQ(out.Shortest.Low, 1.0);
  EXPECT_EQ(out.Shortest.High, 951.0);
  EXPECT_NEAR(out.Skewness, 0.0, 1e-12);
  // The discrete uniform law's excess kurtosis, -6 (n^2 + 1) / (5 (n^2 - 1)).
  EXPECT_NEAR(out.ExcessKurtosis, -6.0 * (1e6 + 1) / (5.0 * (1e6 - 1)), 1e-9);
  // Squares crowd at the bottom: the shortest interval starts at the first value.
  std::vector<double> squares;
  for (int k = 1; k <= 1000; ++k) squares.push_back(static_cast<double>(k) * k);
  const TMonteCarloOutput skewed = inference::Summarise(squares);
  EXPECT_EQ(skewed.Shortest.Low, 1.0);
  EXPECT_EQ(skewed.Shortest.High, 951.0 * 951.0);
  EXPECT_GT(skewed.Skewness, 0.0);
}

TEST(SortValues, GivesTheOrderOfAComparisonSort) {
  std::vector<double> values{3.5, -0.0, 0.0, -2.0, 1e300, -1e-300, 7.0, 3.5, -1e300, 1e-310};
  for (int k = 0; k < 5000; ++k) values.push_back(std::sin(k * 0.7) * std::exp(k % 40 - 20));
  std::vector<double> expected = values;
  std::stable_sort(expected.begin(), expected.end());
  inference::SortValues(values);
  ASSERT_EQ(values.size(), expected.size());
  for (std::size_t k = 0; k < values.size(); ++k) {
    // -0 and 0 compare equal; the radix sort puts -0 first.
    ASSERT_EQ(values[k], expected[k]) << k;
  }
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
}

// The Monte Carlo output against its law: mean and standard deviation within four of their
// standard errors (the latter from the sample's own kurtosis), the coverage intervals' ends at
// the law's 2.5 % and 97.5 % points within four standard errors of a proportion, and the shape.
void ExpectAgreement(const TMonteCarloOutput& out, const TDistribution& law, const TShape& shape,
                     double trials) {
  EXPECT_NEAR(out.Estimate, law.Mean(), 4.0 * law.Sigma() / std::sqrt(trials));
  const double sigma_error = law.Sigma() * std::sqrt((out.ExcessKurtosis + 2.0) / (4.0 * trials));
  EXPECT_NEAR(out.Uncertainty, law.Sigma(), 4.0 * sigma_error);
  const double tail_error = std::sqrt(0.025 * 0.975 / trials);
  EXPECT_NEAR(law.Cdf(out.Symmetric.Low), 0.025, 4.0 * tail_error);
  EXPECT_NEAR(law.Cdf(out.Symmetric.High), 0.975, 4.0 * tail_error);
  const double coverage_error = std::sqrt(0.95 * 0.05 / trials);
  EXPECT_NEAR(law.Cdf(out.Shortest.High) - law.Cdf(out.Shortest.Low), 0.95, 4.0 * coverage_error);
  EXPECT_LE(out.Shortest.High - out.Shortest.Low, out.Symmetric.High - out.Symmetric.Low);
  EXPECT_NEAR(out.Skewness, shape.skewness, 0.02);
  EXPECT_NEAR(out.ExcessKurtosis, shape.excess_kurtosis, 0.05);
}

TEST(MonteCarlo, AgreesWithTheIntegratedProductLawWithinItsOwnStandardErrors) {
  const auto mc = inference::MonteCarloOfPart(kBasic, 944639010u);
  ASSERT_TRUE(mc.has_value());
  ASSERT_EQ(mc->Trials, inference::kDefaultTrials);
  const TDistribution pooled = TDistribution::Mixture({kBasic[0], kBasic[1]});
  {
    SCOPED_TRACE("pooled diameters");
    ExpectAgreement(mc->Pooled, pooled, ShapeOf(PooledRaw()), 1e6);
  }
  {
    SCOPED_TRACE("weight");
    ExpectAgreement(mc->Weight, pooled.Times(kBasic[2]), ShapeOf(WeightRaw()), 1e6);
  }
}

TEST(MonteCarlo, DoesNotDependOnTheThreads) {
  constexpr std::uint64_t kTrials = 200'000;
  const auto one = inference::MonteCarloOfPart(kBasic, 77u, kTrials, {.Threads = 1});
  for (const unsigned threads : {3u, 0u}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    const auto other = inference::MonteCarloOfPart(kBasic, 77u, kTrials, {.Threads = threads});
    for (const auto& [a, b] :
         {std::pair{&one->Pooled, &other->Pooled}, std::pair{&one->Weight, &other->Weight}}) {
      EXPECT_EQ(a->Sorted, b->Sorted);
      EXPECT_EQ(a->Estimate, b->Estimate);
      EXPECT_EQ(a->Uncertainty, b->Uncertainty);
      EXPECT_EQ(a->Skewness, b->Skewness);
      EXPECT_EQ(a->ExcessKurtosis, b->ExcessKurtosis);
    }
  }
}

}  // namespace
