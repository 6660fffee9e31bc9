#include "support/stored_shortcuts.h"

#include <cmath>

namespace support {
namespace {

// A bound on the double-precision product's relative error, with a wide margin: c rounded to
// double (2^-53), the library's double exp (under 1 ulp on every platform built for, 2^-52) and
// the product (2^-53), together under 2^-51; the extended-precision value lies within 2^-61 of
// the exact one.
constexpr double kProductError = 0x1p-48;
// The same for one double rounding of an exact value (2^-53), with the same margin.
constexpr double kOneRoundingError = 0x1p-48;

}  // namespace

float StoredScaledExp(Extended c, float e) {
  const double scale = static_cast<double>(static_cast<long double>(c));
  const double power = std::exp(static_cast<double>(e));
  const double approx = scale * power;
  // Subnormal doubles have lost precision, so the bound holds only for normal ones.
  if (std::isnormal(scale) && std::isnormal(power) && std::isnormal(approx) &&
      RoundsToOneFloat(approx, kProductError)) {
    return static_cast<float>(approx);
  }
  return Stored(c * Exp(static_cast<Extended>(e)));
}

float StoredGaussExponent(float d, float a) {
  const double halfSquare = -(static_cast<double>(d) * d) / 2.0;
  const double quotient = halfSquare / (static_cast<double>(a) * a);
  if (std::isnormal(quotient) && RoundsToOneFloat(quotient, kOneRoundingError)) {
    return static_cast<float>(quotient);
  }
  return Stored(static_cast<Extended>(-d) * d / 2.0L / a / a);
}

}  // namespace support
