// Repeated experiments over threads: experiments per second at 1, 2, 4, 8 and every core, the
// median over rounds that take the thread counts in turn, with the speed-up over one thread and
// its share of the ideal, linear one. On request also the whole day (8,640,000 experiments) on
// every core, and the figures that the repeated experiments teach: sd(E) against sigma / sqrt(N)
// and the cover of the 95 % intervals, for stratified series and for independent draws.
//   measdemo_scaling_bench [--experiments M] [--rounds R] [--whole-day] [--lesson]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "inference/readings.h"
#include "inference/repeated.h"
#include "program/experiment.h"
#include "program/explore_state.h"

namespace {

using Clock = std::chrono::steady_clock;

// Experiments per block: a few milliseconds of work between two visits to the runner's lock.
constexpr std::uint64_t kBlockJobs = 16;

// Reads the first three fields of the file, the load averages over 1, 5 and 15 minutes. If it
// cannot be opened the strings stay empty and the result is just two spaces, so the benchmark
// still runs.
std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// Both the timing and the lesson start from this one fixed clock reading, so runs are comparable.
// `count_index` selects the series length by position, not by value: 4 stands for N = 2,000.
program::TExploreState State(bool independent, std::size_t count_index) {
  program::TExploreState state = program::InitialExploreState({12, 34, 56, 78}, false);
  if (independent) program::ApplyKey(state, 'I');
  state.CountIndex = count_index;
  return state;
}

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Sorts its own copy, so the caller's order is kept. An even count gives the upper of the two
// middle values: of four, the third smallest. `v` must not be empty; main ensures this by running
// at least one round.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void Scaling(std::uint64_t experiments, int rounds) {
  const inference::TExperimentDesign design = program::ExperimentDesign(State(false, 4));
  std::vector<unsigned> counts{1, 2, 4, 8};
  // Added only above 8, which keeps the list ascending and without duplicates: 16 cores give 1, 2,
  // 4, 8, 16. With fewer than 8 cores the larger counts still run, with more threads than cores.
  if (inference::AllCores() > 8) counts.push_back(inference::AllCores());
  std::vector<std::vector<double>> rates(counts.size());
  for (int round = 0; round < rounds; ++round) {
    // Every round visits all thread counts, so a slow drift in the machine's speed or load falls
    // on all of them instead of distorting one.
    for (std::size_t c = 0; c < counts.size(); ++c) {
      const Clock::time_point start = Clock::now();
      inference::TRunOptions options = program::TrappedRunOptions(counts[c]);
      options.BlockJobs = kBlockJobs;
      // The summary is dropped, since only the elapsed time matters here.
      inference::StreamRepeated(design, experiments, {}, options);
      rates[c].push_back(static_cast<double>(experiments) / Seconds(Clock::now() - start));
    }
  }
  // The one-thread rate is the base of both ratios, so 1 must stay the first entry of `counts`.
  const double one = Median(rates[0]);
  std::printf("threads  experiments/s  speed-up  share of linear   (%llu experiments, %d rounds)\n",
              static_cast<unsigned long long>(experiments), rounds);
  for (std::size_t c = 0; c < counts.size(); ++c) {
    const double rate = Median(rates[c]);
    // For example, 1,000 experiments/s on one thread and 6,000 on 8 give a speed-up of 6.00 and a
    // linear share of 0.75.
    std::printf("%7u  %13.0f  %8.2f  %15.2f\n", counts[c], rate, rate / one,
                rate / one / counts[c]);
  }
}

void WholeDay() {
  const inference::TExperimentDesign design = program::ExperimentDesign(State(false, 4));
  inference::TRunOptions options = program::TrappedRunOptions();
  options.BlockJobs = kBlockJobs;
  // Progress goes to stderr, each report overwriting the last through the carriage return, so
  // stdout holds only results.
  const inference::TWatch watch{.Progress =
                                    [](const inference::TProgress& p) {
                                      std::fprintf(stderr,
                                                   "\r%5.1f %%  %8.0f experiments/s  %5.0f s left ",
                                                   100 * p.Share(), p.Rate(), p.SecondsLeft());
                                    },
                                .Stop = {},
                                .Slice = std::chrono::milliseconds(1000)};
  const Clock::time_point start = Clock::now();
  const auto summary =
      inference::StreamRepeated(design, inference::kReadingsPerDay, {}, options, watch);
  const double seconds = Seconds(Clock::now() - start);
  // Ends the progress line, which has no newline of its own.
  std::fprintf(stderr, "\n");
  std::printf("whole day: %u experiments in %.1f s on %u threads, %.0f experiments/s\n",
              inference::kReadingsPerDay, seconds, inference::AllCores(),
              inference::kReadingsPerDay / seconds);
  if (summary) {
    const inference::TQuantitySummary& d2 = summary->Quantities[1];
    std::printf("  diameter 2: sd(E) %.5f, sigma/sqrt(N) %.5f, cover %.4f\n", d2.SdOfE,
                d2.StandardError, d2.Cover);
  }
}

// Prints one table for each pairing of two series lengths with stratified or independent draws.
void Lesson() {
  // Indexed by the same `q` as the summary's quantities and the design's laws, so the order must
  // match theirs.
  constexpr const char* kNames[] = {"diameter 1", "diameter 2", "thickness", "pooled", "weight"};
  for (const std::size_t count_index : {0u, 4u}) {
    for (const bool independent : {false, true}) {
      const inference::TExperimentDesign design =
          program::ExperimentDesign(State(independent, count_index));
      const auto repeated = inference::RunRepeated(design, 10'000, program::TrappedRunOptions());
      std::printf("%s, N = %u, M = 10,000, t = %.6f\n", independent ? "independent" : "stratified",
                  design.Count, repeated->Summary.T);
      std::printf("  %-11s %10s %13s %8s %7s %10s %9s\n", "quantity", "sd(E)", "sigma/sqrt(N)",
                  "ratio", "cover", "mean of s", "sigma");
      for (std::size_t q = 0; q < inference::kQuantities; ++q) {
        const inference::TQuantitySummary& s = repeated->Summary.Quantities[q];
        // A ratio below 1 means that the means scatter less than sigma / sqrt(N) predicts.
        std::printf("  %-11s %10.5f %13.5f %8.4f %7.4f %10.4f %9.4f\n", kNames[q], s.SdOfE,
                    s.StandardError, s.SdOfE / s.StandardError, s.Cover, s.MeanOfS,
                    design.Laws[q].Sigma);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t experiments = 20'000;
  int rounds = 3;
  bool whole_day = false, lesson = false;
  for (int i = 1; i < argc; ++i) {
    // An option that lacks its value fails this test and falls through to the usage message; `++i`
    // below consumes the value.
    if (std::strcmp(argv[i], "--experiments") == 0 && i + 1 < argc) {
      experiments = std::strtoull(argv[++i], nullptr, 10);
    } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--whole-day") == 0) {
      whole_day = true;
    } else if (std::strcmp(argv[i], "--lesson") == 0) {
      lesson = true;
    } else {
      std::fprintf(stderr,
                   "usage: measdemo_scaling_bench [--experiments M] [--rounds R] [--whole-day] "
                   "[--lesson]\n");
      return 2;
    }
  }
  std::printf("load average before: %s\n", LoadAverage().c_str());
  if (lesson) Lesson();
  // Text that is not a number makes `atoi` return 0, which is raised to one round here.
  Scaling(experiments, std::max(rounds, 1));
  if (whole_day) WholeDay();
  std::printf("load average after: %s\n", LoadAverage().c_str());
  return 0;
}
