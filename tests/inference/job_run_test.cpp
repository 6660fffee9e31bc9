// The runner: whatever the number of threads, every job runs once, its result lands at its index,
// blocks come back in order, and a stop, a limit on running ahead or a failing job behave as
// stated.
#include "inference/job_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using inference::RunJobs;
using inference::TJobRun;
using inference::TRunOptions;

// Goes past the number of cores on purpose, so that threads must share them. Values can repeat:
// two cores give 1, 2, 3, 2, 8.
std::vector<unsigned> ThreadCounts() {
  return {1, 2, 3, inference::AllCores(), 4 * inference::AllCores()};
}

// A result that only job k gives.
std::uint64_t ResultOf(std::uint64_t k) {
  return k * 2654435761u ^ (k >> 3);
}

TEST(JobRun, EveryJobRunsOnceAndBlocksComeBackInOrderAtEveryThreadCount) {
  constexpr std::uint64_t kJobs = 1000;
  for (const unsigned threads : ThreadCounts()) {
    // 7 does not divide 1000, so the last of 143 blocks holds 6 jobs; 5000 exceeds the whole run,
    // leaving a single short block.
    for (const std::uint64_t block : {1u, 7u, 64u, 5000u}) {
      SCOPED_TRACE(testing::Message() << threads << " threads, blocks of " << block);
      std::vector<std::uint64_t> results(kJobs, 0);
      // Atomic, so that a job wrongly run by two threads at once is still counted twice.
      std::vector<std::atomic<int>> runs(kJobs);
      const auto jobs = [&](std::uint64_t first, std::uint64_t last) {
        for (std::uint64_t k = first; k < last; ++k) {
          results[inference::Place(k)] = ResultOf(k);
          ++runs[inference::Place(k)];
        }
      };
      std::uint64_t handed_to = 0;
      bool in_order = true;
      const auto done = [&](std::uint64_t first, std::uint64_t last) {
        // Each block must start where the previous one ended, be non-empty and be no longer than
        // asked. The final check against kJobs then rules out a missing tail.
        in_order = in_order && first == handed_to && last > first && last - first <= block;
        handed_to = last;
      };
      EXPECT_TRUE(RunJobs(kJobs, jobs, {.Threads = threads, .BlockJobs = block}, done));
      EXPECT_TRUE(in_order);
      EXPECT_EQ(handed_to, kJobs);
      for (std::size_t k = 0; k < kJobs; ++k) {
        ASSERT_EQ(runs[k].load(), 1) << "job " << k;
        ASSERT_EQ(results[k], ResultOf(k)) << "job " << k;
      }
    }
  }
}

TEST(JobRun, NoJobsFinishAtOnce) {
  bool ran = false;
  EXPECT_TRUE(RunJobs(0, [&](std::uint64_t, std::uint64_t) { ran = true; }));
  EXPECT_FALSE(ran);
}

TEST(JobRun, ThreadsNeverRunFurtherAheadThanAllowed) {
  constexpr std::uint64_t kJobs = 2000;
  constexpr std::uint64_t kAhead = 3;
  std::atomic<std::uint64_t> handed{0};
  std::atomic<std::uint64_t> worst{0};
  const auto jobs = [&](std::uint64_t first, std::uint64_t) {
    // Block first / 2 may start only once blocks up to first / 2 - kAhead came back.
    const std::uint64_t lead = first / 2 + 1 - handed.load();
    std::uint64_t seen = worst.load();
    // Raises the maximum without a lock: a failed exchange reloads `seen`, and the loop ends once
    // another thread has stored a value as large.
    while (lead > seen && !worst.compare_exchange_weak(seen, lead)) {
    }
  };
  const auto done = [&](std::uint64_t, std::uint64_t last) {
    // Slows the handing back, so that without a limit the threads would soon run far ahead.
    std::this_thread::sleep_for(std::chrono::microseconds(20));
    // Blocks hold 2 jobs and kJobs is even, so last / 2 is the number of blocks handed back.
    handed = last / 2;
  };
  const TRunOptions options{.Threads = 8, .BlockJobs = 2, .BlocksAhead = kAhead};
  EXPECT_TRUE(RunJobs(kJobs, jobs, options, done));
  EXPECT_LE(worst.load(), kAhead);
}

TEST(JobRun, AStopEndsTheRunWithSomeJobsNeverStarted) {
  for (const unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    constexpr std::uint64_t kJobs = 1'000'000;
    std::atomic<std::uint64_t> ran{0};
    const auto jobs = [&](std::uint64_t first, std::uint64_t last) {
      // The full run would be 100,000 blocks of at least 100 microseconds, 10 seconds on one
      // thread, so three slices of 5 ms end long before it.
      std::this_thread::sleep_for(std::chrono::microseconds(100));
      ran += last - first;
    };
    int slices = 0;
    std::uint64_t handed_after_stop = 0;
    bool stopped = false;
    const inference::TWatch watch{.Progress = {},
                                  .Stop = [&] { return stopped = ++slices == 3; },
                                  .Slice = std::chrono::milliseconds(5)};
    const auto done = [&](std::uint64_t first, std::uint64_t last) {
      if (stopped) handed_after_stop += last - first;
    };
    EXPECT_FALSE(RunJobs(kJobs, jobs, {.Threads = threads, .BlockJobs = 10}, done, watch));
    // Exactly three: once it has answered true, Stop must not be called again.
    EXPECT_EQ(slices, 3);
    EXPECT_EQ(handed_after_stop, 0u);
    EXPECT_LT(ran.load(), kJobs);
  }
}

TEST(JobRun, AFailingJobEndsTheRunAndItsExceptionComesOut) {
#if defined(__EMSCRIPTEN__)
  GTEST_SKIP() << "the WebAssembly build catches no exceptions";
#endif
  for (const unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    const auto jobs = [](std::uint64_t first, std::uint64_t) {
      // Throws only in a block that begins exactly at job 300, so the test depends on the default
      // BlockJobs placing a boundary there.
      if (first == 300) throw std::runtime_error("job 300");
    };
    EXPECT_THROW(RunJobs(100'000, jobs, {.Threads = threads}), std::runtime_error);
  }
}

TEST(JobRun, TheBlockScopeWrapsEveryBlockOnTheThreadThatRunsIt) {
  for (const unsigned threads : {1u, 5u}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    // Each thread has its own flag, and the lambdas use that of the thread running them. A scope
    // entered on one thread for work done on another would therefore count in `outside`.
    thread_local bool inside = false;
    std::atomic<int> scopes{0}, outside{0}, blocks{0};
    TRunOptions options{.Threads = threads, .BlockJobs = 3};
    options.BlockScope = [&](const std::function<void()>& work) {
      ++scopes;
      inside = true;
      work();
      inside = false;
    };
    RunJobs(
        100,
        [&](std::uint64_t, std::uint64_t) {
          ++blocks;
          if (!inside) ++outside;
        },
        options);
    // 100 jobs in blocks of 3 make 33 full blocks and one with a single job.
    EXPECT_EQ(blocks.load(), 34);
    EXPECT_EQ(scopes.load(), 34);
    EXPECT_EQ(outside.load(), 0);
  }
}

TEST(JobRun, TheCallingThreadRunsAtLeastOneBlockPerSliceAndReportsItsProgress) {
  std::set<std::thread::id> runners;
  // The set has no lock, which holds only because one thread means that the calling thread runs
  // all blocks.
  TJobRun run(10, [&](std::uint64_t, std::uint64_t) { runners.insert(std::this_thread::get_id()); },
              {.Threads = 1, .BlockJobs = 2});
  std::uint64_t done_before = 0;
  while (!run.Finished()) {
    // Even a slice of no length must complete one block, or this loop would never end. Done goes
    // 2, 4, 6, 8, 10.
    const inference::TProgress progress = run.Advance(std::chrono::seconds(0));
    EXPECT_EQ(progress.Done, done_before + 2);
    EXPECT_EQ(progress.Total, 10u);
    done_before = progress.Done;
  }
  EXPECT_EQ(runners, std::set<std::thread::id>{std::this_thread::get_id()});
}

TEST(Progress, ShareRateAndTimeLeft) {
  // 250 of 1000 jobs in 2 seconds: a share of 0.25 and 125 jobs a second, so the other 750 take 6
  // seconds.
  const inference::TProgress quarter{250, 1000, 2.0};
  EXPECT_DOUBLE_EQ(quarter.Share(), 0.25);
  EXPECT_DOUBLE_EQ(quarter.Rate(), 125.0);
  EXPECT_DOUBLE_EQ(quarter.SecondsLeft(), 6.0);
  // With no time passed and nothing done, rate and time left must be 0, not the result of dividing
  // by zero.
  const inference::TProgress start{0, 1000, 0.0};
  EXPECT_EQ(start.Rate(), 0.0);
  EXPECT_EQ(start.SecondsLeft(), 0.0);
  // A run without jobs counts as complete.
  EXPECT_EQ((inference::TProgress{0, 0, 0.0}).Share(), 1.0);
}

}  // namespace
