#include "support/convert.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace support {
namespace {

constexpr long double kLowest = std::numeric_limits<std::int32_t>::min();
constexpr long double kHighest = std::numeric_limits<std::int32_t>::max();

// An integral value in range converts through double exactly, since double holds every 32-bit
// integer; that conversion is one instruction, where one straight from long double switches the
// coprocessor's rounding mode to truncation and back.
std::int32_t Checked(long double integral) {
  if (!(integral >= kLowest && integral <= kHighest)) return InvalidConversion();
  return static_cast<std::int32_t>(static_cast<double>(integral));
}

// truncl, without its two switches of the rounding mode: v rounded to nearest, then one step back
// towards zero where that went past v.
long double Truncated(long double v) {
  const long double nearest = std::rintl(v);
  if (v >= 0.0L && nearest > v) return nearest - 1.0L;
  if (v < 0.0L && nearest < v) return nearest + 1.0L;
  return nearest;
}

}  // namespace

// An integer value outside the 32-bit range, or a NaN: the invalid operation of a coprocessor's
// integer store, which yields the "integer indefinite" INT32_MIN. WebAssembly has no exception
// flags to raise; there the value alone tells.
std::int32_t InvalidConversion() {
#ifdef FE_INVALID
  std::feraiseexcept(FE_INVALID);
#endif
  return std::numeric_limits<std::int32_t>::min();
}

// Whether every value within `margin` of `approx` lies inside the 32-bit range.
bool WithinRange(double approx, double margin) {
  return std::fabs(approx) + margin < 2147483647.0;
}

std::optional<std::int32_t> RoundToNearestWithin(double approx, double margin) {
  // The difference from the nearest integer is exact, and the sum with the margin can only round
  // up to the half, never below it.
  const double nearest = std::rint(approx);
  if (!WithinRange(approx, margin) || !(std::fabs(approx - nearest) + margin < 0.5)) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(nearest);
}

std::optional<std::int32_t> TruncateTowardZeroWithin(double approx, double margin) {
  const double below = std::floor(approx);
  if (!WithinRange(approx, margin) || !(approx - margin > below) ||
      !(approx + margin < below + 1.0)) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(approx);
}

std::int32_t RoundToNearest(Extended v) {
  // rintl rounds in the current mode, which the program never changes from nearest-even. Unlike
  // nearbyintl it may raise the inexact flag, which passes silently everywhere; in exchange it
  // compiles to one instruction instead of a library call that saves and restores the FPU state.
  return Checked(std::rintl(static_cast<long double>(v)));
}

std::int32_t TruncateTowardZero(Extended v) {
  return Checked(Truncated(static_cast<long double>(v)));
}

}  // namespace support
