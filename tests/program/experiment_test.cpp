// The explore mode's experiment as the repeated experiments run it: the same series as the screen
// shows, the same results at every thread count, the textbook behaviour of independent normal
// draws over 10,000 experiments, and arithmetic faults on worker threads ending the program as
// they do on the main one.
#include "program/experiment.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "explore_screen.h"
#include "program/clock_reading.h"
#include "program/faults.h"
#include "support/bit_cast.h"

namespace {

using inference::TExperimentMoments;
using program::TExploreState;

TExploreState StateAfter(std::initializer_list<devices::TKeyCode> keys) {
  TExploreState state = program::InitialExploreState({12, 34, 56, 78}, false);
  for (const devices::TKeyCode key : keys) program::ApplyKey(state, key);
  return state;
}

// The demonstration's setup; independent draws; the first diameter on the triangular (user) law
// and the thickness on the uniform one, at N = 500.
std::vector<TExploreState> States() {
  return {
      StateAfter({}), StateAfter({'I'}),
      StateAfter({'1', 'L', 'L', '3', 'L', 'L', 'L', 'L', devices::kKeyDown, devices::kKeyDown})};
}

TEST_F(ExploreScreen, TheExperimentRunAtTheScreensReadingHasTheMomentsOfTheScreensSeries) {
  for (TExploreState state : States()) {
    SCOPED_TRACE(testing::Message()
                 << "N " << state.Count() << ", law of diameter 1 " << int{state.Basic[0].Type});
    const program::TExploreView view = Draw(state);
    const TExperimentMoments run = program::ExperimentDesign(state).Run(state.Clock);
    const auto shown = view.Parts.InDrawingOrder();
    for (std::size_t q = 0; q < shown.size(); ++q) {
      const inference::TMoments moments = inference::MomentsOf(shown[q]->Measures());
      EXPECT_EQ(std::memcmp(&moments, &run[q], sizeof moments), 0) << "quantity " << q;
    }
  }
}

TEST(Experiment, ItsRunLeavesTheCallingThreadsRandomStateAsItWas) {
  const inference::TExperimentDesign design = program::ExperimentDesign(StateAfter({}));
  program::FixClock({1, 2, 3, 4});
  support::RandSeed = 99u;
  design.Run({5, 6, 7, 8});
  EXPECT_EQ(support::RandSeed, 99u);
  support::SeedFromClock();
  EXPECT_EQ(support::RandSeed, (3u * 256u + 4u) * 65536u + 1u * 256u + 2u);
  support::SetClockSource(nullptr);
}

bool SameBits(const std::vector<TExperimentMoments>& a, const std::vector<TExperimentMoments>& b) {
  return a.size() == b.size() &&
         std::memcmp(a.data(), b.data(), a.size() * sizeof(TExperimentMoments)) == 0;
}

TEST(Experiment, RepeatedRunsAreTheSameBitForBitAtEveryThreadCount) {
  for (const TExploreState& state : States()) {
    SCOPED_TRACE(testing::Message() << "N " << state.Count());
    const inference::TExperimentDesign design = program::ExperimentDesign(state);
    const auto one = inference::RunRepeated(design, 100, program::TrappedRunOptions(1));
    ASSERT_TRUE(one.has_value());
    for (const unsigned threads : {2u, 0u}) {
      const auto other = inference::RunRepeated(design, 100, program::TrappedRunOptions(threads));
      ASSERT_TRUE(other.has_value());
      EXPECT_TRUE(SameBits(one->Experiments, other->Experiments)) << threads << " threads";
    }
    // Experiment k is the screen's series at the k-th reading: the first at the next hundredth.
    const TExperimentMoments first = design.Run({12, 34, 56, 79});
    EXPECT_EQ(std::memcmp(&first, one->Experiments.data(), sizeof first), 0);
  }
}

// The smallest and largest counts of successes among `trials`, each of probability p, that hold
// all but `outside` of the binomial law's probability, half of it at each end.
struct TRange {
  std::uint64_t low, high;
};
TRange BinomialRange(std::uint64_t trials, double p, double outside) {
  std::vector<long double> pmf(trials + 1);
  for (std::uint64_t k = 0; k <= trials; ++k) {
    const long double n = trials, j = k;
    pmf[k] = std::exp(std::lgamma(n + 1) - std::lgamma(j + 1) - std::lgamma(n - j + 1) +
                      j * std::log(static_cast<long double>(p)) +
                      (n - j) * std::log1p(-static_cast<long double>(p)));
  }
  TRange range{0, trials};
  long double below = 0.0L;
  while (below + pmf[range.low] <= outside / 2) below += pmf[range.low++];
  long double above = 0.0L;
  while (above + pmf[range.high] <= outside / 2) above += pmf[range.high--];
  return range;
}

TEST(Experiment, IndependentNormalDrawsGiveTheTextbookStandardErrorAndCover) {
  constexpr std::uint64_t kM = 10'000;
  // Independent draws at N = 100: E is normal with sigma / sqrt(N) exactly, and the t interval
  // covers the mean with probability 0.95 exactly, at every N.
  const TExploreState state =
      StateAfter({'I', devices::kKeyDown, devices::kKeyDown, devices::kKeyDown, devices::kKeyDown});
  ASSERT_EQ(state.Count(), 100);
  const auto start = std::chrono::steady_clock::now();
  const auto repeated =
      inference::RunRepeated(program::ExperimentDesign(state), kM, program::TrappedRunOptions());
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(repeated.has_value());
  std::printf("%llu experiments at N = 100 in %.2f s on %u threads\n",
              static_cast<unsigned long long>(kM), took.count(), inference::AllCores());
  const TRange range = BinomialRange(kM, 0.95, 0.001);
  for (const std::size_t q : {1u, 2u}) {  // the second diameter and the thickness: normal laws
    SCOPED_TRACE(q);
    const inference::TQuantitySummary& s = repeated->Summary.Quantities[q];
    EXPECT_NEAR(s.SdOfE / s.StandardError, 1.0, 0.03);
    EXPECT_GE(s.Covered, range.low);
    EXPECT_LE(s.Covered, range.high);
  }
}

TEST(ExperimentDeathTest, AFaultOnAWorkerThreadEndsTheProgramWithItsRuntimeErrorLine) {
  // The runtime error line goes to standard output; the death test reads standard error.
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        program::InstallFaultHandler();
        inference::RunJobs(
            64,
            [](std::uint64_t first, std::uint64_t) {
              volatile float zero = 0.0f;
              volatile float quotient = first == 40 ? 1.0f / zero : 1.0f;
              static_cast<void>(quotient);
            },
            program::TrappedRunOptions(4));
        std::_Exit(0);
      },
      testing::ExitedWithCode(200), "Runtime error 200 at [0-9A-F]{4}:[0-9A-F]{4}\\.");
}

}  // namespace
