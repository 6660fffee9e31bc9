/*
 * Turns an experiment's description into the scenario's callback form and runs it under a
 * temporary clock reading, which the independent draws' seeding relies on.
 */
#include "program/explore_experiment.h"

#include "program/explore_ranges.h"

namespace program {

TScenarioSetup ScenarioOf(const TExperimentSetup& experiment) {
  return TScenarioSetup{
      .Count = experiment.Count,
      .Names = experiment.Names,
      .Simulate =
          [experiment](std::size_t basic, instrum::TInstrument& Obj) {
            const theory::TLaw& law = experiment.Laws[basic];
            SetLaw(Obj, {law, FittedRange(basic, law, experiment.Count)}, static_cast<int>(basic));
            if (experiment.Sampling == TSampling::kStratified) {
              Obj.DoMeasurementsSeries();
              return;
            }
            // Seeding again for a later quantity would restart the stream and repeat the first
            // one's draws.
            if (basic == 0) support::SeedFromClock();
            theory::DrawIndependent(Obj, law);
          },
  };
}

TInstruments RunExperiment(const TExperimentSetup& experiment) {
  const support::TClockReadingScope seeded(experiment.Clock);
  return FillInstruments(ScenarioOf(experiment));
}

}  // namespace program
