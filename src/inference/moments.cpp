#include "inference/moments.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace inference {
namespace {

// The sum of f(v) over the values, in four interleaved running sums added at the end: a fixed
// order, so the same on every platform, and four times shorter chains of dependent additions.
template <typename F>
double SumOf(std::span<const float> values, const F& f) {
  std::array<double, 4> sums{};
  std::size_t k = 0;
  for (; k + 4 <= values.size(); k += 4) {
    for (std::size_t lane = 0; lane < 4; ++lane) sums[lane] += f(values[k + lane]);
  }
  for (; k < values.size(); ++k) sums[k % 4] += f(values[k]);
  return (sums[0] + sums[1]) + (sums[2] + sums[3]);
}

}  // namespace

TMoments MomentsOf(std::span<const float> values) {
  if (values.empty()) return {};
  const double n = static_cast<double>(values.size());
  const double mean = SumOf(values, [](float v) { return double{v}; }) / n;
  if (values.size() < 2) return {mean, 0.0};
  const double squares = SumOf(values, [mean](float v) {
    const double d = v - mean;
    return d * d;
  });
  return {mean, std::sqrt(squares / (n - 1.0))};
}

}  // namespace inference
