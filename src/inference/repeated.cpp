/*
 * Repeats an experiment M times, each from a clock reading derived from its index, and condenses
 * the moments into a summary per quantity. Jobs only run experiments; the accumulator is fed
 * outside them in the order of the experiments, so the rounding of its running sums does not
 * depend on the thread count. One path keeps every experiment, the other hands blocks on and
 * reuses their slots.
 */
#include "inference/repeated.h"

#include <algorithm>
#include <cmath>

#include "inference/readings.h"
#include "inference/student_t.h"

namespace inference {
namespace {

// Blocks of experiments a thread may hold beyond the first not yet taken.
constexpr std::uint64_t kBlocksAheadPerThread = 64;

// Replaces the caller's BlocksAhead, because the ring in StreamRepeated is sized by it and 0 would
// mean no limit; 4 threads give 256 blocks.
TRunOptions Streaming(const TRunOptions& options) {
  TRunOptions streaming = options;
  const unsigned threads = options.Threads == 0 ? AllCores() : options.Threads;
  streaming.BlocksAhead = kBlocksAheadPerThread * threads;
  return streaming;
}

}  // namespace

TRepeatedAccumulator::TRepeatedAccumulator(const TExperimentDesign& design)
    : laws_(design.Laws),
      sqrt_n_(std::sqrt(static_cast<double>(design.Count))),
      t_(design.Count > 1 ? StudentTQuantile((1.0 + kConfidence) / 2.0, design.Count - 1u) : 0.0) {}

void TRepeatedAccumulator::Add(const TExperimentMoments& experiment) {
  ++count_;
  for (std::size_t q = 0; q < kQuantities; ++q) {
    TRunning& r = running_[q];
    const TMoments& m = experiment[q];
    // Welford's update: the distance from the old mean times that from the new one. After a first
    // mean of 2, a second of 4 has delta 2, moves the mean to 3 and adds 2 * 1 = 2.
    const double delta = m.Mean - r.mean_e;
    r.mean_e += delta / static_cast<double>(count_);
    r.squares_e += delta * (m.Mean - r.mean_e);
    r.sum_s += m.Deviation;
    const double half_width = t_ * m.Deviation / sqrt_n_;
    if (std::fabs(m.Mean - laws_[q].Mean) <= half_width) ++r.covered;
  }
}

TRepeatedSummary TRepeatedAccumulator::Summary() const {
  TRepeatedSummary summary{count_, t_, {}};
  const double m = static_cast<double>(count_);
  for (std::size_t q = 0; q < kQuantities; ++q) {
    const TRunning& r = running_[q];
    TQuantitySummary& s = summary.Quantities[q];
    s.MeanOfE = r.mean_e;
    s.SdOfE = count_ > 1 ? std::sqrt(r.squares_e / (m - 1.0)) : 0.0;
    // From the law's own sigma, not from the experiments, so SdOfE can be compared with it.
    s.StandardError = laws_[q].Sigma / sqrt_n_;
    s.Covered = r.covered;
    s.Cover = count_ > 0 ? static_cast<double>(r.covered) / m : 0.0;
    s.MeanOfS = count_ > 0 ? r.sum_s / m : 0.0;
  }
  return summary;
}

support::TTimeOfDay ReadingOfExperiment(const TExperimentDesign& design, std::uint64_t k) {
  return ReadingAfter(design.Current, k);
}

std::optional<TRepeated> RunRepeated(const TExperimentDesign& design, std::uint64_t M,
                                     const TRunOptions& options, const TWatch& watch) {
  TRepeated repeated{std::vector<TExperimentMoments>(Place(M)), {}};
  const auto jobs = [&](std::uint64_t first, std::uint64_t last) {
    for (std::uint64_t j = first; j < last; ++j) {
      // Experiment 0 starts one reading after design.Current, so the current reading itself comes
      // up only after a whole day of readings.
      repeated.Experiments[Place(j)] = design.Run(ReadingOfExperiment(design, j + 1));
    }
  };
  if (!RunJobs(M, jobs, options, {}, watch)) return std::nullopt;
  TRepeatedAccumulator accumulator(design);
  for (const TExperimentMoments& experiment : repeated.Experiments) accumulator.Add(experiment);
  repeated.Summary = accumulator.Summary();
  return repeated;
}

std::optional<TRepeatedSummary> StreamRepeated(const TExperimentDesign& design, std::uint64_t M,
                                               const TTakeExperiments& take,
                                               const TRunOptions& options, const TWatch& watch) {
  const TRunOptions streaming = Streaming(options);
  // At least 1, or the ring would be empty and the remainder in slot a division by zero.
  const std::uint64_t block = std::max<std::uint64_t>(streaming.BlockJobs, 1);
  // A ring of slots: experiment j takes slot j mod its size, freed when its block was taken.
  std::vector<TExperimentMoments> ring(Place(block * streaming.BlocksAhead));
  // With 64 slots, experiment 64 reuses slot 0, but BlocksAhead lets it start only once experiment
  // 0 has been handed back.
  const auto slot = [&](std::uint64_t j) { return Place(j % ring.size()); };
  const auto jobs = [&](std::uint64_t first, std::uint64_t last) {
    for (std::uint64_t j = first; j < last; ++j) {
      ring[slot(j)] = design.Run(ReadingOfExperiment(design, j + 1));
    }
  };
  TRepeatedAccumulator accumulator(design);
  const auto done = [&](std::uint64_t first, std::uint64_t last) {
    // One span is enough because the ring holds whole blocks: with blocks of 10 and 640 slots, 630
    // to 639 fill the end and 640 starts at slot 0.
    const std::span<const TExperimentMoments> taken(&ring[slot(first)], Place(last - first));
    for (const TExperimentMoments& experiment : taken) accumulator.Add(experiment);
    // The span points into the ring, so take must copy what it wants to keep: later experiments
    // overwrite these slots.
    if (take) take(first, taken);
  };
  // A stopped run gives no summary, though take has already received the blocks handed back
  // before.
  if (!RunJobs(M, jobs, streaming, done, watch)) return std::nullopt;
  return accumulator.Summary();
}

}  // namespace inference
