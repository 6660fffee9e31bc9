// The laws of the five quantities for a set of basic laws, in drawing order: the three basic
// laws, the pooled diameters' equal mixture of the two diameters' laws, and the weight's product
// of that mixture and the thickness's law. The product's distribution function takes a while to
// tabulate, so the laws are kept while the basic laws stay the same.
#pragma once

#include <array>
#include <optional>

#include "instrum/theory.h"
#include "program/scenario.h"

namespace program {

class TQuantityLaws {
 public:
  const std::array<theory::TDistribution, 5>& For(
      const std::array<theory::TLaw, kBasicQuantities>& basic);

 private:
  std::optional<std::array<theory::TLaw, kBasicQuantities>> made_for_;
  std::array<theory::TDistribution, 5> laws_;
};

}  // namespace program
