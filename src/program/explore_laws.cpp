/*
 * Keeps recently used sets of laws in a list ordered by use, building a set only when it is not
 * there.
 */
#include "program/explore_laws.h"

#include <algorithm>

namespace program {

// The returned reference holds until eight other sets have been asked for; the splice moves an
// entry without copying it.
const std::array<theory::TDistribution, 5>& TQuantityLaws::For(const TBasicLaws& basic) {
  using theory::TDistribution;
  const auto found = std::find_if(kept_.begin(), kept_.end(),
                                  [&](const auto& entry) { return entry.first == basic; });
  if (found != kept_.end()) {
    kept_.splice(kept_.begin(), kept_, found);
    return kept_.front().second;
  }
  const TDistribution pooled = TDistribution::Mixture({basic[0], basic[1]});
  kept_.emplace_front(basic, std::array<TDistribution, 5>{
                                 TDistribution::Of(basic[0]), TDistribution::Of(basic[1]),
                                 TDistribution::Of(basic[2]), pooled, pooled.Times(basic[2])});
  if (kept_.size() > kKept) kept_.pop_back();
  return kept_.front().second;
}

}  // namespace program
