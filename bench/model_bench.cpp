// Series generation of the demonstration's three basic quantities, and the statistics of a series.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "graph/graph.h"
#include "instrum/instrum.h"
#include "support/random.h"

namespace {

using namespace instrum;

constexpr std::uint16_t kMeasures = 2000;

support::TTimeOfDay Midnight() {
  return {};
}

PInstrument Arcsine() {
  PInstrument p = TInstrument::Init(kMeasures, "arcsine");
  p->SetDistributeFunctionType(dftHarmonic);
  p->SetHarmonicCenterValue(360.0f);
  p->SetHarmonicDeflection(40.0f);
  p->SetMinValue(0.0f);
  p->SetMaxValue(2000.0f);
  return p;
}

PInstrument Normal(float centre, float sigma, float max) {
  PInstrument p = TInstrument::Init(kMeasures, "normal");
  p->SetDistributeFunctionType(dftGauss);
  p->SetGaussCenterValue(centre);
  p->SetGaussSigma(sigma);
  p->SetMinValue(0.0f);
  p->SetMaxValue(max);
  return p;
}

void Generate(benchmark::State& state, PInstrument p) {
  support::SetClockSource(Midnight);
  for (auto _ : state) {
    p->DoMeasurementsSeries();
    benchmark::DoNotOptimize(p->GetMeasure(kMeasures));
  }
  state.SetItemsProcessed(state.iterations() * kMeasures);
  support::SetClockSource(nullptr);
}

void BM_GenerateArcsine(benchmark::State& state) {
  Generate(state, Arcsine());
}
void BM_GenerateNormal560(benchmark::State& state) {
  Generate(state, Normal(560.0f, 20.0f, 1000.0f));
}
void BM_GenerateNormal10(benchmark::State& state) {
  Generate(state, Normal(10.0f, 2.0f, 150.0f));
}

PInstrument GeneratedSeries() {
  support::SetClockSource(Midnight);
  PInstrument p = Normal(560.0f, 20.0f, 1000.0f);
  p->DoMeasurementsSeries();
  support::SetClockSource(nullptr);
  return p;
}

void BM_GetE(benchmark::State& state) {
  const PInstrument p = GeneratedSeries();
  for (auto _ : state) benchmark::DoNotOptimize(p->GetE());
  state.SetItemsProcessed(state.iterations() * kMeasures);
}

void BM_GetSigma(benchmark::State& state) {
  const PInstrument p = GeneratedSeries();
  for (auto _ : state) benchmark::DoNotOptimize(p->GetSigma());
  state.SetItemsProcessed(state.iterations() * kMeasures);
}

// What one clock reading costs the model: the three series generated from their laws, then the
// mean and the standard deviation of five tables: the three, and two more of the same size, as
// the pooled diameters and the weight are.
void BM_OneClockReading(benchmark::State& state) {
  const PInstrument generated[] = {Arcsine(), Normal(560.0f, 20.0f, 1000.0f),
                                   Normal(10.0f, 2.0f, 150.0f)};
  const PInstrument derived[] = {GeneratedSeries(), GeneratedSeries()};
  support::SetClockSource(Midnight);
  for (auto _ : state) {
    for (const PInstrument& p : generated) p->DoMeasurementsSeries();
    for (const PInstrument& p : generated) benchmark::DoNotOptimize(p->GetStatistics());
    for (const PInstrument& p : derived) benchmark::DoNotOptimize(p->GetStatistics());
  }
  support::SetClockSource(nullptr);
}

// Both plots of one generated series, in the scenario's upper left windows.
void BM_PlotsOfOneSeries(benchmark::State& state) {
  graph::MemoryDisplay display;
  graph::SetDisplay(&display);
  std::int16_t driver = graph::VGA;
  std::int16_t mode = graph::VGAHi;
  graph::InitGraph(driver, mode, "");
  const PInstrument p = GeneratedSeries();
  for (auto _ : state) {
    p->SetInstrumentWindow({0.0f, 0.0f, 0.25f, 0.12f});
    p->ShowDistributeLaw();
    p->SetInstrumentWindow({0.0f, 0.15f, 0.25f, 0.12f});
    p->ShowDistributeFunction();
  }
  graph::CloseGraph();
  graph::SetDisplay(nullptr);
}

BENCHMARK(BM_GenerateArcsine);
BENCHMARK(BM_GenerateNormal560);
BENCHMARK(BM_GenerateNormal10);
BENCHMARK(BM_GetE);
BENCHMARK(BM_GetSigma);
BENCHMARK(BM_OneClockReading);
BENCHMARK(BM_PlotsOfOneSeries);

}  // namespace
