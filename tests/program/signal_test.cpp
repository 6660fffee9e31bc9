// Signals at random moments of a headless run, from its first instructions to its end: a run
// ends with all its outputs complete (exit code 0) or with none of them put in place ("^C" and
// exit code 255), and no temporary file is ever left behind, not even by SIGKILL. The moments are
// drawn from a fixed seed, so that a failure can be replayed. A signal that comes while the
// dynamic loader still runs (the first millisecond or so) waits, blocked, for the program's first
// instruction, which installs the handlers: before that no program can handle it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "helpers/run_program.h"

namespace {

using namespace std::chrono_literals;
using testing_support::AllOutputsArgs;
using testing_support::BackgroundRun;
using testing_support::ReadFileBytes;
using testing_support::RunProgram;
using testing_support::TempFolder;
using testing_support::TRun;

using testing_support::kOutputFiles;
constexpr const char* kOld = "the file as it was before the run";

struct TReference {
  std::vector<std::string> files;  // in the order of kOutputFiles
  std::string report;
};

TReference Reference() {
  const TempFolder folder;
  const TRun run = RunProgram(MEASDEMO_BINARY, AllOutputsArgs(folder));
  TReference reference{{}, run.out};
  for (const std::string& name : kOutputFiles)
    reference.files.push_back(ReadFileBytes(folder / name));
  return reference;
}

enum class TOutcome { kComplete, kUntouched, kEither };

struct TCase {
  const char* name;
  int signal;
  int runs;
  std::chrono::microseconds latest;  // the signal comes at a moment from 0 to this
  bool old_files;                    // the targets exist before the run
};

// Checks the folder after one run; `outcome` says what each file must be.
void CheckOutputFiles(const TempFolder& folder, const TReference& reference, const TCase& c,
                      TOutcome outcome) {
  for (const std::string& entry : folder.Entries()) {
    if (std::find(kOutputFiles.begin(), kOutputFiles.end(), entry) != kOutputFiles.end()) continue;
    // An existing file is replaced in two steps: the new one is linked under a hidden name, then
    // renamed over it. SIGKILL in the instant between leaves that name, with a complete file.
    const bool replacing = c.signal == SIGKILL && c.old_files && entry.starts_with(".measdemo-");
    const std::string bytes = ReadFileBytes(folder / entry);
    EXPECT_TRUE(replacing && std::find(reference.files.begin(), reference.files.end(), bytes) !=
                                 reference.files.end())
        << "left behind: " << entry;
  }
  for (std::size_t i = 0; i < kOutputFiles.size(); ++i) {
    SCOPED_TRACE(kOutputFiles[i]);
    const bool exists = std::filesystem::exists(folder / kOutputFiles[i]);
    const std::string bytes = exists ? ReadFileBytes(folder / kOutputFiles[i]) : std::string();
    const bool complete = exists && bytes == reference.files[i];
    const bool untouched = c.old_files ? exists && bytes == kOld : !exists;
    const bool expected = outcome == TOutcome::kComplete    ? complete
                          : outcome == TOutcome::kUntouched ? untouched
                                                            : complete || untouched;
    EXPECT_TRUE(expected) << (exists ? "half-written or wrong" : "missing");
  }
}

void CheckRun(const TRun& run, const TempFolder& folder, const TReference& reference,
              const TCase& c) {
  const bool request = c.signal == SIGINT || c.signal == SIGTERM || c.signal == SIGHUP;
  if (c.signal == SIGKILL && run.signal == SIGKILL) {
    CheckOutputFiles(folder, reference, c, TOutcome::kEither);
    return;
  }
  EXPECT_EQ(run.err, "");
  if (run.exit_code == 0) {
    EXPECT_EQ(run.out, reference.report);
    CheckOutputFiles(folder, reference, c, TOutcome::kComplete);
    return;
  }
  EXPECT_TRUE(request) << "exit code " << run.exit_code << ", signal " << run.signal;
  EXPECT_EQ(run.exit_code, 255) << "ended by signal " << run.signal;
  EXPECT_TRUE(run.out.ends_with("^C\n")) << run.out;
  CheckOutputFiles(folder, reference, c, TOutcome::kUntouched);
}

TEST(SignalAtARandomMoment, EndsWithAllOutputsOrNoneAndLeavesNothingBehind) {
  const TReference reference = Reference();
  ASSERT_EQ(reference.report.size(), 222u);
  const TCase cases[] = {
      {"SIGINT while it starts", SIGINT, 40, 4000us, false},
      {"SIGINT", SIGINT, 40, 25000us, true},
      {"SIGTERM", SIGTERM, 40, 25000us, false},
      {"SIGHUP", SIGHUP, 40, 25000us, true},
      {"SIGKILL", SIGKILL, 40, 25000us, false},
      {"SIGKILL over old files", SIGKILL, 20, 25000us, true},
      {"SIGPIPE from outside", SIGPIPE, 10, 25000us, false},
      {"SIGXFSZ from outside", SIGXFSZ, 10, 25000us, false},
  };
  std::mt19937 random(20261223);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    int ended_early = 0;
    for (int i = 0; i < c.runs; ++i) {
      const auto moment = std::chrono::microseconds(
          std::uniform_int_distribution<long>(0, c.latest.count())(random));
      SCOPED_TRACE("at " + std::to_string(moment.count()) + " us");
      const TempFolder folder, scratch;
      if (c.old_files) {
        for (const std::string& name : kOutputFiles) std::ofstream(folder / name) << kOld;
      }
      BackgroundRun run(MEASDEMO_BINARY, AllOutputsArgs(folder), scratch.path(),
                        {.signals_blocked_at_start = c.signal != SIGKILL});
      std::this_thread::sleep_for(moment);
      run.Signal(c.signal);
      const TRun result = run.Finish();
      CheckRun(result, folder, reference, c);
      ended_early += result.exit_code != 0;
    }
    // SIGPIPE and SIGXFSZ from outside change nothing; the others end most runs early.
    if (c.signal == SIGPIPE || c.signal == SIGXFSZ) {
      EXPECT_EQ(ended_early, 0);
    } else {
      EXPECT_GT(ended_early, 0);
    }
  }
}

}  // namespace

namespace {

// Where unnamed temporary files cannot be linked (no /proc, as in some containers), the program
// falls back to hidden named ones; whichever way the run ends by itself, it removes them. (Every
// interrupt ends through the same path as the Ctrl-C of the probe.) Run in a mount namespace with
// /proc covered: needs root.
std::vector<std::string> WithoutProc(const std::string& limit, const std::string& program,
                                     const std::vector<std::string>& args) {
  std::vector<std::string> command{
      "--mount", "/bin/sh", "-c",
      "mount -t tmpfs none /proc && ulimit " + limit + " && exec \"$0\" \"$@\"", program};
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

TEST(NamedTemporaryFiles, AreRemovedWhicheverWayTheRunEnds) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root for a mount namespace";
#ifdef MEASDEMO_SANITIZE
  GTEST_SKIP() << "the sanitizers read their options and the process's memory map from /proc";
#endif
  const TReference reference = Reference();
  struct TEnd {
    const char* name;
    const char* program;
    const char* limit;
    int exit_code;
  };
  const TEnd cases[] = {
      {"a complete run", MEASDEMO_BINARY, "-f unlimited", 0},
      {"a write beyond the file size limit", MEASDEMO_BINARY, "-f 8", 3},
      {"Ctrl-C while it draws", MEASDEMO_PROBE_255, "-f unlimited", 255},
      {"an arithmetic fault", MEASDEMO_PROBE_200, "-f unlimited", 200},
  };
  for (const TEnd& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFolder folder;
    const TRun run =
        RunProgram("/usr/bin/unshare", WithoutProc(c.limit, c.program, AllOutputsArgs(folder)));
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    EXPECT_EQ(folder.Entries(), c.exit_code == 0 ? kOutputFiles : std::vector<std::string>{});
  }
}

}  // namespace
