#include "support/stored_shortcuts.h"

#include <cmath>

namespace support {
namespace {

// A bound on the double-precision product's relative error, with a wide margin: c computed in
// double (at most eight roundings of 2^-53 each), the library's double exp (under 1 ulp on every
// platform built for, 2^-52) and the product (2^-53), together under 2^-49.5; the extended-
// precision value lies within 2^-60 of the exact one.
constexpr double kProductError = 0x1p-48;
// The same for one double rounding of an exact value (2^-53), with the same margin.
constexpr double kOneRoundingError = 0x1p-48;
// A bound on the error of a few (at most five) double roundings, each within 2^-53 of the size of
// its result, as a share of the largest size on the way; with the same margin.
constexpr double kFewRoundingsError = 0x1p-46;

}  // namespace

std::optional<float> QuickScaledExp(double approx_c, float e) {
  const double power = std::exp(static_cast<double>(e));
  const double approx = approx_c * power;
  // Subnormal doubles have lost precision, so the bound holds only for normal ones.
  if (std::isnormal(approx_c) && std::isnormal(power) && std::isnormal(approx) &&
      RoundsToOneFloat(approx, kProductError)) {
    return static_cast<float>(approx);
  }
  return std::nullopt;
}

float StoredScaledExp(Extended c, float e) {
  return StoredScaledExp(static_cast<double>(static_cast<long double>(c)), e, [c] { return c; });
}

float StoredGaussExponent(float d, float a) {
  const double halfSquare = -(static_cast<double>(d) * d) / 2.0;
  const double quotient = halfSquare / (static_cast<double>(a) * a);
  if (std::isnormal(quotient) && RoundsToOneFloat(quotient, kOneRoundingError)) {
    return static_cast<float>(quotient);
  }
  return Stored(static_cast<Extended>(-d) * d / 2.0L / a / a);
}

float StoredScaledFraction(double f, float width, float start) {
  // The product of a 32-bit fraction and a float is rounded once, and so is the sum; the sum may
  // cancel, so its error is bounded by the size of its terms. Products of floats and such
  // fractions are normal doubles or 0, so the bounds hold.
  const double product = f * width;
  const double approx = product + start;
  const double margin = (std::fabs(product) + std::fabs(start)) * kFewRoundingsError;
  if (RoundsToOneFloatWithin(approx, margin)) return static_cast<float>(approx);
  return Stored(static_cast<Extended>(f) * width + start);
}

float StoredAddedSquare(float sum, float k) {
  const double approx = static_cast<double>(sum) + static_cast<double>(k) * k;
  if (RoundsToOneFloat(approx, kOneRoundingError)) return static_cast<float>(approx);
  return Stored(static_cast<Extended>(sum) + static_cast<Extended>(k) * k);
}

float StoredReciprocalOfDifference(float b, float a) {
  // Two roundings, each relative to its own result: the difference of the singles and the
  // quotient.
  const double approx = 1.0 / (static_cast<double>(b) - a);
  if (std::isnormal(approx) && RoundsToOneFloat(approx, kFewRoundingsError)) {
    return static_cast<float>(approx);
  }
  return Stored(1.0L / (static_cast<Extended>(b) - a));
}

float StoredArcsineDensity(float a, float d, Extended pi) {
  // The difference of the exact squares is rounded once, relative to itself; the root halves
  // that error and adds its own rounding; pi rounded to double, the product and the quotient add
  // one rounding each.
  const double radicand = static_cast<double>(a) * a - static_cast<double>(d) * d;
  const double approx =
      1.0 / (std::sqrt(radicand) * static_cast<double>(static_cast<long double>(pi)));
  if (std::isnormal(radicand) && std::isnormal(approx) &&
      RoundsToOneFloat(approx, kFewRoundingsError)) {
    return static_cast<float>(approx);
  }
  const Extended exact_radicand = static_cast<Extended>(a) * a - static_cast<Extended>(d) * d;
  return Stored(1.0L / (support::Sqrt(exact_radicand) * pi));
}

}  // namespace support
