// Repeated experiments: each seeded from its own clock reading, summarised in their order the same
// whatever the threads, streamed as kept; the summary against a direct computation.
#include "inference/repeated.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "inference/readings.h"
#include "inference/student_t.h"

namespace {

using inference::kQuantities;
using inference::TExperimentDesign;
using inference::TExperimentMoments;

// An experiment whose moments are made from its reading alone: quantity q has the mean
// place * (q + 1) mod 97 and the deviation 1 + place mod 13.
TExperimentMoments FromReading(support::TTimeOfDay reading) {
  // Place 100 gives quantity 2 the mean 300 mod 97 = 9 and the deviation 1 + 9 = 10. The result
  // depends on the reading alone, so a test can call this again to check which reading an
  // experiment was given.
  const std::uint32_t place = inference::PlaceInDay(reading);
  TExperimentMoments m{};
  for (std::size_t q = 0; q < kQuantities; ++q) {
    m[q] = {static_cast<double>(place * (q + 1) % 97), 1.0 + place % 13};
  }
  return m;
}

TExperimentDesign Design() {
  TExperimentDesign design;
  design.Run = FromReading;
  // 48 is the middle of the residues 0 to 96 that the means can take. The second value differs by
  // quantity, so a law taken for the wrong quantity shows in the standard error.
  for (std::size_t q = 0; q < kQuantities; ++q)
    design.Laws[q] = {48.0, 30.0 + static_cast<double>(q)};
  // 25 values give the root 5 and the 24 degrees of freedom that the summary test writes out.
  design.Count = 25;
  design.Current = {23, 59, 59, 90};  // the experiments run on through midnight
  return design;
}

TEST(RepeatedExperiments, ExperimentKIsSeededFromTheKthReadingAfterTheCurrentOne) {
  const TExperimentDesign design = Design();
  const auto repeated = inference::RunRepeated(design, 500);
  ASSERT_TRUE(repeated.has_value());
  ASSERT_EQ(repeated->Experiments.size(), 500u);
  // k starts at 1 because the current reading itself seeds no experiment; the tenth gets midnight.
  // Within a day, neighbouring places give quantity 2 means 3 apart modulo 97, so a shift by one
  // reading would show.
  for (std::uint64_t k = 1; k <= 500; ++k) {
    const TExperimentMoments expected = FromReading(inference::ReadingAfter(design.Current, k));
    ASSERT_EQ(repeated->Experiments[inference::Place(k - 1)][2].Mean, expected[2].Mean) << k;
  }
}

TEST(RepeatedExperiments, TheSummaryIsSdOfEStandardErrorAndCoverComputedDirectly) {
  constexpr std::uint64_t kM = 2000;
  const TExperimentDesign design = Design();
  const auto repeated = inference::RunRepeated(design, kM);
  ASSERT_TRUE(repeated.has_value());
  const double t = inference::StudentTQuantile(0.975, 24);
  EXPECT_EQ(repeated->Summary.T, t);
  EXPECT_EQ(repeated->Summary.Experiments, kM);
  for (std::size_t q = 0; q < kQuantities; ++q) {
    SCOPED_TRACE(q);
    double sum = 0.0, sum_s = 0.0;
    std::uint64_t covered = 0;
    for (const TExperimentMoments& e : repeated->Experiments) {
      sum += e[q].Mean;
      sum_s += e[q].Deviation;
      // The interval reaches t * s / sqrt(25) to either side of the experiment's mean, about 2.06
      // * 13 / 5 = 5.4 for the largest deviation. An end exactly on 48 counts as covered.
      if (std::fabs(e[q].Mean - 48.0) <= t * e[q].Deviation / 5.0) ++covered;
    }
    const double mean = sum / kM;
    double squares = 0.0;
    for (const TExperimentMoments& e : repeated->Experiments) {
      squares += (e[q].Mean - mean) * (e[q].Mean - mean);
    }
    const inference::TQuantitySummary& s = repeated->Summary.Quantities[q];
    EXPECT_NEAR(s.MeanOfE, mean, 1e-12);
    EXPECT_NEAR(s.SdOfE, std::sqrt(squares / (kM - 1)), 1e-12);
    // This comes from the design's law and not from the experiments' own deviations: 30 / 5 = 6
    // for quantity 0.
    EXPECT_DOUBLE_EQ(s.StandardError, (30.0 + static_cast<double>(q)) / 5.0);
    EXPECT_EQ(s.Covered, covered);
    EXPECT_DOUBLE_EQ(s.Cover, static_cast<double>(covered) / kM);
    EXPECT_NEAR(s.MeanOfS, sum_s / kM, 1e-12);
  }
}

// Compares without a tolerance, since the thread count may not change even the last bit.
// StandardError and Cover are not compared.
bool SameSummary(const inference::TRepeatedSummary& a, const inference::TRepeatedSummary& b) {
  for (std::size_t q = 0; q < kQuantities; ++q) {
    const inference::TQuantitySummary &x = a.Quantities[q], &y = b.Quantities[q];
    if (x.MeanOfE != y.MeanOfE || x.SdOfE != y.SdOfE || x.Covered != y.Covered ||
        x.MeanOfS != y.MeanOfS) {
      return false;
    }
  }
  return a.Experiments == b.Experiments && a.T == b.T;
}

TEST(RepeatedExperiments, StreamedAsKeptAndTheSameAtEveryThreadCount) {
  constexpr std::uint64_t kM = 3001;
  const TExperimentDesign design = Design();
  const auto kept = inference::RunRepeated(design, kM, {.Threads = 1});
  ASSERT_TRUE(kept.has_value());
  for (const unsigned threads : {1u, 2u, 0u}) {
    for (const std::uint64_t block : {1u, 16u}) {
      SCOPED_TRACE(testing::Message() << threads << " threads, blocks of " << block);
      const auto again = inference::RunRepeated(design, kM, {.Threads = threads});
      ASSERT_TRUE(again.has_value());
      EXPECT_TRUE(SameSummary(again->Summary, kept->Summary));
      std::vector<TExperimentMoments> streamed;
      const auto summary = inference::StreamRepeated(
          design, kM,
          [&](std::uint64_t first, std::span<const TExperimentMoments> experiments) {
            // A gap, a repeat or a block out of order makes `first` differ from the number
            // received so far. The vector grows without a lock, which relies on the calls coming
            // one after another.
            EXPECT_EQ(first, streamed.size());
            streamed.insert(streamed.end(), experiments.begin(), experiments.end());
          },
          {.Threads = threads, .BlockJobs = block});
      ASSERT_TRUE(summary.has_value());
      EXPECT_TRUE(SameSummary(*summary, kept->Summary));
      ASSERT_EQ(streamed.size(), kM);
      for (std::size_t k = 0; k < kM; ++k) {
        ASSERT_EQ(streamed[k][4].Mean, kept->Experiments[k][4].Mean) << k;
        ASSERT_EQ(streamed[k][4].Deviation, kept->Experiments[k][4].Deviation) << k;
      }
    }
  }
}

TEST(RepeatedExperiments, AStoppedRunGivesNothing) {
  // Stop answers true from the first time it is asked, and a million experiments leave work to cut
  // short. The result must then be empty, not a summary of the part already done.
  const inference::TWatch stop{
      .Progress = {}, .Stop = [] { return true; }, .Slice = std::chrono::milliseconds(1)};
  EXPECT_FALSE(inference::RunRepeated(Design(), 1'000'000, {}, stop).has_value());
  EXPECT_FALSE(inference::StreamRepeated(Design(), 1'000'000, {}, {}, stop).has_value());
}

}  // namespace
