#include "inference/moments.h"

#include <cmath>

namespace inference {

TMoments MomentsOf(std::span<const float> values) {
  if (values.empty()) return {};
  double sum = 0.0;
  for (const float v : values) sum += v;
  const double n = static_cast<double>(values.size());
  const double mean = sum / n;
  if (values.size() < 2) return {mean, 0.0};
  double squares = 0.0;
  for (const float v : values) {
    const double d = v - mean;
    squares += d * d;
  }
  return {mean, std::sqrt(squares / (n - 1.0))};
}

}  // namespace inference
