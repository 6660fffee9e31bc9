// The law of the i-th smallest of n independent values from a continuous law, in the scale of
// that law's distribution function: the i-th smallest of n independent uniform values follows the
// Beta law with parameters i and n + 1 - i. A probability plot's band comes from it.
#pragma once

#include <cstdint>

namespace inference {

class TUniformOrderStatistics {
 public:
  // For samples of n values, n >= 1.
  explicit TUniformOrderStatistics(std::uint32_t n);

  std::uint32_t Count() const { return n_; }
  // P(U_(i) <= u), i from 1 to n: the regularised incomplete Beta function, by its continued
  // fraction; to about 1e-14.
  double Cdf(std::uint32_t i, double u) const;
  double Density(std::uint32_t i, double u) const;
  // The u with Cdf(i, u) = p, for p strictly between 0 and 1.
  double Quantile(std::uint32_t i, double p) const;

 private:
  std::uint32_t n_;
};

}  // namespace inference
