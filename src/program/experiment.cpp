/*
 * Turns an explorer state into the design that inference works from: a function that reruns the
 * experiment at a given clock reading, the theoretical moments to go with it, and the current
 * count and reading. It also supplies run options under which each block of work traps
 * floating-point faults.
 */
#include "program/experiment.h"

#include <cstddef>

#include "instrum/theory.h"
#include "program/explore_experiment.h"
#include "program/explore_laws.h"
#include "program/faults.h"

namespace program {
namespace {

// The basic laws' moments from their closed forms; the pooled diameters' and the weight's from
// the laws that explore shows.
std::array<inference::TLawMoments, inference::kQuantities> LawMomentsOf(
    const TExperimentSetup& experiment) {
  const std::array<theory::TLaw, kBasicQuantities>& basic = experiment.Laws;
  TQuantityLaws laws;
  const std::array<theory::TDistribution, 5>& shown = laws.For(basic);
  // Entries 0 to 2 are the basic laws, 3 the pooled diameters and 4 the weight.
  return {{{theory::Mean(basic[0]), theory::Sigma(basic[0])},
           {theory::Mean(basic[1]), theory::Sigma(basic[1])},
           {theory::Mean(basic[2]), theory::Sigma(basic[2])},
           {shown[3].Mean(), shown[3].Sigma()},
           {shown[4].Mean(), shown[4].Sigma()}}};
}

}  // namespace

inference::TExperimentDesign ExperimentDesign(const TExploreState& state) {
  const TExperimentSetup experiment = ExperimentOf(state);
  // The setup is captured by value, so Run stays usable after this function has returned.
  return {
      .Run =
          [experiment](support::TTimeOfDay reading) {
            // Each call changes its own copy, so runs differ only in their clock reading and leave
            // the captured setup alone.
            TExperimentSetup at_reading = experiment;
            at_reading.Clock = reading;
            const TInstruments parts = RunExperiment(at_reading);
            inference::TExperimentMoments moments;
            const auto order = parts.InDrawingOrder();
            for (std::size_t q = 0; q < order.size(); ++q) {
              moments[q] = inference::MomentsOf(order[q]->Measures());
            }
            return moments;
          },
      .Laws = LawMomentsOf(experiment),
      .Count = experiment.Count,
      .Current = experiment.Clock,
  };
}

inference::TRunOptions TrappedRunOptions(unsigned threads) {
  inference::TRunOptions options;
  options.Threads = threads;
  options.BlockScope = [](const std::function<void()>& work) {
    // The traps are set inside the callback because the floating-point environment belongs to a
    // thread: they must be on in the one that does the work. They last until work returns or
    // throws.
    const TrapScope traps(TTraps::kOn);
    work();
  };
  return options;
}

}  // namespace program
