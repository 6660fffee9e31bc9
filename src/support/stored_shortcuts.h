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
#include <optional>

#include "support/extended.h"

namespace support {

// True when every real within `margin` of `approx` rounds to the same float: then the exact value
// and its extended-precision result, both that close, store as that float. Values from 2^100 up
// (no quantity of the model comes near) are left to the extended path, so that the test's own
// conversions raise no overflow of their own. Inline: the densities ask it twice per interval of
// a series.
inline bool RoundsToOneFloatWithin(double approx, double margin) {
  return std::fabs(approx) < 0x1p100 &&
         static_cast<float>(approx - margin) == static_cast<float>(approx + margin);
}

// The same within `relative_error` of `approx`.
inline bool RoundsToOneFloat(double approx, double relative_error) {
  return RoundsToOneFloatWithin(approx, std::fabs(approx) * relative_error);
}

// Stored(c * Exp(e)) from `approx_c`, c computed in double precision with at most eight
// roundings: nullopt where that cannot decide.
std::optional<float> QuickScaledExp(double approx_c, float e);

// Stored(c * Exp(e)): the densities' scaled exponential.
float StoredScaledExp(Extended c, float e);

// The same where c itself takes several extended-precision steps: `approx_c` is c computed in
// double precision with at most eight roundings, and `exact_c()` gives c in extended precision
// where that cannot decide.
template <typename ExactScale>
float StoredScaledExp(double approx_c, float e, const ExactScale& exact_c) {
  if (const std::optional<float> quick = QuickScaledExp(approx_c, e)) return *quick;
  return Stored(exact_c() * Exp(static_cast<Extended>(e)));
}

// Stored(-(d * d) / 2 / a / a): the normal law's exponent. d * d / 2 and a * a are exact in
// double precision, so one double division is within 2^-53 of the exact quotient, and the two
// extended-precision divisions within 2^-62.
float StoredGaussExponent(float d, float a);

// Stored((y1 + y2) * half_width * n): the count that the trapezoid rule expects in an interval of
// a series with densities y1 and y2 at its ends, for n values in all. Three operations, each
// rounding once to within 2^-53 of its own result in double precision and 2^-64 in extended
// precision. Inline: a series asks for one per interval.
inline float StoredExpectedCount(float y1, float y2, float half_width, std::uint16_t n) {
  constexpr double kError = 0x1p-50;
  const double approx = (static_cast<double>(y1) + y2) * half_width * n;
  if (RoundsToOneFloat(approx, kError)) return static_cast<float>(approx);
  return Stored((static_cast<Extended>(y1) + y2) * half_width * n);
}

// Stored(f * width + start), f a fraction that double holds exactly (a random draw): a value
// drawn from an interval.
float StoredScaledFraction(double f, float width, float start);

// Stored(sum + k * k): a step of a sum of squares. k * k is exact in double precision, so one
// double addition is within 2^-53 of the exact sum.
float StoredAddedSquare(float sum, float k);

// Stored(1 / (b - a)): the uniform law's density.
float StoredReciprocalOfDifference(float b, float a);

// Stored(1 / (Sqrt(a * a - d * d) * pi)) for 0 <= d < a: the arcsine law's density at a distance
// d from its centre, with the program's value of pi. The squares are exact in double precision.
float StoredArcsineDensity(float a, float d, Extended pi);

}  // namespace support
