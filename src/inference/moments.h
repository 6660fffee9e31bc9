// The mean and the sample standard deviation of a series.
#pragma once

#include <span>

namespace inference {

struct TMoments {
  double Mean = 0.0;       // E
  double Deviation = 0.0;  // s, with the divisor n - 1
};

// Both in double precision from the stored values, summed in a fixed order: unlike the
// demonstration's E and S, whose running sums are single-precision. s is 0 for fewer than two
// values.
TMoments MomentsOf(std::span<const float> values);

}  // namespace inference
