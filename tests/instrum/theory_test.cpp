// The laws' closed forms against numerical integration of their densities; the densities against
// the instrument's own; the mixture and the product's numerical distribution function against
// references computed another way.
#include "instrum/theory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "quadrature.h"

namespace {

using enum instrum::TDistributeFunctionType;
using theory::TDistribution;
using theory::TLaw;
using theory_test::Integrate;

// What the reference integrator reaches: double precision cannot place a node closer to the
// arcsine law's edges than a few 1e-14, and the mass it misses there is about 2e-8.
constexpr double kTolerance = 1e-7;

struct TLawRow {
  const char* name;
  TLaw law;
  std::vector<double> pieces;  // the support (effectively) and the density's corners
};

const std::vector<TLawRow>& LawRows() {
  static const std::vector<TLawRow> rows{
      {"normal 560, 20", {dftGauss, 20.0, 560.0}, {320.0, 560.0, 800.0}},
      {"Rayleigh 7", {dftRelay, 7.0, 0.0}, {0.0, 20.0, 100.0}},
      {"Maxwell 3", {dftMaxwell, 3.0, 0.0}, {0.0, 10.0, 50.0}},
      {"arcsine 360, 40", {dftHarmonic, 40.0, 360.0}, {320.0, 360.0, 400.0}},
      {"uniform 5 to 15", {dftSmooth, 5.0, 15.0}, {5.0, 15.0}},
      {"triangular 10, 4", {dftUser, 4.0, 10.0}, {6.0, 10.0, 14.0}},
  };
  return rows;
}

TEST(LawMoments, ClosedFormsMatchTheIntegralsOfTheDensities) {
  for (const TLawRow& row : LawRows()) {
    SCOPED_TRACE(row.name);
    const auto density = [&](double x) { return theory::Density(row.law, x); };
    const double mass = Integrate(density, row.pieces);
    const double mean = Integrate([&](double x) { return x * density(x); }, row.pieces);
    const double variance =
        Integrate([&](double x) { return (x - mean) * (x - mean) * density(x); }, row.pieces);
    EXPECT_NEAR(mass, 1.0, kTolerance);
    EXPECT_NEAR(theory::Mean(row.law), mean, kTolerance * mean);
    EXPECT_NEAR(theory::Sigma(row.law), std::sqrt(variance), kTolerance * std::sqrt(variance));
  }
}

TEST(LawCdf, IsTheIntegralOfTheDensityAndQuantileInvertsIt) {
  for (const TLawRow& row : LawRows()) {
    SCOPED_TRACE(row.name);
    const auto density = [&](double x) { return theory::Density(row.law, x); };
    for (const double u : {0.001, 0.1, 0.25, 0.5, 0.8, 0.999}) {
      SCOPED_TRACE(u);
      const double x = theory::Quantile(row.law, u);
      EXPECT_NEAR(theory::Cdf(row.law, x), u, 1e-12);
      std::vector<double> pieces{row.pieces.front()};
      for (const double p : row.pieces) {
        if (p > pieces.back() && p < x) pieces.push_back(p);
      }
      pieces.push_back(x);
      EXPECT_NEAR(Integrate(density, pieces), u, kTolerance);
    }
  }
}

// The demonstration's densities use short forms of sqrt(2 pi), sqrt(2 / pi) and pi and single
// precision; the laws agree with them to that precision.
TEST(LawDensity, AgreesWithTheInstrumentsOwnDensity) {
  for (const TLawRow& row : LawRows()) {
    SCOPED_TRACE(row.name);
    instrum::PInstrument p = instrum::TInstrument::Init(2000, "x");
    p->SetDistributeFunctionType(row.law.Type);
    const auto a = static_cast<float>(row.law.A);
    const auto b = static_cast<float>(row.law.B);
    switch (row.law.Type) {
      case dftGauss:
        p->SetGaussSigma(a);
        p->SetGaussCenterValue(b);
        break;
      case dftRelay:
        p->SetRelayLightSpeed(a);
        break;
      case dftMaxwell:
        p->SetMaxwellLightSpeed(a);
        break;
      case dftHarmonic:
        p->SetHarmonicCenterValue(b);
        p->SetHarmonicDeflection(a);
        break;
      case dftSmooth:
        p->SetSmoothLeftSide(a);
        p->SetSmoothRightSide(b);
        break;
      default:
        p->SetUserFunction(theory::TriangularDensity(0, a, b));
        break;
    }
    for (int k = 1; k < 20; ++k) {
      const double x = row.pieces.front() + (row.pieces.back() - row.pieces.front()) * k / 20.0;
      SCOPED_TRACE(x);
      const double own = p->AnyFunc(static_cast<float>(x));
      EXPECT_NEAR(own, theory::Density(row.law, static_cast<float>(x)), 2e-6 * own + 1e-12);
    }
  }
}

TEST(Mixture, IsTheAverageOfItsPartsWithTheirPooledMoments) {
  const TLaw arcsine{dftHarmonic, 40.0, 360.0};
  const TLaw normal{dftGauss, 20.0, 560.0};
  const TDistribution pooled = TDistribution::Mixture({arcsine, normal});
  EXPECT_DOUBLE_EQ(pooled.Mean(), 460.0);
  // Half the variances plus the spread of the means: (800 + 400) / 2 + 100^2.
  EXPECT_NEAR(pooled.Sigma(), std::sqrt(600.0 + 10000.0), 1e-9);
  for (const double x : {300.0, 330.0, 400.0, 500.0, 560.0, 600.0}) {
    SCOPED_TRACE(x);
    EXPECT_DOUBLE_EQ(pooled.Cdf(x), (theory::Cdf(arcsine, x) + theory::Cdf(normal, x)) / 2.0);
  }
}

// X and T uniform on [1, 2]: P(XT <= w) is w ln w - w + 1 up to 2 and w - 3 + w ln(4 / w) above.
// Both factors have corners, so this runs the path that splits panels at w / corner.
TEST(Product, OfTwoUniformLawsMatchesItsClosedForm) {
  const TLaw uniform{dftSmooth, 1.0, 2.0};
  const TDistribution product = TDistribution::Of(uniform).Times(uniform);
  for (const double w : {1.0, 1.05, 1.3, 1.7, 1.99, 2.0, 2.01, 2.5, 3.3, 3.95, 4.0}) {
    SCOPED_TRACE(w);
    const double exact = w <= 2.0 ? w * std::log(w) - w + 1.0 : w - 3.0 + w * std::log(4.0 / w);
    EXPECT_NEAR(product.Cdf(w), exact, 1e-7);
  }
  EXPECT_DOUBLE_EQ(product.Mean(), 2.25);
}

// The reference: the other order of integration, over the factor's density with the mixture's
// closed-form distribution function, split where that has corners.
double ProductReference(const std::vector<TLaw>& parts, const TLaw& factor, double w,
                        std::vector<double> pieces, const std::vector<double>& corners) {
  const TDistribution mixture = TDistribution::Mixture(parts);
  for (const double corner : corners) {
    const double t = w / corner;
    if (t > pieces.front() && t < pieces.back()) pieces.push_back(t);
  }
  if (pieces.front() < 0.0 && pieces.back() > 0.0) pieces.push_back(0.0);
  std::sort(pieces.begin(), pieces.end());
  return Integrate(
      [&](double t) {
        const double below =
            t > 0.0 ? mixture.Cdf(w / t) : (t < 0.0 ? 1.0 - mixture.Cdf(w / t) : 1.0);
        return theory::Density(factor, t) * below;
      },
      pieces);
}

struct TProductRow {
  const char* name;
  std::vector<TLaw> parts;
  TLaw factor;
  std::vector<double> factor_pieces;
  std::vector<double> part_corners;
};

TEST(Product, MatchesTheOtherOrderOfIntegrationToOneMillionth) {
  const TLaw arcsine{dftHarmonic, 40.0, 360.0};
  const TLaw normal{dftGauss, 20.0, 560.0};
  const std::vector<TProductRow> rows{
      {"pooled diameters times normal thickness",
       {arcsine, normal},
       {dftGauss, 2.0, 10.0},
       {-14.0, 34.0},
       {320.0, 360.0, 400.0}},
      {"pooled diameters times arcsine thickness",
       {arcsine, normal},
       {dftHarmonic, 2.8, 10.0},
       {7.2, 10.0, 12.8},
       {320.0, 360.0, 400.0}},
      {"pooled diameters times uniform thickness",
       {arcsine, normal},
       {dftSmooth, 6.5, 13.5},
       {6.5, 13.5},
       {320.0, 360.0, 400.0}},
      {"Rayleigh times Maxwell",
       {{dftRelay, 400.0, 0.0}},
       {dftMaxwell, 6.0, 0.0},
       {0.0, 20.0, 80.0},
       {}},
      {"triangular times triangular",
       {{dftUser, 50.0, 460.0}},
       {dftUser, 4.0, 10.0},
       {6.0, 10.0, 14.0},
       {410.0, 460.0, 510.0}},
  };
  for (const TProductRow& row : rows) {
    SCOPED_TRACE(row.name);
    const TDistribution product = TDistribution::Mixture(row.parts).Times(row.factor);
    const double mean = product.Mean();
    const double sigma = product.Sigma();
    for (int k = -8; k <= 8; ++k) {
      const double w = mean + sigma * k / 2.5;
      if (w <= 0.0) continue;
      SCOPED_TRACE(w);
      EXPECT_NEAR(product.Cdf(w),
                  ProductReference(row.parts, row.factor, w, row.factor_pieces, row.part_corners),
                  1e-6);
    }
    // Between the points of its table, the interpolated function stays with the integral.
    for (int k = -600; k <= 600; ++k) {
      const double w = mean + sigma * k / 100.0;
      SCOPED_TRACE(w);
      EXPECT_NEAR(product.Cdf(w), product.IntegratedCdf(w), 1e-6);
    }
  }
}

// E[W] is the integral of 1 - F_W over w >= 0, and E[W^2] twice that of w (1 - F_W): both tie
// the numerical distribution function to the closed-form moments of the product.
TEST(Product, DistributionFunctionCarriesTheProductsMoments) {
  const TLaw arcsine{dftHarmonic, 40.0, 360.0};
  const TLaw normal{dftGauss, 20.0, 560.0};
  const TDistribution weight =
      TDistribution::Mixture({arcsine, normal}).Times({dftGauss, 2.0, 10.0});
  EXPECT_DOUBLE_EQ(weight.Mean(), 4600.0);
  std::vector<double> pieces;
  for (double w = 0.0; w <= 16000.0; w += 1000.0) pieces.push_back(w);
  const double mean = Integrate([&](double w) { return 1.0 - weight.Cdf(w); }, pieces);
  const double second =
      Integrate([&](double w) { return 2.0 * w * (1.0 - weight.Cdf(w)); }, pieces);
  EXPECT_NEAR(mean, weight.Mean(), 1e-6 * weight.Mean());
  EXPECT_NEAR(std::sqrt(second - mean * mean), weight.Sigma(), 1e-5 * weight.Sigma());
}

TEST(KolmogorovDistance, IsTheLargestGapOnEitherSideOfEachStep) {
  const TDistribution uniform = TDistribution::Of({dftSmooth, 0.0, 1.0});
  // Steps at 0.5 and 0.75 over F(x) = x: below 0.5 the gap is 0.5, above 0.75 it is 0.25.
  const std::vector<float> values{0.75f, 0.5f};
  EXPECT_DOUBLE_EQ(theory::KolmogorovDistance(values, uniform), 0.5);
  const std::vector<float> tied{0.25f, 0.25f};
  EXPECT_DOUBLE_EQ(theory::KolmogorovDistance(tied, uniform), 0.75);
}

// Whatever the values' signs, sizes and repeats, the distance is the largest gap at any value
// between the law and the share of values below it or up to it, as binary searches in a
// comparison sort's order count them, to the bit.
TEST(KolmogorovDistance, TakesTheStepsInAscendingOrder) {
  const TDistribution normal = TDistribution::Of({dftGauss, 2.0, 0.5});
  const auto reference = [&](const std::vector<float>& values) {
    std::vector<float> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const double n = static_cast<double>(values.size());
    double distance = 0.0;
    for (const float v : values) {
      const auto below = std::lower_bound(sorted.begin(), sorted.end(), v) - sorted.begin();
      const auto up_to = std::upper_bound(sorted.begin(), sorted.end(), v) - sorted.begin();
      const double F = normal.Cdf(v);
      distance = std::max(
          {distance, static_cast<double>(up_to) / n - F, F - static_cast<double>(below) / n});
    }
    return distance;
  };
  std::mt19937 random(17);
  std::normal_distribution<float> spread(0.5f, 3.0f);
  for (const std::size_t count : {1u, 2u, 7u, 100u, 2000u, 16000u}) {
    std::vector<float> values(count);
    for (float& v : values) v = spread(random);
    if (count > 10) {
      values[1] = -0.0f;
      values[2] = 0.0f;
      values[3] = values[4] = values[5];
      values[6] = std::ldexp(1.0f, -140);
      values[7] = -std::numeric_limits<float>::infinity();
    }
    SCOPED_TRACE(testing::Message() << count << " values");
    EXPECT_EQ(theory::KolmogorovDistance(values, normal), reference(values));
  }
}

}  // namespace
