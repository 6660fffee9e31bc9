#include "instrum/counting.h"

#include <algorithm>
#include <cstddef>

namespace instrum {
namespace {

// The index of the first abscissa above v (abscissae.size() when there is none). A plot's
// abscissae lie almost evenly apart, so the index follows from v's distance to the first one;
// where that guess is wrong (uneven abscissae, a value that is not a number), a binary search
// finds it.
class TFirstAbove {
 public:
  explicit TFirstAbove(std::span<const TInstrumFloat> abscissae)
      : Y_(abscissae),
        stepsPerUnit_(Y_.size() < 2 ? 0.0
                                    : static_cast<double>(Y_.size() - 1) /
                                          (static_cast<double>(Y_.back()) - Y_.front())) {}

  std::size_t operator()(TInstrumFloat v) const {
    const std::size_t k = Guess(v);
    const bool aboveLeft = k == 0 || Y_[k - 1] <= v;
    const bool belowRight = k == Y_.size() || v < Y_[k];
    if (aboveLeft && belowRight) return k;
    return static_cast<std::size_t>(std::upper_bound(Y_.begin(), Y_.end(), v) - Y_.begin());
  }

 private:
  std::size_t Guess(TInstrumFloat v) const {
    if (Y_.size() < 2) return Y_.size();
    const double steps = (static_cast<double>(v) - Y_.front()) * stepsPerUnit_ + 1.0;
    if (!(steps >= 0.0)) return 0;
    if (steps >= static_cast<double>(Y_.size())) return Y_.size();
    return static_cast<std::size_t>(steps);
  }

  std::span<const TInstrumFloat> Y_;
  double stepsPerUnit_;
};

}  // namespace

TRange RangeOf(std::span<const TInstrumFloat> values) {
  if (values.empty()) return TRange{-1.0f, -1.0f};
  TRange r{values.front(), values.front()};
  for (const TInstrumFloat v : values.subspan(1)) {
    if (v > r.Ymax) r.Ymax = v;
    if (v < r.Ymin) r.Ymin = v;
  }
  return r;
}

void CountBelowEach(std::span<const TInstrumFloat> values, std::span<const TInstrumFloat> abscissae,
                    std::span<std::uint16_t> counts) {
  // First counts[k] tallies the values whose first abscissa above them is Y[k]: each is below
  // Y[k] and every later one, so the running sums of the tallies are the counts. The tallies and
  // sums wrap at 16 bits, which keeps the low 16 bits of every count exact. A value above the
  // last abscissa is below none.
  std::fill(counts.begin(), counts.end(), std::uint16_t{0});
  const TFirstAbove firstAbove(abscissae);
  for (const TInstrumFloat v : values) {
    const std::size_t k = firstAbove(v);
    if (k < counts.size()) ++counts[k];
  }
  std::uint16_t below = 0;
  for (std::uint16_t& count : counts) {
    below = static_cast<std::uint16_t>(below + count);
    count = below;
  }
}

}  // namespace instrum
