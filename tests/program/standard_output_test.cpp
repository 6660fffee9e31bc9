// "-" as the file of an output writes that output to standard output, byte for byte what the
// file would hold; an output that cannot be written there (a closed pipe, a full disk) ends with
// exit code 3 and puts no file in place.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "helpers/run_program.h"

namespace {

using testing_support::BackgroundRun;
using testing_support::LineCount;
using testing_support::ReadFileBytes;
using testing_support::RunProgram;
using testing_support::TempFolder;
using testing_support::TRun;

constexpr const char* kClock = "12:34:56.78";

struct TOutput {
  const char* option;
  const char* file;
};

constexpr TOutput kOutputs[] = {
    {"--screenshot", "s.png"}, {"--wav", "t.wav"}, {"--series", "s.csv"}};

// A headless run with `option` sent to `target`, and every other output to a file in `folder`.
std::vector<std::string> ArgsWith(const TOutput& sent, const std::string& target,
                                  const TempFolder& folder) {
  std::vector<std::string> args{"--clock", kClock, "--mute", "--no-wait"};
  for (const TOutput& output : kOutputs) {
    args.insert(args.end(),
                {output.option, output.option == sent.option ? target : folder / output.file});
  }
  return args;
}

TEST(StandardOutput, ADashWritesThatOutputThereByteForByte) {
  const TempFolder reference;
  ASSERT_EQ(
      RunProgram(MEASDEMO_BINARY, ArgsWith(kOutputs[0], reference / kOutputs[0].file, reference))
          .exit_code,
      0);
  for (const TOutput& output : kOutputs) {
    SCOPED_TRACE(output.option);
    const TempFolder folder;
    const TRun run = RunProgram(MEASDEMO_BINARY, ArgsWith(output, "-", folder));
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.out == ReadFileBytes(reference / output.file));
    std::vector<std::string> others;
    for (const TOutput& other : kOutputs) {
      if (other.option != output.option) others.push_back(other.file);
    }
    std::sort(others.begin(), others.end());
    EXPECT_EQ(folder.Entries(), others);
  }
}

TEST(StandardOutput, AClosedPipeOrAFullDiskEndsWithExitCode3AndNoFileInPlace) {
  for (const TOutput& output : kOutputs) {
    for (const bool full_disk : {false, true}) {
      SCOPED_TRACE(std::string(output.option) +
                   (full_disk ? " to a full disk" : " to a closed pipe"));
      const TempFolder folder, scratch;
      std::array<int, 2> pipe_ends{};
      ASSERT_EQ(pipe(pipe_ends.data()), 0);
      close(pipe_ends[0]);
      const int target = full_disk ? open("/dev/full", O_WRONLY) : pipe_ends[1];
      BackgroundRun background(MEASDEMO_BINARY, ArgsWith(output, "-", folder), scratch.path(),
                               {.standard_output = target});
      close(pipe_ends[1]);
      if (full_disk) close(target);
      const TRun run = background.Finish();
      EXPECT_EQ(run.exit_code, 3) << run.err;
      EXPECT_EQ(LineCount(run.err), 1) << run.err;
      EXPECT_NE(run.err.find(full_disk ? "No space left on device" : "Broken pipe"),
                std::string::npos)
          << run.err;
      EXPECT_TRUE(folder.Entries().empty());
    }
  }
}

TEST(StandardOutput, AReportIntoAClosedPipeEndsWithExitCode3) {
  const TempFolder folder, scratch;
  std::array<int, 2> pipe_ends{};
  ASSERT_EQ(pipe(pipe_ends.data()), 0);
  close(pipe_ends[0]);
  BackgroundRun background(MEASDEMO_BINARY, {"--screenshot", folder / "s.png", "--report"},
                           scratch.path(), {.standard_output = pipe_ends[1]});
  close(pipe_ends[1]);
  const TRun run = background.Finish();
  EXPECT_EQ(run.exit_code, 3);
  EXPECT_EQ(run.err, "measdemo: cannot write the report to standard output: Broken pipe\n");
  EXPECT_TRUE(folder.Entries().empty());
}

// Every output that goes to standard output, --help and --version included, meets a closed
// standard output in the same way: refused before anything runs (exit code 2) when it is not
// open at all, an output failure (exit code 3) when it is a pipe nobody reads; one line each.
TEST(StandardOutput, ClosedIsOneFailureForEveryOutputThatGoesThere) {
  struct TCase {
    std::vector<std::string> args;
    const char* option;  // as the line names it
  };
  const TempFolder folder;
  const std::vector<TCase> cases = {
      {{"--screenshot", folder / "s.png", "--report"}, "--report"},
      {{"--screenshot", "-"}, "--screenshot"},
      {{"--screenshot", folder / "s.png", "--wav", "-"}, "--wav"},
      {{"--screenshot", folder / "s.png", "--series", "-"}, "--series"},
      {{"--help"}, "--help"},
      {{"-h"}, "--help"},
      {{"--version"}, "--version"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.args.back());
    std::vector<std::string> closed{"-c", "exec \"$0\" \"$@\" >&-", MEASDEMO_BINARY};
    closed.insert(closed.end(), c.args.begin(), c.args.end());
    const TRun not_open = RunProgram("/bin/sh", closed);
    EXPECT_EQ(not_open.exit_code, 2);
    EXPECT_EQ(not_open.err, std::string("measdemo: ") + c.option + ": standard output is closed\n");

    const TempFolder scratch;
    std::array<int, 2> pipe_ends{};
    ASSERT_EQ(pipe(pipe_ends.data()), 0);
    close(pipe_ends[0]);
    // --help and --version end the command line: what follows them is not read.
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--no-wait", "--mute"});
    BackgroundRun background(MEASDEMO_BINARY, args, scratch.path(),
                             {.standard_output = pipe_ends[1]});
    close(pipe_ends[1]);
    const TRun unread = background.Finish();
    EXPECT_EQ(unread.exit_code, 3);
    EXPECT_EQ(LineCount(unread.err), 1) << unread.err;
    EXPECT_NE(unread.err.find("Broken pipe"), std::string::npos) << unread.err;
  }
  EXPECT_TRUE(folder.Entries().empty());
}

TEST(StandardOutput, APngOrWavIsNotSentToATerminal) {
  for (const TOutput& output : {kOutputs[0], kOutputs[1]}) {
    SCOPED_TRACE(output.option);
    const TempFolder folder;
    testing_support::TerminalRun run(MEASDEMO_BINARY, ArgsWith(output, "-", folder));
    EXPECT_EQ(run.Wait(std::chrono::seconds(10)), 2);
    EXPECT_NE(run.Output().find(std::string(output.option) + ": standard output is a terminal"),
              std::string::npos)
        << run.Output();
    EXPECT_TRUE(folder.Entries().empty());
  }
}

}  // namespace
