#include "inference/student_t.h"

#include <cmath>
#include <numbers>

#include "inference/invert.h"

namespace inference {
namespace {

// Sum over k from 0 to `last` of the products of c2 * ratio(j) for j from 1 to k.
template <typename Ratio>
double CosineSeries(double c2, std::uint32_t last, Ratio ratio) {
  double term = 1.0;
  double sum = 1.0;
  for (std::uint32_t k = 1; k <= last; ++k) {
    term *= c2 * ratio(k);
    sum += term;
  }
  return sum;
}

// P(|T| <= t), with the sign of t: the series in cos^2 of theta = atan(t / sqrt(nu)).
double SignedCentralShare(double t, std::uint32_t nu) {
  const double n = nu;
  const double r2 = n + t * t;
  const double c2 = n / r2;
  if (nu % 2 == 0) {
    const double sum = CosineSeries(c2, nu / 2 - 1, [](double k) { return (2 * k - 1) / (2 * k); });
    return t / std::sqrt(r2) * sum;
  }
  const double theta = std::atan(t / std::sqrt(n));
  if (nu == 1) return 2.0 / std::numbers::pi * theta;
  const double sum = CosineSeries(c2, (nu - 3) / 2, [](double k) { return 2 * k / (2 * k + 1); });
  return 2.0 / std::numbers::pi * (theta + t * std::sqrt(n) / r2 * sum);
}

// The density at 0, Gamma((nu + 1) / 2) / (Gamma(nu / 2) sqrt(nu pi)): the ratio of the gamma
// functions grows by (m + 1) / m from m to m + 2, from 1 / sqrt(pi) at 1 and sqrt(pi) / 2 at 2.
double DensityAtZero(std::uint32_t nu) {
  double ratio =
      nu % 2 == 1 ? 1.0 / std::sqrt(std::numbers::pi) : std::sqrt(std::numbers::pi) / 2.0;
  for (std::uint32_t m = 2 - nu % 2; m + 2 <= nu; m += 2) ratio *= (m + 1.0) / m;
  return ratio / std::sqrt(nu * std::numbers::pi);
}

}  // namespace

double StudentTCdf(double t, std::uint32_t nu) {
  if (std::isinf(t)) return t > 0.0 ? 1.0 : 0.0;
  return 0.5 + 0.5 * SignedCentralShare(t, nu);
}

double StudentTQuantile(double p, std::uint32_t nu) {
  if (p < 0.5) return -StudentTQuantile(1.0 - p, nu);
  if (p == 0.5) return 0.0;
  const double at_zero = DensityAtZero(nu);
  const double power = -(nu + 1.0) / 2.0;
  const auto density = [&](double t) { return at_zero * std::pow(1.0 + t * t / nu, power); };
  const auto cdf = [nu](double t) { return StudentTCdf(t, nu); };
  double hi = 2.0;
  while (cdf(hi) < p && hi < 1e300) hi *= 2.0;
  // The law is concave above 0: Newton's steps from 0 climb to the quantile without overshooting.
  return InvertIncreasing(cdf, density, p, 0.0, hi, 0.0);
}

}  // namespace inference
