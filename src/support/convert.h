// Conversions from extended-precision reals to 32-bit signed integers.
//
// Both check the 32-bit range before converting. A value outside it, or a NaN, is an invalid
// operation: the conversion raises FE_INVALID (which ends the program when the demonstration has
// floating-point traps enabled) and yields INT32_MIN, the integer the coprocessor stores for it.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

#include "support/extended.h"

namespace support {

// The result of a conversion out of range: raises FE_INVALID and gives INT32_MIN.
std::int32_t InvalidConversion();

// Nearest integer, a value exactly halfway going to the even neighbour (2.5 -> 2, -2.5 -> -2).
std::int32_t RoundToNearest(Extended v);

// The same for a single-precision value, which needs no extended arithmetic: a float rounds to
// an integer exactly as its extended-precision widening does. (A name of its own, so that no
// wider argument is ever narrowed to float by overload resolution.) Inline, as a series rounds
// one for every interval.
inline std::int32_t RoundSingleToNearest(float v) {
  const float integral = std::rint(v);
  if (!(integral >= -2147483648.0f && integral < 2147483648.0f)) return InvalidConversion();
  return static_cast<std::int32_t>(integral);
}

// Drops the fraction towards zero (2.7 -> 2, -2.7 -> -2).
std::int32_t TruncateTowardZero(Extended v);

// The integer that RoundToNearest or TruncateTowardZero gives for every value within `margin` of
// `approx`: for a value computed in double precision within that margin of the exact value and of
// its extended-precision result, the conversion of the result without computing it. nullopt
// where a point at which the conversion steps (a half-integer for rounding, an integer for
// truncation) or the end of the 32-bit range lies within the margin.
std::optional<std::int32_t> RoundToNearestWithin(double approx, double margin);
std::optional<std::int32_t> TruncateTowardZeroWithin(double approx, double margin);

// The low 16 bits of a conversion, as kept by callers that store the result in a 16-bit variable.
inline std::uint16_t Low16(std::int64_t v) {
  return static_cast<std::uint16_t>(v);
}

}  // namespace support
