// The clock readings of a day, a hundredth of a second apart, counted from midnight.
#pragma once

#include <cstdint>

#include "support/random.h"

namespace inference {

inline constexpr std::uint32_t kReadingsPerDay = 24u * 60u * 60u * 100u;

// The reading's place in the day: 0 at 00:00:00.00, kReadingsPerDay - 1 at 23:59:59.99.
std::uint32_t PlaceInDay(support::TTimeOfDay reading);

// The k-th reading after `reading`, through midnight: the 0-th is the reading itself, the
// kReadingsPerDay-th too.
support::TTimeOfDay ReadingAfter(support::TTimeOfDay reading, std::uint64_t k);

}  // namespace inference
