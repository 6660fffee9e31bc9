// The inverse of an increasing distribution function, for the laws of this layer.
#pragma once

#include <algorithm>
#include <cmath>

namespace inference {

// The x from `lo` to `hi` with cdf(x) = p, where cdf(lo) <= p <= cdf(hi): Newton's steps from
// `x` along the density, each kept inside the bracket [lo, hi] that every evaluation narrows; a
// step that would leave it, or a flat density, halves the bracket instead.
template <typename Cdf, typename Density>
double InvertIncreasing(const Cdf& cdf, const Density& density, double p, double lo, double hi,
                        double x) {
  constexpr int kMostSteps = 400;
  const auto close = [](double a, double b) {
    return std::fabs(a - b) <= 0x1p-50 * std::max(1.0, std::fabs(a));
  };
  for (int step = 0; step < kMostSteps; ++step) {
    const double excess = cdf(x) - p;
    if (excess == 0.0) return x;
    (excess > 0.0 ? hi : lo) = x;
    const double slope = density(x);
    if (slope > 0.0) {
      const double newton = x - excess / slope;
      if (close(newton, x)) return newton;
      if (newton > lo && newton < hi) {
        x = newton;
        continue;
      }
    }
    x = lo + (hi - lo) / 2.0;
    if (close(hi, lo)) return x;
  }
  return x;
}

}  // namespace inference
