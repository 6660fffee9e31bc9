// The inference layer's work, each as the program will ask for it: one experiment of the explore
// mode (three series generated, two picked, the moments of all five) on one core; repeated
// experiments at M = 1,000 and 10,000 on every core; the Monte Carlo propagation of 10^6 trials;
// a probability plot's band. Multi-threaded cases are timed by the wall clock.
#include <benchmark/benchmark.h>

#include "inference/probability_plot.h"
#include "inference/propagation.h"
#include "inference/readings.h"
#include "inference/repeated.h"
#include "program/experiment.h"
#include "program/explore_state.h"

namespace {

program::TExploreState State(bool independent) {
  program::TExploreState state = program::InitialExploreState({12, 34, 56, 78}, false);
  if (independent) program::ApplyKey(state, 'I');
  return state;
}

// One experiment at N = 2,000, a new clock reading each time.
void BM_OneExperiment(benchmark::State& state) {
  const inference::TExperimentDesign design = program::ExperimentDesign(State(state.range(0) != 0));
  std::uint64_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(design.Run(inference::ReadingAfter(design.Current, ++k)));
  }
  state.SetLabel(state.range(0) != 0 ? "independent" : "stratified");
}

void BM_RepeatedExperiments(benchmark::State& state) {
  const inference::TExperimentDesign design = program::ExperimentDesign(State(false));
  const inference::TRunOptions options = program::TrappedRunOptions();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        inference::RunRepeated(design, static_cast<std::uint64_t>(state.range(0)), options));
  }
  state.SetLabel("stratified, N = 2,000, every core");
}

constexpr std::array<theory::TLaw, 3> kDemonstrationLaws{
    theory::TLaw{instrum::dftHarmonic, 40.0, 360.0}, theory::TLaw{instrum::dftGauss, 20.0, 560.0},
    theory::TLaw{instrum::dftGauss, 2.0, 10.0}};

void BM_MonteCarloPropagation(benchmark::State& state) {
  const auto threads = static_cast<unsigned>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(inference::MonteCarloOfPart(
        kDemonstrationLaws, 944639010u, inference::kDefaultTrials, {.Threads = threads}));
  }
  state.SetLabel(threads == 0 ? "10^6 trials, every core" : "10^6 trials, one thread");
}

void BM_ProbabilityBand(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        inference::UniformOrderBand(static_cast<std::uint32_t>(state.range(0)), 0.95));
  }
  state.SetLabel("every core");
}

BENCHMARK(BM_OneExperiment)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepeatedExperiments)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_MonteCarloPropagation)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProbabilityBand)->Arg(2000)->Arg(16000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
