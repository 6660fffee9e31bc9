// Extended-precision steps that the model takes thousands of times per series, each rounded to
// single precision as the model stores it, computed in double precision where that provably
// gives the same float.
//
// Each is first computed in double precision, whose error is far below a float's spacing. Only
// where that result lies so close to a point halfway between two floats that the extended-
// precision result might round the other way (about one value in ten million) is the step
// computed in extended precision, exactly as written. The float is the same either way, bit for
// bit, on every platform.
#pragma once

#include <cmath>

#include "support/extended.h"

namespace support {

// Stored(c * Exp(e)): the densities' scaled exponential.
float StoredScaledExp(Extended c, float e);

// Stored(-(d * d) / 2 / a / a): the normal law's exponent. d * d / 2 and a * a are exact in
// double precision, so one double division is within 2^-53 of the exact quotient, and the two
// extended-precision divisions within 2^-62.
float StoredGaussExponent(float d, float a);

// True when every real within `relative_error` of `approx` rounds to the same float: then the
// exact value and its extended-precision result, both that close, store as that float. Inline:
// the densities ask it twice per interval of a series.
inline bool RoundsToOneFloat(double approx, double relative_error) {
  const double margin = std::fabs(approx) * relative_error;
  return static_cast<float>(approx - margin) == static_cast<float>(approx + margin);
}

}  // namespace support
