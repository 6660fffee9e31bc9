// A law made from a mean and a standard deviation, its support, the instrument given it; the
// largest gap of a series from its law; the critical value of that gap; independent draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "instrum/theory.h"
#include "kolmogorov_exact.h"
#include "quadrature.h"
#include "support/random.h"

namespace {

using enum instrum::TDistributeFunctionType;
using theory::TLaw;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A law's parameters are singles: the mean and deviation come back to their precision.
constexpr double kSingle = 1.2e-7;

TEST(LawWith, GivesTheMeanAndDeviationAskedForOrTheDeviationAlone) {
  struct TRow {
    instrum::TDistributeFunctionType type;
    double mean, sigma;
  };
  const std::vector<TRow> rows{{dftGauss, 560.0, 20.0},  {dftRelay, 560.0, 20.0},
                               {dftMaxwell, 10.0, 2.2},  {dftHarmonic, 360.0, 28.284271},
                               {dftSmooth, 560.0, 22.0}, {dftUser, 10.0, 0.0103},
                               {dftHarmonic, 10.0, 7.0}};
  for (const TRow& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.type));
    const TLaw law = theory::LawWith(row.type, row.mean, row.sigma);
    EXPECT_EQ(law.A, static_cast<float>(law.A));
    EXPECT_EQ(law.B, static_cast<float>(law.B));
    // Integrated from the density, independently of the closed forms.
    const theory::TSupport support = theory::Support(law);
    const double from = std::isfinite(support.Lower) ? support.Lower : row.mean - 12.0 * row.sigma;
    const double to = std::isfinite(support.Upper) ? support.Upper : from + 30.0 * row.sigma;
    const std::vector<double> pieces{from, (from + to) / 2.0, to};
    const auto density = [&](double x) { return theory::Density(law, x); };
    const double mean = theory_test::Integrate([&](double x) { return x * density(x); }, pieces);
    const double variance = theory_test::Integrate(
        [&](double x) { return (x - mean) * (x - mean) * density(x); }, pieces);
    EXPECT_NEAR(std::sqrt(variance), row.sigma, 4.0 * kSingle * row.sigma + 1e-9 * row.mean);
    const bool one_parameter = row.type == dftRelay || row.type == dftMaxwell;
    if (!one_parameter) {
      EXPECT_NEAR(mean, row.mean, 4.0 * kSingle * row.mean);
    }
  }
}

TEST(Support, HoldsAllOfTheLawsMass) {
  const std::vector<TLaw> laws{{dftRelay, 3.0, 0.0},
                               {dftMaxwell, 3.0, 0.0},
                               {dftHarmonic, 40.0, 360.0},
                               {dftSmooth, 5.0, 15.0},
                               {dftUser, 4.0, 10.0}};
  for (const TLaw& law : laws) {
    SCOPED_TRACE(static_cast<int>(law.Type));
    const theory::TSupport support = theory::Support(law);
    EXPECT_EQ(theory::Cdf(law, support.Lower), 0.0);
    EXPECT_EQ(theory::Density(law, std::nextafter(support.Lower, -kInfinity)), 0.0);
    if (std::isfinite(support.Upper)) {
      EXPECT_EQ(theory::Cdf(law, support.Upper), 1.0);
      EXPECT_EQ(theory::Density(law, std::nextafter(support.Upper, kInfinity)), 0.0);
    }
  }
  EXPECT_EQ(theory::Support({dftGauss, 2.0, 10.0}).Lower, -kInfinity);
  EXPECT_EQ(theory::Support({dftGauss, 2.0, 10.0}).Upper, kInfinity);
}

// The instrument takes the laws that Settable calls settable (which also keeps the triangular law
// at or above 0), and its density is then the law's.
TEST(GiveLaw, SetsTheInstrumentsParametersWhereTheSettersTakeThem) {
  const std::vector<TLaw> laws{
      {dftGauss, 20.0, 560.0}, {dftGauss, 20.0, 0.0},      {dftRelay, 7.0, 0.0},
      {dftMaxwell, 3.0, 0.0},  {dftHarmonic, 40.0, 360.0}, {dftHarmonic, 400.0, 360.0},
      {dftSmooth, 5.0, 15.0},  {dftSmooth, 15.0, 5.0},     {dftUser, 4.0, 10.0}};
  for (const TLaw& law : laws) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(law.Type) << " " << law.A << " " << law.B);
    instrum::PInstrument p = instrum::TInstrument::Init(2000, "x");
    theory::GiveLaw(*p, law, 0);
    p->SetMinValue(0.0f);
    p->SetMaxValue(1000.0f);
    EXPECT_EQ(p->DistributeFunctionType(), law.Type);
    ASSERT_EQ(p->AllParametersInstalled(), theory::Settable(law));
    if (!theory::Settable(law)) continue;
    const theory::TSupport support = theory::Support(law);
    const double from = std::isfinite(support.Lower) ? support.Lower : law.B - 5.0 * law.A;
    const double to = std::isfinite(support.Upper) ? support.Upper : from + 10.0 * law.A;
    for (int k = 1; k < 10; ++k) {
      const auto x = static_cast<float>(from + (to - from) * k / 10.0);
      const double own = p->AnyFunc(x);
      EXPECT_NEAR(own, theory::Density(law, x), 2e-6 * own + 1e-12) << x;
    }
  }
}

TEST(LargestGap, IsTheKolmogorovDistanceWithWhereItLies) {
  const theory::TDistribution uniform = theory::TDistribution::Of({dftSmooth, 0.0, 1.0});
  struct TRow {
    std::vector<float> values;
    double distance, at, share;
  };
  const std::vector<TRow> rows{
      {{0.5f}, 0.5, 0.5, 1.0},                       // the step above the law first
      {{0.1f, 0.2f, 0.3f, 0.9f}, 0.45, 0.3f, 0.75},  // three in four by 0.3
      {{0.8f, 0.9f}, 0.8, 0.8f, 0.0},                // none yet just below 0.8
  };
  for (const TRow& row : rows) {
    const theory::TLargestGap gap = theory::LargestGap(row.values, uniform);
    EXPECT_NEAR(gap.Distance, row.distance, 1e-7);
    EXPECT_NEAR(gap.At, row.at, 1e-7);
    EXPECT_DOUBLE_EQ(gap.EmpiricalShare, row.share);
    EXPECT_EQ(gap.Distance, theory::KolmogorovDistance(row.values, uniform));
  }
}

// The limit's quantiles as tabulated (Smirnov 1948): 1.35810 for 95 %, 1.62762 for 99 %.
TEST(KolmogorovCriticalValue, TheLimitsQuantilesAreTheTabulatedOnes) {
  EXPECT_NEAR(theory::KolmogorovQuantile(0.95), 1.35810, 5e-6);
  EXPECT_NEAR(theory::KolmogorovQuantile(0.99), 1.62762, 5e-6);
}

// Against the exact distribution of n draws: the exact 5 % point lies within 3e-5 of the value,
// so its three significant digits are the exact value's.
TEST(KolmogorovCriticalValue, IsWithinThreeHundredThousandthsOfTheExactValue) {
  for (const int n : {100, 200, 500, 1000, 2000, 5000}) {
    SCOPED_TRACE(n);
    const double critical = theory::KolmogorovCriticalValue(n, 0.05);
    EXPECT_LT(theory_test::KolmogorovExact::Below(n, critical - 3e-5), 0.95);
    EXPECT_GT(theory_test::KolmogorovExact::Below(n, critical + 3e-5), 0.95);
  }
}

support::TTimeOfDay reading{};

support::TTimeOfDay Reading() {
  return reading;
}

// Independent draws continue the random stream, one step per value, and never give a value
// outside the law's support or below 0; a normal law that puts a little below 0 is drawn as it
// is above 0.
TEST(DrawIndependent, ContinuesTheStreamAndStaysWithinTheSupportAndAboveZero) {
  const std::vector<TLaw> laws{{dftGauss, 3.2, 10.0},
                               {dftRelay, 7.0, 0.0},
                               {dftHarmonic, 40.0, 360.0},
                               {dftSmooth, 5.0, 15.0},
                               {dftUser, 10.0, 10.0}};
  for (const TLaw& law : laws) {
    SCOPED_TRACE(static_cast<int>(law.Type));
    instrum::PInstrument p = instrum::TInstrument::Init(16000, "x");
    support::RandSeed = 12345u;
    theory::DrawIndependent(*p, law);
    std::uint32_t expected = 12345u;
    for (int i = 0; i < 16000; ++i) expected = expected * support::kRandomMultiplier + 1u;
    EXPECT_EQ(support::RandSeed, expected);
    const theory::TSupport support = theory::Support(law);
    const std::span<const float> values = p->Measures();
    EXPECT_GT(*std::min_element(values.begin(), values.end()), 0.0f);
    EXPECT_GE(*std::min_element(values.begin(), values.end()), std::max(0.0, support.Lower) - 1e-4);
    EXPECT_LE(*std::max_element(values.begin(), values.end()), support.Upper + 1e-4);
  }
  // The normal law with 0.09 % below 0: its series follows it above 0, restricted there.
  const TLaw normal{dftGauss, 3.2, 10.0};
  instrum::PInstrument p = instrum::TInstrument::Init(16000, "x");
  reading = {12, 34, 56, 78};
  support::SetClockSource(Reading);
  support::SeedFromClock();
  support::SetClockSource(nullptr);
  theory::DrawIndependent(*p, normal);
  const double below = theory::Cdf(normal, 0.0);
  int under = 0;
  for (const float v : p->Measures()) under += v < 1.0f;
  const double expected_under = 16000.0 * (theory::Cdf(normal, 1.0) - below) / (1.0 - below);
  EXPECT_NEAR(under, expected_under, 5.0 * std::sqrt(expected_under));
}

}  // namespace
