// The scans of a measurement table that the plots make: its range, and the number of measurements
// below each abscissa.
#pragma once

#include <cstdint>
#include <span>

#include "instrum/instrum.h"

namespace instrum {

struct TRange {
  TInstrumFloat Ymin, Ymax;
};

// The smallest and the largest of the values; -1 for both when there are none, the value that
// GetMeasure(1) gives for an empty table. One pass finds both: the same values as one pass each.
TRange RangeOf(std::span<const TInstrumFloat> values);

// For strictly increasing abscissae Y[0] < Y[1] < ..., the number of values strictly below each
// one: counts[k] becomes the count of v with v < Y[k], kept in 16 bits; counts holds one element
// per abscissa. The same counts as a scan of all values per abscissa, found in one pass over the
// values and in no memory beyond counts.
void CountBelowEach(std::span<const TInstrumFloat> values, std::span<const TInstrumFloat> abscissae,
                    std::span<std::uint16_t> counts);

}  // namespace instrum
