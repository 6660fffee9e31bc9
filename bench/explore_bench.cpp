// One redraw of a session of the explore mode per key, against the frame it has to fit in: 16 ms at
// N = 2,000 and 50 ms at N = 16,000. Each benchmark's counter "of_frame" is its time per redraw
// as a share of that frame (below 1 fits). The keys: Space (new series, the laws kept) and L
// (a new law for the first diameter), with the theory layer on and with everything off.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "graph/graph.h"
#include "program/explore_state.h"
#include "program/explore_view.h"

namespace {

using program::TExploreState;

// A backend that only gives the in-memory screen.
class ScreenOnly final : public devices::Backend {
 public:
  graph::Display& display() override { return display_; }
  devices::AudioSink* audio() override { return nullptr; }
  void Present() override {}
  devices::TKeyResult WaitForKey() override { return devices::TKeyResult::kClosed; }
  devices::TKeyPress ReadKey() override { return {devices::TKeyResult::kClosed, devices::kNoKey}; }

 private:
  graph::MemoryDisplay display_;
};

ScreenOnly& Backend() {
  static ScreenOnly backend;
  static const bool started = [] {
    graph::SetDisplay(&backend.display());
    std::int16_t driver = graph::VGA;
    std::int16_t mode = graph::VGAHi;
    graph::InitGraph(driver, mode, "");
    return graph::GraphActive();
  }();
  (void)started;
  return backend;
}

struct TCase {
  std::size_t count_index;  // into kExploreCounts
  double frame_ms;
  bool theory;
  devices::TKeyCode key;
};

void Redraw(benchmark::State& bench, TCase c) {
  ScreenOnly& backend = Backend();
  TExploreState state = program::InitialExploreState({12, 34, 56, 78}, false);
  state.CountIndex = c.count_index;
  state.Theory = c.theory;
  state.Axes = c.theory;
  program::TExploreScreens screens;
  screens.Draw(state, backend);
  std::chrono::duration<double, std::milli> spent{};
  for (auto _ : bench) {
    const auto start = std::chrono::steady_clock::now();
    program::ApplyKey(state, c.key);
    const program::TExploreView& view = screens.Draw(state, backend);
    spent += std::chrono::steady_clock::now() - start;
    benchmark::DoNotOptimize(view.Parts);
  }
  const double iterations =
      static_cast<double>(std::max<benchmark::IterationCount>(1, bench.iterations()));
  bench.counters["of_frame"] = spent.count() / iterations / c.frame_ms;
}

constexpr std::size_t k2000 = 4;
constexpr std::size_t k16000 = 7;

void BM_Space2000Theory(benchmark::State& s) {
  Redraw(s, {k2000, 16.0, true, ' '});
}
void BM_LawKey2000Theory(benchmark::State& s) {
  Redraw(s, {k2000, 16.0, true, 'L'});
}
void BM_Space2000Plain(benchmark::State& s) {
  Redraw(s, {k2000, 16.0, false, ' '});
}
void BM_Space16000Theory(benchmark::State& s) {
  Redraw(s, {k16000, 50.0, true, ' '});
}
void BM_LawKey16000Theory(benchmark::State& s) {
  Redraw(s, {k16000, 50.0, true, 'L'});
}
void BM_Space16000Plain(benchmark::State& s) {
  Redraw(s, {k16000, 50.0, false, ' '});
}

BENCHMARK(BM_Space2000Theory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LawKey2000Theory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Space2000Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Space16000Theory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LawKey16000Theory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Space16000Plain)->Unit(benchmark::kMillisecond);

}  // namespace
