// Repeated experiments: one experiment, the five series of the current setup with their means E
// and standard deviations s, run again and again, experiment k seeded from the k-th clock reading
// after the current one. Over M experiments, for each quantity: the spread of the M means, sd(E),
// against the law's standard error sigma / sqrt(N), and the share of the M 95 % confidence
// intervals E +- t(0.975, N - 1) s / sqrt(N) that contain the law's mean.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "inference/job_run.h"
#include "inference/moments.h"
#include "support/random.h"

namespace inference {

// The quantities in drawing order: the two diameters, the thickness, the pooled diameters, the
// weight.
inline constexpr std::size_t kQuantities = 5;
using TExperimentMoments = std::array<TMoments, kQuantities>;

// A law's mean and standard deviation.
struct TLawMoments {
  double Mean = 0.0;
  double Sigma = 0.0;
};

struct TExperimentDesign {
  // One experiment, all its series seeded from the reading: called on several threads at once.
  std::function<TExperimentMoments(support::TTimeOfDay reading)> Run;
  std::array<TLawMoments, kQuantities> Laws{};
  std::uint16_t Count = 0;  // N, the measurements of every series
  support::TTimeOfDay Current{};
};

// The confidence level of the intervals.
inline constexpr double kConfidence = 0.95;

struct TQuantitySummary {
  double MeanOfE = 0.0;
  double SdOfE = 0.0;          // the M means' standard deviation, divisor M - 1
  double StandardError = 0.0;  // the law's sigma / sqrt(N)
  std::uint64_t Covered = 0;   // intervals that contain the law's mean
  double Cover = 0.0;          // Covered / M
  double MeanOfS = 0.0;
};

struct TRepeatedSummary {
  std::uint64_t Experiments = 0;
  double T = 0.0;  // t(0.975, N - 1)
  std::array<TQuantitySummary, kQuantities> Quantities{};
};

// The summary over experiments taken one by one in their order (so that it never depends on how
// they were run): Welford's running mean and sum of squares for E, counts for the cover.
class TRepeatedAccumulator {
 public:
  explicit TRepeatedAccumulator(const TExperimentDesign& design);
  void Add(const TExperimentMoments& experiment);
  TRepeatedSummary Summary() const;

 private:
  struct TRunning {
    double mean_e = 0.0, squares_e = 0.0, sum_s = 0.0;
    std::uint64_t covered = 0;
  };
  std::array<TLawMoments, kQuantities> laws_;
  double sqrt_n_;
  double t_;
  std::uint64_t count_ = 0;
  std::array<TRunning, kQuantities> running_{};
};

// The reading experiment k (from 1) is seeded from.
support::TTimeOfDay ReadingOfExperiment(const TExperimentDesign& design, std::uint64_t k);

struct TRepeated {
  std::vector<TExperimentMoments> Experiments;  // experiment k at index k - 1
  TRepeatedSummary Summary;
};

// Experiments 1 to M, all kept; nullopt when the watch stopped the run.
std::optional<TRepeated> RunRepeated(const TExperimentDesign& design, std::uint64_t M,
                                     const TRunOptions& options = {}, const TWatch& watch = {});

// Experiments handed on as they come, in order, a block at a time: `take(first, experiments)`
// gets experiments first + 1 onwards. Only a few blocks per thread are held at once, so M may be
// a whole day. nullopt when the watch stopped the run.
using TTakeExperiments =
    std::function<void(std::uint64_t first, std::span<const TExperimentMoments> experiments)>;
std::optional<TRepeatedSummary> StreamRepeated(const TExperimentDesign& design, std::uint64_t M,
                                               const TTakeExperiments& take,
                                               const TRunOptions& options = {},
                                               const TWatch& watch = {});

}  // namespace inference
