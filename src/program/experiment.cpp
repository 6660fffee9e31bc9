#include "program/experiment.h"

#include <cstddef>

#include "instrum/theory.h"
#include "program/explore_view.h"
#include "program/faults.h"
#include "program/scenario.h"

namespace program {
namespace {

std::array<inference::TLawMoments, inference::kQuantities> LawMomentsOf(
    const TExploreState& state) {
  const theory::TLaw d1 = TheoryOf(state.Basic[0]);
  const theory::TLaw d2 = TheoryOf(state.Basic[1]);
  const theory::TLaw thickness = TheoryOf(state.Basic[2]);
  const theory::TDistribution pooled = theory::TDistribution::Mixture({d1, d2});
  const theory::TDistribution weight = pooled.Times(thickness);
  return {{{theory::Mean(d1), theory::Sigma(d1)},
           {theory::Mean(d2), theory::Sigma(d2)},
           {theory::Mean(thickness), theory::Sigma(thickness)},
           {pooled.Mean(), pooled.Sigma()},
           {weight.Mean(), weight.Sigma()}}};
}

}  // namespace

inference::TExperimentDesign ExperimentDesign(const TExploreState& state) {
  const TScenarioSetup setup = ExploreSetup(state);
  return {
      .Run =
          [setup](support::TTimeOfDay reading) {
            const support::TClockReadingScope seeded(reading);
            const TInstruments parts = MeasureScenario(setup);
            inference::TExperimentMoments moments;
            const auto order = parts.InDrawingOrder();
            for (std::size_t q = 0; q < order.size(); ++q) {
              moments[q] = inference::MomentsOf(order[q]->Measures());
            }
            return moments;
          },
      .Laws = LawMomentsOf(state),
      .Count = state.Count(),
      .Current = state.Clock,
  };
}

inference::TRunOptions TrappedRunOptions(unsigned threads) {
  inference::TRunOptions options;
  options.Threads = threads;
  options.BlockScope = [](const std::function<void()>& work) {
    const TrapScope traps(TTraps::kOn);
    work();
  };
  return options;
}

}  // namespace program
