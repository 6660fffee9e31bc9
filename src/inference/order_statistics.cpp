#include "inference/order_statistics.h"

#include <algorithm>
#include <cmath>

#include "inference/invert.h"
#include "instrum/theory.h"

namespace inference {
namespace {

// log(k!) - log(sqrt(2 pi k) (k / e)^k), the error of Stirling's formula, for a whole k >= 1:
// directly while k! is exact in double precision, else by its asymptotic series (as Loader's
// binomial density computes it).
double StirlingError(double k) {
  constexpr double kHalfLogTwoPi = 0.91893853320467274178;
  if (k <= 15.0) {
    double factorial = 1.0;
    for (double j = 2.0; j <= k; ++j) factorial *= j;
    return std::log(factorial) - (k + 0.5) * std::log(k) + k - kHalfLogTwoPi;
  }
  constexpr double S0 = 1.0 / 12, S1 = 1.0 / 360, S2 = 1.0 / 1260, S3 = 1.0 / 1680, S4 = 1.0 / 1188;
  const double k2 = k * k;
  if (k > 500.0) return (S0 - S1 / k2) / k;
  if (k > 80.0) return (S0 - (S1 - S2 / k2) / k2) / k;
  if (k > 35.0) return (S0 - (S1 - (S2 - S3 / k2) / k2) / k2) / k;
  return (S0 - (S1 - (S2 - (S3 - S4 / k2) / k2) / k2) / k2) / k;
}

// x log(x / m) + m - x, the deviance term, without the cancellation of the direct form where x
// is near m.
double DevianceTerm(double x, double m) {
  if (std::fabs(x - m) < 0.1 * (x + m)) {
    double v = (x - m) / (x + m);
    double sum = (x - m) * v;
    double term = 2.0 * x * v;
    v *= v;
    for (int j = 1; j < 1000; ++j) {
      term *= v;
      const double next = sum + term / (2 * j + 1);
      if (next == sum) return next;
      sum = next;
    }
    return sum;
  }
  return x * std::log(x / m) + m - x;
}

// log(C(m, k) u^k (1 - u)^(m - k)) for 0 < u < 1, accurate to about 1e-15 even where its three
// factors are each far from 1 (Loader, "Fast and accurate computation of binomial
// probabilities", 2000).
double LogBinomialTerm(double k, double m, double u) {
  if (k == 0.0) return m * std::log1p(-u);
  if (k == m) return m * std::log(u);
  constexpr double kLogTwoPi = 1.8378770664093454836;
  const double deviance = DevianceTerm(k, m * u) + DevianceTerm(m - k, m * (1.0 - u));
  const double stirling = StirlingError(m) - StirlingError(k) - StirlingError(m - k);
  return stirling - deviance + 0.5 * (std::log(m / (k * (m - k))) - kLogTwoPi);
}

// The continued fraction of the incomplete Beta function (Numerical Recipes, betacf), evaluated
// by the modified Lentz method: it converges fast for x below (a + 1) / (a + b + 2).
double BetaContinuedFraction(double a, double b, double x) {
  constexpr double kTiny = 1e-300;
  constexpr double kEpsilon = 1e-16;
  constexpr int kMostTerms = 100000;
  const auto guarded = [](double v) { return std::fabs(v) < kTiny ? kTiny : v; };
  double c = 1.0;
  double d = 1.0 / guarded(1.0 - (a + b) * x / (a + 1.0));
  double h = d;
  for (int m = 1; m <= kMostTerms; ++m) {
    const double m2 = 2.0 * m;
    const double even = m * (b - m) * x / ((a - 1.0 + m2) * (a + m2));
    d = 1.0 / guarded(1.0 + even * d);
    c = guarded(1.0 + even / c);
    h *= d * c;
    const double odd = -(a + m) * (a + b + m) * x / ((a + m2) * (a + 1.0 + m2));
    d = 1.0 / guarded(1.0 + odd * d);
    c = guarded(1.0 + odd / c);
    const double factor = d * c;
    h *= factor;
    if (std::fabs(factor - 1.0) < kEpsilon) break;
  }
  return h;
}

// The i-th smallest of n uniform values lies near its mean i / (n + 1), within the Beta law's
// spread.
double FirstGuess(std::uint32_t i, std::uint32_t n, double p) {
  const double mean = i / (n + 1.0);
  const double spread = std::sqrt(mean * (1.0 - mean) / (n + 2.0));
  const double z = theory::Quantile({instrum::dftGauss, 1.0, 0.0}, p);
  return std::clamp(mean + z * spread, 0.0, 1.0);
}

}  // namespace

TUniformOrderStatistics::TUniformOrderStatistics(std::uint32_t n) : n_(n) {}

// The Beta(i, n + 1 - i) density is n times the binomial term of i - 1 among n - 1.
double TUniformOrderStatistics::Density(std::uint32_t i, double u) const {
  if (!(u > 0.0) || !(u < 1.0)) return 0.0;
  return n_ * std::exp(LogBinomialTerm(i - 1.0, n_ - 1.0, u));
}

double TUniformOrderStatistics::Cdf(std::uint32_t i, double u) const {
  if (!(u > 0.0)) return 0.0;
  if (!(u < 1.0)) return 1.0;
  const double a = i;
  const double b = n_ + 1.0 - i;
  // u^a (1 - u)^b / B(a, b), the factor before the continued fraction.
  const double front = u * (1.0 - u) * Density(i, u);
  if (u < (a + 1.0) / (a + b + 2.0)) return front * BetaContinuedFraction(a, b, u) / a;
  return 1.0 - front * BetaContinuedFraction(b, a, 1.0 - u) / b;
}

double TUniformOrderStatistics::Quantile(std::uint32_t i, double p) const {
  const auto cdf = [&](double u) { return Cdf(i, u); };
  const auto density = [&](double u) { return Density(i, u); };
  return InvertIncreasing(cdf, density, p, 0.0, 1.0, FirstGuess(i, n_, p));
}

}  // namespace inference
