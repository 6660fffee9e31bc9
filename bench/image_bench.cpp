// Encoding the demonstration's screen as a PNG, the largest single step of a headless run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <optional>

#include "files/png.h"
#include "helpers/png_read.h"

namespace {

void BM_EncodeScreen(benchmark::State& state) {
  const std::optional<graph::Surface> screen = testing_support::ReadPng(MEASDEMO_GOLDEN_SCREEN);
  if (!screen) {
    state.SkipWithError("cannot read the golden screen");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(files::EncodePng(*screen));
}

}  // namespace

BENCHMARK(BM_EncodeScreen);
