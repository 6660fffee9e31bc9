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
#include <cstdint>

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

// Stored((y1 + y2) * half_width * n): the count that the trapezoid rule expects in an interval of
// a series. Three operations, each rounding once to within 2^-53 of its own result in double
// precision and 2^-64 in extended precision. Inline: a series asks for one per interval. Counts
// beyond 2^100 (never a real one) take the extended path, so that the test's own conversions
// raise no overflow of their own.
inline float StoredExpectedCount(float y1, float y2, float half_width, std::uint16_t n) {
  constexpr double kError = 0x1p-50;
  const double approx = (static_cast<double>(y1) + y2) * half_width * n;
  if (std::fabs(approx) < 0x1p100 && RoundsToOneFloat(approx, kError)) {
    return static_cast<float>(approx);
  }
  return Stored((static_cast<Extended>(y1) + y2) * half_width * n);
}

}  // namespace support
