// The laws of the five quantities for a set of basic laws, in drawing order: the three basic
// laws, the pooled diameters' equal mixture of the two diameters' laws, and the weight's product
// of that mixture and the thickness's law. The product's distribution function takes a while to
// tabulate, and keys come back to laws shown before (six L bring a quantity's law back; Space, I
// and N keep them), so the laws of the last few sets of basic laws are kept.
#pragma once

#include <array>
#include <cstddef>
#include <list>
#include <utility>

#include "instrum/theory.h"
#include "program/scenario.h"

namespace program {

class TQuantityLaws {
 public:
  using TBasicLaws = std::array<theory::TLaw, kBasicQuantities>;

  const std::array<theory::TDistribution, 5>& For(const TBasicLaws& basic);

 private:
  static constexpr std::size_t kKept = 8;
  // The most recently asked for first.
  std::list<std::pair<TBasicLaws, std::array<theory::TDistribution, 5>>> kept_;
};

}  // namespace program
