// The law of the i-th smallest of n uniform values against closed forms at the ends and the
// binomial sum P(at least i of n values <= u) in between.
#include "inference/order_statistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using inference::TUniformOrderStatistics;

// P(Binomial(n, u) >= i) in long double, without the gamma function: the terms from the mode
// outwards by their ratios, relative to the mode's, then their share of the whole sum.
double AtLeast(std::uint32_t i, std::uint32_t n, double u) {
  const long double odds = static_cast<long double>(u) / (1.0L - static_cast<long double>(u));
  const auto mode = static_cast<std::uint32_t>(std::floor((n + 1) * u));
  std::vector<long double> terms(n + 1, 0.0L);
  terms[std::min(mode, n)] = 1.0L;
  for (std::uint32_t k = std::min(mode, n); k < n; ++k) {
    terms[k + 1] = terms[k] * (n - k) / (k + 1.0L) * odds;
  }
  for (std::uint32_t k = std::min(mode, n); k > 0; --k) {
    terms[k - 1] = terms[k] * k / (n - k + 1.0L) / odds;
  }
  long double all = 0.0L, above = 0.0L;
  for (std::uint32_t k = 0; k <= n; ++k) {
    all += terms[k];
    if (k >= i) above += terms[k];
  }
  return static_cast<double>(above / all);
}

TEST(UniformOrderStatistics, TheSmallestAndLargestHaveTheirClosedForms) {
  for (const std::uint32_t n : {1u, 2u, 100u, 2000u, 16000u}) {
    const TUniformOrderStatistics order(n);
    for (const double u : {1e-7, 0.001, 0.3, 0.9, 0.999999}) {
      SCOPED_TRACE(testing::Message() << "n " << n << ", u " << u);
      EXPECT_NEAR(order.Cdf(1, u), -std::expm1(n * std::log1p(-u)), 1e-14);
      EXPECT_NEAR(order.Cdf(n, u), std::pow(u, n), 1e-14);
    }
    for (const double p : {0.025, 0.5, 0.975}) {
      SCOPED_TRACE(testing::Message() << "n " << n << ", p " << p);
      const double smallest = -std::expm1(std::log1p(-p) / n);
      const double largest = std::pow(p, 1.0 / n);
      EXPECT_NEAR(order.Quantile(1, p), smallest, 1e-12 * smallest);
      EXPECT_NEAR(order.Quantile(n, p), largest, 1e-13);
    }
  }
}

TEST(UniformOrderStatistics, TheOthersAreTheBinomialTail) {
  struct TCase {
    std::uint32_t n, i;
  };
  for (const TCase c : {TCase{5, 3}, TCase{100, 2}, TCase{100, 50}, TCase{2000, 37},
                        TCase{2000, 1000}, TCase{2000, 1990}, TCase{16000, 8000}}) {
    const TUniformOrderStatistics order(c.n);
    const double mean = c.i / (c.n + 1.0);
    const double spread = std::sqrt(mean * (1.0 - mean) / c.n);
    for (const double z : {-4.0, -1.5, 0.0, 0.7, 3.0}) {
      const double u = mean + z * spread;
      if (!(u > 0.0 && u < 1.0)) continue;
      SCOPED_TRACE(testing::Message() << "n " << c.n << ", i " << c.i << ", u " << u);
      EXPECT_NEAR(order.Cdf(c.i, u), AtLeast(c.i, c.n, u), 1e-14);
    }
    for (const double p : {0.025, 0.5, 0.975}) {
      SCOPED_TRACE(testing::Message() << "n " << c.n << ", i " << c.i << ", p " << p);
      EXPECT_NEAR(AtLeast(c.i, c.n, order.Quantile(c.i, p)), p, 1e-14);
    }
  }
}

}  // namespace
