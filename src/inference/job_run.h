// Many independent jobs run on several threads, with an outcome that never depends on how many:
// a job is a function of its index alone and puts its result where its index says, and blocks of
// jobs are handed back to the caller in the order of their indices. Without threads (the
// WebAssembly build) the jobs run on the calling thread a slice at a time, so that between slices
// the caller can draw the progress and answer keys.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace inference {

// Whether this build can run jobs on threads of their own: not in the WebAssembly build, nor in
// one configured without them.
#if (defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)) || defined(MEASDEMO_NO_THREADS)
inline constexpr bool kHaveThreads = false;
#else
inline constexpr bool kHaveThreads = true;
#endif

// The threads a run takes by default: one per core (1 without threads).
unsigned AllCores();

// A job's index as a place in memory, where results are kept by index (size_t is 32 bits wide in
// the WebAssembly build).
inline std::size_t Place(std::uint64_t job) {
  return static_cast<std::size_t>(job);
}

// How far a run has come.
struct TProgress {
  std::uint64_t Done = 0;  // jobs handed back
  std::uint64_t Total = 0;
  double Seconds = 0.0;  // since the run began

  double Share() const;        // Done / Total; 1 for a run without jobs
  double Rate() const;         // jobs per second so far; 0 before the first
  double SecondsLeft() const;  // at the rate so far; 0 before the first job
};

// Wraps the work of one block on the thread that runs it: `work` must be called once.
using TBlockScope = std::function<void(const std::function<void()>& work)>;

struct TRunOptions {
  // 0: AllCores(). 1: the calling thread, a slice at a time. More: that many threads of the
  // run's own, never more than there are blocks.
  unsigned Threads = 0;
  // Jobs in one block: run together by one thread and handed back together.
  std::uint64_t BlockJobs = 1;
  // How many blocks the threads may run ahead of the first not yet handed back; 0 for no limit.
  // With a limit, job k starts only once every block up to job k - BlocksAhead * BlockJobs has
  // been handed back, so its result may take the slot that such a job's result had.
  std::uint64_t BlocksAhead = 0;
  // For what the program's own arithmetic needs on each thread (its fault detection); none when
  // empty.
  TBlockScope BlockScope{};
};

// Advance, Finished and Cancel belong to the thread that made the run.
class TJobRun {
 public:
  // Runs the jobs from `first` up to but not including `last`, one block.
  using TJobs = std::function<void(std::uint64_t first, std::uint64_t last)>;
  // Takes back one block that has run, on the calling thread, blocks in the order of their jobs.
  using TBlockDone = std::function<void(std::uint64_t first, std::uint64_t last)>;

  // Starts `total` jobs; with threads of its own the run begins at once.
  TJobRun(std::uint64_t total, TJobs jobs, TRunOptions options = {}, TBlockDone done = {});
  // Cancels what has not started and waits for what has.
  ~TJobRun();
  TJobRun(const TJobRun&) = delete;
  TJobRun& operator=(const TJobRun&) = delete;

  // Goes on for about `slice`: with threads, waits while they run; on the calling thread, runs
  // blocks until the slice is spent, at least one. Hands back every block done by then and tells
  // how far the run is. A job's exception ends the run and comes out here.
  TProgress Advance(std::chrono::steady_clock::duration slice);
  // Every block has been handed back.
  bool Finished() const { return handed_ == blocks_; }
  // No block starts after this; Advance hands back no more.
  void Cancel();

 private:
  std::uint64_t First(std::uint64_t block) const { return block * block_jobs_; }
  std::uint64_t Last(std::uint64_t block) const;
  void RunBlock(std::uint64_t block) const;
  bool MayStart(std::uint64_t block) const;
  void Work();
  void HandBack(std::uint64_t block);
  void AdvanceOnThreads(std::chrono::steady_clock::time_point until);
  void AdvanceHere(std::chrono::steady_clock::time_point until);
  TProgress Progress() const;

  const std::uint64_t total_;
  const std::uint64_t block_jobs_;
  const std::uint64_t blocks_;
  const std::uint64_t blocks_ahead_;
  const TJobs jobs_;
  const TBlockDone done_;
  const TBlockScope scope_;
  const std::chrono::steady_clock::time_point start_;
  std::uint64_t handed_ = 0;  // blocks handed back; changed by the calling thread alone

  // With threads: the next block to start, which blocks have finished, and the first error.
  std::mutex mutex_;
  std::condition_variable work_changed_;    // a block may start, or the run stops
  std::condition_variable block_finished_;  // for the calling thread
  std::uint64_t next_ = 0;
  std::vector<bool> finished_;
  bool stopping_ = false;
  std::exception_ptr error_;
  std::vector<std::thread> threads_;
};

// What a whole run shows while it goes and asks between slices.
struct TWatch {
  std::function<void(const TProgress&)> Progress{};  // after every slice
  std::function<bool()> Stop{};                      // true ends the run
  std::chrono::milliseconds Slice{100};
};

// Runs the jobs to the end: true when every one ran and was handed back, false when the watch
// stopped the run.
bool RunJobs(std::uint64_t total, const TJobRun::TJobs& jobs, const TRunOptions& options = {},
             const TJobRun::TBlockDone& done = {}, const TWatch& watch = {});

}  // namespace inference
