#include "support/convert.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace support {
namespace {

constexpr long double kLowest = std::numeric_limits<std::int32_t>::min();
constexpr long double kHighest = std::numeric_limits<std::int32_t>::max();

// An integer value outside the 32-bit range, or a NaN: the invalid operation of a coprocessor's
// integer store, which yields the "integer indefinite" INT32_MIN. WebAssembly has no exception
// flags to raise; there the value alone tells.
std::int32_t InvalidConversion() {
#ifdef FE_INVALID
  std::feraiseexcept(FE_INVALID);
#endif
  return std::numeric_limits<std::int32_t>::min();
}

std::int32_t Checked(long double integral) {
  if (!(integral >= kLowest && integral <= kHighest)) return InvalidConversion();
  return static_cast<std::int32_t>(integral);
}

}  // namespace

std::int32_t RoundToNearest(Extended v) {
  // rintl rounds in the current mode, which the program never changes from nearest-even. Unlike
  // nearbyintl it may raise the inexact flag, which passes silently everywhere; in exchange it
  // compiles to one instruction instead of a library call that saves and restores the FPU state.
  return Checked(std::rintl(static_cast<long double>(v)));
}

std::int32_t TruncateTowardZero(Extended v) {
  return Checked(std::truncl(static_cast<long double>(v)));
}

}  // namespace support
