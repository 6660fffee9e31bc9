// The theory away from the demonstration's laws, over what the explore mode can reach: every law
// at the three quantities' centres with spreads from a thousandth of the centre to the widest the
// law allows (for the normal law, three times the centre, far below 0); the pooled mixture of two
// such laws; and its product with a thickness law, a part or the factor straddling 0 included.
// Each distribution function, quantile and moment is checked against the numerical integration
// of the densities, on grids fine against the product's interpolation table, to 1e-7.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "instrum/theory.h"
#include "quadrature.h"

namespace {

using enum instrum::TDistributeFunctionType;
using theory::TDistribution;
using theory::TLaw;
using theory_test::Integrate;

constexpr double kTolerance = 1e-7;

std::string Name(const TLaw& law) {
  return std::to_string(static_cast<int>(law.Type)) + " (" + std::to_string(law.A) + ", " +
         std::to_string(law.B) + ")";
}

// The centres of the three basic quantities, which a change of law or spread keeps.
constexpr double kCentres[] = {10.0, 360.0, 560.0};

// The laws of one centre c: each spread a share of c, up to where the law would reach below 0
// (the bounded laws) or far beyond it (the normal law); the one-parameter laws' scale follows
// the centre itself, which their keys change.
std::vector<TLaw> LawsAround(double c) {
  std::vector<TLaw> laws;
  for (const double share : {0.001, 0.05, 0.3, 1.0, 3.0}) laws.push_back({dftGauss, share * c, c});
  for (const double share : {0.001, 0.2, 0.7, 1.0}) {
    laws.push_back({dftHarmonic, share * c, c});
    laws.push_back({dftUser, share * c, c});
    laws.push_back({dftSmooth, c * (1.0 - share) + 1e-3 * share, c * (1.0 + share)});
  }
  for (const double scale : {0.01, 1.0, 10.0}) {
    laws.push_back({dftRelay, scale * c, 0.0});
    laws.push_back({dftMaxwell, scale * c, 0.0});
  }
  return laws;
}

std::vector<TLaw> ReachableLaws() {
  std::vector<TLaw> laws;
  for (const double c : kCentres) {
    const std::vector<TLaw> around = LawsAround(c);
    laws.insert(laws.end(), around.begin(), around.end());
  }
  return laws;
}

// The law moved so that its centre is 0, and how far: double precision resolves the arcsine
// law's singular edges only where they lie near 0 (next to 360 the doubles are 6e-14 apart, and
// the mass between an edge and its neighbour is 2e-7 for a half-width of 0.36), so the reference
// integrates the density of the centred law at the distance from the centre.
struct TCentred {
  TLaw law;
  double shift;
};

TCentred Centred(const TLaw& law) {
  switch (law.Type) {
    case dftRelay:
    case dftMaxwell:
      return {law, 0.0};
    case dftSmooth: {
      const double centre = (law.A + law.B) / 2.0;
      return {{dftSmooth, law.A - centre, law.B - centre}, centre};
    }
    default:
      return {{law.Type, law.A, 0.0}, law.B};
  }
}

// Where the density of a centred law lives, effectively (the unbounded laws to where the mass
// beyond is below 1e-15), and its corners and singular edges, in increasing order: the
// integrator's pieces must end there.
std::vector<double> CentredPieces(const TLaw& centred) {
  switch (centred.Type) {
    case dftGauss:
      return {-9.0 * centred.A, 0.0, 9.0 * centred.A};
    case dftRelay:
    case dftMaxwell:
      return {0.0, 2.0 * centred.A, 10.0 * centred.A};
    case dftSmooth:
      return {centred.A, centred.B};
    default:
      return {-centred.A, 0.0, centred.A};
  }
}

// The same points for the law itself.
std::vector<double> Pieces(const TLaw& law) {
  const TCentred centred = Centred(law);
  std::vector<double> pieces = CentredPieces(centred.law);
  for (double& x : pieces) x += centred.shift;
  return pieces;
}

// The integral of g(y, shift) times the centred law's density at y = x - shift.
template <typename G>
double Expectation(const TLaw& law, G g) {
  const TCentred centred = Centred(law);
  return Integrate([&](double y) { return g(y, centred.shift) * theory::Density(centred.law, y); },
                   CentredPieces(centred.law));
}

// The integrals of the law's density from the start of its support to each of the increasing
// `points`, interval by interval, each split at the law's corners.
std::vector<double> RunningIntegrals(const TLaw& law, const std::vector<double>& points) {
  const TCentred centred = Centred(law);
  const std::vector<double> corners = CentredPieces(centred.law);
  const auto density = [&centred](double y) { return theory::Density(centred.law, y); };
  std::vector<double> running;
  double below = 0.0;
  double from = corners.front();
  for (const double point : points) {
    const double to = std::min(point - centred.shift, corners.back());
    if (to > from) {
      std::vector<double> pieces{from};
      for (const double corner : corners) {
        if (corner > from && corner < to) pieces.push_back(corner);
      }
      pieces.push_back(to);
      below += Integrate(density, pieces);
      from = to;
    }
    running.push_back(below);
  }
  return running;
}

// The same for the equal-weight mixture of `parts`.
std::vector<double> RunningIntegrals(const std::vector<TLaw>& parts,
                                     const std::vector<double>& points) {
  std::vector<double> running(points.size(), 0.0);
  for (const TLaw& part : parts) {
    const std::vector<double> integrals = RunningIntegrals(part, points);
    for (std::size_t k = 0; k < points.size(); ++k) {
      running[k] += integrals[k] / static_cast<double>(parts.size());
    }
  }
  return running;
}

// The mean, standard deviation and second moment of the mixture of `parts`, by integration.
struct TMoments {
  double mean, sigma, second;
};

// Each part's mean and variance from its centred density; the mixture's variance is the mean
// of the parts' variances plus the spread of their means.
TMoments IntegratedMoments(const std::vector<TLaw>& parts) {
  std::vector<double> means, variances;
  for (const TLaw& part : parts) {
    const double offset = Expectation(part, [](double y, double) { return y; });
    const double square = Expectation(part, [](double y, double) { return y * y; });
    means.push_back(Centred(part).shift + offset);
    variances.push_back(square - offset * offset);
  }
  const double n = static_cast<double>(parts.size());
  double mean = 0.0, variance = 0.0;
  for (std::size_t i = 0; i < parts.size(); ++i) mean += means[i] / n;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    variance += (variances[i] + (means[i] - mean) * (means[i] - mean)) / n;
  }
  return {mean, std::sqrt(variance), variance + mean * mean};
}

// A grid of `n` + 1 points over the effective support of the parts.
std::vector<double> Grid(const std::vector<TLaw>& parts, int n) {
  double lo = INFINITY, hi = -INFINITY;
  for (const TLaw& part : parts) {
    lo = std::min(lo, Pieces(part).front());
    hi = std::max(hi, Pieces(part).back());
  }
  std::vector<double> grid;
  for (int k = 0; k <= n; ++k) grid.push_back(lo + (hi - lo) * k / n);
  return grid;
}

TEST(ReachableLaws, MomentsAreThoseOfTheirDensities) {
  for (const TLaw& law : ReachableLaws()) {
    SCOPED_TRACE(Name(law));
    EXPECT_NEAR(Expectation(law, [](double, double) { return 1.0; }), 1.0, kTolerance);
    const TMoments integrated = IntegratedMoments({law});
    const double scale = std::fabs(integrated.mean) + integrated.sigma;
    EXPECT_NEAR(theory::Mean(law), integrated.mean, kTolerance * scale);
    EXPECT_NEAR(theory::Sigma(law), integrated.sigma, kTolerance * integrated.sigma);
  }
}

TEST(ReachableLaws, DistributionFunctionIsTheIntegralOfTheDensity) {
  for (const TLaw& law : ReachableLaws()) {
    SCOPED_TRACE(Name(law));
    const std::vector<double> grid = Grid({law}, 200);
    const std::vector<double> integrals = RunningIntegrals(law, grid);
    for (std::size_t k = 0; k < grid.size(); ++k) {
      ASSERT_NEAR(theory::Cdf(law, grid[k]), integrals[k], kTolerance) << "at " << grid[k];
    }
  }
}

// Right to the doubles: the level lies between the distribution function a few doubles of the
// law's magnitude either side of the quantile, which near the arcsine law's edges, where the
// function is steepest, spans more than 1e-10.
TEST(ReachableLaws, QuantileInvertsTheDistributionFunctionAndItsIntegral) {
  std::vector<double> levels{1e-9, 1e-6};
  for (int k = 1; k < 100; ++k) levels.push_back(k / 100.0);
  levels.insert(levels.end(), {1.0 - 1e-6, 1.0 - 1e-9});
  for (const TLaw& law : ReachableLaws()) {
    SCOPED_TRACE(Name(law));
    for (const double u : levels) {
      SCOPED_TRACE(u);
      const double x = theory::Quantile(law, u);
      const double scale = std::max(std::fabs(x), std::fabs(Pieces(law).back()));
      const double step = 4.0 * (std::nextafter(scale, INFINITY) - scale);
      const std::vector<double> around{x - step, x + step};
      ASSERT_LE(theory::Cdf(law, around[0]) - 1e-10, u);
      ASSERT_GE(theory::Cdf(law, around[1]) + 1e-10, u);
      const std::vector<double> integrals = RunningIntegrals(law, around);
      ASSERT_LE(integrals[0] - kTolerance, u);
      ASSERT_GE(integrals[1] + kTolerance, u);
    }
  }
}

// The two diameters' laws as the explore mode can make them, pooled.
std::vector<std::vector<TLaw>> PooledPairs() {
  return {
      {{dftHarmonic, 40.0, 360.0}, {dftGauss, 20.0, 560.0}},
      {{dftHarmonic, 360.0, 360.0}, {dftGauss, 560.0, 560.0}},  // one reaches 0, one below it
      {{dftGauss, 1080.0, 360.0}, {dftGauss, 1680.0, 560.0}},   // both far below 0
      {{dftSmooth, 0.36, 720.0}, {dftUser, 560.0, 560.0}},      // corners at and near 0
      {{dftRelay, 3600.0, 0.0}, {dftMaxwell, 5.6, 0.0}},        // scales far apart
      {{dftHarmonic, 0.36, 360.0}, {dftGauss, 0.56, 560.0}},    // two narrow peaks
  };
}

TEST(ReachableMixtures, DistributionFunctionAndMomentsAreThoseOfTheAverageDensity) {
  for (const std::vector<TLaw>& parts : PooledPairs()) {
    SCOPED_TRACE(Name(parts[0]) + " and " + Name(parts[1]));
    const TDistribution pooled = TDistribution::Mixture(parts);
    const TMoments integrated = IntegratedMoments(parts);
    EXPECT_NEAR(pooled.Mean(), integrated.mean, kTolerance * integrated.sigma);
    EXPECT_NEAR(pooled.Sigma(), integrated.sigma, kTolerance * integrated.sigma);
    const std::vector<double> grid = Grid(parts, 800);
    const std::vector<double> integrals = RunningIntegrals(parts, grid);
    for (std::size_t k = 0; k < grid.size(); ++k) {
      ASSERT_NEAR(pooled.Cdf(grid[k]), integrals[k], kTolerance) << "at " << grid[k];
    }
  }
}

// P(X * T <= w) for the pooled X and the factor T, integrated over T's density: the other order
// of integration than the theory's, split at 0 and where w / t meets a corner of X's laws.
double ProductReference(const std::vector<TLaw>& parts, const TLaw& factor, double w) {
  const auto below = [&parts](double x) {
    double sum = 0.0;
    for (const TLaw& part : parts) sum += theory::Cdf(part, x);
    return sum / static_cast<double>(parts.size());
  };
  std::vector<double> pieces = Pieces(factor);
  const double lo = pieces.front(), hi = pieces.back();
  const auto add = [&pieces, lo, hi](double t) {
    if (t > lo && t < hi) pieces.push_back(t);
  };
  add(0.0);
  for (const TLaw& part : parts) {
    for (const double corner : Pieces(part)) {
      if (corner != 0.0) add(w / corner);
    }
  }
  std::sort(pieces.begin(), pieces.end());
  return Integrate(
      [&](double t) {
        const double p = t > 0.0   ? below(w / t)
                         : t < 0.0 ? 1.0 - below(w / t)
                                   : (w >= 0.0 ? 1.0 : 0.0);
        return theory::Density(factor, t) * p;
      },
      pieces);
}

struct TProductRow {
  std::vector<TLaw> parts;
  TLaw factor;
};

std::vector<TProductRow> ProductRows() {
  const std::vector<std::vector<TLaw>> pooled = PooledPairs();
  return {
      {pooled[0], {dftGauss, 30.0, 10.0}},     // the thickness far below 0
      {pooled[1], {dftGauss, 2.0, 10.0}},      // a part below 0
      {pooled[2], {dftGauss, 10.0, 10.0}},     // both parts and the factor
      {pooled[0], {dftHarmonic, 10.0, 10.0}},  // a factor with corners, one at 0
      {pooled[1], {dftSmooth, 0.01, 20.0}},    // a part below 0, a factor with corners
      {pooled[2], {dftUser, 10.0, 10.0}},      // parts below 0, a factor with corners
      {pooled[3], {dftGauss, 0.01, 10.0}},     // a narrow factor
      {pooled[4], {dftMaxwell, 8.0, 0.0}},    {pooled[5], {dftHarmonic, 2.8, 10.0}},
  };
}

TEST(ReachableProducts, MomentsAreTheProductsOfTheIntegratedMoments) {
  for (const TProductRow& row : ProductRows()) {
    SCOPED_TRACE(Name(row.parts[0]) + " and " + Name(row.parts[1]) + " times " + Name(row.factor));
    const TDistribution product = TDistribution::Mixture(row.parts).Times(row.factor);
    const TMoments x = IntegratedMoments(row.parts);
    const TMoments t = IntegratedMoments({row.factor});
    const double mean = x.mean * t.mean;
    const double sigma = std::sqrt(x.second * t.second - mean * mean);
    EXPECT_NEAR(product.Mean(), mean, kTolerance * sigma);
    EXPECT_NEAR(product.Sigma(), sigma, kTolerance * sigma);
  }
}

// Over the bulk of the product, about one point to each cell of its interpolation table (the
// table spans at most 8 standard deviations either side in 1023 cells), at every place in them.
// One test a row, each a while under an emulator, so that they run side by side.
class ReachableProduct : public testing::TestWithParam<std::size_t> {};

TEST_P(ReachableProduct, DistributionFunctionMatchesTheOtherOrderOfIntegration) {
  const TProductRow row = ProductRows()[GetParam()];
  SCOPED_TRACE(Name(row.parts[0]) + " and " + Name(row.parts[1]) + " times " + Name(row.factor));
  const TDistribution product = TDistribution::Mixture(row.parts).Times(row.factor);
  const double mean = product.Mean();
  const double sigma = product.Sigma();
  constexpr int kPoints = 600;
  for (int k = 0; k <= kPoints; ++k) {
    const double w = mean + sigma * (-6.0 + 12.0 * (k + 0.318) / kPoints);
    ASSERT_NEAR(product.Cdf(w), ProductReference(row.parts, row.factor, w), kTolerance)
        << "at " << w;
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, ReachableProduct,
                         testing::Range(std::size_t{0}, ProductRows().size()));

}  // namespace
