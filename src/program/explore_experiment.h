// One experiment of the explore mode: the five series of the part for three basic laws, a count,
// a clock reading and a sampling scheme, made without drawing anything.
//
// The random stream: a stratified series is the demonstration's own generation, which seeds the
// random source from the clock reading at its start, so all three start from that reading.
// Independent draws seed it once, from the reading, for the first diameter; the second diameter
// and the thickness continue that stream, each with the next N draws. In both schemes the picks of
// the pooled diameters and the weight continue the stream the thickness left. The same reading,
// laws, count and scheme therefore give the same five series.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "instrum/theory.h"
#include "program/scenario.h"
#include "support/random.h"

namespace program {

enum class TSampling { kStratified, kIndependent };

struct TExperimentSetup {
  std::array<theory::TLaw, kBasicQuantities> Laws{};
  std::uint16_t Count = Measures;
  support::TTimeOfDay Clock{};
  TSampling Sampling = TSampling::kStratified;
  std::array<const char*, 5> Names = kDemonstrationNames;

  // The names compare as the tables they point into: the same table, the same names.
  bool operator==(const TExperimentSetup&) const = default;
};

// The scenario's setup for the experiment: its count, its names, and each basic quantity's law,
// value range (FittedRange) and sampling scheme.
TScenarioSetup ScenarioOf(const TExperimentSetup& experiment);

// Creates and fills the five instruments, drawing nothing. Every series is seeded from the
// experiment's clock reading; the calling thread's clock and random state are left as they were,
// and nothing outside the thread is touched, so several threads may run experiments at once.
TInstruments RunExperiment(const TExperimentSetup& experiment);

}  // namespace program
