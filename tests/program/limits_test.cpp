// The program under resource limits: a file size limit, short memory, few file descriptors. Each
// ends with one line on standard error and a documented exit code, with every output complete
// or none put in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "helpers/run_program.h"

namespace {

using testing_support::LineCount;
using testing_support::ReadFileBytes;
using testing_support::RunProgram;
using testing_support::TempFolder;
using testing_support::TRun;

using testing_support::kOutputFiles;
constexpr const char* kOld = "old";

// The run with every output, under `limit` (the arguments of the shell's ulimit).
TRun RunLimited(const std::string& limit, const TempFolder& folder) {
  std::vector<std::string> args{"-c", "ulimit " + limit + " && exec \"$0\" \"$@\"",
                                MEASDEMO_BINARY};
  const std::vector<std::string> outputs = testing_support::AllOutputsArgs(folder);
  args.insert(args.end(), outputs.begin(), outputs.end());
  return RunProgram("/bin/sh", args);
}

// None of the program's code ran: the dynamic loader could not load its libraries, or (linked
// statically) the C library's own start-up could not allocate and crashed without a word.
bool NeverStarted(const TRun& run) {
  const bool loader_failed =
      run.exit_code == 127 &&
      run.err.find("error while loading shared libraries") != std::string::npos;
  const bool start_up_crashed = run.signal == SIGSEGV && run.out.empty() && run.err.empty();
  return loader_failed || start_up_crashed;
}

bool Untouched(const TempFolder& folder, bool old_files) {
  if (!old_files) return folder.Entries().empty();
  if (folder.Entries() != kOutputFiles) return false;
  return std::all_of(kOutputFiles.begin(), kOutputFiles.end(), [&folder](const std::string& name) {
    return ReadFileBytes(folder / name) == kOld;
  });
}

void PutOldFiles(const TempFolder& folder) {
  for (const std::string& name : kOutputFiles) std::ofstream(folder / name) << kOld;
}

// The PNG is about 6 KB, the WAV 13 KB and the CSV 100 KB: each limit stops another of them.
TEST(ResourceLimits, AFileSizeLimitEndsWithExitCode3AndPutsNoFileInPlace) {
  for (const char* limit : {"-f 4", "-f 8", "-f 64"}) {
    for (const bool old_files : {false, true}) {
      SCOPED_TRACE(std::string(limit) + (old_files ? " over old files" : ""));
      const TempFolder folder;
      if (old_files) PutOldFiles(folder);
      const TRun run = RunLimited(limit, folder);
      EXPECT_EQ(run.exit_code, 3);
      EXPECT_EQ(LineCount(run.err), 1) << run.err;
      EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
      EXPECT_TRUE(Untouched(folder, old_files));
    }
  }
}

// Below some 3 MB of address space the program never starts (linked statically, below 5 MB
// dynamically); some hundreds of KB more and the run completes. In between, every allocation can
// fail. Once the program has started at one limit, it must start at every larger one.
TEST(ResourceLimits, ShortMemoryEndsWithOneLineAndExitCode5) {
#ifdef MEASDEMO_SANITIZE
  GTEST_SKIP() << "the sanitizers reserve far more address space than the limits here";
#endif
  int out_of_memory = 0, complete = 0;
  bool started = false;
  for (int kilobytes = 2000; kilobytes <= 8000; kilobytes += 100) {
    SCOPED_TRACE(std::to_string(kilobytes) + " KB");
    const TempFolder folder;
    const TRun run = RunLimited("-v " + std::to_string(kilobytes), folder);
    if (NeverStarted(run)) {
      EXPECT_FALSE(started) << "the program started with less memory";
      continue;
    }
    started = true;
    if (run.exit_code == 0) {
      ++complete;
      EXPECT_EQ(folder.Entries(), kOutputFiles);
      continue;
    }
    out_of_memory += run.exit_code == 5;
    EXPECT_TRUE(run.exit_code == 5 || run.exit_code == 3) << run.exit_code << " " << run.err;
    EXPECT_EQ(LineCount(run.err), 1) << run.err;
    EXPECT_TRUE(folder.Entries().empty());
  }
  EXPECT_GT(out_of_memory, 0);
  EXPECT_GT(complete, 0);
}

// A window run needs far more address space than a headless one: its libraries alone take some
// 20 MiB. Under any limit of address space or data it ends out of memory, in the program's own
// words, or (with room enough) as on any machine whose display cannot be opened; never with the
// dynamic loader's line of a twin that could not start, nor as a module that could not be loaded.
// The display is a name on another host, which the program takes as reachable without connecting,
// and which then refuses the connection.
TEST(ResourceLimits, AWindowRunShortOfMemoryEndsWithExitCode5) {
#ifdef MEASDEMO_SANITIZE
  GTEST_SKIP() << "the sanitizers reserve far more address space than the limits here";
#endif
  int out_of_memory = 0, no_screen = 0;
  for (const char* limit : {"-v", "-d"}) {
    for (int kilobytes = 4000; kilobytes <= 60000; kilobytes += 4000) {
      const std::string ulimit = std::string(limit) + " " + std::to_string(kilobytes);
      SCOPED_TRACE(ulimit);
      const TRun run = RunProgram(
          "/bin/sh", {"-c", "ulimit " + ulimit + " && DISPLAY=127.0.0.2:9 exec \"$0\" \"$@\"",
                      MEASDEMO_BINARY, "--mute", "--no-wait"});
      if (run.exit_code == 5) {
        ++out_of_memory;
        EXPECT_EQ(run.err, "measdemo: out of memory\n");
        EXPECT_EQ(run.out, "");
        continue;
      }
      ++no_screen;
      EXPECT_EQ(run.exit_code, 1) << run.err;
      EXPECT_EQ(run.out, "  Sorry, VGA or SVGA support only...\n");
      EXPECT_EQ(run.err,
                "measdemo: no window can be shown here; --screenshot FILE.png runs without one\n");
    }
  }
  EXPECT_GT(out_of_memory, 0);
  EXPECT_GT(no_screen, 0);
}

// Every output holds its folder and its temporary file open from the start.
TEST(ResourceLimits, TooFewFileDescriptorsAreAUsageErrorBeforeTheRun) {
#ifdef MEASDEMO_SANITIZE
  GTEST_SKIP() << "the sanitizers test memory through a pipe of their own, which these limits "
                  "refuse, and then misreport the program's objects";
#endif
  int refused = 0;
  for (int descriptors = 4; descriptors <= 12; ++descriptors) {
    SCOPED_TRACE(std::to_string(descriptors) + " descriptors");
    const TempFolder folder;
    const TRun run = RunLimited("-n " + std::to_string(descriptors), folder);
    if (NeverStarted(run)) continue;
    if (run.exit_code == 0) {
      EXPECT_EQ(folder.Entries(), kOutputFiles);
      continue;
    }
    ++refused;
    EXPECT_EQ(run.exit_code, 2) << run.err;
    EXPECT_EQ(LineCount(run.err), 1) << run.err;
    EXPECT_NE(run.err.find("Too many open files"), std::string::npos) << run.err;
    EXPECT_TRUE(folder.Entries().empty());
  }
  EXPECT_GT(refused, 0);
}

}  // namespace
