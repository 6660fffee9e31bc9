// Student's t law with a whole number of degrees of freedom: the law of (E - mean) / (s / sqrt(N))
// for N independent normal values, with N - 1 degrees of freedom.
#pragma once

#include <cstdint>

namespace inference {

// P(T <= t) for `nu` >= 1 degrees of freedom, from the law's finite trigonometric series
// (Abramowitz and Stegun 26.7.3 and 26.7.4): to about 1e-15 absolute, so with less relative
// accuracy far in the lower tail.
double StudentTCdf(double t, std::uint32_t nu);

// The t with P(T <= t) = p, for p strictly between 0 and 1 and `nu` >= 1.
double StudentTQuantile(double p, std::uint32_t nu);

}  // namespace inference
