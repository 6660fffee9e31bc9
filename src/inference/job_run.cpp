/*
 * Splits a run of jobs into blocks, runs them on worker threads or, with fewer than two threads,
 * inside Advance, and hands them back in block order on the thread that calls Advance. Workers
 * take blocks from `next_`, mark them in `finished_` and wait while too far ahead of `handed_`,
 * touching all of these under `mutex_`. A caller repeats Advance until the run is finished, as
 * RunJobs does; an exception from a job on a worker surfaces there.
 */
#include "inference/job_run.h"

#include <algorithm>
#include <utility>

namespace inference {
namespace {

using Clock = std::chrono::steady_clock;

// Rounds up without a sum that could overflow: 10 jobs in blocks of 4 give 2 + 1 = 3.
std::uint64_t BlocksOf(std::uint64_t total, std::uint64_t block_jobs) {
  return total / block_jobs + (total % block_jobs != 0 ? 1 : 0);
}

unsigned ThreadsFor(const TRunOptions& options, std::uint64_t blocks) {
  if (!kHaveThreads) return 1;
  const unsigned wanted = options.Threads == 0 ? AllCores() : options.Threads;
  return static_cast<unsigned>(std::min<std::uint64_t>(wanted, std::max<std::uint64_t>(blocks, 1)));
}

}  // namespace

unsigned AllCores() {
  if (!kHaveThreads) return 1;
  return std::max(1u, std::thread::hardware_concurrency());
}

double TProgress::Share() const {
  return Total == 0 ? 1.0 : static_cast<double>(Done) / static_cast<double>(Total);
}

double TProgress::Rate() const {
  return Done == 0 || !(Seconds > 0.0) ? 0.0 : static_cast<double>(Done) / Seconds;
}

double TProgress::SecondsLeft() const {
  const double rate = Rate();
  return rate > 0.0 ? static_cast<double>(Total - Done) / rate : 0.0;
}

TJobRun::TJobRun(std::uint64_t total, TJobs jobs, TRunOptions options, TBlockDone done)
    : total_(total),
      block_jobs_(std::max<std::uint64_t>(options.BlockJobs, 1)),
      blocks_(BlocksOf(total, block_jobs_)),
      blocks_ahead_(options.BlocksAhead),
      jobs_(std::move(jobs)),
      done_(std::move(done)),
      scope_(std::move(options.BlockScope)),
      start_(Clock::now()) {
  const unsigned threads = ThreadsFor(options, blocks_);
  if (threads < 2) return;
  finished_.assign(Place(blocks_), false);
  threads_.reserve(threads);
  try {
    for (unsigned t = 0; t < threads; ++t) threads_.emplace_back([this] { Work(); });
  } catch (...) {
    // No destructor runs for a constructor that throws, and destroying a joinable thread ends the
    // program, so the threads already started are joined here.
    Cancel();
    for (std::thread& thread : threads_) thread.join();
    throw;
  }
}

TJobRun::~TJobRun() {
  Cancel();
  for (std::thread& thread : threads_) thread.join();
}

std::uint64_t TJobRun::Last(std::uint64_t block) const {
  return std::min(total_, First(block) + block_jobs_);
}

void TJobRun::RunBlock(std::uint64_t block) const {
  const auto work = [&] { jobs_(First(block), Last(block)); };
  if (scope_) {
    scope_(work);
  } else {
    work();
  }
}

bool TJobRun::MayStart(std::uint64_t block) const {
  // 0 sets no limit; with 2 ahead and 5 handed back, blocks 5 and 6 may start.
  return blocks_ahead_ == 0 || block < handed_ + blocks_ahead_;
}

void TJobRun::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_changed_.wait(lock, [&] { return stopping_ || next_ == blocks_ || MayStart(next_); });
    if (stopping_ || next_ == blocks_) return;
    const std::uint64_t block = next_++;
    lock.unlock();
    try {
      RunBlock(block);
    } catch (...) {
      lock.lock();
      // The first error is kept and stays set, so each later Advance throws it again.
      if (!error_) error_ = std::current_exception();
      stopping_ = true;
      work_changed_.notify_all();
      block_finished_.notify_all();
      return;
    }
    lock.lock();
    finished_[Place(block)] = true;
    // Only the next block in order can let a waiting Advance go on.
    if (block == handed_) block_finished_.notify_all();
  }
}

void TJobRun::HandBack(std::uint64_t block) {
  if (done_) done_(First(block), Last(block));
}

void TJobRun::AdvanceOnThreads(Clock::time_point until) {
  std::unique_lock lock(mutex_);
  for (;;) {
    while (!stopping_ && handed_ < blocks_ && finished_[Place(handed_)]) {
      lock.unlock();
      // Unlocked, so that a slow callback does not hold up the workers; `handed_` moves only after
      // it returns.
      HandBack(handed_);
      lock.lock();
      ++handed_;
      if (blocks_ahead_ != 0) work_changed_.notify_all();
      if (Clock::now() >= until) break;
    }
    if (error_) std::rethrow_exception(error_);
    if (stopping_ || Finished() || Clock::now() >= until) return;
    block_finished_.wait_until(lock, until);
  }
}

void TJobRun::AdvanceHere(Clock::time_point until) {
  // The time is tested after the work, so even a zero slice completes one block.
  do {
    RunBlock(handed_);
    HandBack(handed_);
    ++handed_;
  } while (!Finished() && Clock::now() < until);
}

TProgress TJobRun::Advance(Clock::duration slice) {
  const Clock::time_point until = Clock::now() + slice;
  if (!threads_.empty()) {
    AdvanceOnThreads(until);
  } else if (!stopping_ && !Finished()) {
    AdvanceHere(until);
  }
  return Progress();
}

void TJobRun::Cancel() {
  const std::lock_guard lock(mutex_);
  stopping_ = true;
  work_changed_.notify_all();
}

TProgress TJobRun::Progress() const {
  const std::chrono::duration<double> elapsed = Clock::now() - start_;
  // The last block may be short: with 10 jobs, 3 blocks of 4 count as 10, not 12.
  return {std::min(total_, handed_ * block_jobs_), total_, elapsed.count()};
}

bool RunJobs(std::uint64_t total, const TJobRun::TJobs& jobs, const TRunOptions& options,
             const TJobRun::TBlockDone& done, const TWatch& watch) {
  TJobRun run(total, jobs, options, done);
  while (!run.Finished()) {
    const TProgress progress = run.Advance(watch.Slice);
    if (watch.Progress) watch.Progress(progress);
    // A stop asked for after the last block still reports a complete run.
    if (watch.Stop && watch.Stop()) return run.Finished();
  }
  return true;
}

}  // namespace inference
