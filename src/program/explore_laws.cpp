#include "program/explore_laws.h"

namespace program {

const std::array<theory::TDistribution, 5>& TQuantityLaws::For(
    const std::array<theory::TLaw, kBasicQuantities>& basic) {
  using theory::TDistribution;
  if (made_for_ == basic) return laws_;
  const TDistribution pooled = TDistribution::Mixture({basic[0], basic[1]});
  laws_ = {TDistribution::Of(basic[0]), TDistribution::Of(basic[1]), TDistribution::Of(basic[2]),
           pooled, pooled.Times(basic[2])};
  made_for_ = basic;
  return laws_;
}

}  // namespace program
